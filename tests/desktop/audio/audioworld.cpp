/*
 * Fixture and helpers for audio tests that need a real sound server. SetUp resets the startup
 * facts and settings store, points the program folder at the built programs, opens two titled
 * windows, and requires a default PulseAudio sink before creating SoundOutputs. The panel handler
 * records each "update Tarvo" message as a pair of levels under its mutex and then passes it on;
 * readings and loudestSince copy that list under the same lock. SoundOutputs loads null sink and
 * source modules and keeps their module ids; its destructor restores and unmutes the saved default
 * sink, sets the volume to 1.0 and unloads the modules. TearDown closes leftover windows, releases
 * the outputs before the windows, and resets the global state SetUp changed.
 */
#include "audioworld.h"

#include "platform/core/knownfolders.h"
#include "platform/core/messagebox.h"
#include "platform/media/filterregistry.h"
#include "platform/media/pulsedevices.h"
#include "recorder/audio/leveltest.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "tests/support/programrunner.h"

#include <QProcess>

using namespace recorder;

qint64 AudioWorld::Panel::windowMessage(platform::MessageId message, qint64 wParam, qint64 lParam) {
    // Any other message is answered with 1 and not recorded.
    if (message != platform::registerWindowMessage(QStringLiteral("update Tarvo")))
        return 1;
    {
        QMutexLocker lock(&mutex);
        // Levels are stored with the offset taken away, so wParam = kLevelOffset + 30 is stored as
        // 30; the lock ends before onLevelUpdate runs, so that call never holds the mutex.
        readings.emplace_back(int(wParam - audio::kLevelOffset), int(lParam - audio::kLevelOffset));
    }
    audio::onLevelUpdate(wParam, lParam);
    return 1;
}

void AudioWorld::SetUp() {
    facts() = StartupFacts{};
    facts().ProgramFolder = world.programFolder();
    platform::setProgramFolder(testsupport::builtProgramFolder());
    settingsStore() = SettingsStore{};
    // A failed ASSERT here ends SetUp early, so the windows and outputs below are not created.
    ASSERT_EQ(settingsStore().locateSettings(), 1);
    platform::media::FilterRegistry::instance();
    frame_ =
        std::make_unique<platform::OwnedTitle>(QStringLiteral("Pellora Video"), &frameHandler_);
    panel_ = std::make_unique<platform::OwnedTitle>(QStringLiteral("Tarvo"), &panelHandler_);
    ASSERT_TRUE(frame_->ok() && panel_->ok());
    platform::media::PulseSinkFormat sink;
    // Without a default sink the fixture stops before outputs_ is made; TearDown's reset of the
    // empty pointer does nothing.
    ASSERT_TRUE(platform::media::defaultPulseSink(sink)) << "no sound server";
    outputs_ = std::make_unique<SoundOutputs>();
}

void AudioWorld::TearDown() {
    for (const QString& title : {QStringLiteral("Tuldra"), QStringLiteral("USonvex"),
                                 QStringLiteral("Pellora Video - Hints")})
        closeWindow(title);
    // Sinks are removed and the default restored before the windows go.
    outputs_.reset();
    panel_.reset();
    frame_.reset();
    platform::setProgramFolder(QString());
    settingsStore() = SettingsStore{};
    facts() = StartupFacts{};
}

Settings& AudioWorld::settings() {
    return settingsStore().record;
}

QString AudioWorld::trace() const {
    return QString::fromUtf8(
        testsupport::TempWorld::readFile(world.root() + QStringLiteral("/trace.log")));
}

QString AudioWorld::settingsFile() const {
    return QString::fromUtf8(testsupport::TempWorld::readFile(settingsStore().SettingsPath));
}

std::vector<std::pair<int, int>> AudioWorld::readings() const {
    QMutexLocker lock(&panelHandler_.mutex);
    return panelHandler_.readings;
}

int AudioWorld::loudestSince(size_t from) const {
    // Stays -1 when nothing lies at or after `from`, including `from` past the end; e.g.
    // {(3,7),(5,2)} with from 1 gives 5.
    int loudest = -1;
    const auto all = readings();
    for (size_t i = from; i < all.size(); ++i)
        loudest = std::max({loudest, all[i].first, all[i].second});
    return loudest;
}

SoundOutputs::SoundOutputs() {
    platform::media::PulseSinkFormat sink;
    // Without a default sink savedDefault_ stays empty, and the destructor then only resets the
    // volume and unloads modules.
    if (platform::media::defaultPulseSink(sink))
        savedDefault_ = sink.name;
}

SoundOutputs::~SoundOutputs() {
    if (!savedDefault_.isEmpty()) {
        pactl({QStringLiteral("set-default-sink"), savedDefault_});
        pactl({QStringLiteral("set-sink-mute"), savedDefault_, QStringLiteral("0")});
    }
    platform::media::setDefaultSinkVolume(1.0);
    for (int module : modules_)
        platform::media::unloadPulseModule(module);
}

bool SoundOutputs::add(const QString& name) {
    const int module = platform::media::loadPulseModule(
        QStringLiteral("module-null-sink"),
        QStringLiteral("sink_name=%1 sink_properties=device.description=%1").arg(name));
    if (module < 0)
        return false;
    modules_.push_back(module);
    return true;
}

bool SoundOutputs::addSource(const QString& name) {
    const int module =
        platform::media::loadPulseModule(QStringLiteral("module-null-source"),
                                         QStringLiteral("source_name=%1 description=%1").arg(name));
    if (module < 0)
        return false;
    modules_.push_back(module);
    return true;
}

bool SoundOutputs::removeLast() {
    // If the unload fails, the id stays in modules_ so the destructor tries it again.
    if (modules_.empty() || !platform::media::unloadPulseModule(modules_.back()))
        return false;
    modules_.pop_back();
    return true;
}

bool SoundOutputs::use(const QString& name, int rate) {
    // The sounds playing now keep to a sink of their own: a stream that
    // followed the new default would turn its rate to the stream's.
    if (!parked_) {
        // Runs once per SoundOutputs; the parking sink's id joins modules_ like any other.
        if (!add(QStringLiteral("parking")))
            return false;
        QProcess list;
        list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                             QStringLiteral("sink-inputs")});
        list.waitForFinished(5000);
        // Each line starts with the sink input's index before a tab; that index is what is moved.
        for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                pactl({QStringLiteral("move-sink-input"),
                       QString::fromUtf8(line.split('\t').first()), QStringLiteral("parking")});
        parked_ = true;
    }
    const int module = platform::media::loadPulseModule(
        QStringLiteral("module-null-sink"),
        QStringLiteral("sink_name=%1 rate=%2 sink_properties=device.description=%1")
            .arg(name)
            .arg(rate));
    if (module < 0)
        return false;
    modules_.push_back(module);
    // If setting the default fails, the new sink stays loaded and is unloaded by the destructor.
    return pactl({QStringLiteral("set-default-sink"), name});
}

bool SoundOutputs::pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    // False on a 5000 ms timeout, a crash or a nonzero exit code.
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int AudioWorld::playingStreams() {
    QProcess list;
    list.start(QStringLiteral("pactl"),
               {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    list.waitForFinished(5000);
    const QByteArray out = list.readAllStandardOutput().trimmed();
    // One line per stream: trimmed output "12\t…\n13\t…" holds one newline, giving 2.
    return out.isEmpty() ? 0 : int(out.count('\n')) + 1;
}

bool AudioWorld::closeWindow(const QString& title) {
    // A window that is not there counts as closed.
    if (!platform::findWindow(title))
        return true;
    platform::postMessage(title, platform::WM_CLOSE, 0, 0);
    return testsupport::waitUntil([&] { return !platform::findWindow(title); }, 10000);
}
