// reg: reads and writes the registry files from the command line, for
// scripts (the filter registration scripts, tests).
//
//   reg add KEY [/v NAME | /ve] [/t REG_SZ | REG_DWORD] [/d DATA] [/f]
//   reg query KEY [/v NAME | /ve]
//   reg delete KEY [/v NAME | /ve] [/f]
//
// KEY starts with HKEY_CURRENT_USER (HKCU) or HKEY_LOCAL_MACHINE (HKLM).

#include "platform/core/programinfo.h"
#include "platform/core/registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Exit status 2 marks wrong usage, apart from 1 for a registry operation that failed.
int usage() {
    std::fprintf(stderr, "usage: reg add|query|delete KEY [/v NAME | /ve] [/t REG_SZ|REG_DWORD] "
                         "[/d DATA] [/f]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    static const platform::ProgramInfo info{
        "reg", "reads and writes the registry files from the command line",
        "usage: reg add|query|delete KEY [/v NAME | /ve] [/t REG_SZ|REG_DWORD] [/d DATA] [/f]\n"
        "  KEY starts with HKEY_CURRENT_USER (HKCU) or HKEY_LOCAL_MACHINE (HKLM)\n"
        "  /v NAME  the value NAME; /ve the default value\n"
        "  /t TYPE  REG_SZ or REG_DWORD; /d DATA its data; /f no questions"};
    // A true result ends the program with status 0 before any QCoreApplication is made.
    if (platform::answerStandardOptions(argc, argv, info))
        return 0;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Needs at least the verb and KEY; the verb and the switches are matched without regard to
    // case.
    if (args.size() < 2)
        return usage();
    const QString verb = args.takeFirst().toLower();
    platform::Hive hive;
    QString key;
    // A key that does not split into a hive and a path, or that splits to an empty path, is
    // refused.
    if (!platform::Registry::splitRootedKey(args.takeFirst(), hive, key) || key.isEmpty())
        return usage();
    QString name;
    bool haveName = false;
    QString type = QStringLiteral("REG_SZ");
    QString data;
    // Switches may come in any order, and a later one wins. /v, /t and /d without a following
    // argument fall through to usage. /ve sets haveName with an empty name, which stands for the
    // key's default value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString opt = args[i].toLower();
        if (opt == QLatin1String("/ve")) {
            haveName = true;
            name.clear();
        } else if (opt == QLatin1String("/f")) {
            // never asks anyway
        } else if (i + 1 < args.size() && opt == QLatin1String("/v")) {
            haveName = true;
            name = args[++i];
        } else if (i + 1 < args.size() && opt == QLatin1String("/t")) {
            type = args[++i].toUpper();
        } else if (i + 1 < args.size() && opt == QLatin1String("/d")) {
            data = args[++i];
        } else {
            return usage();
        }
    }
    using platform::Registry;
    if (verb == QLatin1String("add")) {
        if (!Registry::createKey(hive, key))
            return 1;
        // Without /v, /ve or /d only the key is made; /d alone writes the default value, because
        // name stays empty.
        if (!haveName && data.isEmpty())
            return 0;
        bool ok = true;
        if (type == QLatin1String("REG_DWORD")) {
            // Only a lower-case 0x prefix is read as hex: 0x1A and 26 both give 26, while 0X1A
            // fails toUInt and the program exits 1.
            const uint value = data.startsWith(QLatin1String("0x")) ? data.mid(2).toUInt(&ok, 16)
                                                                    : data.toUInt(&ok);
            ok = ok && Registry::writeDword(hive, key, name, value);
        } else {
            // Any /t other than REG_DWORD writes a string.
            ok = Registry::writeString(hive, key, name, data);
        }
        return ok ? 0 : 1;
    }
    if (verb == QLatin1String("query")) {
        if (!Registry::keyExists(hive, key))
            return 1;
        // Without a name, query only tests that the key exists.
        if (!haveName)
            return 0;
        // A string value is printed as it is. Otherwise a DWORD is printed in hex, so 26 prints as
        // 0x1a. A value of neither kind exits 1.
        if (const auto text = Registry::readString(hive, key, name)) {
            std::printf("%s\n", text->toUtf8().constData());
            return 0;
        }
        if (const auto number = Registry::readDword(hive, key, name)) {
            std::printf("0x%x\n", *number);
            return 0;
        }
        return 1;
    }
    // With a name only that value is removed; without one the whole key is.
    if (verb == QLatin1String("delete"))
        return (haveName ? Registry::deleteValue(hive, key, name) : Registry::deleteKey(hive, key))
                   ? 0
                   : 1;
    return usage();
}
