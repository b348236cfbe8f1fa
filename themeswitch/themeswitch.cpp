/*
 * Parses the switcher's command line and checks the starting window's title against a fixed list.
 * It also runs the one-second timer job. In basic-theme mode the first tick switches composition
 * off once. In background-mode check the first tick probes composition and reports to the
 * recorder. After any job, each tick ends the program when the recorder's window is gone. end()
 * sets ended_, stops the timer and passes the code to the environment, and tick() does nothing
 * afterwards.
 */
#include "themeswitch/themeswitch.h"

#include "platform/core/messagebox.h"
#include "recorder/core/settingsformat.h"

#include <QTimerEvent>

namespace themeswitch {
namespace {

constexpr char kAccepted[][16] = {"Clonvy", "Quillet", "Pellora Video", "Vantor"};

} // namespace

Parameters parseParameters(const QStringList& arguments) {
    Parameters p;
    QString pending; // the flag whose value comes next
    int count = 0;
    for (const QString& argument : arguments) {
        ++count;
        // count includes flags and values alike. The 21st and later arguments are reported and
        // skipped, and they leave pending unchanged.
        if (count > kMaxParameters) {
            platform::messageBox(QStringLiteral("Too many parameters %1").arg(count));
            continue;
        }
        // A flag replaces any flag still waiting, so "-w -enab 1" sets only the mode.
        const bool flag = argument.startsWith(u'-') || argument.startsWith(u'/');
        if (flag) {
            pending = argument.mid(1);
            continue;
        }
        // Values of unknown flags are dropped, and names must match exactly.
        if (pending == QLatin1String("w"))
            p.title = argument.left(kMaxTitleChars);
        else if (pending == QLatin1String("enab"))
            p.compositionMode = recorder::parseInt(argument);
        // Clearing after every value means a value with no flag before it is ignored.
        pending.clear();
    }
    return p;
}

bool isAcceptedTitle(const QString& title) {
    for (const char* accepted : kAccepted)
        if (title == QLatin1String(accepted))
            return true;
    return false;
}

ThemeSwitcher::ThemeSwitcher(Parameters parameters, Environment environment)
    : parameters_(std::move(parameters)), env_(std::move(environment)) {}

ThemeSwitcher::~ThemeSwitcher() = default;

void ThemeSwitcher::start() {
    frame_ = std::make_unique<platform::OwnedTitle>(QString::fromLatin1(kCreatedTitle), this);
    // The recorder finds the switcher by this title.
    frame_->retitle(QString::fromLatin1(kFrameTitle));
    timer1_.start(1000, this);
}

QString ThemeSwitcher::frameTitle() const {
    return frame_ ? frame_->title() : QString();
}

void ThemeSwitcher::tick() {
    if (ended_)
        return;
    // The timer is stopped around the switch, so the next tick comes a full second after the
    // switch returns.
    if (parameters_.compositionMode == BasicTheme && !started_) {
        timer1_.stop();
        started_ = true;
        env_.switchCompositionOff();
        timer1_.start(1000, this);
    } else if (parameters_.compositionMode == BackgroundModeCheck && !started_) {
        backgroundModeCheck();
        // The check may already have ended the program, and returning here keeps end from running
        // twice.
        if (ended_)
            return;
    }
    // Without the recorder there is nothing to switch for.
    if (!env_.findWindow(parameters_.title))
        end(0);
}

void ThemeSwitcher::backgroundModeCheck() {
    timer1_.stop();
    started_ = true;
    const QString& recorder = parameters_.title;
    if (env_.compositionEnabled()) {
        // The success message shows only after at least one retest, so a first-try success reports
        // silently.
        if (retries_ >= 1)
            platform::messageBox(QStringLiteral("Background mode successfully enabled."));
        env_.sendResult(recorder, kResultEnabled);
        end(0);
        return;
    }
    // kResultAsking reaches the recorder before the modal question appears.
    env_.postResult(recorder, kResultAsking);
    const int answer = platform::messageBox(
        QStringLiteral("Background mode cannot be setup!\n\nRight click your desktop then click "
                       "Personalize and select a Windows Aero theme.\n\nWoud you like to test the "
                       "Background mode again ?"),
        platform::MB_YESNO);
    // Clearing started_ makes the next tick run the check again. This tick still goes on to look
    // for the recorder.
    if (answer == platform::IDYES) {
        started_ = false;
        ++retries_;
        timer1_.start(1000, this);
        return;
    }
    // After "no" composition is probed one last time. The result is enabled (3) or unusable (1),
    // and the switcher ends either way.
    if (env_.compositionEnabled()) {
        platform::messageBox(
            QStringLiteral("Background mode successfully enabled. Vantor will close "
                           "now. Please restart the program."));
        env_.sendResult(recorder, kResultEnabled);
    } else {
        env_.sendResult(recorder, kResultUnusable);
    }
    end(0);
}

void ThemeSwitcher::end(int code) {
    ended_ = true;
    timer1_.stop();
    env_.end(code);
}

// Every other message is ignored, and each message answers 0.
qint64 ThemeSwitcher::windowMessage(platform::MessageId message, qint64, qint64) {
    if (message == platform::WM_CLOSE)
        end(0);
    return 0;
}

// Only timer1_'s events drive tick; any other timer goes to QObject.
void ThemeSwitcher::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer1_.timerId())
        tick();
    else
        QObject::timerEvent(event);
}

} // namespace themeswitch
