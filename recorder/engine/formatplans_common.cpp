// Steps every format's plans share: the screen source, the video-only question.

#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/frametiming.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/maingraph.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {

namespace plan {

using platform::media::FAILED;
using platform::media::PinDirection;

FilterPtr addLegacy(const char* name) {
    return AddFilterByName(mainGraph().m_pGB.get(), platform::media::CLSID_LegacyAmFilterCategory,
                           QLatin1String(name));
}

int cannotInstall(const char* shortName) {
    platform::messageBox(QStringLiteral("Cannot install %1 filter").arg(QLatin1String(shortName)));
    return 0;
}

bool join(const FilterPtr& from, const QString& out, const FilterPtr& to, const QString& in) {
    MainGraph& g = mainGraph();
    const platform::media::PinPtr o = GetPin(from, PinDirection::Output, out);
    const platform::media::PinPtr i = GetPin(to, PinDirection::Input, in);
    return o && i && g.m_pGB && !FAILED(g.m_pGB->ConnectDirect(o, i));
}

bool joinOrSay(const FilterPtr& from, const char* out, const FilterPtr& to, const char* in,
               const char* message) {
    if (join(from, QLatin1String(out), to, QLatin1String(in)))
        return true;
    platform::messageBox(QLatin1String(message));
    return false;
}

bool joinAll(std::initializer_list<Join> joins) {
    for (const Join& j : joins)
        if (!joinOrSay(j.from, j.out, j.to, j.in, j.message))
            return false;
    return true;
}

QString screenPin() {
    return settings().Screen == 1 ? QStringLiteral("Capture") : QStringLiteral("Output");
}

bool renderPreview() {
    MainGraph& g = mainGraph();
    const platform::media::PinPtr out =
        GetPin(g.TeeFilter, PinDirection::Output, QStringLiteral("Output2"));
    if (!out || FAILED(g.m_pGB->Render(out))) {
        g.PreviewActive = false;
        return false;
    }
    return true;
}

} // namespace plan

int ScreenSourceStep(ScreenPlan plan) {
    MainGraph& g = mainGraph();
    Settings& s = settings();
    if (s.Screen == 1) {
        if (plan == ScreenPlan::Mpeg2 || plan == ScreenPlan::WindowsMedia ||
            plan == ScreenPlan::Mp4) {
            if (!InstallSampleGrabber()) {
                g.SampleGrabberFilter.reset();
                g.Grabber.reset();
            }
        }
        g.ScreenSourceFilter =
            AddFilterByName(g.m_pGB.get(), platform::media::CLSID_VideoInputDeviceCategory,
                            QStringLiteral("UScreenCapture"));
    } else if (!CreateBackgroundScreenSource()) {
        return 0;
    }
    if (!g.ScreenSourceFilter) {
        platform::messageBox(
            QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("Screen Capture")));
        return 0;
    }
    if (s.Screen == 1) {
        if (plan == ScreenPlan::UncompressedAvi)
            return 1;
        if (!ConfigureScreenDevice()) {
            platform::messageBox(QStringLiteral(
                "Cannot write screen corrdinates. Please close and restart the program."));
            return 0;
        }
        return 1;
    }
    if (plan == ScreenPlan::Mpeg2 || plan == ScreenPlan::Mp4)
        return 1;
    if (!ConfigureBackgroundScreenSource()) {
        platform::messageBox(QStringLiteral("Cannot setup screen capture filter"));
        if (plan != ScreenPlan::WindowsMedia)
            return 0;
    }
    return 1;
}

int AskVideoOnlyWhenAudioMissing() {
    Settings& s = settings();
    if (s.VideoOnly || (!s.AudioOutput.isEmpty() && !s.AudioSource.isEmpty()))
        return 1;
    const int answer = platform::messageBox(
        QStringLiteral("Audio is not setup for recording. \n\nContinue recording video only?"),
        platform::MB_YESNO);
    if (answer == platform::IDNO)
        return 0;
    s.VideoOnly = 1;
    return 1;
}

} // namespace recorder
