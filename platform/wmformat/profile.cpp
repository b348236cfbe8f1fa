/*
 * Turns profile XML into a shared, read-only WmProfile in one forward pass, and holds a writer
 * that only checks what it is given. LoadProfileByData reads start elements only, and the last
 * streamconfig decides which stream the format elements after it fill. The result is then rejected
 * for the first check it fails, and it is handed out only when every check passes. WmWriter keeps
 * the profile it accepts, and SetOutputFilename needs SetProfile to have succeeded first; it only
 * tests the path.
 */
#include "platform/wmformat/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace platform::wmformat {
namespace {

// Reads a whole-number attribute. A missing or non-numeric one gives 0 and clears ok, which ends
// the caller's loop. Nothing sets ok back to true, so one bad value fails the whole load.
std::int64_t number(const QXmlStreamAttributes& a, const char* name, bool& ok) {
    bool converted = false;
    const std::int64_t v = a.value(QLatin1String(name)).toLongLong(&converted);
    if (!converted)
        ok = false;
    return v;
}

QString text(const QXmlStreamAttributes& a, const char* name) {
    return a.value(QLatin1String(name)).toString();
}

// These are compared after the attribute is upper-cased, so a lower-case majortype matches too;
// any other major type fails the load.
constexpr char kVideoMajorType[] = "{73646976-0000-0010-8000-00AA00389B71}";
constexpr char kAudioMajorType[] = "{73647561-0000-0010-8000-00AA00389B71}";

} // namespace

HRESULT WmProfileManager::LoadProfileByData(const QString& xml,
                                            std::shared_ptr<const WmProfile>& profile,
                                            QString* error) const {
    // Emptied first so that every failure return leaves the caller with no profile.
    profile.reset();
    auto result = std::make_shared<WmProfile>();
    QXmlStreamReader reader(xml);
    bool ok = true;
    bool sawProfile = false;
    // Records which kind of stream the last streamconfig opened. End elements do not reset it, so
    // format elements after a stream closes still go to that stream until the next streamconfig.
    enum class Stream { None, Video, Audio } stream = Stream::None;
    while (!reader.atEnd() && ok) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Element and attribute names are matched case-sensitively. Unknown elements, and format
        // elements outside a stream of their kind, are skipped without error.
        const QStringView element = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (element == u"profile") {
            sawProfile = true;
            result->version = int(number(a, "version", ok));
            result->name = text(a, "name");
            result->description = text(a, "description");
        } else if (element == u"streamconfig") {
            const QString major = text(a, "majortype").toUpper();
            if (major == QLatin1String(kVideoMajorType)) {
                stream = Stream::Video;
                // emplace puts in a fresh default stream, so a second video streamconfig discards
                // whatever the first one collected; the same holds for audio.
                result->video.emplace();
                result->video->streamNumber = int(number(a, "streamnumber", ok));
                result->video->bitrate = number(a, "bitrate", ok);
                result->video->bufferWindow = int(number(a, "bufferwindow", ok));
            } else if (major == QLatin1String(kAudioMajorType)) {
                stream = Stream::Audio;
                result->audio.emplace();
                result->audio->streamNumber = int(number(a, "streamnumber", ok));
                result->audio->bitrate = number(a, "bitrate", ok);
            } else {
                ok = false;
            }
        } else if (element == u"videomediaprops" && stream == Stream::Video) {
            result->video->maxKeyFrameSpacing = number(a, "maxkeyframespacing", ok);
            result->video->quality = int(number(a, "quality", ok));
        } else if (element == u"wmmediatype" && stream == Stream::Video) {
            result->video->subtype = text(a, "subtype");
        } else if (element == u"videoinfoheader" && stream == Stream::Video) {
            result->video->avgTimePerFrame = number(a, "avgtimeperframe", ok);
        } else if (element == u"bitmapinfoheader" && stream == Stream::Video) {
            result->video->width = int(number(a, "biwidth", ok));
            result->video->height = int(number(a, "biheight", ok));
            result->video->fourcc = text(a, "bicompression");
        } else if (element == u"waveformatex" && stream == Stream::Audio) {
            WmAudioStream& s = *result->audio;
            s.formatTag = int(number(a, "wFormatTag", ok));
            s.channels = int(number(a, "nChannels", ok));
            s.samplesPerSec = int(number(a, "nSamplesPerSec", ok));
            s.avgBytesPerSec = int(number(a, "nAvgBytesPerSec", ok));
            s.blockAlign = int(number(a, "nBlockAlign", ok));
            s.bitsPerSample = int(number(a, "wBitsPerSample", ok));
            s.codecData = text(a, "codecdata");
        }
    }
    // Checks run in order and only the first failing reason is kept. For example, avgtimeperframe
    // 333333 passes and gives framesPerSecond() of about 30.0, while a biheight of 0 fails.
    QString why;
    // A truncated document does not fail the load by itself: the premature-end error falls through
    // to the checks below.
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        why = reader.errorString();
    else if (!sawProfile)
        why = QStringLiteral("no profile element");
    else if (!ok)
        why = QStringLiteral("a value is not a number");
    else if (!result->video && !result->audio)
        why = QStringLiteral("no streams");
    else if (result->video && (result->video->width < 1 || result->video->height < 1 ||
                               result->video->avgTimePerFrame <= 0 || result->video->bitrate <= 0))
        why = QStringLiteral("the video stream lacks its size, rate or bit rate");
    else if (result->audio && (result->audio->channels < 1 || result->audio->samplesPerSec < 1 ||
                               result->audio->bitrate <= 0))
        why = QStringLiteral("the audio stream lacks its format or bit rate");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return NS_E_INVALID_PROFILE;
    }
    // Moved out only after every check has passed, so profile ends up either complete or empty.
    profile = std::move(result);
    return media::S_OK;
}

// Only the presence of a stream is checked here; the field checks belong to LoadProfileByData. The
// profile object is shared, not copied.
HRESULT WmWriter::SetProfile(const std::shared_ptr<const WmProfile>& profile) {
    if (!profile)
        return media::E_POINTER;
    if (!profile->video && !profile->audio)
        return NS_E_INVALID_PROFILE;
    profile_ = profile;
    return media::S_OK;
}

// Needs a profile to be set first. The name is not stored or opened. A relative name is resolved
// against the current directory, and the call fails when its folder is missing or the name is
// itself a folder.
HRESULT WmWriter::SetOutputFilename(const QString& fileName) {
    if (!profile_)
        return media::E_UNEXPECTED;
    if (fileName.isEmpty())
        return media::E_INVALIDARG;
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists() || info.isDir())
        return media::hr(0x80070003); // the path is not there
    return media::S_OK;
}

} // namespace platform::wmformat
