// The MP4 plans: H.264 and AAC written by the MP4 writer.

#include "platform/media/categories.h"
#include "platform/media/filterregistry.h"
#include "recorder/engine/capturesources.h"
#include "recorder/engine/enginestate.h"
#include "recorder/engine/formatplans.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/planhelpers.h"

namespace recorder {

using platform::media::FAILED;
using namespace plan;

// Creates the MP4 writer by class rather than by name, then asks it for its file-sink and settings
// interfaces. The error number is the count of stages passed: 0 creation, 1 sink query, 2 settings
// query, 3 file name, 4 adding it to the graph.
int InstallMp4Writer(EngineState& g) {
    int step = 0;
    std::shared_ptr<platform::media::FileSinkFilter> sink;
    const auto failAt = [&] {
        // Only the local sink is cleared. VideoEncoderFilter keeps whatever was created.
        sink.reset();
        return fail(g, EngineStep::Writer,
                    QStringLiteral("Failed to install MP4 Writer (error %1)").arg(step),
                    QStringLiteral("MP4 Writer"));
    };
    g.VideoEncoderFilter =
        platform::media::FilterRegistry::instance().createByClass(platform::media::CLSID_Mp4Writer);
    if (!g.VideoEncoderFilter)
        return failAt();
    ++step;
    sink = g.VideoEncoderFilter->query<platform::media::FileSinkFilter>();
    if (!sink)
        return failAt();
    ++step;
    const auto writer = g.VideoEncoderFilter->query<platform::media::Mp4WriterSettings>();
    if (!writer)
        return failAt();
    ++step;
    if (FAILED(sink->SetFileName(g.request.outputFile)))
        return failAt();
    ++step;
    if (!g.m_pGB || FAILED(g.m_pGB->AddFilter(g.VideoEncoderFilter, QStringLiteral("MP4 Writer"))))
        return failAt();
    // The writer aims at the recording's rates.
    const Settings& s = g.values;
    writer->SetVideoBitrate(s.VideoBitrate);
    writer->SetAudioBitrate(s.AudioBitrate);
    // FileSink is published only after every stage has succeeded.
    g.FileSink = sink;
    return 1;
}

// InstallMp4Writer must run first, since its filter serves as the video encoder checked here. The
// tee, converter and renderer are added without checking the results.
int Mp4FilterPlan(EngineState& g) {
    const Settings& s = g.values;
    if (!g.VideoEncoderFilter)
        return cannotInstall(g, "MP4 Encoder");
    if (!ScreenSourceStep(g, ScreenPlan::Mp4))
        return 0;
    if (s.Resize) {
        g.ScalerFilter = addLegacy(g, "MainConcept ImageScaler");
        if (!g.ScalerFilter)
            return cannotInstall(g, "Scaler");
    }
    if (!s.VideoOnly) {
        if (!AddAudioSource(g))
            return 0;
        g.AcmWrapperFilter = addLegacy(g, "ACM Wrapper");
        if (!g.AcmWrapperFilter)
            return cannotInstall(g, "Wrapper");
    }
    if (!s.AudioOnly) {
        g.TeeFilter = addLegacy(g, "MainConcept InfTee Filter");
        g.PreviewConverterFilter = addLegacy(g, "MainConcept Color Space Converter");
        g.RendererFilter = addLegacy(g, "Video Renderer");
    }
    return 1;
}

int Mp4ConnectionPlan(EngineState& g) {
    if (!AskVideoOnlyWhenAudioMissing(g))
        return 0;
    const Settings& s = g.values;
    if (!s.VideoOnly) {
        // The result of the source-to-wrapper join is ignored. Only the wrapper-to-writer "Audio"
        // connection decides whether audio failed, which ReportAudioConnectFailure then reports.
        join(g, g.AudioSourceFilter, s.AudioOutput, g.AcmWrapperFilter, QStringLiteral("Input"));
        if (!join(g, g.AcmWrapperFilter, QStringLiteral("Output"), g.VideoEncoderFilter,
                  QStringLiteral("Audio"))) {
            ReportAudioConnectFailure(g);
            return 0;
        }
    }
    if (!JoinScreenToVideoInput(g, g.VideoEncoderFilter, "Video"))
        return 0;
    FinishPreviewAndGrabber(g);
    return 1;
}

} // namespace recorder
