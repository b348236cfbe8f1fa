/*
 * Makes and releases the second graph used for still pictures, and takes one picture with it.
 * `TakeStillPicture` passes the area and folder to the still source through a provider. It adds
 * the source and a renderer and renders the source's output. It then places or hides the
 * renderer's window depending on whether a recording runs. Finally it runs the graph for one
 * second on the calling thread and stops it. `CreateSnapshotGraph` sets the graph, control, window
 * and flag fields together, and `ReleaseSnapshotGraph` clears them together. `ClosePreviewWindow`
 * ends the main graph's preview dialog.
 */
#include "recorder/engine/snapshotgraph.h"

#include "platform/media/categories.h"
#include "platform/media/stillpicture.h"
#include "recorder/core/trace.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/graphtoolkit.h"

#include <chrono>
#include <thread>

namespace recorder {

using platform::media::E_NOINTERFACE;
using platform::media::FAILED;
using platform::media::HRESULT;
using platform::media::PinDirection;
using platform::media::S_OK;

namespace {

// The still source takes the rectangle and folder of the picture asked for.
void provideStillJob(const StillRequest& still) {
    platform::media::StillPictureJob job;
    job.area = still.area;
    job.folder = still.folder;
    // The job is captured by value, so the provider does not depend on `still` outliving this
    // call.
    platform::media::setStillPictureProvider([job] { return job; });
}

void hideWindow(platform::media::VideoWindow& window) {
    window.put_AutoShow(false);
    window.put_Visible(false);
}

} // namespace

HRESULT CreateSnapshotGraph(EngineState& g) {
    g.m_pGB1 = std::make_shared<FilterGraph>();
    if (!g.m_pGB1)
        return E_NOINTERFACE;
    g.m_pGB1->setName(QStringLiteral("m_pGB1"));
    g.m_pMC1 = g.m_pGB1.get();
    g.pVW1 = &g.m_pGB1->videoWindow();
    g.pBV1 = true;
    return S_OK;
}

void ReleaseSnapshotGraph(EngineState& g) {
    // The graph is stopped before the control and window pointers into it are cleared and the
    // graph let go.
    if (g.m_pGB1 && g.m_pGB1->GetState() != platform::media::GraphState::Stopped)
        g.m_pGB1->Stop();
    g.m_pMC1 = nullptr;
    g.pVW1 = nullptr;
    g.pBV1 = false;
    g.m_pGB1.reset();
}

int SnapshotPlacement(int desktopRight, int xTop, int xBottom) {
    // A 200-pixel margin decides the side. With desktop right 1920, an area from 100 to 800 gives
    // 1 (right), 1000 to 1800 gives 2 (left), and 100 to 1800 gives 0.
    if (desktopRight > xBottom + 200)
        return 1;
    if (xTop > 200)
        return 2;
    return 0;
}

int TakeStillPicture(EngineState& g, const StillRequest& still) {
    if (!g.m_pGB1) {
        g.m_pGB1 = std::make_shared<FilterGraph>();
        if (!g.m_pGB1) {
            return fail(g, EngineStep::Graph, QStringLiteral("Cannot create DirectShow graph"));
        }
    }
    provideStillJob(still);
    g.StillFilter = AddFilterByName(g.m_pGB1.get(), platform::media::CLSID_LegacyAmFilterCategory,
                                    QStringLiteral("ZovOve"));
    if (!g.StillFilter) {
        return fail(g, EngineStep::StillPicture,
                    QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("Still Filter")));
    }
    g.RendererFilter =
        AddFilterByName(g.m_pGB1.get(), platform::media::CLSID_LegacyAmFilterCategory,
                        QStringLiteral("Video Renderer"));
    const platform::media::PinPtr out =
        GetPin(g.StillFilter, PinDirection::Output, QStringLiteral("Output"));
    // With no renderer or no output pin nothing is rendered, yet the graph still runs below.
    if (g.RendererFilter && out)
        g.m_pGB1->Render(out);
    const int placement =
        g.pBV1 && g.pVW1
            ? SnapshotPlacement(still.desktop.left() + still.desktop.width(), still.area.left(),
                                still.area.left() + still.area.width())
            : 0;
    // A graph without a control set takes no picture and returns 0 with no failure recorded.
    if (!g.m_pMC1)
        return 0;
    platform::media::VideoWindow& window = *g.pVW1;
    HRESULT run = S_OK;
    // With no recording the window stays hidden, sized to the area. During a recording, and when
    // not full screen, a 150 x 100 window goes 180 px in from the chosen edge and is shown only
    // once the run succeeded. Otherwise it stays hidden.
    if (!still.recordingRuns) {
        hideWindow(window);
        window.put_Left(100);
        window.put_Top(50);
        window.put_Height(still.area.height());
        window.put_Width(still.area.width());
        run = g.m_pMC1->Run();
    } else if (!still.fullScreen && placement != 0) {
        const int desktopRight = still.desktop.left() + still.desktop.width();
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
        return fail(g, EngineStep::StillPicture, QStringLiteral("Cannot take snapshot"));
    }
    // A plain wait: the picture is taken while nothing else happens.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    g.m_pMC1->Stop();
    return 1;
}

void ClosePreviewWindow(EngineState& g) {
    if (g.PreviewDialog && g.pVW) {
        std::uintptr_t owner = 0;
        // The renderer's current owner is preferred; the stored dialog id is used when it reports
        // none.
        g.pVW->get_Owner(owner);
        g.host.closePreview(owner ? owner : g.PreviewDialog);
    }
    // Forgotten even when there is no renderer window to close it.
    g.PreviewDialog = 0;
}

} // namespace recorder
