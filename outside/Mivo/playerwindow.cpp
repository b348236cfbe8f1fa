/*
 * A GStreamer player widget. play() builds a fresh playbin for a local file, draws its video into
 * a native child widget and starts a 50 ms timer that polls the pipeline's bus. pollBus() reacts
 * only to end-of-stream and errors: it shows the outcome in the label and calls stop(). stop()
 * halts the timer and releases the bus before the pipeline. Each play() begins with stop(), and so
 * does the destructor, so at most one pipeline exists at a time.
 */
#include "outside/Mivo/playerwindow.h"

#include "outside/common/standin.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <gst/video/videooverlay.h>

namespace outside {

using platform::media::GstRef;

PlayerWindow::PlayerWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Mivo"));
    auto* layout = new QVBoxLayout(this);
    video_ = new QWidget(this);
    // A native window makes winId() return a real window handle, which the video overlay draws
    // into.
    video_->setAttribute(Qt::WA_NativeWindow);
    video_->setMinimumSize(480, 270);
    video_->setStyleSheet(QStringLiteral("background: black"));
    layout->addWidget(video_, 1);
    auto* row = new QHBoxLayout;
    text_ = new QLabel(this);
    row->addWidget(text_, 1);
    auto* open = new QPushButton(QStringLiteral("Open..."), this);
    row->addWidget(open);
    layout->addLayout(row);
    connect(open, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open MPEG file"), QFileInfo(file_).absolutePath(),
            QStringLiteral("MPEG files (*.mpg *.mpeg *.MPG);;All files (*)"));
        if (!file.isEmpty())
            play(file);
    });
    // The bus is polled from the Qt event loop, so its messages are handled in the GUI thread.
    busPoll_.setInterval(50);
    connect(&busPoll_, &QTimer::timeout, this, &PlayerWindow::pollBus);
    showText(QStringLiteral("No file"));
}

PlayerWindow::~PlayerWindow() {
    stop();
}

void PlayerWindow::showText(const QString& text) {
    text_->setText(text);
}

void PlayerWindow::stop() {
    busPoll_.stop();
    // The pipeline is set to NULL before its references are dropped, so it releases its sink and
    // file first.
    if (playbin_)
        gst_element_set_state(playbin_.get(), GST_STATE_NULL);
    bus_ = {};
    playbin_ = {};
}

bool PlayerWindow::play(const QString& file) {
    stop();
    // file_ is kept even when the file is missing, so Open... still starts in that file's folder.
    file_ = file;
    const QFileInfo info(file);
    if (!info.isFile()) {
        showText(QStringLiteral("Cannot find %1").arg(file));
        traceLine(QStringLiteral("cannot find %1").arg(file));
        return false;
    }
    playbin_ = GstRef<GstElement>::adopt(gst_element_factory_make("playbin", "player"));
    if (!playbin_) {
        showText(QStringLiteral("No player: the playbin element is missing"));
        return false;
    }
    // playbin takes a URI; fromLocalFile percent-encodes spaces and other special characters.
    const QByteArray uri = QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded();
    g_object_set(playbin_.get(), "uri", uri.constData(), nullptr);
    // A plain X image sink works on every X server, with or without Xv.
    if (GstElement* sink = gst_element_factory_make("ximagesink", nullptr))
        g_object_set(playbin_.get(), "video-sink", sink, nullptr);
    // The window handle is set before PLAYING, so the sink draws into video_ instead of opening
    // its own window.
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(playbin_.get()),
                                        guintptr(video_->winId()));
    bus_ = GstRef<GstBus>::adopt(gst_element_get_bus(playbin_.get()));
    // Only an immediate failure is caught here; failures that come later arrive as bus errors in
    // pollBus.
    if (gst_element_set_state(playbin_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        showText(QStringLiteral("Cannot play %1").arg(info.fileName()));
        traceLine(QStringLiteral("cannot play %1").arg(file));
        stop();
        return false;
    }
    setWindowTitle(QStringLiteral("Mivo"));
    showText(QStringLiteral("Playing %1").arg(info.fileName()));
    traceLine(QStringLiteral("playing %1").arg(file));
    busPoll_.start();
    return true;
}

void PlayerWindow::pollBus() {
    // Each tick drains the waiting EOS and error messages; the first one found ends the loop,
    // because stop() clears bus_.
    while (bus_) {
        GstRef<GstMessage> message = GstRef<GstMessage>::adopt(
            gst_bus_pop_filtered(bus_.get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
        if (!message)
            return;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) {
            showText(QStringLiteral("End of %1").arg(QFileInfo(file_).fileName()));
            traceLine(QStringLiteral("end of %1").arg(file_));
            stop();
            return;
        }
        GError* error = nullptr;
        gst_message_parse_error(message.get(), &error, nullptr);
        // A message without an error object gives an empty reason.
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        showText(QStringLiteral("Cannot play %1: %2").arg(QFileInfo(file_).fileName(), reason));
        traceLine(QStringLiteral("cannot play %1: %2").arg(file_, reason));
        stop();
        return;
    }
}

} // namespace outside
