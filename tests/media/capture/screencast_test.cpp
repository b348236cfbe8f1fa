// The Wayland back-end's parts that need no desktop: where an area lies in a
// shared screen's pictures, the restore-token file, and the talk with the
// ScreenCast portal against a fake one on a private bus (what is asked for,
// each way the desktop can refuse or fail, the sessions shared between
// sources and closed after the last, the token handed from one session to
// the next, and the refusal's words reaching the caller).
#include "platform/capture/emptypictures.h"
#include "platform/capture/restoretoken.h"
#include "platform/capture/screencastfailure.h"
#include "platform/capture/screencastsession.h"
#include "platform/capture/sharedscreen.h"
#include "platform/capture/streamarea.h"
#include "platform/capture/waylandbackend.h"
#include "platform/portal/portalrequest.h"
#include "tests/support/fakeportal.h"
#include "tests/support/programrunner.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>

using namespace platform::capture;
using testsupport::FakePortal;
using testsupport::FakePortalAnswers;
using testsupport::FakePortalSelection;

namespace platform::capture {
// Google Test looks up PrintTo by argument-dependent lookup, so defining it in the failure's own
// namespace makes a failed EXPECT_EQ print the failure's name rather than its raw bytes.
void PrintTo(ScreenCastFailure f, std::ostream* os) {
    *os << screenCastFailureName(f).toStdString();
}
} // namespace platform::capture

namespace {

// ---- Areas in the pictures --------------------------------------------------------

struct AreaCase {
    const char* name;
    // The part asked for, in desktop coordinates; an empty rectangle stands for the whole monitor,
    // as the "whole monitor" case shows.
    QRect area;
    // The shared monitor's rectangle on the desktop; when it is empty the pictures' own size is
    // taken instead, as in "place not known".
    QRect place;
    // Size of the stream's pictures; an empty size means no pictures have come yet, and both
    // results are then empty.
    QSize picture;
    QRect desktop;   // expected part shown, desktop coordinates
    QRect inPicture; // expected rectangle of the pictures
};

TEST(StreamArea, MovedToTheMonitorAndScaledToItsPixels) {
    // Worked cases: at scale 2 (3840 pictures over a 1920 place) 100,50,640,360 doubles to
    // 200,100,1280,720; at 1.5 the area 1..4 becomes 1.5..6, rounded out to 1..6, so width 5; on a
    // monitor placed at x 1920, desktop x 2000 is picture x 80; an area from 1800 with width 300
    // is cut at 1920 to 120, and from 1000 with height 200 is cut at 1080 to 80.
    const AreaCase cases[] = {
        {"same size",
         {100, 50, 640, 360},
         {0, 0, 1920, 1080},
         {1920, 1080},
         {100, 50, 640, 360},
         {100, 50, 640, 360}},
        {"whole monitor",
         {},
         {0, 0, 1920, 1080},
         {1920, 1080},
         {0, 0, 1920, 1080},
         {0, 0, 1920, 1080}},
        {"place not known: the pictures' size",
         {10, 20, 30, 40},
         {},
         {800, 600},
         {10, 20, 30, 40},
         {10, 20, 30, 40}},
        {"scale 2",
         {100, 50, 640, 360},
         {0, 0, 1920, 1080},
         {3840, 2160},
         {100, 50, 640, 360},
         {200, 100, 1280, 720}},
        {"scale 1.5, rounded outwards",
         {1, 1, 3, 3},
         {0, 0, 100, 100},
         {150, 150},
         {1, 1, 3, 3},
         {1, 1, 5, 5}},
        {"monitor right of another",
         {2000, 100, 200, 100},
         {1920, 0, 1280, 1024},
         {1280, 1024},
         {2000, 100, 200, 100},
         {80, 100, 200, 100}},
        {"partly off the monitor",
         {1800, 1000, 300, 200},
         {0, 0, 1920, 1080},
         {1920, 1080},
         {1800, 1000, 120, 80},
         {1800, 1000, 120, 80}},
        {"off the monitor", {2000, 0, 100, 100}, {0, 0, 1920, 1080}, {1920, 1080}, {}, {}},
        {"no pictures yet", {0, 0, 10, 10}, {0, 0, 1920, 1080}, {}, {}, {}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One call gives both the desktop part that is shown and the matching rectangle in picture
        // pixels.
        const StreamArea a = streamArea(c.area, c.place, c.picture);
        EXPECT_EQ(a.desktop, c.desktop);
        EXPECT_EQ(a.picture, c.inPicture);
    }
}

struct FitCase {
    const char* name;
    QRect area;
    QRect fitted;
};

// A fitting area that crosses an edge is shifted, not shrunk: 1800+200 ends at 2000, past 1920, so
// x becomes 1720; 1000+100 ends at 1100, past 1080, so y becomes 980; 1+1920 ends at 1921, so x
// becomes 0 while y stays 1. An area larger than the monitor, one wholly off it, and an empty one
// are left as they are.
TEST(StreamArea, AnAreaPastAnEdgeThatFitsIsMovedBackOntoTheMonitor) {
    const QRect monitor(0, 0, 1920, 1080);
    const FitCase cases[] = {
        {"inside", {100, 50, 640, 360}, {100, 50, 640, 360}},
        {"whole screen moved a pixel in", {1, 1, 1920, 1072}, {0, 1, 1920, 1072}},
        {"past the bottom right", {1800, 1000, 200, 100}, {1720, 980, 200, 100}},
        {"past the top left", {-5, -8, 50, 40}, {0, 0, 50, 40}},
        {"larger than the monitor", {0, 0, 1921, 1080}, {0, 0, 1921, 1080}},
        {"off the monitor", {3000, 0, 10, 10}, {3000, 0, 10, 10}},
        {"empty", {}, {}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitted(c.area, monitor), c.fitted);
    }
    // With no known monitor place there is nothing to fit against, so the area comes back
    // unchanged.
    EXPECT_EQ(fitted({1, 1, 1920, 1072}, {}), QRect(1, 1, 1920, 1072)); // place not known
}

struct SizeCase {
    const char* name;
    QRect area;
    QRect place;
    QSize size;
    QMargins black; // left, top, right, bottom
};

// The output keeps the area's size, and whatever lies beyond the monitor becomes black margins:
// width 1921 on a 1920 monitor leaves 1 on the right; -10,-20 leaves 10 on the left and 20 on top;
// x 1900 against a monitor starting at 1920 leaves 20 on the left. An area wholly off the monitor
// falls back to the whole monitor, and an unknown place gives an empty size.
TEST(StreamArea, PicturesLeaveAtTheAreasSizeBlackBeyondTheMonitor) {
    const QRect monitor(0, 0, 1920, 1080);
    const SizeCase cases[] = {
        {"inside", {100, 50, 640, 360}, monitor, {640, 360}, {}},
        {"whole monitor", {}, monitor, {1920, 1080}, {}},
        {"larger than the monitor", {0, 0, 1921, 1080}, monitor, {1921, 1080}, {0, 0, 1, 0}},
        {"over the top left corner", {-10, -20, 100, 100}, monitor, {100, 100}, {10, 20, 0, 0}},
        {"off the monitor: the whole monitor", {3000, 0, 10, 10}, monitor, {1920, 1080}, {}},
        {"monitor right of another",
         {1900, 0, 100, 50},
         {1920, 0, 1280, 1024},
         {100, 50},
         {20, 0, 0, 0}},
        {"place not known", {10, 10, 20, 20}, {}, {}, {}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputSize(c.area, c.place), c.size);
        EXPECT_EQ(offMonitor(c.area, c.place), c.black);
    }
}

// ---- What the user reads --------------------------------------------------------

struct PlaceCase {
    const char* name;
    QRect portal;
    QVector<QRect> monitors;
    QRect expected;
};

// The portal's rectangle is swapped for a known monitor at the same origin whose size it matches,
// directly or scaled by one factor: 2880x1620 over 1920x1080 is 1.5 on both sides, and 2560x1600
// over 1707x1067 is close enough after rounding. Without a monitor at that origin, with another
// aspect, or with a monitor larger than the portal's rectangle, the portal's own rectangle is
// kept.
TEST(StreamArea, TheSharedMonitorPlacedInTheDesktopsOwnCoordinates) {
    const PlaceCase cases[] = {
        {"the portal's word matches a monitor",
         {0, 0, 1920, 1080},
         {{0, 0, 1920, 1080}},
         {0, 0, 1920, 1080}},
        {"a scaled output given in its pixels",
         {0, 0, 1920, 1080},
         {{0, 0, 960, 540}},
         {0, 0, 960, 540}},
        {"the second of two, scaled 1.5",
         {1280, 0, 2880, 1620},
         {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}},
         {1280, 0, 1920, 1080}},
        {"a fractional scale that rounds",
         {0, 0, 2560, 1600},
         {{0, 0, 1707, 1067}},
         {0, 0, 1707, 1067}},
        {"no monitor at its origin", {0, 0, 1920, 1080}, {{100, 0, 960, 540}}, {0, 0, 1920, 1080}},
        {"another shape", {0, 0, 1920, 1080}, {{0, 0, 800, 600}}, {0, 0, 1920, 1080}},
        {"larger, not scaled down", {0, 0, 960, 540}, {{0, 0, 1920, 1080}}, {0, 0, 960, 540}},
        {"no monitors known", {0, 0, 1920, 1080}, {}, {0, 0, 1920, 1080}},
        {"the portal said nothing", {}, {{0, 0, 960, 540}}, {}},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(desktopPlace(c.portal, c.monitors), c.expected) << c.name;
}

// Portal response 0 maps to None, 1 to Refused, and 2 or any other code such as 7 to Failed; a
// missing interface maps to NoScreenCast, while a cancelled call counts as Failed.
TEST(ScreenCastFailureText, EveryFailureHasWordsOfItsOwn) {
    using platform::portal::failureOfResponse;
    EXPECT_EQ(screenCastFailureOf(failureOfResponse(0)), ScreenCastFailure::None);
    EXPECT_EQ(screenCastFailureOf(failureOfResponse(1)), ScreenCastFailure::Refused);
    EXPECT_EQ(screenCastFailureOf(failureOfResponse(2)), ScreenCastFailure::Failed);
    EXPECT_EQ(screenCastFailureOf(failureOfResponse(7)), ScreenCastFailure::Failed);
    EXPECT_EQ(screenCastFailureOf(platform::portal::PortalFailure::NoInterface),
              ScreenCastFailure::NoScreenCast);
    EXPECT_EQ(screenCastFailureOf(platform::portal::PortalFailure::Cancelled),
              ScreenCastFailure::Failed);
    EXPECT_EQ(screenCastFailureText(ScreenCastFailure::None), QString());
    EXPECT_EQ(screenCastFailureText(ScreenCastFailure::Refused),
              QStringLiteral("The desktop did not allow the screen to be recorded."));
    // Texts seen so far; a failure whose words repeat an earlier one fails the check below.
    QSet<QString> texts;
    for (ScreenCastFailure f :
         {ScreenCastFailure::NoPortal, ScreenCastFailure::NoScreenCast, ScreenCastFailure::Refused,
          ScreenCastFailure::Failed, ScreenCastFailure::TimedOut, ScreenCastFailure::NoStream,
          ScreenCastFailure::NoPipeWire}) {
        const QString text = screenCastFailureText(f);
        SCOPED_TRACE(screenCastFailureName(f).toStdString());
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(texts.contains(text));
        texts << text;
    }
}

// ---- The token file ----------------------------------------------------------------

TEST(RestoreTokenFile, KeptWholeInAPrivateFileAndReadBack) {
    QTemporaryDir dir;
    // The token sits in a folder that does not exist yet, so writing has to create that folder.
    const QString file = dir.filePath(QStringLiteral("data/ScreenCast.token"));
    EXPECT_EQ(readRestoreToken(file), QString()); // none yet
    ASSERT_TRUE(writeRestoreToken(file, QStringLiteral("1c2d3e4f-aaaa")));
    EXPECT_EQ(readRestoreToken(file), QStringLiteral("1c2d3e4f-aaaa"));
    // Neither group nor others may read the file, and others may not write it.
    EXPECT_EQ(QFileInfo(file).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_TRUE(writeRestoreToken(file, QStringLiteral("next")));
    EXPECT_EQ(readRestoreToken(file), QStringLiteral("next"));
    // No token: no file.
    ASSERT_TRUE(writeRestoreToken(file, QString()));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Writing an empty token when no file exists still counts as success.
    EXPECT_TRUE(writeRestoreToken(file, QString()));
    // What no portal hands out is neither kept nor read.
    EXPECT_FALSE(writeRestoreToken(file, QStringLiteral("two words")));
    // A file of 300 'x' characters is written directly, bypassing writeRestoreToken, to check that
    // reading rejects such content.
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(300, 'x'));
    junk.close();
    EXPECT_EQ(readRestoreToken(file), QString());
    // No file name, or a folder that cannot be made.
    EXPECT_FALSE(writeRestoreToken(QString(), QStringLiteral("t")));
    // The folder would have to be created below an ordinary file, which cannot be done, so the
    // write fails.
    EXPECT_FALSE(writeRestoreToken(file + QStringLiteral("/below/a/file"), QStringLiteral("t")));
}

// ---- The portal -----------------------------------------------------------------------

ScreenCastRequest requestTo(const FakePortal& portal, bool pointer = true,
                            const QString& token = {}) {
    // Each test gets a request aimed at its own fake portal's private bus, with both waits at 3000
    // ms unless a test shortens them.
    ScreenCastRequest r;
    r.busAddress = portal.address();
    r.pointer = pointer;
    r.restoreToken = token;
    r.callMs = 3000;
    r.startMs = 3000;
    return r;
}

struct PortalCase {
    const char* name;
    FakePortalAnswers answers;
    bool pointer;
    ScreenCastFailure failure;
    // Cursor mode sent with the source selection: 2 puts the pointer in the picture, 1 hides it.
    int cursorModeAsked; // -1: none
    bool pointerShown;
};

// A capture-less lambda converts to this function pointer, so each case can start from default
// answers, change one field, and still fit in a brace initializer.
FakePortalAnswers answers(void (*change)(FakePortalAnswers&)) {
    FakePortalAnswers a;
    change(a);
    return a;
}

TEST(ScreenCastSession, WhatIsAskedForAndEachWayTheDesktopSaysNo) {
    const PortalCase cases[] = {
        {"shared, with the pointer", {}, true, ScreenCastFailure::None, 2, true},
        {"shared, without the pointer", {}, false, ScreenCastFailure::None, 1, false},
        {"a portal that cannot draw the pointer",
         answers([](FakePortalAnswers& a) { a.cursorModes = 1; }), true, ScreenCastFailure::None, 1,
         false},
        {"the user says no", answers([](FakePortalAnswers& a) { a.startResponse = 1; }), true,
         ScreenCastFailure::Refused, 2, false},
        {"the desktop fails to start", answers([](FakePortalAnswers& a) { a.startResponse = 2; }),
         true, ScreenCastFailure::Failed, 2, false},
        {"no monitor can be chosen", answers([](FakePortalAnswers& a) { a.selectResponse = 2; }),
         true, ScreenCastFailure::Failed, 2, false},
        {"no session", answers([](FakePortalAnswers& a) { a.createResponse = 2; }), true,
         ScreenCastFailure::Failed, -1, false},
        {"no answer", answers([](FakePortalAnswers& a) { a.answerStart = false; }), true,
         ScreenCastFailure::TimedOut, 2, false},
        {"no stream", answers([](FakePortalAnswers& a) { a.stream = false; }), true,
         ScreenCastFailure::NoStream, 2, false},
        {"no screen sharing", answers([](FakePortalAnswers& a) { a.screenCast = false; }), true,
         ScreenCastFailure::NoScreenCast, -1, false},
    };
    for (const PortalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake portal for each case, so lastSelection reflects only this case's request.
        FakePortal portal(c.answers);
        ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
        ScreenCastRequest request = requestTo(portal, c.pointer);
        // Shortened so the "no answer" case reaches TimedOut quickly.
        request.startMs = 500;
        const ScreenCastSession::Opened opened = ScreenCastSession::open(request);
        EXPECT_EQ(opened.failure, c.failure) << opened.detail.toStdString();
        // A session is returned exactly when there is no failure.
        EXPECT_EQ(opened.session != nullptr, c.failure == ScreenCastFailure::None);
        EXPECT_EQ(portal.lastSelection().cursorMode, c.cursorModeAsked);
        if (opened.session) {
            // 42, the descriptor and the 1920x1080 area are what the fake portal hands out on a
            // successful start.
            EXPECT_EQ(opened.session->node(), 42u);
            EXPECT_GE(opened.session->pipeWireFd(), 0);
            EXPECT_EQ(opened.session->area(), QRect(0, 0, 1920, 1080));
            EXPECT_EQ(opened.session->pointerShown(), c.pointerShown);
            // The token is the one the fake gave for its first start, because each case runs on a
            // new portal.
            EXPECT_EQ(opened.session->restoreToken(), FakePortal::tokenOfStart(1));
            const FakePortalSelection s = portal.lastSelection();
            EXPECT_EQ(s.types, 1);       // monitors
            EXPECT_EQ(s.persistMode, 2); // until revoked
        } else if (c.failure != ScreenCastFailure::NoScreenCast) {
            EXPECT_FALSE(opened.detail.isEmpty());
        }
    }
}

TEST(ScreenCastSession, NoPortalOnTheBusAndNoBusAtAll) {
    // The second argument leaves the portal service off the bus, so the bus answers but nothing
    // owns the portal name.
    FakePortal bare(FakePortalAnswers{}, false);
    ASSERT_TRUE(bare.ok()) << bare.error().toStdString();
    ScreenCastSession::Opened opened = ScreenCastSession::open(requestTo(bare));
    EXPECT_EQ(opened.failure, ScreenCastFailure::NoPortal);
    EXPECT_EQ(opened.session, nullptr);

    // An address where no bus can exist also counts as NoPortal, and the connection error reaches
    // the detail text.
    ScreenCastRequest nowhere;
    nowhere.busAddress = QStringLiteral("unix:path=/nonexistent/bus");
    opened = ScreenCastSession::open(nowhere);
    EXPECT_EQ(opened.failure, ScreenCastFailure::NoPortal);
    EXPECT_FALSE(opened.detail.isEmpty());
}

// A version 3 portal gets no persist mode (-1 means none was sent) and no restore token, even
// though the request carried one, and its session hands out no token.
TEST(ScreenCastSession, AnOldPortalIsAskedNothingItCannotKeep) {
    FakePortalAnswers old;
    old.version = 3;
    FakePortal portal(old);
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    const ScreenCastSession::Opened opened =
        ScreenCastSession::open(requestTo(portal, true, QStringLiteral("kept")));
    ASSERT_NE(opened.session, nullptr) << opened.detail.toStdString();
    EXPECT_EQ(portal.lastSelection().persistMode, -1);
    EXPECT_FALSE(portal.lastSelection().restoreTokenGiven);
    EXPECT_EQ(opened.session->restoreToken(), QString());
}

// ---- Sessions shared by the back-end's sources -----------------------------------------

TEST(SharedScreen, OneSessionWhileHeldTheTokenPassedOnClosedAfterTheLast) {
    FakePortal portal(FakePortalAnswers{});
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    QTemporaryDir dir;
    const QString tokenFile = dir.filePath(QStringLiteral("ScreenCast.token"));
    SharedScreenSettings settings;
    settings.busAddress = portal.address();
    // The token file's path is supplied through a function each time it is needed.
    settings.tokenFile = [&] { return tokenFile; };
    settings.callMs = 3000;
    settings.startMs = 3000;
    SharedScreen screen(settings);

    std::shared_ptr<ScreenCastSession> a = screen.session(true);
    ASSERT_NE(a, nullptr) << screen.failureDetail().toStdString();
    EXPECT_FALSE(portal.lastSelection().restoreTokenGiven); // the first time: none yet
    // After the first start, the token the portal returned is kept in the file.
    EXPECT_EQ(readRestoreToken(tokenFile), FakePortal::tokenOfStart(1));
    // Held: the same session again.
    std::shared_ptr<ScreenCastSession> b = screen.session(true);
    // While a holder remains, asking with the same pointer setting returns that very session, and
    // no second one is created.
    EXPECT_EQ(a, b);
    EXPECT_EQ(portal.sessionsCreated(), 1);
    // Without the pointer: a session of its own, restored from the token.
    std::shared_ptr<ScreenCastSession> hidden = screen.session(false);
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(hidden, a);
    EXPECT_EQ(portal.lastSelection().restoreToken, FakePortal::tokenOfStart(1));
    EXPECT_EQ(readRestoreToken(tokenFile), FakePortal::tokenOfStart(2));

    a.reset();
    // One holder of the first session is left, so nothing is closed yet.
    EXPECT_EQ(portal.sessionsClosed(), 0);
    b.reset();
    // Closing reaches the portal over the bus, so the test waits for it instead of checking at
    // once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return portal.sessionsClosed() == 1; }, 3000));
    hidden.reset();
    EXPECT_TRUE(testsupport::waitUntil([&] { return portal.sessionsClosed() == 2; }, 3000));
    // Let go of: the next one is a new session.
    std::shared_ptr<ScreenCastSession> again = screen.session(true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(portal.sessionsCreated(), 3);
    EXPECT_EQ(screen.failure(), ScreenCastFailure::None);
    // Closed by the desktop (the user stopped the sharing) while still held:
    // the next reader gets a new one.
    EXPECT_FALSE(again->closed());
    // The fake ends its sessions from the desktop's side, as if the user had stopped the sharing.
    portal.closeSessions();
    ASSERT_TRUE(testsupport::waitUntil([&] { return again->closed(); }, 3000));
    // A session the desktop has closed is not handed out again, even while it is held.
    const std::shared_ptr<ScreenCastSession> fresh = screen.session(true);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, again);
    EXPECT_FALSE(fresh->closed());
    EXPECT_EQ(portal.sessionsCreated(), 4);
}

TEST(WaylandBackend, ARefusalMakesNoSourceAndSaysWhy) {
    gst_init(nullptr, nullptr);
    FakePortalAnswers refusing;
    refusing.startResponse = 1;
    FakePortal portal(refusing);
    ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
    SharedScreenSettings settings;
    settings.busAddress = portal.address();
    WaylandCaptureBackend backend(settings);
    // No words before anything has been asked.
    EXPECT_EQ(backend.failureText(), QString());

    auto* bin = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
    EXPECT_EQ(backend.makeScreenSource(GST_BIN(bin)), nullptr);
    EXPECT_EQ(backend.failureText(),
              QStringLiteral("The desktop did not allow the screen to be recorded."));
    // The still source fails too and shows the same refusal words.
    EXPECT_EQ(backend.makeStillSource(GST_BIN(bin), QRect(0, 0, 100, 100), 5), nullptr);
    EXPECT_EQ(backend.failureText(), screenCastFailureText(ScreenCastFailure::Refused));
    gst_object_unref(bin);

    // A copier says so at its copy, and copies nothing.
    std::unique_ptr<ScreenCopier> copier = backend.makeCopier();
    ASSERT_NE(copier, nullptr);
    std::vector<std::uint32_t> frame(16, 0xDEADBEEF);
    // The frame is filled with a known value so the check below can prove the failed copy wrote
    // nothing into it.
    EXPECT_EQ(copier->copy(QRect(0, 0, 4, 4), frame.data()), kScreenCopyNoContext);
    EXPECT_EQ(frame, std::vector<std::uint32_t>(16, 0xDEADBEEF));
    // Three starts: with no hold to keep the refusal, the screen source, the still source and the
    // copier each led the portal to be asked again.
    EXPECT_EQ(portal.starts(), 3);
}

// The desktop's answer is waited for off the caller's thread: the event loop
// runs meanwhile, the answer arrives from it, and the source made next reads
// the session it opened, or, after a refusal, fails without asking again
// while the hold lives.
TEST(WaylandBackend, PrepareAnswersFromTheEventLoopAndTheSourceUsesItsAnswer) {
    gst_init(nullptr, nullptr);
    struct Case {
        const char* name;
        bool answerStart;
        bool shared;
    };
    for (const Case& c : {Case{"shared", true, true}, Case{"no answer in time", false, false}}) {
        SCOPED_TRACE(c.name);
        FakePortalAnswers answers;
        answers.answerStart = c.answerStart;
        FakePortal portal(answers);
        ASSERT_TRUE(portal.ok()) << portal.error().toStdString();
        SharedScreenSettings settings;
        settings.busAddress = portal.address();
        settings.callMs = 3000;
        settings.startMs = 600;
        WaylandCaptureBackend backend(settings);

        // Counts event-loop turns every 20 ms, showing whether the loop kept running while the
        // portal was being asked.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(20);
        bool answered = false;
        CaptureBackend::ScreenHold hold;
        // Prepared without the pointer; the callback receives the hold that keeps the answer
        // alive.
        backend.prepare(false, [&](CaptureBackend::ScreenHold h) {
            answered = true;
            hold = std::move(h);
        });
        // The callback has not run by the time prepare returns.
        EXPECT_FALSE(answered); // never from inside the call
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }, 5000));
        // A hold comes back even when the desktop gave no answer in time.
        EXPECT_NE(hold, nullptr);
        if (!c.shared) {
            // With a 600 ms start wait and a 20 ms timer, a running loop ticks about 30 times; 10
            // is a loose floor.
            EXPECT_GE(ticks, 10) << "the event loop stood still while the desktop was asked";
        }
        EXPECT_EQ(portal.starts(), 1);
        EXPECT_EQ(portal.lastSelection().cursorMode, 1); // hidden, as prepared

        auto* bin = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr)));
        // The source uses the answer prepare obtained, whether a session or a failure, without
        // starting again.
        const bool made = backend.makeScreenSource(GST_BIN(bin)) != nullptr;
        EXPECT_EQ(made, c.shared);
        EXPECT_EQ(portal.starts(), 1) << "the desktop was asked a second time";
        EXPECT_EQ(backend.failureText().isEmpty(), c.shared);
        // Releasing the hold drops the stored answer, whether session or failure.
        hold.reset();
        if (!c.shared) {
            // Let go of, the refusal no longer stands: the next source asks.
            EXPECT_EQ(backend.makeScreenSource(GST_BIN(bin)), nullptr);
            EXPECT_EQ(portal.starts(), 2);
        }
        gst_object_unref(bin);
    }
}

// Seven buffers go in: whole, empty, empty, whole, empty, nothing, empty. Only the 2 whole ones
// reach the sink. The counter is reset by each whole buffer, so it ends at 3, from the empty,
// nothing and empty after the second whole one.
TEST(EmptyPictures, DroppedAndCountedUntilAWholeOne) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch("appsrc name=in ! identity name=stream ! "
                                            "fakesink name=out signal-handoffs=true sync=false",
                                            nullptr);
    ASSERT_TRUE(pipeline);
    GstElement* in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    GstElement* stream = gst_bin_get_by_name(GST_BIN(pipeline), "stream");
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    auto inARow = std::make_shared<std::atomic<int>>(0);
    // The dropping is attached to the identity element in the middle, and empties in a row are
    // counted into the shared counter.
    dropEmptyPictures(stream, inARow);
    std::atomic<int> arrived{0};
    g_signal_connect(out, "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer* b, GstPad*, gpointer data) {
                         EXPECT_TRUE(holdsPicture(b));
                         ++*static_cast<std::atomic<int>*>(data);
                     }),
                     &arrived);
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    for (const char* kind : {"whole", "empty", "empty", "whole", "empty", "nothing", "empty"}) {
        // A whole buffer has 64 bytes; "nothing" has memory of size 0; an empty one has no memory
        // at all. Both kinds without bytes must be dropped.
        GstBuffer* b = std::string(kind) == "whole" ? gst_buffer_new_allocate(nullptr, 64, nullptr)
                       : std::string(kind) == "nothing"
                           ? gst_buffer_new_allocate(nullptr, 0, nullptr)
                           : gst_buffer_new();
        GstFlowReturn pushed = GST_FLOW_ERROR;
        g_signal_emit_by_name(in, "push-buffer", b, &pushed);
        // appsrc's push-buffer signal does not take the buffer, so the test releases its own
        // reference.
        gst_buffer_unref(b);
        ASSERT_EQ(pushed, GST_FLOW_OK);
    }
    GstFlowReturn ended = GST_FLOW_ERROR;
    g_signal_emit_by_name(in, "end-of-stream", &ended);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waiting for end of stream, up to 10 seconds, ensures every buffer has passed before the
    // counts are read; an error message would stop the wait too.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_TRUE(end);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    EXPECT_EQ(arrived.load(), 2);
    EXPECT_EQ(inARow->load(), 3);
    gst_message_unref(end);
    gst_object_unref(bus);
    // The pipeline is stopped before the last references are released.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    for (GstElement* e : {in, stream, out, pipeline})
        gst_object_unref(e);
}

} // namespace
