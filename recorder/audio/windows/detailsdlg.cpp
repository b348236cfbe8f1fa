/*
 * Shows a read-only text, with its vertical scroll bar always on, in one window that is opened
 * without waiting and deletes itself when closed. show() reuses the live window through a guarded
 * pointer: calling it again replaces the text and raises the window, and once the window has
 * closed and been deleted the next call makes a new one. A close message handled by windowMessage
 * closes the window just as the button does.
 */
#include "recorder/audio/windows/detailsdlg.h"

#include "recorder/core/outsideprograms.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder::audio {

namespace {
// Set to null by QPointer when the dialog is deleted on close, so a null value means no hints
// window is alive.
QPointer<DetailsDlg> g_open; // user-interface thread only
}

DetailsDlg::DetailsDlg(QWidget* parent) : QDialog(parent) {
    const QString title =
        QString::fromLatin1(titles::kHints.data(), qsizetype(titles::kHints.size()));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(480, 360);
    // Made last, once the title is set, with this dialog as the handler whose windowMessage
    // receives messages for that title.
    title_ = std::make_unique<platform::OwnedTitle>(title, this);
}

DetailsDlg::~DetailsDlg() = default;

void DetailsDlg::setText(const QString& text) {
    // Each "\r\n" becomes "\n", so text written with Windows line ends shows one line break, not
    // two.
    text_->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

QString DetailsDlg::text() const {
    return text_->toPlainText();
}

DetailsDlg* DetailsDlg::show(const QString& text) {
    // Made without a parent, so it outlives the caller's widgets; WA_DeleteOnClose ends it.
    if (!g_open)
        g_open = new DetailsDlg;
    g_open->setText(text);
    g_open->QDialog::show();
    g_open->raise();
    return g_open;
}

qint64 DetailsDlg::windowMessage(platform::MessageId message, qint64, qint64) {
    if (message == platform::WM_CLOSE)
        close();
    return 0;
}

} // namespace recorder::audio
