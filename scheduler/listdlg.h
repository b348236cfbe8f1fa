#pragma once
// The list window "Scheduled Recordings": the schedule file's entries in
// rows, with "Change", "Delete" and "Open file". In merge mode it also stores
// the editor's pending entry. At most one exists; the frame keeps it.

#include "scheduler/schedulelist.h"

#include <QDialog>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace scheduler {

class SchedulerFrame;
enum class ListMode;

class ListDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kList = 1004;
    static constexpr int kChange = 40065;
    static constexpr int kDelete = 40060;
    static constexpr int kOpenFile = 40067;

    explicit ListDlg(SchedulerFrame* frame);

    // Loads the file again; in merge mode then stores the pending entry.
    void reload(ListMode mode);

    QTreeWidget* listView() const { return view_; }
    const ScheduleList& list() const { return list_; }

    // The commands.
    void change();
    void deleteEntries();
    void openFile();

private:
    void fillRows();
    QList<int> chosenRows() const;
    void contextMenu(const QPoint& where);

    SchedulerFrame* frame_;
    ScheduleList list_;
    QTreeWidget* view_;
    QMenu* options_;
};

} // namespace scheduler
