#pragma once
// Makers of the filters in the descriptor table, one per kind. Each builds a
// bin from real elements and gives it the pins and interfaces of its kind.

#include "platform/media/filter.h"
#include "platform/media/filterregistry.h"
#include "platform/media/interfaces.h"
#include "platform/media/pulsedevices.h"

#include <initializer_list>

namespace platform::media {

// Links children of a bin in order; false when a link fails.
bool linkChain(std::initializer_list<GstElement*> elements);

// Sources (sourcefilters.cpp).
FilterPtr makeScreenCapture(const FilterDescriptor& d);
FilterPtr makeBackgroundScreenSource(const FilterDescriptor& d);
FilterPtr makeLoopbackAudioSource(const FilterDescriptor& d);
FilterPtr makeDefaultAudioSource(const FilterDescriptor& d);
FilterPtr makePulseSourceFilter(const PulseSource& source);

// MPEG filters (mpegfilters.cpp).
FilterPtr makeMpeg2VideoEncoder(const FilterDescriptor& d);
FilterPtr makeLayer2AudioEncoder(const FilterDescriptor& d);
FilterPtr makeMpegMultiplexer(const FilterDescriptor& d);
FilterPtr makeImageScaler(const FilterDescriptor& d);
FilterPtr makeMpegSink(const FilterDescriptor& d);

// The output-file interface over a filesink (mpegfilters.cpp).
std::unique_ptr<FileSinkFilter> makeFileSinkInterface(GstElement* sink);

// The Windows Media (ASF) writer (asfwriter.cpp).
FilterPtr makeAsfWriter(const FilterDescriptor& d);

// Plain filters (basicfilters.cpp).
FilterPtr makeFileWriter(const FilterDescriptor& d);
FilterPtr makeInfTee(const FilterDescriptor& d);
FilterPtr makeColorSpaceConverter(const FilterDescriptor& d);
FilterPtr makeAudioConverter(const FilterDescriptor& d);
FilterPtr makeAviMux(const FilterDescriptor& d);
FilterPtr makeWavDest(const FilterDescriptor& d);
FilterPtr makeSampleGrabber(const FilterDescriptor& d);
FilterPtr makeVideoRenderer(const FilterDescriptor& d);

// "MP4 Writer" (mp4writer.cpp).
FilterPtr makeMp4Writer(const FilterDescriptor& d);
// The writer's file end, added to `f`'s bin and linked: the muxer, whose
// request pads "video_%u" and "audio_%u" take H.264 and AAC, and the file
// sink behind it. Both null when an element is missing.
struct Mp4FileEnd {
    GstElement* mux = nullptr;  // owned by the filter's bin
    GstElement* sink = nullptr; // owned by the filter's bin
};
Mp4FileEnd addMp4FileEnd(const FilterPtr& f);

// "ZovOve", the still-picture source (stillpicture.cpp).
FilterPtr makeStillSource(const FilterDescriptor& d);

// Installed video codecs (videocodecs.cpp).
struct VideoCodecEntry {
    QString friendlyName;
    QString factory;
};
std::vector<VideoCodecEntry> installedVideoCodecs();
FilterPtr makeVideoCodec(const VideoCodecEntry& codec);

} // namespace platform::media
