#pragma once
// MarkInfoDlg: a small caption-less window with one read-only text that
// tells how to mark the video by hand.

#include <QWidget>

namespace recorder {

class MarkInfoDlg : public QWidget {
    Q_OBJECT
public:
    // The hint for the drag target, or (cornerMarkers) for the corner markers.
    MarkInfoDlg(bool cornerMarkers, const QPoint& at);
    QString text() const;

    static QString dragTargetHint();
    static QString cornerMarkerHint();

private:
    QString text_;
};

} // namespace recorder
