/*
 * Keeps registry-style keys and values in one text file per hive. Every read parses the whole file
 * into a map keyed by lower-cased path and matches value names without regard to case. Every
 * change goes through modify, which takes g_mutex and a lock file beside the hive, re-reads the
 * file, lets a lambda edit the map, and commits a complete replacement file. Hive locations come
 * from the per-hive overrides when set, else from the defaults; g_mutex guards the overrides as
 * well as this process's file access.
 */
#include "platform/core/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVector>

#include <variant>

namespace platform {
namespace {

// One named value; the variant alternative decides whether it is written and read back as a quoted
// string or as a dword.
struct Value {
    QString name; // empty: the default value
    std::variant<QString, std::uint32_t> data;
};

// path keeps the spelling of the first header or createKey that made the key, so the file shows it
// as written while lookups go by the lower-cased map key.
struct Key {
    QString path; // as first written
    QVector<Value> values;
};

// Keyed by the lower-case key path.
using KeyMap = QMap<QString, Key>;

QMutex g_mutex; // guards g_overrides and serialises this process's file access
// Indexed by the Hive value (CurrentUser 0, LocalMachine 1); an empty entry means the default
// location.
QString g_overrides[2];

// The user hive goes under the generic writable configuration folder and the machine hive beside
// the executable; modify creates the folder before writing.
QString defaultHiveFile(platform::Hive hive) {
    if (hive == platform::Hive::CurrentUser) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return config + QStringLiteral("/Pellora Video Capture/HKEY_CURRENT_USER.reg");
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/HKEY_LOCAL_MACHINE.reg");
}

// Strips one pair of surrounding quotes and drops each backslash before the character it guards,
// so "a\"b" in quotes gives a"b; ok is false and the result empty when the text is not quoted. A
// backslash just before the closing quote is kept, since i + 2 would reach that quote.
QString unescape(QStringView quoted, bool& ok) {
    ok = quoted.size() >= 2 && quoted.front() == u'"' && quoted.back() == u'"';
    if (!ok)
        return {};
    QString out;
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        QChar c = quoted[i];
        if (c == u'\\' && i + 2 < quoted.size())
            c = quoted[++i];
        out.append(c);
    }
    return out;
}

// The inverse of unescape for the file: a backslash goes before each backslash and quote, and a
// newline becomes a space because parse splits the file on newlines and needs each value on one
// line.
QString escape(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out.append(u'\\');
        out.append(c == u'\n' ? u' ' : c);
    }
    out.append(u'"');
    return out;
}

// Splits `"name"=value` at the '=' that follows the closing quote.
bool splitValueLine(const QString& line, QString& name, QString& rest) {
    // "@=" names the default value, which is stored with an empty name.
    if (line.startsWith(u'@')) {
        if (line.size() < 2 || line[1] != u'=')
            return false;
        name.clear();
        rest = line.mid(2);
        return true;
    }
    if (!line.startsWith(u'"'))
        return false;
    // Skips each escaped character so an escaped quote does not end the name; the first unescaped
    // quote must be followed directly by '='. E.g. "a\"b"=x gives name a"b and rest x.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i] == u'\\') {
            ++i;
            continue;
        }
        if (line[i] == u'"') {
            bool ok = false;
            name = unescape(QStringView(line).left(i + 1), ok);
            if (!ok || i + 1 >= line.size() || line[i + 1] != u'=')
                return false;
            rest = line.mid(i + 2);
            return true;
        }
    }
    return false;
}

// Forgiving and line based: blank and ';' lines are skipped, a [path] line selects or creates the
// key, and lines before any key or that fail to split or decode are dropped silently. A repeated
// header joins the earlier key; a repeated value name, compared without case, replaces the earlier
// value in place.
KeyMap parse(const QByteArray& bytes) {
    KeyMap hive;
    Key* current = nullptr;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = line.mid(1, line.size() - 2);
            // Lookup by lower-cased path, so [A\B] and [a\b] are one key; the first spelling is
            // kept.
            Key& key = hive[path.toLower()];
            if (key.path.isEmpty())
                key.path = path;
            current = &key;
            continue;
        }
        if (!current)
            continue;
        QString name, rest;
        if (!splitValueLine(line, name, rest))
            continue;
        Value value{name, QString()};
        // dword: takes hex digits, so dword:0000000a gives 10; text that does not parse as hex
        // drops the line. Anything else must be a quoted string.
        if (rest.startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            const uint number = rest.mid(6).toUInt(&ok, 16);
            if (!ok)
                continue;
            value.data = static_cast<std::uint32_t>(number);
        } else {
            bool ok = false;
            const QString text = unescape(rest, ok);
            if (!ok)
                continue;
            value.data = text;
        }
        auto it = std::find_if(current->values.begin(), current->values.end(),
                               [&](const Value& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (it != current->values.end())
            *it = value;
        else
            current->values.append(value);
    }
    return hive;
}

// Writes a title comment, then each key in the map's order, which sorts by lower-cased path rather
// than spelling, with its values in insertion order. Dwords are eight zero-padded hex digits, e.g.
// 10 becomes dword:0000000a, which parse reads back.
QByteArray serialise(const KeyMap& hive, const QString& title) {
    QString out = QStringLiteral("; ") + title + QStringLiteral("\n");
    for (const Key& key : hive) {
        out += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        for (const Value& value : key.values) {
            out += value.name.isEmpty() ? QStringLiteral("@") : escape(value.name);
            out += u'=';
            if (const auto* number = std::get_if<std::uint32_t>(&value.data))
                out += QStringLiteral("dword:%1").arg(*number, 8, 16, QLatin1Char('0'));
            else
                out += escape(std::get<QString>(value.data));
            out += u'\n';
        }
    }
    return out.toUtf8();
}

QString normaliseKey(QString key) {
    while (key.startsWith(u'\\'))
        key.remove(0, 1);
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

// Holds g_mutex only for the override lookup; callers call this before they take g_mutex
// themselves, since the mutex is not recursive.
QString fileFor(platform::Hive hive) {
    QMutexLocker lock(&g_mutex);
    const QString& o = g_overrides[static_cast<int>(hive)];
    return o.isEmpty() ? defaultHiveFile(hive) : o;
}

// A missing or unreadable file reads as an empty hive, so readers see no keys and the first
// successful write creates the file.
KeyMap load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// Runs `change` on the hive under the process mutex and the file lock, then
// writes the hive back when `change` returned true.
template <typename Change> bool modify(platform::Hive which, Change change) {
    // Resolved before locking because fileFor takes g_mutex itself.
    const QString file = fileFor(which);
    QMutexLocker lock(&g_mutex);
    // The folder must exist before the lock file and the save file can be made in it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // The lock file keeps other processes out, while g_mutex only covers this process's threads. A
    // lock older than five seconds counts as stale, and waiting gives up after five seconds,
    // returning false without touching the hive.
    QLockFile fileLock(file + QStringLiteral(".lock"));
    fileLock.setStaleLockTime(5000);
    if (!fileLock.tryLock(5000))
        return false;
    // Re-read under the lock so that changes another process committed since any earlier read are
    // kept.
    KeyMap hive = load(file);
    // A lambda that reports nothing to change leaves the file untouched and makes the call return
    // false.
    if (!change(hive))
        return false;
    // QSaveFile writes to a temporary file and replaces the hive only on commit, so a failed write
    // leaves the old file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QString title = which == platform::Hive::CurrentUser
                              ? QStringLiteral("HKEY_CURRENT_USER")
                              : QStringLiteral("HKEY_LOCAL_MACHINE");
    out.write(serialise(hive, title));
    return out.commit();
}

// Takes g_mutex but not the lock file, and reads the file as it stands; an empty name finds the
// default value.
std::optional<Value> readValue(platform::Hive which, const QString& key, const QString& name) {
    const QString file = fileFor(which);
    QMutexLocker lock(&g_mutex);
    const KeyMap hive = load(file);
    auto it = hive.find(normaliseKey(key).toLower());
    if (it == hive.end())
        return std::nullopt;
    for (const Value& value : it->values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Fails when the key is missing rather than creating it. An existing value whose name matches
// without case keeps its spelling and takes the new data, which may change it between string and
// dword.
bool writeValue(platform::Hive which, const QString& key, const Value& value) {
    return modify(which, [&](KeyMap& hive) {
        auto it = hive.find(normaliseKey(key).toLower());
        if (it == hive.end())
            return false;
        for (Value& existing : it->values) {
            if (existing.name.compare(value.name, Qt::CaseInsensitive) == 0) {
                existing.data = value.data;
                return true;
            }
        }
        it->values.append(value);
        return true;
    });
}

} // namespace

QString Registry::hiveFile(platform::Hive hive) { return fileFor(hive); }

void Registry::setHiveFile(platform::Hive hive, const QString& path) {
    QMutexLocker lock(&g_mutex);
    g_overrides[static_cast<int>(hive)] = path;
}

// The root before the first backslash is matched without case against the long and short hive
// names; e.g. hkcu\Software\X gives CurrentUser and Software\X. A bare root gives an empty key,
// and an unknown root returns false and leaves hive and key untouched.
bool Registry::splitRootedKey(const QString& rooted, platform::Hive& hive, QString& key) {
    const qsizetype slash = rooted.indexOf(u'\\');
    const QString root = (slash < 0 ? rooted : rooted.left(slash)).toUpper();
    if (root == QStringLiteral("HKEY_CURRENT_USER") || root == QStringLiteral("HKCU"))
        hive = platform::Hive::CurrentUser;
    else if (root == QStringLiteral("HKEY_LOCAL_MACHINE") || root == QStringLiteral("HKLM"))
        hive = platform::Hive::LocalMachine;
    else
        return false;
    key = slash < 0 ? QString() : normaliseKey(rooted.mid(slash + 1));
    return true;
}

bool Registry::keyExists(platform::Hive which, const QString& key) {
    const QString file = fileFor(which);
    QMutexLocker lock(&g_mutex);
    return load(file).contains(normaliseKey(key).toLower());
}

// An empty or all-backslash path fails. The read first returns true without rewriting the file
// when the key exists; if another writer makes the key in between, the lambda finds it and the
// file is written back unchanged.
bool Registry::createKey(platform::Hive which, const QString& key) {
    const QString path = normaliseKey(key);
    if (path.isEmpty())
        return false;
    if (keyExists(which, path))
        return true;
    return modify(which, [&](KeyMap& hive) {
        Key& k = hive[path.toLower()];
        if (k.path.isEmpty())
            k.path = path;
        return true;
    });
}

// Keys are stored flat, so keys below the removed one stay; false, with no write, when no such key
// exists.
bool Registry::deleteKey(platform::Hive which, const QString& key) {
    return modify(which, [&](KeyMap& hive) { return hive.remove(normaliseKey(key).toLower()) > 0; });
}

// A dword stored under the name reads as absent, just as a missing value does.
std::optional<QString> Registry::readString(platform::Hive hive, const QString& key,
                                            const QString& name) {
    const auto value = readValue(hive, key, name);
    if (!value)
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&value->data))
        return *text;
    return std::nullopt;
}

std::optional<std::uint32_t> Registry::readDword(platform::Hive hive, const QString& key,
                                                 const QString& name) {
    const auto value = readValue(hive, key, name);
    if (!value)
        return std::nullopt;
    if (const auto* number = std::get_if<std::uint32_t>(&value->data))
        return *number;
    return std::nullopt;
}

bool Registry::writeString(platform::Hive hive, const QString& key, const QString& name,
                           const QString& value) {
    return writeValue(hive, key, Value{name, value});
}

bool Registry::writeDword(platform::Hive hive, const QString& key, const QString& name,
                          std::uint32_t value) {
    return writeValue(hive, key, Value{name, value});
}

// Removes every value whose name matches without case; false, with no write, when the key or the
// value is missing.
bool Registry::deleteValue(platform::Hive which, const QString& key, const QString& name) {
    return modify(which, [&](KeyMap& hive) {
        auto it = hive.find(normaliseKey(key).toLower());
        if (it == hive.end())
            return false;
        return it->values.removeIf([&](const Value& v) {
                   return v.name.compare(name, Qt::CaseInsensitive) == 0;
               }) > 0;
    });
}

} // namespace platform
