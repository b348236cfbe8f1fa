/*
 * Declares the about box and the version string that its text shows.
 */
#pragma once
// The about box.

#include <QDialog>

namespace recorder {

inline constexpr char kVersionText[] = "7.1.1 - 09.27.13";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    static QString aboutText();
};

} // namespace recorder
