/*
 * Maps message numbers to the names they travel under, and back. Standard messages come from a
 * fixed table, and WM_USER+n names are formatted on demand. Other names are registered at run time
 * and numbered in order from kFirstRegisteredMessage. Registered names live in two tables guarded
 * by one mutex and kept in step: a hash from name to number, and a vector indexed by number minus
 * kFirstRegisteredMessage.
 */
#include "platform/bus/windowmessages.h"

#include <QHash>
#include <QMutex>
#include <QVector>

namespace platform {
namespace {

struct Standard {
    MessageId id;
    const char* name;
};
constexpr Standard kStandard[] = {
    {WM_CLOSE, "WM_CLOSE"},   {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_COPYDATA, "WM_COPYDATA"},
    {WM_HOTKEY, "WM_HOTKEY"}, {WM_SETZORDER, "WM_SETZORDER"},
};

QMutex g_mutex; // guards the two tables below
QHash<QString, MessageId> g_byName;
QVector<QString> g_names; // index = id - kFirstRegisteredMessage

} // namespace

MessageId registerWindowMessage(const QString& name) {
    QMutexLocker lock(&g_mutex);
    auto it = g_byName.constFind(name);
    if (it != g_byName.constEnd())
        return *it;
    // The next number follows the names already held, so the third name registered gets 0xC000 + 2
    // = 0xC002.
    const MessageId id = kFirstRegisteredMessage + static_cast<MessageId>(g_names.size());
    g_names.append(name);
    g_byName.insert(name, id);
    return id;
}

QString messageWireName(MessageId id) {
    for (const Standard& s : kStandard)
        if (s.id == id)
            return QString::fromLatin1(s.name);
    if (id >= WM_USER && id < WM_USER_END)
        return QStringLiteral("WM_USER+%1").arg(id - WM_USER);
    QMutexLocker lock(&g_mutex);
    const qsizetype index = static_cast<qsizetype>(id) - kFirstRegisteredMessage;
    // The id test comes first, so a number below the registered range returns empty and its
    // negative index is never used.
    if (id < kFirstRegisteredMessage || index >= g_names.size())
        return {};
    return g_names.at(index);
}

MessageId messageFromWireName(const QString& name) {
    for (const Standard& s : kStandard)
        if (name == QLatin1String(s.name))
            return s.id;
    if (name.startsWith(QLatin1String("WM_USER+"))) {
        bool ok = false;
        // mid(8) skips the eight characters of "WM_USER+". "WM_USER+1024" fails the range test and
        // is registered as an ordinary name.
        const uint offset = name.mid(8).toUInt(&ok);
        if (ok && offset < WM_USER_END - WM_USER)
            return WM_USER + offset;
    }
    return registerWindowMessage(name);
}

} // namespace platform
