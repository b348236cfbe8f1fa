// The recording profile file: wide text up to its first zero, parsed into a
// profile. With PELLORA_FUZZ_SEEDS set, first writes the profiles the
// recorder itself writes into that folder, as a starting corpus.

#include "platform/wmformat/profile.h"
#include "recorder/engine/wmprofilebuilder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QByteArray seeds = qgetenv("PELLORA_FUZZ_SEEDS");
    if (seeds.isEmpty())
        return 0;
    const QString folder = QString::fromLocal8Bit(seeds);
    QDir().mkpath(folder);
    recorder::WmProfileBuilder builder;
    builder.DataFolder = folder;
    const QString written = builder.profilePath();
    auto keep = [&](const char* name) {
        QFile::remove(folder + u'/' + QLatin1String(name));
        QFile::rename(written, folder + u'/' + QLatin1String(name));
    };
    if (builder.writeAudioVideoProfile(640, 360, 3000, 128, 25))
        keep("audio-video.prx");
    if (builder.writeVideoProfile(1280, 720, 6000, 30))
        keep("video.prx");
    if (builder.writeAudioProfile(64))
        keep("audio.prx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file is a wide string: it ends at its first zero unit.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    std::shared_ptr<const platform::wmformat::WmProfile> profile;
    QString why;
    const auto hr = platform::wmformat::WmProfileManager().LoadProfileByData(text, profile, &why);
    // A profile comes with success only, and its frame rate is a number.
    if (platform::media::SUCCEEDED(hr) != bool(profile))
        std::abort();
    if (profile && profile->video && !(profile->video->framesPerSecond() >= 0))
        std::abort();
    return 0;
}
