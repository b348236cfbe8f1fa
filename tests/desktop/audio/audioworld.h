#pragma once
// A world for the audio set-up: a private data folder with settings, the
// recorder's frame and a panel that hands "update Tarvo" to the recorder's
// handler (and keeps the readings), and sound outputs added for a test and
// taken away after it.

#include "platform/bus/windowbus.h"
#include "recorder/audio/audiohost.h"
#include "tests/support/tempworld.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QString>
#include <QStringList>

#include <ostream>

#include <memory>
#include <utility>
#include <vector>

namespace recorder {
struct Settings;
}

// Readable texts in failure reports.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

// Sound outputs added for a test, taken away with it; the default output,
// its mute and volume are put back.
class SoundOutputs {
public:
    SoundOutputs();
    ~SoundOutputs();
    SoundOutputs(const SoundOutputs&) = delete;
    SoundOutputs& operator=(const SoundOutputs&) = delete;

    // A null sink at `rate`, made the default output.
    bool use(const QString& name, int rate);
    // A null sink beside the default one.
    bool add(const QString& name);
    // A null source (a silent microphone) named `name`.
    bool addSource(const QString& name);
    // Takes away the sink added last (its sources go with it).
    bool removeLast();
    static bool pactl(const QStringList& arguments);

private:
    std::vector<int> modules_;
    QString savedDefault_;
    bool parked_ = false;
};

// The windows around the audio set-up: the hints shown, the panel's
// restores and the settings dialog's controls, as the audio set-up left them.
struct AudioWindows : recorder::audio::AudioHost, recorder::audio::SettingsDialogLink {
    void showHints(const QString& text) override { hints << text; }
    void restorePanel() override { ++panelRestores; }
    void applyFormatDefaults() override {}
    recorder::audio::SettingsDialogLink* settingsDialog() override { return this; }
    void enableFullScreen(bool enabled) override { fullScreenEnabled = enabled; }
    void checkFullScreen(bool checked) override { fullScreenChecked = checked; }
    void checkRecordAudio() override { recordAudioChecked = true; }
    void setAudioLabel(const QString& text) override { audioLabel = text; }
    void rebuildMenu() override { ++menuRebuilds; }

    QStringList hints;
    int panelRestores = 0;
    bool fullScreenEnabled = false;
    bool fullScreenChecked = true;
    bool recordAudioChecked = false;
    QString audioLabel;
    int menuRebuilds = 0;
};

class AudioWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    recorder::Settings& settings();
    QString trace() const;
    QString settingsFile() const;

    // The readings the panel received so far, and the highest since `from`.
    std::vector<std::pair<int, int>> readings() const;
    int loudestSince(size_t from) const;

    // A null sink at `rate`, made the default output while the test runs.
    void useOutput(const QString& name, int rate) { ASSERT_TRUE(outputs_->use(name, rate)); }
    // A null sink beside the default one.
    void addOutput(const QString& name) { ASSERT_TRUE(outputs_->add(name)); }
    // A null source: a microphone that hears nothing.
    void addInput(const QString& name) { ASSERT_TRUE(outputs_->addSource(name)); }
    static bool pactl(const QStringList& arguments) { return SoundOutputs::pactl(arguments); }
    // Sounds playing now (the server's playback streams).
    static int playingStreams();
    void removeLastOutput() { ASSERT_TRUE(outputs_->removeLast()); }

    // Ends a stand-in by its title and waits for it to go.
    static bool closeWindow(const QString& title);

    testsupport::TempWorld world;
    AudioWindows windows;

private:
    struct Panel : platform::WindowHandler {
        qint64 windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) override;
        mutable QMutex mutex;
        std::vector<std::pair<int, int>> readings;
    };
    struct Frame : platform::WindowHandler {
        qint64 windowMessage(platform::MessageId, qint64, qint64) override { return 1; }
    };
    Frame frameHandler_;
    Panel panelHandler_;
    std::unique_ptr<platform::OwnedTitle> frame_;
    std::unique_ptr<platform::OwnedTitle> panel_;
    std::unique_ptr<SoundOutputs> outputs_;
};
