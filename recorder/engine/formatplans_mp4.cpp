// The MP4 plans: H.264 and AAC written by the MP4 writer.

#include "platform/core/messagebox.h"
#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"
#include "recorder/engine/recordingengine.h"

namespace recorder {

using platform::media::FAILED;
using namespace plan;

int InstallMp4Writer(RecordingEngine& g) {
    int step = 0;
    std::shared_ptr<platform::media::FileSinkFilter> sink;
    const auto fail = [&] {
        platform::messageBox(QStringLiteral("Failed to install MP4 Writer (error %1)").arg(step));
        sink.reset();
        return 0;
    };
    g.VideoEncoderFilter =
        platform::media::FilterRegistry::instance().createByClass(platform::media::CLSID_Mp4Writer);
    if (!g.VideoEncoderFilter)
        return fail();
    ++step;
    sink = g.VideoEncoderFilter->query<platform::media::FileSinkFilter>();
    if (!sink)
        return fail();
    ++step;
    const auto writer = g.VideoEncoderFilter->query<platform::media::Mp4WriterSettings>();
    if (!writer)
        return fail();
    ++step;
    if (FAILED(sink->SetFileName(g.OutputFileName)))
        return fail();
    ++step;
    if (!g.m_pGB || FAILED(g.m_pGB->AddFilter(g.VideoEncoderFilter, QStringLiteral("MP4 Writer"))))
        return fail();
    // The writer aims at the recording's rates.
    const Settings& s = settings();
    writer->SetVideoBitrate(s.VideoBitrate);
    writer->SetAudioBitrate(s.AudioBitrate);
    g.FileSink = sink;
    return 1;
}

int Mp4FilterPlan(RecordingEngine& g) {
    const Settings& s = settings();
    if (!g.VideoEncoderFilter)
        return cannotInstall("MP4 Encoder");
    if (!ScreenSourceStep(g, ScreenPlan::Mp4))
        return 0;
    if (s.Resize) {
        g.ScalerFilter = addLegacy(g, "MainConcept ImageScaler");
        if (!g.ScalerFilter)
            return cannotInstall("Scaler");
    }
    if (!s.VideoOnly) {
        if (!AddAudioSource(g))
            return 0;
        g.AcmWrapperFilter = addLegacy(g, "ACM Wrapper");
        if (!g.AcmWrapperFilter)
            return cannotInstall("Wrapper");
    }
    if (!s.AudioOnly) {
        g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
        g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        g.RendererFilter = addLegacy(g, "Video Renderer");
    }
    return 1;
}

int Mp4ConnectionPlan(RecordingEngine& g) {
    if (!AskVideoOnlyWhenAudioMissing(g))
        return 0;
    const Settings& s = settings();
    if (!s.VideoOnly) {
        join(g, g.AudioSourceFilter, s.AudioOutput, g.AcmWrapperFilter, QStringLiteral("Input"));
        if (!join(g, g.AcmWrapperFilter, QStringLiteral("Output"), g.VideoEncoderFilter,
                  QStringLiteral("Audio"))) {
            ReportAudioConnectFailure();
            return 0;
        }
    }
    if (!JoinScreenToVideoInput(g, g.VideoEncoderFilter, "Video"))
        return 0;
    FinishPreviewAndGrabber(g);
    return 1;
}

} // namespace recorder
