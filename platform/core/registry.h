#pragma once
// Registry values kept in one text file per hive: HKEY_CURRENT_USER in the
// user's configuration folder, HKEY_LOCAL_MACHINE beside the program. Key
// paths and value names are those the programs use; keys compare without
// regard to case, as registry keys do. The file looks like a registry
// export:
//
//   [Software\Microsoft\MediaPlayer\Preferences\VideoSettings]
//   "UseVMR"=dword:00000001
//   @="default value"
//
// Every write re-reads the file under a lock and renames a complete new file
// into place, so two programs writing at once lose nothing and a crash never
// leaves half a file. Thread-safe.

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

class Registry {
public:
    // The file that holds a hive; tests and tools may point a hive elsewhere.
    static QString hiveFile(Hive hive);
    static void setHiveFile(Hive hive, const QString& path);

    // Parses "HKEY_CURRENT_USER\\..." / "HKCU\\..." (and the same for the local
    // machine) into a hive and the key path below it.
    static bool splitRootedKey(const QString& rooted, Hive& hive, QString& key);

    static bool keyExists(Hive hive, const QString& key);
    // Creates the key (and nothing else); true when it exists afterwards.
    static bool createKey(Hive hive, const QString& key);
    static bool deleteKey(Hive hive, const QString& key);

    // An empty value name is the key's default value.
    static std::optional<QString> readString(Hive hive, const QString& key, const QString& name);
    static std::optional<std::uint32_t> readDword(Hive hive, const QString& key,
                                                  const QString& name);

    // Writes into an existing key; false when the key does not exist or the
    // file cannot be written (as a write through an opened key would fail).
    static bool writeString(Hive hive, const QString& key, const QString& name,
                            const QString& value);
    static bool writeDword(Hive hive, const QString& key, const QString& name,
                           std::uint32_t value);
    static bool deleteValue(Hive hive, const QString& key, const QString& name);
};

} // namespace platform
