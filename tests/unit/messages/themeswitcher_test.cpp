// Starting the theme switcher and giving the normal theme back, on the two
// kinds of session: an X11 one starts the switcher (here there is none in
// the program folder, so the start fails with the job's message); a Wayland
// one has nothing to switch: nothing is started, no box waits for the user,
// and the note is said once however often the switcher is asked for.
#include "recorder/core/messagesenders.h"

#include "platform/core/knownfolders.h"
#include "recorder/core/desktopnotes.h"
#include "recorder/core/startupfacts.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QObject>

#include <optional>

using namespace recorder;
using testsupport::TempWorld;

namespace {

// Sets the session's environment for as long as it lives.
class Session {
public:
    Session(const char* type, const char* wayland, const char* x) {
        for (int i = 0; i < 3; ++i)
            saved_[i] = qgetenv(kNames[i]);
        const char* values[] = {type, wayland, x};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                qputenv(kNames[i], values[i]);
            else
                qunsetenv(kNames[i]);
        }
    }
    ~Session() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], saved_[i]);
        }
    }

private:
    static constexpr const char* kNames[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY"};
    QByteArray saved_[3];
};

TEST(ThemeSwitcherStart, AWaylandSessionStartsNothingAndSaysSoOnce) {
    const struct {
        const char* name;
        const char* type;
        const char* wayland;
        const char* x;
        bool hasWork;
    } cases[] = {
        {"an X11 session", "x11", nullptr, ":5", true},
        {"a Wayland session with its X server", "wayland", "wayland-1", ":5", false},
        {"a Wayland display, no session type", nullptr, "wayland-1", ":5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorld world;
        facts() = StartupFacts{};
        facts().ProgramFolder = world.programFolder();
        platform::setProgramFolder(world.programFolder());
        desktopNotes().reset();
        Session session(c.type, c.wayland, c.x);
        EXPECT_EQ(themeSwitcherHasWork(), c.hasWork);

        QObject context;
        QList<bool> done;
        for (ThemeJob job :
             {ThemeJob::BasicTheme, ThemeJob::BackgroundModeCheck, ThemeJob::BasicTheme})
            startThemeSwitcher(job, &context, [&done](bool started) { done << started; });
        restoreNormalTheme();
        // No switcher ever runs here: every start has ended, none started.
        EXPECT_EQ(done, (QList<bool>{false, false, false}));
        if (c.hasWork) {
            EXPECT_EQ(world.shownMessages().size(), 4);
            EXPECT_FALSE(desktopNotes().said(DesktopLack::ThemeSwitch));
            EXPECT_TRUE(desktopNotes().notes().isEmpty());
        } else {
            EXPECT_TRUE(world.shownMessages().isEmpty());
            EXPECT_EQ(desktopNotes().notes(), QStringList{themeSwitchNote()});
        }
        facts() = StartupFacts{};
        platform::setProgramFolder(QString());
    }
    desktopNotes().reset();
}

} // namespace
