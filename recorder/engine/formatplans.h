#pragma once
// The filter and connection plans of the output formats: which filters a
// recording graph holds, added in a fixed order, and how their pins are
// joined by name. Each returns 1 done, 0 when the build stops (after its
// message, unless noted). Main thread only.

namespace recorder {

// MPEG-2, DVD and MPEG-2 for MP4 (formats 0, 2, 8).
int Mpeg2FilterPlan();
int Mpeg2ConnectionPlan();
int DualAudioMpeg2FilterPlan();
int DualAudioMpeg2ConnectionPlan();

// Windows Media (format 1).
int WindowsMediaFilterPlan();
int WindowsMediaConnectionPlan();

// The test recording: whole screen, Windows Media.
int TestRecordingPlan();

// Shared steps.
enum class ScreenPlan { Mpeg2, DualAudio, WindowsMedia, AviCodec, UncompressedAvi, Mp4 };
int ScreenSourceStep(ScreenPlan plan);
// "Audio is not setup ..." when no source is named; 0 when declined.
int AskVideoOnlyWhenAudioMissing();

} // namespace recorder
