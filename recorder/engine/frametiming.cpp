#include "recorder/engine/frametiming.h"

#include "platform/media/categories.h"
#include "platform/media/interfaces.h"
#include "recorder/core/trace.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/maingraph.h"

namespace recorder {

int InstallSampleGrabber() {
    MainGraph& g = mainGraph();
    g.SampleGrabberFilter =
        AddFilterByName(g.m_pGB.get(), platform::media::CLSID_LegacyAmFilterCategory,
                        QStringLiteral("SampleGrabber"));
    if (!g.SampleGrabberFilter) {
        DebugTrace(QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("SG")));
        return 0;
    }
    g.Grabber = g.SampleGrabberFilter->query<platform::media::SampleGrabber>();
    if (!g.Grabber) {
        DebugTrace(QStringLiteral("Cannot install %1 filter").arg(QStringLiteral("SG2")));
        return 0;
    }
    return 1;
}

} // namespace recorder
