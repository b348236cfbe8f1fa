/*
 * Tests the Registry layer, which keeps each hive's keys and typed values in a text file at
 * hiveFile. Writes need the key to have been created first. Key and value names match regardless
 * of case, an empty name is the key's default value, and a read of the wrong type yields nothing.
 * A damaged hive file still yields its well-formed values, and two threads writing the same key
 * keep every value. Rooted key names are split into a hive and a relative key.
 */
#include "platform/core/registry.h"

#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

using platform::Hive;
using platform::Registry;

TEST(Registry, ValuesRoundTripAndKeysIgnoreCase) {
    testsupport::TempWorld world;
    const QString key = QStringLiteral("Software\\Norwend\\Ovrant\\PelloraConverter");
    EXPECT_FALSE(Registry::writeString(Hive::CurrentUser, key, QStringLiteral("Path"), QStringLiteral("x")))
        << "writing needs an existing key";
    ASSERT_TRUE(Registry::createKey(Hive::CurrentUser, key));
    // Quotes, an equals sign, a semicolon and brackets: the characters the hive file's own lines
    // use, as in the damaged file below, must round-trip unchanged.
    const QString awkward = QStringLiteral("C:\\odd \"quoted\" = value; [not a section]");
    ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, key, QStringLiteral("Path"), awkward));
    ASSERT_TRUE(Registry::writeDword(Hive::CurrentUser, key, QStringLiteral("Level"), 0xDEADBEEF));
    // An empty value name sets the key's default value.
    ASSERT_TRUE(Registry::writeString(Hive::CurrentUser, key, QString(), QStringLiteral("default")));
    const QString other = key.toUpper();
    EXPECT_EQ(Registry::readString(Hive::CurrentUser, other, QStringLiteral("path")), awkward);
    EXPECT_EQ(Registry::readDword(Hive::CurrentUser, other, QStringLiteral("LEVEL")), 0xDEADBEEFu);
    EXPECT_EQ(Registry::readString(Hive::CurrentUser, key, QString()), QStringLiteral("default"));
    // A DWORD read as a string yields no value.
    EXPECT_FALSE(Registry::readString(Hive::CurrentUser, key, QStringLiteral("Level")).has_value());
    // The same key path in another hive is separate and was never written.
    EXPECT_FALSE(Registry::readString(Hive::LocalMachine, key, QStringLiteral("Path")).has_value());
    EXPECT_TRUE(Registry::deleteValue(Hive::CurrentUser, key, QStringLiteral("Path")));
    EXPECT_FALSE(Registry::readString(Hive::CurrentUser, key, QStringLiteral("Path")).has_value());
    EXPECT_TRUE(Registry::deleteKey(Hive::CurrentUser, key));
    EXPECT_FALSE(Registry::keyExists(Hive::CurrentUser, key));
}

TEST(Registry, DamagedFileAndConcurrentWriters) {
    testsupport::TempWorld world;
    const QString file = Registry::hiveFile(Hive::CurrentUser);
    // Lines before any section, a DWORD that is not hex, an unterminated string and trailing NUL
    // bytes. Only "ok" is well formed, and 0x0000000a reads as 10.
    ASSERT_TRUE(testsupport::TempWorld::writeFile(
        file, QByteArray("garbage\n\"orphan\"=dword:1\n[K]\n\"bad\"=dword:zz\n\"ok\"=dword:0000000a\n\"s\"=\"unterminated\n") +
                  QByteArray(300, '\0')));
    EXPECT_EQ(Registry::readDword(Hive::CurrentUser, QStringLiteral("K"), QStringLiteral("ok")), 10u);
    EXPECT_FALSE(Registry::readDword(Hive::CurrentUser, QStringLiteral("K"), QStringLiteral("bad")).has_value());

    // Two threads writing different values lose nothing.
    ASSERT_TRUE(Registry::createKey(Hive::CurrentUser, QStringLiteral("K")));
    // Each thread writes 40 values under its own prefix, so any value lost to an overlapping write
    // shows up in the checks below.
    auto writer = [](const QString& prefix) {
        for (int i = 0; i < 40; ++i)
            Registry::writeDword(Hive::CurrentUser, QStringLiteral("K"), prefix + QString::number(i), i);
    };
    QThread* a = QThread::create(writer, QStringLiteral("a"));
    QThread* b = QThread::create(writer, QStringLiteral("b"));
    a->start();
    b->start();
    a->wait();
    b->wait();
    // Each thread object is deleted only after its wait returns.
    delete a;
    delete b;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Registry::readDword(Hive::CurrentUser, QStringLiteral("K"), QStringLiteral("a%1").arg(i)), uint(i));
        EXPECT_EQ(Registry::readDword(Hive::CurrentUser, QStringLiteral("K"), QStringLiteral("b%1").arg(i)), uint(i));
    }
}

TEST(Registry, RootedKeys) {
    Hive hive;
    QString key;
    // The short root name HKLM is accepted, and the trailing backslash is dropped from the key.
    ASSERT_TRUE(Registry::splitRootedKey(QStringLiteral("HKLM\\SOFTWARE\\Classes\\"), hive, key));
    EXPECT_EQ(hive, Hive::LocalMachine);
    EXPECT_EQ(key, QStringLiteral("SOFTWARE\\Classes"));
    ASSERT_TRUE(Registry::splitRootedKey(QStringLiteral("HKEY_CURRENT_USER\\A"), hive, key));
    EXPECT_EQ(hive, Hive::CurrentUser);
    // This short root name is not accepted.
    EXPECT_FALSE(Registry::splitRootedKey(QStringLiteral("HKCR\\A"), hive, key));
}
