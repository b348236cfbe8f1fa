/*
 * Offers the question, title and start joined by ": ", to the test script before any dialog; when
 * the script answers, no dialog is shown. An answer from either is path-cleaned, and an empty one
 * means cancelled.
 */
#include "platform/desktop/folderchooser.h"

#include "platform/core/messagebox.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

QString chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (const std::optional<QString> answer =
            scriptedFolder(QStringLiteral("%1: %2").arg(title, start)))
        return answer->isEmpty() ? QString() : QDir::cleanPath(*answer);
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen);
}

} // namespace platform
