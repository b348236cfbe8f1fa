/*
 * Keeps all diagnostic state behind one mutex: the last DebugTrace line, the optional sink, and
 * the audio test log with its running line number. DebugTrace copies the sink under the lock and
 * calls it after the lock is released, so a sink may call back into these functions without
 * locking the mutex twice.
 */
#include "recorder/core/trace.h"

#include "platform/core/codepage.h"

#include <QFile>
#include <QMutex>

#include <cstdio>
#include <memory>

namespace recorder {
namespace {

QMutex g_mutex; // guards everything below
QString g_lastTrace;
std::function<void(const QString&)> g_sink;
std::unique_ptr<QFile> g_audioLog;
int g_audioLine = 0;

} // namespace

void DebugTrace(const QString& line) {
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&g_mutex);
        g_lastTrace = line;
        sink = g_sink;
        // The variable is read on every call, and the file is opened and closed for each line, so
        // setting or clearing it takes effect at once.
        const QString path = qEnvironmentVariable("PELLORA_TRACE_LOG");
        if (!path.isEmpty()) {
            QFile f(path);
            if (f.open(QIODevice::Append | QIODevice::Unbuffered))
                f.write((line + u'\n').toUtf8());
        }
    }
    if (sink)
        sink(line);
}

QString lastDebugTrace() {
    QMutexLocker lock(&g_mutex);
    return g_lastTrace;
}

void setDebugTraceSink(std::function<void(const QString&)> sink) {
    QMutexLocker lock(&g_mutex);
    g_sink = std::move(sink);
}

void DebuggerTrace(const QString& line) {
    // The 1023 limit counts UTF-16 units before the text is converted to UTF-8.
    const QByteArray text = line.left(1023).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
}

bool openAudioTestLog(const QString& path) {
    QMutexLocker lock(&g_mutex);
    g_audioLog = std::make_unique<QFile>(path);
    g_audioLine = 0;
    // On failure the log is dropped, so AudioTestLogLine writes nothing; the line counter is reset
    // either way.
    if (!g_audioLog->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        g_audioLog.reset();
        return false;
    }
    return true;
}

void closeAudioTestLog() {
    QMutexLocker lock(&g_mutex);
    g_audioLog.reset();
}

void AudioTestLogLine(const QString& text) {
    QMutexLocker lock(&g_mutex);
    if (!g_audioLog)
        return;
    g_audioLog->write(
        platform::toAnsi(QStringLiteral("\r\nBreak %1 - %2").arg(g_audioLine++).arg(text)));
    g_audioLog->flush();
}

} // namespace recorder
