#include "platform/bus/windowwait.h"

#include "platform/bus/windowbus.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace platform {
namespace {

// One wait: watches the title's bus name and gives the answer once. Lives
// as a child of the caller's context, so a context that goes takes it along.
class TitleWait : public QObject {
public:
    TitleWait(const QString& title, bool forShow, int timeoutMs, QObject* context,
              std::function<void(bool)> done)
        : QObject(context), title_(title), forShow_(forShow), done_(std::move(done)),
          watcher_(busNameForTitle(title), QDBusConnection::sessionBus(),
                   forShow ? QDBusServiceWatcher::WatchForRegistration
                           : QDBusServiceWatcher::WatchForUnregistration) {
        const auto changed = [this] {
            if (reached())
                answer(true);
        };
        connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, changed);
        connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, changed);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        // One last look when the time is up: the answer is what is there then.
        connect(&timer_, &QTimer::timeout, this, [this] { answer(reached()); });
        timer_.start(timeoutMs);
    }

    // Whether the window is where the caller wants it.
    bool reached() const { return findWindow(title_) == forShow_; }

    void answer(bool reached) {
        if (!done_)
            return;
        timer_.stop();
        watcher_.disconnect(this);
        auto done = std::move(done_);
        done_ = nullptr;
        // The answer may end the context, and this wait with it: nothing of
        // this object is used after the call.
        deleteLater();
        done(reached);
    }

private:
    QString title_;
    bool forShow_;
    std::function<void(bool)> done_;
    QDBusServiceWatcher watcher_;
    QTimer timer_;
};

void waitForTitle(const QString& title, bool forShow, int timeoutMs, QObject* context,
                  std::function<void(bool)> done) {
    // Watching starts before the first look, so a change in between is not missed.
    auto* wait = new TitleWait(title, forShow, timeoutMs, context, std::move(done));
    if (wait->reached())
        wait->answer(true);
}

} // namespace

void whenWindowShows(const QString& title, int timeoutMs, QObject* context,
                     std::function<void(bool shown)> done) {
    waitForTitle(title, true, timeoutMs, context, std::move(done));
}

void whenWindowGone(const QString& title, int timeoutMs, QObject* context,
                    std::function<void(bool gone)> done) {
    waitForTitle(title, false, timeoutMs, context, std::move(done));
}

void waitHere(const std::function<void(QObject* context, std::function<void()> finished)>& start) {
    QEventLoop loop;
    bool finished = false;
    start(&loop, [&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
}

} // namespace platform
