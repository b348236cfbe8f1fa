#pragma once
// The theme switcher: started by the recorder either to switch desktop
// composition off until the recorder closes it (basic theme), or to check
// that composition is on and report that to the recorder (background mode).
// It has one hidden frame, "Sembal", and no other windows than its messages.

#include "platform/bus/windowbus.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace themeswitch {

inline constexpr char kCaption[] = "Vantor Message";
inline constexpr char kCreatedTitle[] = "Theme";
inline constexpr char kFrameTitle[] = "Sembal";
inline constexpr int kMaxParameters = 20;
inline constexpr int kMaxTitleChars = 999;

// What the recorder reports with "screen capture message", wParam 1.
inline constexpr qint64 kResultUnusable = 1; // background mode cannot be used
inline constexpr qint64 kResultAsking = 2;   // composition is off; the user is asked
inline constexpr qint64 kResultEnabled = 3;  // composition is on

enum CompositionMode { BasicTheme = 0, BackgroundModeCheck = 1 };

struct Parameters {
    QString title;           // "w": the title of the program that started the switcher
    int compositionMode = 0; // "enab"
};

// Reads "-name value" or "/name value" pairs (names exact). Parameters past
// the twentieth are ignored, each after "Too many parameters %d" with its
// running count.
Parameters parseParameters(const QStringList& arguments);

// The titles the switcher works for.
bool isAcceptedTitle(const QString& title);

// What the switcher does to the world; the program fills it with the real
// desktop and the recorder's window, tests with fakes.
struct Environment {
    std::function<bool()> compositionEnabled;
    std::function<void()> switchCompositionOff;
    std::function<bool(const QString& title)> findWindow;
    // "screen capture message" (1, lParam) to the window titled `title`.
    std::function<void(const QString& title, qint64 lParam)> sendResult;
    std::function<void(const QString& title, qint64 lParam)> postResult;
    // Ends the program; the switcher does nothing more afterwards.
    std::function<void(int code)> end;
};

class ThemeSwitcher : public QObject, public platform::WindowHandler {
public:
    ThemeSwitcher(Parameters parameters, Environment environment);
    ~ThemeSwitcher() override;

    // Creates the hidden frame as "Theme", retitles it "Sembal" and starts
    // timer 1 (1000 ms).
    void start();
    // One tick of timer 1.
    void tick();

    bool ended() const { return ended_; }
    int retries() const { return retries_; }
    bool timerActive() const { return timer1_.isActive(); }
    QString frameTitle() const;

    // WM_CLOSE ends the program.
    qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void backgroundModeCheck();
    void end(int code);

    Parameters parameters_;
    Environment env_;
    std::unique_ptr<platform::OwnedTitle> frame_;
    QBasicTimer timer1_;
    bool started_ = false; // the job of the current tick has begun
    int retries_ = 0;      // times the user asked to test again
    bool ended_ = false;
};

} // namespace themeswitch
