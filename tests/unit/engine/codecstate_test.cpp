// Codec states kept per codec name, given back to the codec at the next
// recording; the installed codecs list; the still picture's window place.

#include "platform/core/knownfolders.h"
#include "platform/media/categories.h"
#include "platform/media/devenum.h"
#include "recorder/core/settingsstore.h"
#include "recorder/engine/codecstate.h"
#include "recorder/engine/graphtoolkit.h"
#include "recorder/engine/snapshotgraph.h"
#include "recorder/panel/windows/codecsdlg.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace recorder;
using platform::media::CompressDialogs;
using testsupport::TempWorld;

namespace {

// Each test starts from the same globals: the temp world as program folder, a fresh settings store
// whose VideoCodec is the known test codec, and an empty held codec state; TearDown clears the
// program folder and store again.
class CodecStates : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setProgramFolder(world.programFolder());
        settingsStore() = SettingsStore{};
        settings().VideoCodec = QLatin1String(kMpeg4AviCodec);
        HeldCodecState().clear();
    }
    void TearDown() override {
        platform::setProgramFolder(QString());
        settingsStore() = SettingsStore{};
    }

    // A new instance of the codec, as a recording graph adds it.
    std::shared_ptr<CompressDialogs> freshCodec() {
        // The filter is found by name in the video compressor category and kept in codec_ for the
        // test's life; a missing codec gives nullptr.
        codec_ = FindFilterByFriendlyName(platform::media::CLSID_VideoCompressorCategory,
                                          QLatin1String(kMpeg4AviCodec));
        return codec_ ? codec_->query<CompressDialogs>() : nullptr;
    }
    static QByteArray stateOf(CompressDialogs& codec) {
        QByteArray state;
        codec.GetState(state);
        return state;
    }

    TempWorld world;
    platform::media::FilterPtr codec_;
};

} // namespace

// SaveCodecState writes the bytes unchanged to "Codec Data/<name>.bin" in the program folder, and
// LoadCodecState puts them in HeldCodecState.
TEST_F(CodecStates, TheFileHoldsExactlyTheBytesGiven) {
    // The length 18 keeps the bytes after the embedded zero.
    const QByteArray bytes("state\0with a zero\n", 18);
    ASSERT_EQ(SaveCodecState(settings().VideoCodec, bytes), 1);
    EXPECT_EQ(TempWorld::readFile(world.programFolder() +
                                  QStringLiteral("/Codec Data/%1.bin").arg(kMpeg4AviCodec)),
              bytes);
    ASSERT_EQ(LoadCodecState(settings().VideoCodec), 1);
    EXPECT_EQ(HeldCodecState(), bytes);
    // A name that points into a folder nobody made cannot be saved.
    settings().VideoCodec = QStringLiteral("Vendor/Codec");
    // A name with a slash would need a subfolder that does not exist, so save and load both return
    // 0.
    EXPECT_EQ(SaveCodecState(settings().VideoCodec, bytes), 0);
    EXPECT_EQ(LoadCodecState(settings().VideoCodec), 0);
}

// A codec's name only ever names a file inside "Codec Data": a name that
// leads out of it is neither written nor read there, and ordinary names,
// odd characters and all, keep their file names.
TEST_F(CodecStates, NamesLeadingOutOfTheFolderAreRefused) {
    // After each refused save, a file is planted where the name would lead, and the load must
    // refuse it too and leave it unchanged.
    const QByteArray planted("planted state");
    struct Case {
        const char* name;
        QString outside; // where the name would lead
    } cases[] = {
        {"../escape", world.programFolder() + QStringLiteral("/escape.bin")},
        {"../../escape", world.root() + QStringLiteral("/escape.bin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().VideoCodec = QLatin1String(c.name);
        EXPECT_EQ(SaveCodecState(settings().VideoCodec, "new state"), 0);
        EXPECT_FALSE(QFile::exists(c.outside)) << "written outside the codec folder";
        ASSERT_TRUE(TempWorld::writeFile(c.outside, planted));
        HeldCodecState().clear();
        EXPECT_EQ(LoadCodecState(settings().VideoCodec), 0);
        EXPECT_TRUE(HeldCodecState().isEmpty()) << "read from outside the codec folder";
        EXPECT_EQ(TempWorld::readFile(c.outside), planted);
        QFile::remove(c.outside);
    }
    // A backslash separates folders on other systems; a line break is no name.
    for (const char* name : {"Vendor\\Codec", "Line\nBreak"}) {
        settings().VideoCodec = QLatin1String(name);
        EXPECT_EQ(SaveCodecState(settings().VideoCodec, "new state"), 0) << name;
    }

    // Dots, plus, parentheses, a colon and spaces all stay in the file name.
    const QString ordinary = QStringLiteral("H.263+ Video Codec (2 pass: fast) v1.0");
    settings().VideoCodec = ordinary;
    ASSERT_EQ(SaveCodecState(settings().VideoCodec, "kept"), 1);
    EXPECT_EQ(TempWorld::readFile(world.programFolder() +
                                  QStringLiteral("/Codec Data/%1.bin").arg(ordinary)),
              QByteArray("kept"));
}

TEST_F(CodecStates, ASavedStateComesBackAtTheNextRecording) {
    auto configured = freshCodec();
    ASSERT_NE(configured, nullptr);
    // A state set on one instance and saved is applied by ApplyCodecState to a new instance, which
    // then reports the same bytes.
    ASSERT_EQ(configured->SetState("bitrate=1234000\n"), platform::media::S_OK);
    const QByteArray saved = stateOf(*configured);
    ASSERT_EQ(SaveCodecState(settings().VideoCodec, saved), 1);

    auto next = freshCodec();
    ASSERT_NE(stateOf(*next), saved) << "a new instance starts from the codec's defaults";
    ApplyCodecState(*next, settings().VideoCodec, 0);
    EXPECT_EQ(stateOf(*next), saved);
    EXPECT_TRUE(world.shownMessages().isEmpty()) << "no dialog when a state is stored";
}

TEST_F(CodecStates, AnEmptyStateFileChangesNothing) {
    // An empty saved state still counts as stored: no dialog opens and the codec keeps its
    // defaults.
    ASSERT_EQ(SaveCodecState(settings().VideoCodec, QByteArray()), 1);
    auto codec = freshCodec();
    const QByteArray defaults = stateOf(*codec);
    ApplyCodecState(*codec, settings().VideoCodec, 0);
    EXPECT_EQ(stateOf(*codec), defaults);
    EXPECT_TRUE(world.shownMessages().isEmpty());
}

TEST_F(CodecStates, WithoutAStateFileTheCodecsDialogOpens) {
    // With no file, ApplyCodecState opens the codec's properties dialog, answered by the queued
    // ok. It holds the codec's resulting state and writes no file.
    world.answer({QStringLiteral("ok")});
    auto codec = freshCodec();
    ApplyCodecState(*codec, settings().VideoCodec, 0);
    ASSERT_EQ(world.shownMessages().size(), 1);
    EXPECT_TRUE(world.shownMessages().first().endsWith(QLatin1String(" properties")));
    EXPECT_EQ(HeldCodecState(), stateOf(*codec));
    EXPECT_FALSE(QFile::exists(codecStatePath(settings().VideoCodec)))
        << "only Configure stores a file";
}

TEST_F(CodecStates, TheHeldStateOrTheDialog) {
    auto codec = freshCodec();
    // ApplyHeldCodecState gives a non-empty held state to the codec; an empty one opens the dialog
    // instead.
    HeldCodecState() = "bitrate=2000000\n";
    ApplyHeldCodecState(*codec, 0);
    EXPECT_TRUE(stateOf(*codec).contains("bitrate=2000000\n"));
    EXPECT_TRUE(world.shownMessages().isEmpty());
    HeldCodecState().clear();
    ApplyHeldCodecState(*codec, 0);
    EXPECT_EQ(world.shownMessages().size(), 1);
}

TEST(InstalledCodecs, NamesWithDmoOrMainConceptAreLeftOut) {
    using platform::media::SimpleMoniker;
    // A category provider adds six fake codecs. Only "Codec DMO" and "MainConcept Codec" are
    // dropped, so the match is case-sensitive and the hyphenated "Codec-DMO" is kept.
    const int provider =
        platform::media::addCategoryProvider(platform::media::CLSID_VideoCompressorCategory, [] {
            std::vector<platform::media::MonikerPtr> list;
            for (const char* name : {"Codec DMO", "MainConcept Codec", "codec dmo",
                                     "mainconcept codec", "Codec-DMO", "Plain Codec"})
                list.push_back(std::make_shared<SimpleMoniker>(
                    std::map<QString, QString>{
                        {QStringLiteral("FriendlyName"), QLatin1String(name)}},
                    [] { return platform::media::FilterPtr(); }));
            return list;
        });
    const QStringList names = ListVideoCompressors();
    // The provider is removed right after listing so later tests see only the real codecs.
    platform::media::removeCategoryProvider(provider);
    for (const char* kept :
         {"codec dmo", "mainconcept codec", "Codec-DMO", "Plain Codec", kMpeg4AviCodec})
        EXPECT_TRUE(names.contains(QLatin1String(kept))) << kept;
    for (const char* left : {"Codec DMO", "MainConcept Codec"})
        EXPECT_FALSE(names.contains(QLatin1String(left))) << left;
}

// SnapshotPlacement gives 1 for right, 2 for left and 0 for neither, and a side has room only when
// more than 200 is free. 1920-1719=201 gives right but 1920-1720=200 does not; xTop 201 gives left
// but 200 does not.
TEST(StillPictureWindow, PlacedBesideTheRecordedArea) {
    struct Case {
        int desktopRight, xTop, xBottom, placement;
    } cases[] = {
        {1920, 100, 1000, 1}, // room on the right
        {1920, 300, 1800, 2}, // room on the left only
        {1920, 200, 1920, 0}, // neither: the tests are strict
        {1920, 200, 1720, 0}, {1920, 201, 1720, 2}, {1920, 0, 1719, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotPlacement(c.desktopRight, c.xTop, c.xBottom), c.placement)
            << c.xTop << ".." << c.xBottom;
}

// Accepting with a codec's text sets VideoCodec and Protocol and calls the refill callback once:
// the MP4 entry becomes "MPEG-4 (MP4)" with protocol 7, the x264 entry protocol 6; empty text is
// not accepted, VideoCodec ends empty and Protocol stays 3.
TEST_F(CodecStates, ChoosingACodecSetsTheFormat) {
    struct Case {
        const char* text;
        bool accepted;
        const char* codec;
        int protocol;
    } cases[] = {
        {"MP4 (iPod,iPhone,etc)", true, "MPEG-4 (MP4)", 7},
        {"H.264 Video Codec (x264)", true, "H.264 Video Codec (x264)", 6},
        {"", false, "", 3},
    };
    for (const Case& c : cases) {
        settings().Protocol = 3;
        // Counts calls of the callback handed to the dialog.
        int refilled = 0;
        CodecsDlg dialog(nullptr, [&] { ++refilled; });
        EXPECT_TRUE(dialog.listedCodecs().contains(QLatin1String(kMpeg4AviCodec)));
        dialog.setCodecText(QLatin1String(c.text));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(settings().VideoCodec, QLatin1String(c.codec));
        EXPECT_EQ(settings().Protocol, c.protocol);
        EXPECT_EQ(refilled, c.accepted ? 1 : 0);
    }
}

TEST_F(CodecStates, ConfigureStoresTheStateOnlyWhenAsked) {
    CodecsDlg dialog(nullptr);
    dialog.setCodecText(QLatin1String(kMpeg4AviCodec));
    world.answer({QStringLiteral("ok"), QStringLiteral("no")});
    // configure opens the codec's properties, answered ok, then asks whether to store. No writes
    // nothing; yes writes a state file holding a bitrate entry, and the codec is removed from the
    // dialog's graph.
    dialog.configure();
    EXPECT_FALSE(QFile::exists(codecStatePath(settings().VideoCodec)));
    world.answer({QStringLiteral("ok"), QStringLiteral("yes")});
    dialog.configure();
    ASSERT_TRUE(QFile::exists(codecStatePath(settings().VideoCodec)));
    EXPECT_TRUE(TempWorld::readFile(codecStatePath(settings().VideoCodec)).contains("bitrate="));
    std::vector<platform::media::FilterPtr> left;
    ASSERT_NE(dialog.graph(), nullptr);
    dialog.graph()->EnumFilters(left);
    EXPECT_TRUE(left.empty()) << "the codec leaves the graph again";

    world.clearShownMessages();
    dialog.setCodecText(QStringLiteral("No Such Codec"));
    dialog.configure();
    // An unknown codec gives one message naming it.
    EXPECT_EQ(world.shownMessages(), QStringList{"No Such Codec - properties not available"});
}
