// Where GetVideo has the motion search look, on a back-end that can list
// the desktop's windows (the picked window's rules, or no search without a
// picked window) and on one that cannot (the whole screen, picked window or
// not).
#include "recorder/region/searchscope.h"

#include "platform/capture/capturebackend.h"

#include <gtest/gtest.h>

using namespace recorder;
using platform::capture::CaptureFeature;

namespace {

// A back-end that only answers which features it has.
class FakeBackend : public platform::capture::CaptureBackend {
public:
    explicit FakeBackend(bool windowList) : windowList_(windowList) {}
    QString name() const override { return QStringLiteral("Fake"); }
    bool supports(CaptureFeature feature) const override {
        return feature != CaptureFeature::WindowList || windowList_;
    }
    QStringList elementFactories() const override { return {}; }
    std::unique_ptr<platform::capture::ScreenSource> makeScreenSource(GstBin*) override {
        return nullptr;
    }
    GstElement* makeStillSource(GstBin*, const QRect&, int) override { return nullptr; }
    std::unique_ptr<platform::capture::ScreenCopier> makeCopier() override { return nullptr; }

private:
    bool windowList_;
};

TEST(SearchScope, PickedWindowRulesOnlyWhereTheBackendListsWindows) {
    const struct {
        const char* name;
        bool windowList;
        WindowHandle picked;
        SearchScope scope;
    } cases[] = {
        {"windows listed, one picked", true, 0x2c00007, SearchScope::PickedWindow},
        {"windows listed, none picked", true, 0, SearchScope::NoWindowSelected},
        {"no window list, none picked", false, 0, SearchScope::WholeScreen},
        // A window of the desktop's X server picked on a desktop whose own
        // windows cannot be listed: its rules would miss the others.
        {"no window list, one picked", false, 0x2c00007, SearchScope::WholeScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FakeBackend backend(c.windowList);
        EXPECT_EQ(searchScope(backend, c.picked), c.scope);
    }
}

TEST(SearchScope, TheBackendsOfTheTwoSessionsDecideAsTheirDesktopsAllow) {
    const struct {
        platform::capture::SessionKind session;
        SearchScope withPick;
    } cases[] = {
        {platform::capture::SessionKind::X11, SearchScope::PickedWindow},
        {platform::capture::SessionKind::Wayland, SearchScope::WholeScreen},
    };
    for (const auto& c : cases) {
        const auto backend = platform::capture::chooseCaptureBackend(c.session);
        ASSERT_TRUE(backend);
        SCOPED_TRACE(backend->name().toStdString());
        EXPECT_EQ(searchScope(*backend, 0x2c00007), c.withPick);
    }
}

} // namespace
