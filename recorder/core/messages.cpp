/*
 * Registers the window message names once at static initialisation and handles what arrives for
 * the frame and the panel. The scheduler's copy-data command is decoded in three steps before
 * onCopyData acts on it. copyDataText turns the bytes into text, parseCopyDataCommand splits off
 * the labelled fields and parsePositionText reads the capture rectangle. onCopyData then writes
 * the settings, startup facts and recording state and asks routes_ to take the start request. The
 * route methods compare an incoming id with the registered numbers and return nullopt for ids that
 * are not theirs.
 */
#include "recorder/core/messages.h"

#include "platform/bus/windowbus.h"
#include "platform/core/messagebox.h"
#include "platform/core/processexit.h"
#include "platform/core/programs.h"
#include "recorder/core/outsideprograms.h"
#include "recorder/core/recordingstate.h"
#include "recorder/core/settingsformat.h"
#include "recorder/core/settingsstore.h"
#include "recorder/core/startupfacts.h"
#include "recorder/core/trace.h"

#include <algorithm>
#include <cstring>

namespace recorder {
namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// RequestedFile and RequestedPosition hold at most this many characters.
constexpr qsizetype kRequestedChars = 99;

// The duration, program, address and position labels, in the order the
// handler takes them.
constexpr char16_t kSecLabel[] = u" sec: ";
constexpr char16_t kProLabel[] = u" pro: ";
constexpr char16_t kUrlLabel[] = u" url: ";
constexpr char16_t kPosLabel[] = u" pos: ";

// Takes the text after `label` (at most `maxChars`, or all when negative)
// and cuts `text` at the label; nullopt when the label is absent.
std::optional<QString> takeField(QString& text, QStringView label, qsizetype maxChars) {
    // Searching the whole remaining text and cutting at the hit means each later label is looked
    // for only before the earlier ones; an absent label leaves the text uncut.
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    QString value = text.mid(at + label.size(), maxChars);
    text.truncate(at);
    return value;
}

// Opens the address of a scheduled start: with the desktop's handler when no
// program is named, otherwise by running the program with the address as its
// one argument.
void openScheduledAddress(const QString& program, const QString& address) {
    if (address.isEmpty())
        return;
    const platform::StartResult started =
        program.isEmpty()
            ? platform::openDocument(address, platform::ShowCommand::Normal)
            : platform::startProgram(program, {address}, platform::ShowCommand::Normal);
    if (!started.started)
        DebugTrace(
            QStringLiteral("Scheduled start: cannot open %1 (%2)").arg(address, started.error));
}

// Registered with the names at static initialisation.
[[maybe_unused]] const RegisteredMessages& g_registeredAtStart = registerMessages();

} // namespace

const RegisteredMessages& registerMessages() {
    // The lambda runs once, on the first call, which the namespace-scope reference below makes
    // happen during static initialisation; later calls return the same numbers.
    static const RegisteredMessages ids = [] {
        RegisteredMessages r;
        // Must list the fields in the order of kRegisteredMessageNames, since field i gets the
        // number of name i; the static_assert checks only the counts.
        platform::MessageId* fields[] = {
            &r.TarvoSchedule, &r.PushMessage,    &r.ScreenCaptureMessage,
            &r.PacketReady,   &r.UpdateTarvo,    &r.TarvoMessage,
            &r.ClonvyMessage, &r.FilesToConvert, &r.RecordStop,
            &r.RecordPause,   &r.SliderPos,      &r.SetGopherRecord,
        };
        static_assert(std::size(fields) == kRegisteredMessageNames.size());
        for (size_t i = 0; i < kRegisteredMessageNames.size(); ++i)
            *fields[i] = platform::registerWindowMessage(text(kRegisteredMessageNames[i]));
        return r;
    }();
    return ids;
}

ScheduledOpen& scheduledOpen() {
    static ScheduledOpen open;
    return open;
}

QString copyDataText(const QByteArray& bytes) {
    // A zeroed buffer with room for a terminating zero character.
    QByteArray buffer(kCopyDataBufferBytes + 2, '\0');
    // Longer input is cut to its first 20,000 bytes; shorter input leaves the rest of the buffer
    // zero, which ends the text.
    std::memcpy(buffer.data(), bytes.constData(),
                size_t(std::min<qsizetype>(bytes.size(), kCopyDataBufferBytes)));
    const auto* raw = reinterpret_cast<const unsigned char*>(buffer.constData());
    QString out;
    // At most 20000 / 2 - 1 = 9,999 units are read, so a text that fills the buffer without a zero
    // stops there.
    for (int i = 0; i < kCopyDataBufferBytes / 2 - 1; ++i) {
        // Low byte first: the bytes 0x41, 0x00 give the unit 0x0041, 'A'.
        const char16_t unit = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

CopyDataCommand parseCopyDataCommand(QString text) {
    CopyDataCommand c;
    // Fields are taken from the end backwards. "Show pos: 0,0,640,480 url: a pro: b sec: 60" gives
    // seconds from "60", then program "b", address "a", position "0,0,640,480" and name "Show",
    // each cut shortening the text.
    if (const auto sec = takeField(text, kSecLabel, kCopyDataSecondsChars))
        c.seconds = parseInt(*sec);
    if (const auto pro = takeField(text, kProLabel, kCopyDataProgramChars))
        c.program = *pro;
    if (const auto url = takeField(text, kUrlLabel, kCopyDataAddressChars))
        c.address = *url;
    // Only the position has no length limit, and the name is set only here, so a command without "
    // pos: " leaves the name empty.
    if (const auto pos = takeField(text, kPosLabel, -1)) {
        c.hasPosition = true;
        c.position = *pos;
        c.name = text;
    }
    return c;
}

ScreenRect parsePositionText(QStringView text) {
    ScreenRect r;
    r.left = parseInt(text);
    int* after[] = {&r.top, &r.right, &r.bottom};
    int commas = 0;
    // For "10,20,300,400" this reads 20, 300 and 400 after the three commas. The loop stops at the
    // third comma, so any further number is ignored. With fewer commas, the remaining corners keep
    // their initial values.
    for (qsizetype i = 0; i < text.size() && commas < 3; ++i) {
        if (text[i] == u',')
            *after[commas++] = parseInt(text.mid(i + 1));
    }
    return r;
}

void MessageDispatcher::setStatus(const QString& status) {
    if (routes_.panelExists())
        routes_.setStatusText(status);
}

// Background-mode results from the theme switcher (wParam 1).
void MessageDispatcher::onBackgroundModeResult(qint64 lParam) {
    Settings& s = settings();
    switch (lParam) {
    case 1:
        // Only when background mode was on: it is switched off and saved before endProcess, so the
        // change is written before the process ends.
        if (s.HideWindow) {
            s.HideWindow = 0;
            settingsStore().saveSettings();
            platform::messageBox(QStringLiteral(
                "Background mode could not be setup! Recording will be reset to standard screen "
                "capture. Click OK to close Pellora Video Capture."));
            platform::endProcess(0);
        }
        setStatus(QStringLiteral("Normal screen capture recording..."));
        break;
    case 2:
        setStatus(QStringLiteral("Background mode not enabled..."));
        break;
    case 3:
        // Without a panel, or with background mode already set, nothing is shown, saved or closed.
        if (!routes_.panelExists() || s.HideWindow)
            break;
        setStatus(QStringLiteral("Background mode is now enabled..."));
        platform::messageBox(
            QStringLiteral("In order to enable Background mode Pellora Video "
                           "Capture needs to close now. Please restart the program. "));
        // The flag is saved before the panel is closed, since closing the panel ends the program.
        s.HideWindow = 1;
        settingsStore().saveSettings();
        routes_.closePanel();
        break;
    default:
        break;
    }
}

// Notices of the external capture process.
void MessageDispatcher::onCaptureProcessNotice(qint64 wParam) {
    switch (wParam) {
    case 777:
        setStatus(QStringLiteral("READY..."));
        break;
    case 107:
        routes_.playLast();
        break;
    case 102:
        platform::messageBox(QStringLiteral("Recording stopped. Please restart."));
        routes_.recordOrStop();
        break;
    default:
        break;
    }
}

qint64 MessageDispatcher::onCopyData(qint64 wParam, const QByteArray& data) {
    // Every path returns 1, whether the command is acted on or not.
    if (wParam != kCopyDataStartRecording)
        return 1;
    StartupFacts& f = facts();
    RecordingState& state = recordingState();
    // A command arriving during a recording is refused before anything is cleared, so the running
    // recording's requested file and scheduled address stay as they were.
    if (state.Recording) {
        // A running recording is never interrupted.
        if (!f.RequestedFile.isEmpty())
            platform::messageBox(
                QStringLiteral(
                    "Pellora Video Capture is currently recording %1 file. This recording "
                    "must be finished before another recording can be started.")
                    .arg(f.RequestedFile));
        return 1;
    }
    ScheduledOpen& open = scheduledOpen();
    // The last scheduled address and position are cleared before parsing, so a command without
    // them leaves none behind.
    open = {};
    f.RequestedPosition.clear();

    const CopyDataCommand command = parseCopyDataCommand(copyDataText(data));
    Settings& s = settings();
    // A missing or zero duration keeps the current MaxFileTime.
    if (command.seconds && *command.seconds != 0)
        s.MaxFileTime = *command.seconds;
    open.program = command.program;
    open.address = command.address;
    // The address is opened before the position is checked, so it opens even when the command
    // records nothing.
    openScheduledAddress(open.program, open.address);
    if (!command.hasPosition)
        return 1;

    f.RequestedPosition = command.position.left(kRequestedChars);
    f.RequestedFile = command.name.left(kRequestedChars);
    if (!f.RequestedFile.isEmpty())
        routes_.setRecordingName(f.RequestedFile);

    const ScreenRect r = parsePositionText(f.RequestedPosition);
    // An invalid rectangle stops here, after the name has already been stored and passed to
    // setRecordingName.
    if (!r.valid()) {
        platform::messageBox(QStringLiteral("Error in window position. Cannot continue"));
        return 1;
    }
    setCaptureRect(s, r);
    // CloseBr is cleared only when the command named no address; otherwise it keeps its saved
    // value.
    if (open.address.isEmpty())
        s.CloseBr = 0;
    settingsStore().saveSettings();
    // The facts and the start request are set before takeRequests, which takes a request left in
    // the recording state at once.
    f.StartedByScheduler = true;
    state.StartRequest = true;
    routes_.takeRequests();
    DebugTrace(QStringLiteral("Scheduled recording \"%1\" of %2,%3,%4,%5 for %6 s: start requested")
                   .arg(f.RequestedFile)
                   .arg(r.left)
                   .arg(r.top)
                   .arg(r.right)
                   .arg(r.bottom)
                   .arg(s.MaxFileTime));
    return 1;
}

qint64 onScheduleProbe(qint64, qint64) {
    return 1;
}

qint64 onPushMessage(qint64 wParam, qint64 lParam) {
    // Only lParam 1 carries a frame rate, taken from wParam.
    if (lParam == 1)
        recordingState().MeasuredFps = double(wParam);
    return 1;
}

qint64 MessageDispatcher::onScreenCaptureMessage(qint64 wParam, qint64 lParam) {
    // wParam 1 selects the background-mode results, with the result in lParam; any other wParam is
    // a capture process notice, and unknown notices are ignored.
    if (wParam == 1)
        onBackgroundModeResult(lParam);
    else
        onCaptureProcessNotice(wParam);
    return 1;
}

std::optional<qint64> MessageDispatcher::routeFrameMessage(platform::MessageId message,
                                                           qint64 wParam, qint64 lParam) {
    const RegisteredMessages& m = messages();
    if (message == m.TarvoSchedule)
        return onScheduleProbe(wParam, lParam);
    if (message == m.PushMessage)
        return onPushMessage(wParam, lParam);
    if (message == m.ScreenCaptureMessage)
        return onScreenCaptureMessage(wParam, lParam);
    return std::nullopt;
}

void MessageDispatcher::onLevelUpdate(qint64 wParam, qint64 lParam) {
    routes_.levelUpdate(wParam, lParam);
}

void MessageDispatcher::onRecordStopPause(qint64 wParam, qint64 lParam) {
    routes_.recordStopPause(wParam, lParam);
}

void MessageDispatcher::onDetectionResult(qint64 wParam, qint64 lParam) {
    routes_.detectionResult(wParam, lParam);
}

void onHotKey(qint64 id, qint64 lParam) {
    const RegisteredMessages& m = messages();
    const QString panel = text(titles::kPanel);
    if (id == kHotKeyRecordStop)
        platform::sendMessage(panel, m.RecordStop, 0, lParam);
    else if (id == kHotKeyPause)
        platform::sendMessage(panel, m.RecordPause, 1, lParam);
}

std::optional<qint64> MessageDispatcher::routePanelMessage(platform::MessageId message,
                                                           qint64 wParam, qint64 lParam) {
    const RegisteredMessages& m = messages();
    // Both are acknowledged with 1 without acting; the screen capture message is handled by
    // routeFrameMessage.
    if (message == m.TarvoMessage || message == m.ScreenCaptureMessage)
        return 1;
    if (message == m.UpdateTarvo) {
        onLevelUpdate(wParam, lParam);
        return 0;
    }
    if (message == m.RecordStop || message == m.RecordPause) {
        onRecordStopPause(wParam, lParam);
        return 0;
    }
    if (message == m.ClonvyMessage) {
        onDetectionResult(wParam, lParam);
        return 0;
    }
    if (message == platform::WM_HOTKEY) {
        onHotKey(wParam, lParam);
        return 0;
    }
    return std::nullopt;
}

} // namespace recorder
