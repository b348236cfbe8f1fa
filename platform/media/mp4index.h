#pragma once
// The random-access index at the end of a fragmented MP4 file ("mfra"):
// for each track, the times of its sync samples and where the fragment
// ("moof") holding each begins. The muxer may close a file with an entry
// for a fragment it never began (its offset 0); a player that jumps by it
// reads the file's head as a fragment. Any thread; plain file access.

#include <QString>

namespace platform::media {

// Every entry whose offset does not lead to a fragment takes the place of
// the entry before it, so that it leads to the last fragment begun before
// its time. The index keeps its size. The number of entries changed; -1
// when the file has no index that can be read.
int repairRandomAccessIndex(const QString& path);

} // namespace platform::media
