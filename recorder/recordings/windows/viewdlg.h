#pragma once
// "Pellora Video - Saved recordings": the recording folder's videos with
// their type, size and time, and the commands on the chosen rows (play,
// convert, rename, delete, folders, MPEG player, DVD folders). Modeless, one
// at a time; closing it destroys it. UI thread.

#include "recorder/recordings/listcommands.h"
#include "recorder/recordings/recordingrows.h"

#include <QBasicTimer>
#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QTableWidget;

namespace recorder {

class RecordingsShell;

class ViewDlg : public QDialog {
    Q_OBJECT
public:
    // Command ids of the "Options" menu.
    enum Command {
        PlayFile = 32809,
        ConvertWithPelloraConverter = 32883,
        BurnWithPelloraConverter = 32897,
        ConvertWithDexlin = 32964,
        ChangeFileName = 32778,
        DeleteFiles = 32776,
        OpenStorageFolder = 32902,
        OpenStillImageFolder = 32970,
        OpenMpegPlayer = 32821,
        MakeDvdIsoFiles = 32850,
        StopMakingDvdFiles = 32852,
        PlayDvdVobFiles = 32854,
        OpenDvdFolder = 32857,
    };
    static constexpr int kListId = 1045;
    static constexpr int kStatusId = 1048;

    // `shell` serves the commands and outlives the window. `suppressAutoDvd`:
    // the opening does not make DVD folders by itself.
    ViewDlg(RecordingsShell& shell, bool suppressAutoDvd, QWidget* parent = nullptr);
    ~ViewDlg() override;

    // The open list, or nullptr.
    static ViewDlg* instance();

    // Reads the recording folder again (and cancels a pending automatic DVD start).
    void fillRecordingsList();
    // Runs a menu command on the chosen rows.
    void runCommand(int command);
    // A click on a column header, and a double click on a row (-1: no row).
    void columnClicked(int column);
    void rowDoubleClicked(int row);
    // Closes and destroys the window.
    void closeList();

    const RecordingRows& rows() const { return rows_; }
    bool autoDvdPending() const { return timer1_.isActive(); }
    QTableWidget* list() const { return list_; }
    QLineEdit* statusLine() const { return status_; }
    QMenu* optionsMenu() const { return options_; }

    // Asks the new name for "Change File Name"; the rename dialog by default.
    std::function<std::optional<QString>(const QString&)> askNewName;

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildMenu();
    void takeSelection();
    void showRows();
    void applyOutcome(const ListOutcome& outcome);

    RecordingsShell& shell_;
    RecordingRows rows_;
    QTableWidget* list_ = nullptr;
    QLineEdit* status_ = nullptr;
    QMenu* options_ = nullptr;
    QBasicTimer timer1_; // the automatic DVD start
    bool closing_ = false;
};

} // namespace recorder
