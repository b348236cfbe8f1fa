#pragma once
// The DVD video bit rate the settings decide: the rate that keeps a
// recording of the set length on one DVD, asked about when it gets low, and
// kept for the whole run (every DVD recording is built with it). Use from
// the user-interface thread.

#include "recorder/engine/dvdoptions.h"

namespace recorder {

// The DVD values the settings decided; the recordings read DvdVideoBitrate.
DvdValues& dvdValues();

// The video bit rate that keeps MaxFileTime on one DVD; 1 done, 0 when there
// is no time limit or the user declined a low rate.
int ComputeDvdVideoBitrate(bool quiet);

} // namespace recorder
