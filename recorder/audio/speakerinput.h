#pragma once
// Which input line of a sound source most likely records what the speakers
// play, and the texts of a test that heard nothing. Plain functions, any
// thread.

#include <QString>
#include <QStringList>

namespace recorder::audio {

// True when the name, lowercased, holds one of the speaker words ("stereo
// mix", "wave out", "what you", "master volume", "rec. playback", "wave" ...).
bool isSpeakerInput(const QString& inputName);

// Index of the last speaker input in `inputs`; -1 when there is none.
int speakerInputIndex(const QStringList& inputs);

// Report text of a level test that heard nothing: a chosen input whose name
// promises the speaker sound gets the milder text.
QString silentTestReport(const QString& audioInput);

inline constexpr char kReportRecordingOk[] = "\r\n\r\nRecording OK\r\n\r\n";
inline constexpr char kReportSilentButFound[] =
    "\r\nCannot detect the speaker sound but audio sources were found.\r\n\r\nTry to record this "
    "way or see troubleshooting under TOOLS.";
inline constexpr char kReportCannotRecord[] =
    "\r\nCannot record the speaker sound.\r\n\r\nChoose another Audio Input or another Audio "
    "Source from the list above. An audio input called Stereo Mix, Wave Out, What you Hear, "
    "Master Volume, Rec. Playback usually indicates that recording is available.\r\n\r\nCheck "
    "if the selected audio source is set as default in your computer Recording Devices (see "
    "Troubleshooting for this). You can also try the Universal Audio Driver (UAD).";

} // namespace recorder::audio
