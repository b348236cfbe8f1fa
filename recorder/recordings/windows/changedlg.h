#pragma once
// "Pellora Video - Change Name": the new name of a recording. Modal. UI thread.

#include <QDialog>

#include <optional>

class QLineEdit;

namespace recorder {

class ChangeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameId = 1051;

    explicit ChangeDlg(const QString& name, QWidget* parent = nullptr);
    QString name() const;
    QLineEdit* nameEdit() const { return edit_; }

    // Shows the dialog with `name`; the new name on "OK", nullopt on "Cancel".
    static std::optional<QString> askName(const QString& name, QWidget* parent);

private:
    QLineEdit* edit_ = nullptr;
};

} // namespace recorder
