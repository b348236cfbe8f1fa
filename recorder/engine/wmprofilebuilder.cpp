/*
 * Builds Windows Media profile XML from fixed templates and moves it through a file. Each write
 * function checks its arguments, fills the video and/or audio stream template with
 * QString::replace, wraps it in the profile head and tail, stores the result in ProfileText and
 * hands it to writeFile. writeFile stores ProfileText as UTF-16LE, padded with zeros to a fixed
 * 20000 bytes, at profilePath(). loadProfileFile reads such a file back, cuts the text at its
 * first zero unit and passes it to the profile manager, which fills CurrentProfile. Failures on
 * either path append user-facing lines to Messages, which only grows here.
 */
#include "recorder/engine/wmprofilebuilder.h"

#include "platform/core/codepage.h"
#include "recorder/core/trace.h"

#include <QFile>
#include <QFileInfo>

namespace recorder {
namespace {

using platform::media::E_OUTOFMEMORY;
using platform::media::E_POINTER;
using platform::media::FAILED;
using platform::media::S_OK;

// The streams' XML, one element or attribute per line, placeholders %1.. in
// the order they appear.
constexpr char kVideoStream[] =
    R"(        <streamconfig majortype="{73646976-0000-0010-8000-00AA00389B71}"
            streamnumber="%STREAM%"
            streamname="Video Stream"
            inputname="Video409"
            bitrate="%V1"
            bufferwindow="%BUFFER%"
            reliabletransport="0"
            decodercomplexity="%COMPLEXITY%"
            rfc1766langid="en-us">
          <videomediaprops maxkeyframespacing="%KEYSPACING%"
              quality="%QUALITY%"/>
          <wmmediatype subtype="%V2"
              bfixedsizesamples="0"
              btemporalcompression="1"
              lsamplesize="0">
            <videoinfoheader dwbitrate="%V3"
                dwbiterrorrate="0"
                avgtimeperframe="%V4">
              <rcsource left="0"
                  top="0"
                  right="0"
                  bottom="0"/>
              <rctarget left="0"
                  top="0"
                  right="0"
                  bottom="0"/>
              <bitmapinfoheader biwidth="%V5"
                  biheight="%V6"
                  biplanes="1"
                  bibitcount="24"
                  bicompression="%V7"
                  bisizeimage="0"
                  bixpelspermeter="0"
                  biypelspermeter="0"
                  biclrused="0"
                  biclrimportant="0"/>
            </videoinfoheader>
          </wmmediatype>
        </streamconfig>
)";

// Unlike the video template, every audio placeholder comes straight from one WmAudioRow, and the
// stream number is fixed at 1, which is why videoStream numbers the video stream 2 when both are
// present.
constexpr char kAudioStream[] =
    R"(        <streamconfig majortype="{73647561-0000-0010-8000-00AA00389B71}"
            streamnumber="1"
            streamname="Audio Stream"
            inputname="Audio409"
            bitrate="%A1"
            bufferwindow="-1"
            reliabletransport="0"
            decodercomplexity=""
            rfc1766langid="en-us">
          <wmmediatype subtype="{00000161-0000-0010-8000-00AA00389B71}"
              bfixedsizesamples="1"
              btemporalcompression="0"
              lsamplesize="%A2">
            <waveformatex wFormatTag="353"
                nChannels="2"
                nSamplesPerSec="44100"
                nAvgBytesPerSec="%A3"
                nBlockAlign="%A4"
                wBitsPerSample="16"
                codecdata="%A5"/>
          </wmmediatype>
        </streamconfig>
)";

// The description is inserted as Latin-1 through QString::arg, and every caller in this file
// passes a fixed literal; the profile element stays open until kProfileTail is appended.
QString profileHead(const char* description) {
    return QStringLiteral("        <profile version=\"589824\"\n"
                          "            storageformat=\"1\"\n"
                          "            name=\"Kemo Profile\"\n"
                          "            description=\"%1\">\n")
        .arg(QLatin1String(description));
}

const QString kProfileTail = QStringLiteral("        </profile>\n");

QString videoStream(bool withAudio, const WmvCodec& codec, int width, int height, int videoKbps,
                    int fps) {
    // withAudio switches the stream number, buffer window, decoder complexity, key-frame spacing
    // and quality between the combined layout and the video-only one; with audio the decoder
    // complexity becomes an empty attribute.
    QString s = QString::fromLatin1(kVideoStream);
    s.replace(QStringLiteral("%STREAM%"), withAudio ? QStringLiteral("2") : QStringLiteral("1"));
    s.replace(QStringLiteral("%BUFFER%"),
              withAudio ? QStringLiteral("5000") : QStringLiteral("-1"));
    s.replace(QStringLiteral("%COMPLEXITY%"), withAudio ? QString() : QStringLiteral("AU"));
    s.replace(QStringLiteral("%KEYSPACING%"),
              withAudio ? QStringLiteral("100000000") : QStringLiteral("80000000"));
    s.replace(QStringLiteral("%QUALITY%"),
              withAudio ? QStringLiteral("100") : QStringLiteral("80"));
    // Computed in 64 bits before printing; the checked maximum of 6000 kbit/s gives 6000000, used
    // for both the stream bitrate and the header's dwbitrate.
    const qint64 bitsPerSecond = qint64(videoKbps) * 1000;
    s.replace(QStringLiteral("%V1"), QString::number(bitsPerSecond));
    s.replace(QStringLiteral("%V2"), QLatin1String(codec.subtype));
    s.replace(QStringLiteral("%V3"), QString::number(bitsPerSecond));
    // Integer division truncates: 30 fps gives 333333 and 25 fps gives 400000. fps is never zero
    // here because both callers run videoArgumentsValid first, which allows only 5 to 30.
    s.replace(QStringLiteral("%V4"), QString::number(10000000 / fps));
    s.replace(QStringLiteral("%V5"), QString::number(width));
    s.replace(QStringLiteral("%V6"), QString::number(height));
    s.replace(QStringLiteral("%V7"), QLatin1String(codec.fourcc));
    return s;
}

QString audioStream(const WmAudioRow& row) {
    QString s = QString::fromLatin1(kAudioStream);
    s.replace(QStringLiteral("%A1"), QString::number(row.bitrate));
    s.replace(QStringLiteral("%A2"), QString::number(row.lsamplesize));
    s.replace(QStringLiteral("%A3"), QString::number(row.nAvgBytesPerSec));
    s.replace(QStringLiteral("%A4"), QString::number(row.nBlockAlign));
    s.replace(QStringLiteral("%A5"), QLatin1String(row.codecdata));
    return s;
}

// Any index outside kWmvCodecs, for example -1 or 5, falls back to entry 0 (WMV3), so an
// out-of-range WmvCodecIndex still yields a profile.
const WmvCodec& codecFor(int index) {
    return kWmvCodecs[size_t(index >= 0 && index < int(kWmvCodecs.size()) ? index : 0)];
}

HRESULT lastError(const QFile& file) {
    // A file error as a result code in the system's error family.
    return platform::media::hr(0x80070000u | (uint(file.error()) & 0xFFFF));
}

} // namespace

// All bounds are inclusive: 6000 kbit/s and 30 fps pass, 6001 or 31 fail; width and height have no
// upper limit here.
bool WmProfileBuilder::videoArgumentsValid(int width, int height, int videoKbps, int fps) {
    return width >= 1 && height >= 1 && videoKbps >= 32 && videoKbps <= 6000 && fps >= 5 &&
           fps <= 30;
}

// Exact match only, in table order; a rate between rows, such as 100, returns nullptr and makes
// the audio writers return 0 without a message.
const WmAudioRow* WmProfileBuilder::audioRow(int kbps) {
    for (const WmAudioRow& row : kWmAudioRows)
        if (row.kbps == kbps)
            return &row;
    return nullptr;
}

// The separator is always added, so an empty DataFolder gives "/KemoProf.prx".
QString WmProfileBuilder::profilePath() const {
    return DataFolder + u'/' + QLatin1String(kProfileFileName);
}

int WmProfileBuilder::writeVideoProfile(int width, int height, int videoKbps, int fps) {
    if (!videoArgumentsValid(width, height, videoKbps, fps))
        return 0;
    // Video alone is stream 1, and this profile, like the audio-only one, keeps LF line endings.
    ProfileText = profileHead("Streams: 1 video") +
                  videoStream(false, codecFor(WmvCodecIndex), width, height, videoKbps, fps) +
                  kProfileTail;
    return writeFile(QStringLiteral("Cannot create profile  file"));
}

int WmProfileBuilder::writeAudioProfile(int audioKbps) {
    const WmAudioRow* row = audioRow(audioKbps);
    if (!row)
        return 0; // only the table's rates have a Windows Media audio format
    ProfileText = profileHead("Streams: 1 audio") + audioStream(*row) + kProfileTail;
    return writeFile(QStringLiteral("Cannot create profile  file"));
}

int WmProfileBuilder::writeAudioVideoProfile(int width, int height, int videoKbps, int audioKbps,
                                             int fps) {
    if (!videoArgumentsValid(width, height, videoKbps, fps))
        return 0;
    const WmAudioRow* row = audioRow(audioKbps);
    if (!row)
        return 0;
    // Audio comes first, so its fixed stream number 1 precedes the video's stream 2 in the XML.
    QString text = profileHead("Streams: 1 audio 1 video") + audioStream(*row) +
                   videoStream(true, codecFor(WmvCodecIndex), width, height, videoKbps, fps) +
                   kProfileTail;
    // This template ends its lines with CR LF.
    text.replace(u'\n', QStringLiteral("\r\n"));
    // The conversion to CR LF adds one unit per line before the text is stored, and those units
    // count against kProfileChars in writeFile.
    ProfileText = text;
    return writeFile(QStringLiteral("Cannot create profile file"));
}

// Returns 1 only when the whole padded buffer was written and flushed; on failure ProfileText
// still holds the new text and exactly one message is added.
int WmProfileBuilder::writeFile(const QString& cannotCreateMessage) {
    // The whole buffer goes to the file: the text, then zeros up to 20000 bytes.
    QByteArray bytes = platform::toUtf16Le(ProfileText.left(kProfileChars - 1));
    // left(kProfileChars - 1) caps the text at 9999 units, at most 19998 bytes, so this pad always
    // adds at least one zero unit; longer text is cut at that length and the file stays 20000
    // bytes.
    bytes.append(QByteArray(kProfileChars * 2 - bytes.size(), '\0'));
    QFile file(profilePath());
    // Truncate drops whatever an earlier profile left in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Messages.append(cannotCreateMessage);
        return 0;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        Messages.append(QStringLiteral("Cannot write profile"));
        return 0;
    }
    return 1;
}

// Each failure below sets status and its own message, and the common tail then adds "FAILED 1"
// after it; only an empty path returns early, with E_POINTER and without "FAILED 1".
HRESULT WmProfileBuilder::loadProfileFile(const QString& path) {
    if (path.isEmpty()) {
        Messages.append(QStringLiteral("Profile File is NULL"));
        return E_POINTER;
    }
    const platform::wmformat::WmProfileManager manager;
    HRESULT status = S_OK;
    QFile file(path);
    const QFileInfo info(path);
    // A path that exists but is a directory or another non-file is refused before any open.
    if (info.exists() && !info.isFile()) {
        status = platform::wmformat::NS_E_NOT_A_DISK_FILE;
        Messages.append(QStringLiteral("FAILED 3"));
    } else if (!file.open(QIODevice::ReadOnly)) {
        // An existing file that cannot be opened reports QFile's error through lastError; a
        // missing one gets a fixed code instead.
        status = info.exists() ? lastError(file) : platform::media::hr(0x80070002);
        Messages.append(QStringLiteral("Cannot create profile file"));
    } else {
        const qint64 size = file.size();
        QByteArray bytes;
        bool allocated = true;
        try {
            // Two zero bytes beyond the file's size end the text when the file has no zero unit of
            // its own, and complete the last unit when the size is odd.
            bytes = QByteArray(size + 2, '\0');
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (!allocated) {
            status = E_OUTOFMEMORY;
            Messages.append(QStringLiteral("FAILED 5"));
        } else if (file.read(bytes.data(), size) != size) {
            status = lastError(file);
            Messages.append(QStringLiteral("Cannot read profile file"));
        } else {
            // The buffer is a wide string: it ends at the first zero unit.
            QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                              (size + 1) / 2);
            // The unit count above rounds up: a 5-byte file gives 3 units, the last built from the
            // final byte and a pad zero. A file from writeFile is 10000 units and is cut here at
            // its first padding unit.
            const qsizetype zero = text.indexOf(QChar(u'\0'));
            if (zero >= 0)
                text.truncate(zero);
            // The text is traced in full before parsing, so a rejected profile can still be read
            // in the trace.
            DebugTrace(QStringLiteral("\r\n%1\r\n").arg(text));
            QString why;
            status = manager.LoadProfileByData(text, CurrentProfile, &why);
            if (FAILED(status))
                DebugTrace(QStringLiteral("\r\nFAILED proFileManager"));
        }
    }
    // Traced on every outcome past the empty-path check; after a failure before the manager call
    // it shows the profile of an earlier load, or null.
    DebugTrace(QStringLiteral("pProfile=0x%1").arg(quintptr(CurrentProfile.get()), 0, 16));
    if (FAILED(status))
        Messages.append(QStringLiteral("FAILED 1"));
    return status;
}

} // namespace recorder
