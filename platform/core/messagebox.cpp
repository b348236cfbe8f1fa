/*
 * Keeps the program's caption, an optional dialog presenter and the scripted test answers in
 * file-wide state behind one mutex. messageBoxCaptioned either logs the text and takes the next
 * scripted word, which answerFor maps to a button, or shows a real box through the presenter,
 * falling back to stderr when there is none. The script is read lazily on the first scripted
 * question, and read again after reloadMessageBoxScript.
 */
#include "platform/core/messagebox.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace platform {
namespace {

QMutex g_mutex; // guards everything below
QString g_caption;
MessageBoxPresenter g_presenter;
bool g_scriptLoaded = false;
QStringList g_answers;

// Callers hold g_mutex. The flag makes the variable be read once until reloadMessageBoxScript
// clears it.
void loadScript() {
    if (g_scriptLoaded)
        return;
    g_scriptLoaded = true;
    const QString script = qEnvironmentVariable("PELLORA_MSGBOX_SCRIPT");
    QString words = script;
    // The variable names a file when such a file exists; otherwise its own value is the word list,
    // so "yes, no;ok" gives yes, no and ok.
    if (!script.isEmpty() && QFileInfo(script).isFile()) {
        QFile f(script);
        if (f.open(QIODevice::ReadOnly))
            words = QString::fromUtf8(f.readAll());
    }
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    g_answers = words.split(separators, Qt::SkipEmptyParts);
}

void logShown(const QString& text) {
    const QString path = qEnvironmentVariable("PELLORA_MSGBOX_LOG");
    if (path.isEmpty())
        return;
    QString line = text;
    // Windows line ends are replaced before lone ones, so "\r\n" yields a single escaped "\n" with
    // no stray carriage return left in the log.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    line.replace(u'\n', QStringLiteral("\\n"));
    line.append(u'\n');
    // One write with O_APPEND, so boxes from several programs never interleave.
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Unbuffered))
        f.write(line.toUtf8());
}

std::optional<QString> takeAnswer() {
    loadScript();
    if (g_answers.isEmpty())
        return std::nullopt;
    // Answers are lower-cased, so "YES" counts as "yes".
    return g_answers.takeFirst().toLower();
}

} // namespace

void setMessageCaption(const QString& caption) {
    QMutexLocker lock(&g_mutex);
    g_caption = caption;
}

QString messageCaption() {
    QMutexLocker lock(&g_mutex);
    return g_caption;
}

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    QMutexLocker lock(&g_mutex);
    g_presenter = std::move(presenter);
}

void reloadMessageBoxScript() {
    QMutexLocker lock(&g_mutex);
    g_scriptLoaded = false;
    g_answers.clear();
}

bool modalQuestionsScripted() {
    return qEnvironmentVariableIsSet("PELLORA_MSGBOX_SCRIPT") ||
           qEnvironmentVariableIsSet("PELLORA_MSGBOX_LOG");
}

int defaultAnswer(int buttons) {
    // Only the low four bits pick the button set; for example, MB_YESNO with a higher flag bit set
    // (0x34) still gives IDYES.
    switch (buttons & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

std::optional<int> answerFor(const QString& word, int buttons) {
    const int set = buttons & 0xF;
    const bool hasYesNo = set == MB_YESNO || set == MB_YESNOCANCEL;
    const bool hasOk = set == MB_OK || set == MB_OKCANCEL;
    const bool hasCancel = set == MB_OKCANCEL || set == MB_YESNOCANCEL;
    if (word == QLatin1String("yes") && hasYesNo)
        return IDYES;
    if (word == QLatin1String("no") && hasYesNo)
        return IDNO;
    if (word == QLatin1String("ok") && hasOk)
        return IDOK;
    if (word == QLatin1String("cancel") && hasCancel)
        return IDCANCEL;
    // A word with no button in the set, such as "ok" for MB_YESNO, gives nullopt, and the caller
    // then falls back to defaultAnswer.
    return std::nullopt;
}

std::optional<QString> scriptedAnswer(const QString& text) {
    if (!modalQuestionsScripted())
        return std::nullopt;
    QMutexLocker lock(&g_mutex);
    logShown(text);
    return takeAnswer();
}

std::optional<QString> scriptedFolder(const QString& text) {
    if (!modalQuestionsScripted() && !qEnvironmentVariableIsSet("PELLORA_FOLDER_SCRIPT"))
        return std::nullopt;
    QMutexLocker lock(&g_mutex);
    logShown(text);
    // The answers left stay in the variable, so a program started later
    // goes on with them.
    QStringList answers = qEnvironmentVariable("PELLORA_FOLDER_SCRIPT").split(u'\n');
    // With the variable unset, split yields one empty string, so the answer is an empty text, the
    // same as a cancel.
    const QString folder = answers.takeFirst().trimmed();
    qputenv("PELLORA_FOLDER_SCRIPT", answers.join(u'\n').toUtf8());
    if (folder.compare(QLatin1String("cancel"), Qt::CaseInsensitive) == 0)
        return QString();
    return folder;
}

int messageBox(const QString& text, int buttons) {
    return messageBoxCaptioned(QString(), text, buttons);
}

int messageBoxCaptioned(const QString& ownCaption, const QString& text, int buttons) {
    MessageBoxPresenter presenter;
    QString caption;
    {
        QMutexLocker lock(&g_mutex);
        if (modalQuestionsScripted()) {
            logShown(text);
            const auto word = takeAnswer();
            if (word)
                if (const auto answer = answerFor(*word, buttons))
                    return *answer;
            return defaultAnswer(buttons);
        }
        // The presenter is copied and then called after the lock is released, so it may call
        // messageCaption or other locking functions here without blocking on g_mutex.
        presenter = g_presenter;
        // A null caption, which is what messageBox passes, selects the program's caption; an empty
        // but non-null caption is kept as it is.
        caption = ownCaption.isNull() ? g_caption : ownCaption;
    }
    if (presenter)
        return presenter(caption, text, buttons);
    // No windows in this program: say it on the error stream and take the default.
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return defaultAnswer(buttons);
}

} // namespace platform
