/*
 * Carries out the shell's requests on the real desktop through the platform layer: opening
 * documents, starting programs, finding windows by title and sending them messages. A failure to
 * open or start is written to the trace and returned as false. Starting the authoring tool and
 * bringing the converter forward are passed to their own helpers. With no panel, the status text
 * goes only to the trace.
 */
#include "recorder/recordings/recordingsshell.h"

#include "platform/bus/windowbus.h"
#include "platform/core/programs.h"
#include "recorder/core/trace.h"
#include "recorder/recordings/authoringtool.h"
#include "recorder/recordings/converterhandoff.h"
#include "recorder/recordings/dvdauthoring.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

bool DesktopShell::open(const QString& target) {
    // A local path that is not there cannot be opened, as the shell says.
    if (QDir::isAbsolutePath(target) && !QFileInfo::exists(target))
        return false;
    const platform::StartResult r = platform::openDocument(target);
    if (!r.started)
        DebugTrace(QStringLiteral("Cannot open %1: %2").arg(target, r.error));
    return r.started;
}

bool DesktopShell::start(const QString& program, const QStringList& arguments) {
    const platform::StartResult r = platform::startProgram(program, arguments);
    if (!r.started)
        DebugTrace(QStringLiteral("Cannot start %1: %2").arg(program, r.error));
    return r.started;
}

bool DesktopShell::windowExists(const QString& title) {
    return platform::findWindow(title);
}

qint64 DesktopShell::send(const QString& title, platform::MessageId message, qint64 wParam,
                          qint64 lParam) {
    return platform::sendMessage(title, message, wParam, lParam);
}

bool DesktopShell::startAuthoring(const QString& program, const QStringList& arguments,
                                  const QString& videoFormat) {
    // The tool is started under authoringToolTitle(), the same title the DVD progress dialog's
    // monitor later looks for.
    return authoringTool().start(program, arguments, videoFormat, authoringToolTitle());
}

void DesktopShell::bringConverterForward() {
    bringDexlinForward();
}

void DesktopShell::setPanelStatus(const QString& text) {
    DebugTrace(QStringLiteral("Status: %1").arg(text));
}

} // namespace recorder
