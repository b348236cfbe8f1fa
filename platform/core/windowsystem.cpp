/*
 * Picks the Qt window platform before the application starts: a QT_QPA_PLATFORM already set wins,
 * an X display selects xcb, and otherwise Qt decides.
 */
#include "platform/core/windowsystem.h"

#include <QtGlobal>

namespace platform {

QByteArray windowPlatformFor(const QByteArray& asked, const QByteArray& display) {
    if (!asked.isEmpty())
        return asked;
    if (!display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

void chooseWindowSystem() {
    const QByteArray chosen = windowPlatformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", chosen);
}

} // namespace platform
