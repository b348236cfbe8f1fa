/*
 * Reads the settings dialog's "hh:mm:ss" box into a limit in seconds, e.g. "01:30:00" gives 5400.
 */
#include "recorder/panel/timelimit.h"

#include "recorder/core/settingsformat.h"

#include <QStringList>

namespace recorder {

RecordingTime parseRecordingTime(const QString& text) {
    if (text.isEmpty())
        return {};
    // Requiring two colons makes sure the split below yields at least three parts, so parts[0] to
    // parts[2] exist.
    if (text.size() != 8 || text.contains(u' ') || text.count(u':') < 2)
        return {RecordingTime::Invalid, 0};
    const QStringList parts = text.split(u':');
    const qint64 hours = parseInt(parts[0]);
    const qint64 minutes = parseInt(parts[1]);
    const qint64 seconds = parseInt(parts[2]);
    const qint64 total = hours * 3600 + minutes * 60 + seconds;
    // A signed part would make a negative limit, which means nothing.
    if (hours < 0 || minutes < 0 || seconds < 0)
        return {RecordingTime::Invalid, 0};
    return {RecordingTime::Seconds, int(total)};
}

} // namespace recorder
