#pragma once
// The filter and connection plans of the output formats: which filters a
// recording graph holds, added in a fixed order, and how their pins are
// joined by name. Each returns 1 done, 0 when the build stops (after its
// message, unless noted). Main thread only.

#include "platform/media/filter.h"

namespace recorder {

struct RecordingEngine;

// MPEG-2, DVD and MPEG-2 for MP4 (formats 0, 2, 8).
int Mpeg2FilterPlan(RecordingEngine& g);
int Mpeg2ConnectionPlan(RecordingEngine& g);
int DualAudioMpeg2FilterPlan(RecordingEngine& g);
int DualAudioMpeg2ConnectionPlan(RecordingEngine& g);

// Windows Media (format 1).
int WindowsMediaFilterPlan(RecordingEngine& g);
int WindowsMediaConnectionPlan(RecordingEngine& g);

// AVI through a video codec (formats 4 and 6) and uncompressed AVI (format 5).
int AviCodecFilterPlan(RecordingEngine& g);
int AviCodecConnectionPlan(RecordingEngine& g);
int UncompressedAviFilterPlan(RecordingEngine& g);
int UncompressedAviConnectionPlan(RecordingEngine& g);

// MP4 (format 7): the writer first, then the filters and joins.
int InstallMp4Writer(RecordingEngine& g);
int Mp4FilterPlan(RecordingEngine& g);
int Mp4ConnectionPlan(RecordingEngine& g);

// The test recording: whole screen, Windows Media.
int TestRecordingPlan(RecordingEngine& g);

// Shared steps.
enum class ScreenPlan { Mpeg2, DualAudio, WindowsMedia, AviCodec, UncompressedAvi, Mp4 };
int ScreenSourceStep(RecordingEngine& g, ScreenPlan plan);
// Steps 2 to 8 of the MPEG-2 joins, shared with MP4: screen (through the
// grabber when there is one) to the tee, the tee (through the scaler when
// resizing) to `encoder`'s pin `input`. 0 after the failing join's message.
int JoinScreenToVideoInput(RecordingEngine& g, const platform::media::FilterPtr& encoder,
                           const char* input);
// The preview render, hiding the window without preview, and the grabber's
// settings: the last steps of the MPEG-2 and MP4 joins.
void FinishPreviewAndGrabber(RecordingEngine& g);
// "Audio is not setup ..." when no source is named; 0 when declined.
int AskVideoOnlyWhenAudioMissing(RecordingEngine& g);

} // namespace recorder
