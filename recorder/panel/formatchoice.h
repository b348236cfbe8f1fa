#pragma once
// The output formats as the settings dialog offers them: the names in its
// format list, their `Protocol` codes, and for each format the bit-rate lists
// and the values a format change selects. Plain logic, any thread.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace recorder {

// Which MP4 encoder this build offers: 0 none, 1 the first (`Protocol` 7),
// 2 the second (`Protocol` 8).
inline constexpr int Mp4Variant = 2;

// The frame rates the frame-rate list offers.
QStringList frameRateList();

// The format list's entries, in order: the fixed formats and, when not empty,
// the installed codec chosen as format.
QStringList formatNames(const QString& videoCodec);

// One entry of the format list: its text and the `Protocol` it stands for.
struct FormatEntry {
    QString name;
    int protocol = 0;
    bool operator==(const FormatEntry&) const = default;
};

// `Protocol` of an installed codec chosen as the format: 7 for the MP4 writer
// chosen among the codecs ("MPEG-4 (MP4)"), otherwise 6.
int codecProtocol(const QString& videoCodec);

// The format list as the settings dialog shows it with `protocol` stored:
// the fixed formats, the chosen codec when `videoCodec` is not empty, and a
// stored format that neither offers (Windows Media MPEG4, Uncompressed, MP4
// through the first encoder), so that every stored format shows and stays.
std::vector<FormatEntry> formatEntries(int protocol, const QString& videoCodec);

// `Protocol` of a format list text; any text that is not a fixed format is an
// installed codec's name (6).
int protocolForFormat(const QString& formatText);

// The list text that shows `protocol` (the codec's name for 6; empty when the
// format is not offered).
QString formatForProtocol(int protocol, const QString& videoCodec);

// What a format change puts into the two bit-rate lists and the frame rate.
struct FormatLists {
    std::vector<int> video;            // kbit/s, in list order
    std::optional<int> videoSelection; // nullopt: none selected
    std::vector<int> audio;
    std::optional<int> audioSelection;
    std::optional<float> frameRate; // nullopt: left as it is
};
FormatLists formatLists(int protocol);

} // namespace recorder
