/*
 * Collects command-line parameters and answers lookups on them. parse classifies each argument and
 * feeds parseParam, which caps the count and the length. hasSwitch and valueAfter scan the kept
 * list with exact, case-sensitive comparison.
 */
#include "recorder/core/cmdlineinfo.h"

namespace recorder {

void CmdLineInfo::parseParam(const QString& text, bool isSwitch, bool isLast) {
    Q_UNUSED(isLast);
    // Parameters past the tenth are dropped silently, and each kept text is cut to 49 characters.
    if (parameters_.size() >= kMaxParameters)
        return;
    parameters_.append({text.left(kMaxLength), isSwitch});
}

void CmdLineInfo::parse(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const bool dash = a.startsWith(u'-') && a.size() > 1;
        // A lone "-" or "/" is not a switch; "/q" is a switch, but "/a/b" is not.
        const bool slash = a.startsWith(u'/') && a.size() > 1 && a.indexOf(u'/', 1) < 0;
        if (dash || slash)
            parseParam(a.mid(1), true, i + 1 == arguments.size());
        else
            parseParam(a, false, i + 1 == arguments.size());
    }
}

bool CmdLineInfo::hasSwitch(const QString& name) const {
    for (const Parameter& p : parameters_)
        if (p.isSwitch && p.text == name)
            return true;
    return false;
}

QString CmdLineInfo::valueAfter(const QString& name, bool* found) const {
    QString value;
    bool seen = false;
    for (qsizetype i = 0; i < parameters_.size(); ++i) {
        if (!parameters_[i].isSwitch || parameters_[i].text != name)
            continue;
        seen = true;
        // The following parameter is taken whatever it is, even another switch.
        value = i + 1 < parameters_.size() ? parameters_[i + 1].text.left(99) : QString();
    }
    if (found)
        *found = seen;
    return value;
}

} // namespace recorder
