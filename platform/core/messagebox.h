#pragma once
// The one message-box routine of each program: the program's caption, a
// warning icon, modal to the whole program and above other windows.
//
// Under test the boxes (and the other modal questions a program can raise)
// are answered from the environment instead of a person:
//   PELLORA_MSGBOX_SCRIPT  answers in order: "yes", "no", "ok" or "cancel",
//                          separated by commas, blanks or line ends; or the
//                          path of a file holding them.
//   PELLORA_MSGBOX_LOG     every shown text is appended, one box per line,
//                          line breaks written as "\n".
//   PELLORA_FOLDER_SCRIPT  the folders a folder chooser answers (below).
// An answer the box has no button for, or none left, presses the default
// button. With neither variable set the box is a real dialog.
// Thread-safe.

#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Buttons (the caller's choice) and answers, with their usual numbers.
inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

void setMessageCaption(const QString& caption);
QString messageCaption();

// Shows a dialog; installed by the desktop layer of a program with windows.
using MessageBoxPresenter =
    std::function<int(const QString& caption, const QString& text, int buttons)>;
void setMessageBoxPresenter(MessageBoxPresenter presenter);

// Shows `text` with the given buttons and returns the answer (IDOK, IDYES ...).
int messageBox(const QString& text, int buttons = MB_OK);
// The same under another caption: the media framework's own boxes, which are
// not the program's ("Error" and the like).
int messageBoxCaptioned(const QString& caption, const QString& text, int buttons = MB_OK);

// True when the test variables answer modal questions.
bool modalQuestionsScripted();

// For other modal questions (a configuration dialog ...): the next scripted
// answer ("yes", "no", "ok" or "cancel"), logging `text`; nullopt when no
// answer is left or questions are not scripted.
std::optional<QString> scriptedAnswer(const QString& text);

// For a folder chooser: under test the next answer of PELLORA_FOLDER_SCRIPT
// (folders, one per line, taken in order; "cancel", an empty line or none
// left is a cancel, given as an empty text), logging `text` as a box is
// logged. nullopt when modal questions are not scripted (neither that
// variable nor the two above is set).
std::optional<QString> scriptedFolder(const QString& text);

// Forgets the answers left and reads PELLORA_MSGBOX_SCRIPT again (tests).
void reloadMessageBoxScript();

// Default button of a button set, and whether an answer fits it.
int defaultAnswer(int buttons);
std::optional<int> answerFor(const QString& word, int buttons);

} // namespace platform
