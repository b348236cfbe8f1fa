// schedule.log as the scheduler reads it: the pass over the entries, their
// times and the rows of the list window.

#include "scheduler/schedulelist.h"
#include "scheduler/schedulereader.h"
#include "scheduler/scheduletime.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const scheduler::LocalTime now =
        scheduler::makeLocalTime(QDate(2026, 12, 13), QTime(20, 15, 0));
    const scheduler::PassEntries pass = scheduler::extractEntries(bytes);
    for (const scheduler::ExtractedEntry& entry : pass.entries)
        scheduler::occurrenceAt(entry, now);
    scheduler::rowsFromFile(bytes);
    scheduler::parseScheduleTime(bytes.left(64));
    return 0;
}
