#include "recorder/engine/snapshotgraph.h"

#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "platform/media/stillpicture.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/trace.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/recordingengine.h"

#include <chrono>
#include <thread>

namespace recorder {

using platform::media::E_NOINTERFACE;
using platform::media::FAILED;
using platform::media::HRESULT;
using platform::media::PinDirection;
using platform::media::S_OK;

namespace {

// The still source takes its rectangle and folder from the settings.
void provideStillJob() {
    platform::media::setStillPictureProvider([] {
        const SettingsStore& store = settingsStore();
        const Settings& s = store.record;
        platform::media::StillPictureJob job;
        job.area = QRect(QPoint(s.xTop, s.yTop), QPoint(s.xBottom - 1, s.yBottom - 1)).normalized();
        job.folder = store.StillFolder;
        return job;
    });
}

void hideWindow(platform::media::VideoWindow& window) {
    window.put_AutoShow(false);
    window.put_Visible(false);
}

} // namespace

HRESULT CreateSnapshotGraph(RecordingEngine& g) {
    g.m_pGB1 = std::make_shared<FilterGraph>();
    if (!g.m_pGB1)
        return E_NOINTERFACE;
    g.m_pGB1->setName(QStringLiteral("m_pGB1"));
    g.m_pMC1 = g.m_pGB1.get();
    g.pVW1 = &g.m_pGB1->videoWindow();
    g.pBV1 = true;
    provideStillJob();
    return S_OK;
}

void ReleaseSnapshotGraph(RecordingEngine& g) {
    if (g.m_pGB1 && g.m_pGB1->GetState() != platform::media::GraphState::Stopped)
        g.m_pGB1->Stop();
    g.m_pMC1 = nullptr;
    g.pVW1 = nullptr;
    g.pBV1 = false;
    g.m_pGB1.reset();
}

int SnapshotPlacement(int desktopRight, int xTop, int xBottom) {
    if (desktopRight > xBottom + 200)
        return 1;
    if (xTop > 200)
        return 2;
    return 0;
}

int TakeStillPicture(RecordingEngine& g) {
    if (!g.m_pGB1) {
        g.m_pGB1 = std::make_shared<FilterGraph>();
        if (!g.m_pGB1) {
            platform::messageBox(QStringLiteral("Cannot create DirectShow graph"));
            return 0;
        }
    }
    provideStillJob();
    g.StillFilter = AddFilterByName(g.m_pGB1.get(), platform::media::CLSID_LegacyAmFilterCategory,
                                    QStringLiteral("ZovOve"));
    if (!g.StillFilter) {
        platform::messageBox(
            QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("Still Filter")));
        return 0;
    }
    g.RendererFilter =
        AddFilterByName(g.m_pGB1.get(), platform::media::CLSID_LegacyAmFilterCategory,
                        QStringLiteral("Video Renderer"));
    const platform::media::PinPtr out =
        GetPin(g.StillFilter, PinDirection::Output, QStringLiteral("Output"));
    if (g.RendererFilter && out)
        g.m_pGB1->Render(out);
    const Settings& s = settings();
    const int placement =
        g.pBV1 && g.pVW1
            ? SnapshotPlacement(g.Screen.DesktopBounds.left() + g.Screen.DesktopBounds.width(),
                                s.xTop, s.xBottom)
            : 0;
    if (!g.m_pMC1)
        return 0;
    platform::media::VideoWindow& window = *g.pVW1;
    HRESULT run = S_OK;
    if (!g.Flags.Recording) {
        hideWindow(window);
        window.put_Left(100);
        window.put_Top(50);
        window.put_Height(s.yBottom - s.yTop);
        window.put_Width(s.xBottom - s.xTop);
        run = g.m_pMC1->Run();
    } else if (!s.Fullscreen && placement != 0) {
        const int desktopRight = g.Screen.DesktopBounds.left() + g.Screen.DesktopBounds.width();
        window.put_Left(placement == 1 ? desktopRight - 180 : 180);
        window.put_Top(50);
        window.put_Height(100);
        window.put_Width(150);
        run = g.m_pMC1->Run();
        if (!FAILED(run)) {
            window.put_AutoShow(true);
            window.put_Visible(true);
            window.put_Caption(QStringLiteral("Pellora Video - Snapshot"));
        }
    } else {
        hideWindow(window);
        run = g.m_pMC1->Run();
    }
    if (FAILED(run)) {
        platform::messageBox(QStringLiteral("Cannot take snapshot"));
        return 0;
    }
    // A plain wait: the picture is taken while nothing else happens.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    g.m_pMC1->Stop();
    return 1;
}

void ClosePreviewWindow(RecordingEngine& g) {
    if (g.PreviewDialog && g.pVW) {
        std::uintptr_t owner = 0;
        g.pVW->get_Owner(owner);
        if (g.Hooks.closePreview)
            g.Hooks.closePreview(owner ? owner : g.PreviewDialog);
    }
    g.PreviewDialog = 0;
}

} // namespace recorder
