// Sonvex: the universal audio driver. While it runs, the computer's sound
// (the default output's monitor) is offered as the sound source "gopher",
// which the capture process records. A small visible window says so; the
// recorder shows, minimises, restores and stacks it by message. Owns the
// window title "USonvex"; ends on WM_CLOSE or when the recorder is gone.

#include "outside/common/standin.h"
#include "platform/core/programinfo.h"
#include "platform/core/windowsystem.h"
#include "platform/media/pulsedevices.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The remapped source, there for as long as the driver runs.
class GopherSource {
public:
    GopherSource() {
        platform::media::PulseSinkFormat sink;
        if (!platform::media::defaultPulseSink(sink)) {
            outside::traceLine(QStringLiteral("no sound output"));
            return;
        }
        module_ = platform::media::loadPulseModule(
            QStringLiteral("module-remap-source"),
            QStringLiteral(
                "source_name=gopher master=%1 source_properties=device.description=gopher")
                .arg(sink.monitorSource));
        outside::traceLine(module_ >= 0
                               ? QStringLiteral("source gopher records %1").arg(sink.monitorSource)
                               : QStringLiteral("cannot make the source gopher"));
    }
    ~GopherSource() {
        if (module_ >= 0)
            platform::media::unloadPulseModule(module_);
    }
    GopherSource(const GopherSource&) = delete;
    GopherSource& operator=(const GopherSource&) = delete;
    bool ok() const { return module_ >= 0; }

private:
    int module_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "Sonvex",
        "the universal audio driver: offers the computer's sound as the source \"gopher\"",
        "usage: Sonvex\n"
        "  (no switches; ends with the recorder or on a close request)"};
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    platform::chooseWindowSystem();
    QApplication app(argc, argv);
    outside::StandIn standIn(QStringLiteral("USonvex"));
    if (!standIn.ok())
        return 0; // the driver runs already
    GopherSource source;
    QWidget window;
    window.setWindowTitle(QStringLiteral("USonvex"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(
        source.ok() ? QStringLiteral("Universal Audio Driver\nrecording the computer's sound")
                    : QStringLiteral("Universal Audio Driver\nno sound output found"),
        &window));
    window.resize(220, 80);
    window.show();
    standIn.onMessage = [&window](platform::MessageId message, qint64 wParam, qint64) -> qint64 {
        if (message == platform::WM_SHOWWINDOW) {
            switch (wParam) {
            case platform::SW_HIDE:
                window.hide();
                break;
            case platform::SW_MINIMIZE:
                window.showMinimized();
                break;
            default:
                window.showNormal();
                break;
            }
            outside::traceLine(QStringLiteral("show %1").arg(wParam));
            return 1;
        }
        if (message == platform::WM_SETZORDER) {
            const bool top = wParam == -1;
            window.setWindowFlag(Qt::WindowStaysOnTopHint, top);
            window.show();
            outside::traceLine(QStringLiteral("topmost %1").arg(top ? 1 : 0));
            return 1;
        }
        return 0;
    };
    standIn.endWithPeer(QStringLiteral("Pellora Video"));
    return app.exec();
}
