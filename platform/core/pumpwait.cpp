#include "platform/core/pumpwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform {

bool pumpWait(int milliseconds) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end a long wait 5% early
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(milliseconds);
    // QCoreApplication::quit() ends every running loop of the thread, this one
    // included, and the outer loop then ends as well.
    loop.exec();
    return timedOut;
}

} // namespace platform
