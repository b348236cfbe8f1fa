/*
 * Builds the hint window: a frameless, non-activating tool window above the others that deletes
 * itself when closed. It holds one read-only text box filling it within 2-pixel margins and is
 * placed with its top-left at the given point, 300 x 70 in size.
 */
#include "recorder/region/windows/markinfodlg.h"

#include "platform/desktop/exactplacement.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace recorder {

QString MarkInfoDlg::dragTargetHint() {
    return QStringLiteral("Hold and move the marker over the window you'd like to capture then "
                          "release the mouse.");
}

QString MarkInfoDlg::cornerMarkerHint() {
    return QStringLiteral("Hold and move the left marker then the right marker to the "
                          "upper/lower corners of the window you'd like to capture.");
}

// cornerMarkers picks which of the two hint texts is kept in text_, and text() returns that text
// unchanged.
MarkInfoDlg::MarkInfoDlg(bool cornerMarkers, const QPoint& at)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | platform::exactPlacement()),
      text_(cornerMarkers ? cornerMarkerHint() : dragTargetHint()) {
    setObjectName(QStringLiteral("MarkInfoDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* text = new QPlainTextEdit(text_, this);
    text->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(text);
    setGeometry(QRect(at, QSize(300, 70)));
}

QString MarkInfoDlg::text() const {
    return text_;
}

} // namespace recorder
