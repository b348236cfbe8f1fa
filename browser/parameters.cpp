/*
 * Turns the command line into the "u" and "w" values and picks the first page to open. Only the
 * first kMaxParameters entries are scanned, and a later flag of the same name overwrites an
 * earlier one.
 */
#include "browser/parameters.h"

namespace browser {

Parameters parseParameters(const QStringList& arguments) {
    Parameters p;
    const int count = qMin(int(arguments.size()), kMaxParameters);
    for (int i = 0; i < count; ++i) {
        const QString flag = arguments[i].left(kMaxParameterChars);
        if (flag.size() < 2 || (flag[0] != u'-' && flag[0] != u'/'))
            continue;
        const QString name = flag.mid(1);
        if (name != QLatin1String("u") && name != QLatin1String("w"))
            continue;
        QString value;
        // The next entry is taken even when it looks like a flag: "-w -u" gives w = "-u". A flag
        // that is the last scanned entry keeps an empty value.
        if (i + 1 < count) {
            value = arguments[i + 1].left(kMaxParameterChars);
            ++i;
        }
        if (name == QLatin1String("u"))
            p.u = value.left(kMaxAddressChars);
        else
            p.w = value.left(kMaxTitleChars);
    }
    return p;
}

QString firstPage(const Parameters& parameters, const QString& openingPage) {
    if (parameters.startedByProgram())
        return parameters.u;
    return openingPage;
}

} // namespace browser
