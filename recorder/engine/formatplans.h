#pragma once
// The filter and connection plans of the output formats: which filters a
// recording graph holds, added in a fixed order, and how their pins are
// joined by name. Each returns 1 done, 0 when the build stops (its failure
// or question is in the engine's outcome). Main thread only.

#include "platform/media/filter.h"

namespace recorder {

struct EngineState;

// MPEG-2, DVD and MPEG-2 for MP4 (formats 0, 2, 8).
int Mpeg2FilterPlan(EngineState& g);
int Mpeg2ConnectionPlan(EngineState& g);
int DualAudioMpeg2FilterPlan(EngineState& g);
int DualAudioMpeg2ConnectionPlan(EngineState& g);

// Windows Media (format 1).
int WindowsMediaFilterPlan(EngineState& g);
int WindowsMediaConnectionPlan(EngineState& g);

// AVI through a video codec (formats 4 and 6) and uncompressed AVI (format 5).
int AviCodecFilterPlan(EngineState& g);
int AviCodecConnectionPlan(EngineState& g);
int UncompressedAviFilterPlan(EngineState& g);
int UncompressedAviConnectionPlan(EngineState& g);

// MP4 (format 7): the writer first, then the filters and joins.
int InstallMp4Writer(EngineState& g);
int Mp4FilterPlan(EngineState& g);
int Mp4ConnectionPlan(EngineState& g);

// The test recording: whole screen, Windows Media.
int TestRecordingPlan(EngineState& g);

// Shared steps.
enum class ScreenPlan { Mpeg2, DualAudio, WindowsMedia, AviCodec, UncompressedAvi, Mp4 };
int ScreenSourceStep(EngineState& g, ScreenPlan plan);
// Steps 2 to 8 of the MPEG-2 joins, shared with MP4: screen (through the
// grabber when there is one) to the tee, the tee (through the scaler when
// resizing) to `encoder`'s pin `input`. 0 after the failing join's message.
int JoinScreenToVideoInput(EngineState& g, const platform::media::FilterPtr& encoder,
                           const char* input);
// The preview render, hiding the window without preview, and the grabber's
// settings: the last steps of the MPEG-2 and MP4 joins.
void FinishPreviewAndGrabber(EngineState& g);
// With no sound set up, asks whether to record the picture only (0 until answered).
int AskVideoOnlyWhenAudioMissing(EngineState& g);

} // namespace recorder
