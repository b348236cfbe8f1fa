#pragma once
// Drives the settings dialogs on the test desktop the way a user does:
// pointer clicks through XTest at a widget's place on the screen, and
// screenshots of a dialog's frame. Modal dialogs block the caller, so what is
// to happen in one is queued before it opens and runs when it is shown.

#include <QString>
#include <QWidget>

#include <functional>

namespace settingstest {

// Clicks the left button at the centre of `w` (a check box or radio button
// on its mark), or at `local` inside it.
void click(QWidget* w);
void clickAt(QWidget* w, const QPoint& local);

// Runs `action` with the modal dialog titled `title` once it is shown and
// mapped (polled; the action runs inside that dialog's own event loop).
// Gives up after `milliseconds`, leaving `*missed` set.
void whenShown(const QString& title, std::function<void(QWidget*)> action, bool* missed,
               int milliseconds = 15000);

// Waits (handling events) until `w` is viewable on the desktop.
bool waitMapped(QWidget* w, int milliseconds = 5000);

// Waits until `condition` holds, handling events.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000);

// Saves the dialog's frame as build/tests/settings-shots/<name>.png; returns
// the picture's path, empty when nothing could be grabbed.
QString screenshot(QWidget* w, const QString& name);

} // namespace settingstest
