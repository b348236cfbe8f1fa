#pragma once
// Diagnostic lines. None of them is ever shown as a message.
//
// DebugTrace: one shared trace text, appended to the developer trace window
// when that window exists (a developer switch, off in the delivered program)
// and to the file named by PELLORA_TRACE_LOG when that variable is set.
// DebuggerTrace: at most 1023 characters to the debugger output (standard
// error). AudioTestLogLine: "\r\nBreak %d - %s" into the audio test log while
// it is open. Thread-safe.

#include <QString>

#include <functional>

namespace recorder {

void DebugTrace(const QString& line);
// The last line DebugTrace formatted.
QString lastDebugTrace();
// Installs the developer trace window's append routine (nullptr removes it).
void setDebugTraceSink(std::function<void(const QString&)> sink);

void DebuggerTrace(const QString& line);

// Opens (truncating) and closes the audio test log; the line number counts
// from 0 again at each open.
bool openAudioTestLog(const QString& path);
void closeAudioTestLog();
void AudioTestLogLine(const QString& text);

} // namespace recorder
