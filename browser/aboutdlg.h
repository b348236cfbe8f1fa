#pragma once
// The browser's about box.

#include <QDialog>

namespace browser {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    static QString aboutText() { return QStringLiteral("Orv Browser version 2.0"); }
};

} // namespace browser
