/*
 * Maps between the format list's texts and Protocol codes through two tables: kFixedFormats for
 * what the list offers and kOtherFormats for codes that only a stored setting reaches. Lookups by
 * text or by code search the fixed table first, then the other one, and an installed codec stands
 * for everything else as protocol 6. formatLists then gives each code its bit-rate lists and
 * selections.
 */
#include "recorder/panel/formatchoice.h"

#include <algorithm>

namespace recorder {
namespace {

struct FixedFormat {
    const char* name;
    int protocol;
};

// The fixed entries, in the order the list shows them.
const FixedFormat kFixedFormats[] = {
    {"MPEG-2", 0},        {"DVD", 2},
    {"MPEG-4 (AVI)", 4},  {"MPEG-4 (MP4)", Mp4Variant == 2 ? 8 : 7},
    {"Windows Media", 1},
};

// Formats the list does not offer but a stored setting can still name; the
// list shows the stored one so that it is kept.
const FixedFormat kOtherFormats[] = {
    {"Windows Media MPEG4", 3},
    {"Uncompressed", 5},
    {"MPEG-4 (MP4)", Mp4Variant == 2 ? 7 : 8},
};

// Highest rate first, the order the video list shows.
const std::vector<int> kMpeg2Video = {12000, 8000, 6000, 5000, 4000, 3000, 2000, 1000};
const std::vector<int> kMpeg2Audio = {64, 96, 128, 192, 256, 384};

} // namespace

QStringList frameRateList() {
    return {QStringLiteral("5"),  QStringLiteral("10"),    QStringLiteral("15"),
            QStringLiteral("16"), QStringLiteral("18"),    QStringLiteral("20"),
            QStringLiteral("22"), QStringLiteral("23.97"), QStringLiteral("24"),
            QStringLiteral("25"), QStringLiteral("27"),    QStringLiteral("29.97"),
            QStringLiteral("30"), QStringLiteral("40"),    QStringLiteral("50")};
}

QStringList formatNames(const QString& videoCodec) {
    QStringList names;
    for (const FixedFormat& f : kFixedFormats) {
        // With Mp4Variant 0 no MP4 entry is offered; with 2 the offered MP4 text carries protocol
        // 8.
        if (f.protocol >= 7 && Mp4Variant == 0)
            continue;
        names.append(QLatin1String(f.name));
    }
    if (!videoCodec.isEmpty())
        names.append(videoCodec);
    return names;
}

int codecProtocol(const QString& videoCodec) {
    // A substring test: any codec name containing "MPEG-4 (MP4" counts as the MP4 writer.
    return videoCodec.contains(QLatin1String("MPEG-4 (MP4")) ? 7 : 6;
}

std::vector<FormatEntry> formatEntries(int protocol, const QString& videoCodec) {
    std::vector<FormatEntry> entries;
    for (const FixedFormat& f : kFixedFormats) {
        if (f.protocol >= 7 && Mp4Variant == 0)
            continue;
        entries.push_back({QLatin1String(f.name), f.protocol});
    }
    if (!videoCodec.isEmpty())
        entries.push_back({videoCodec, codecProtocol(videoCodec)});
    // A stored format is appended only when no entry has its code. With Mp4Variant 2, protocol 7
    // is not offered, so "MPEG-4 (MP4)" from kOtherFormats is added with 7; protocol 6 without a
    // codec name finds no text and adds nothing.
    const bool shown = std::any_of(entries.begin(), entries.end(),
                                   [&](const FormatEntry& e) { return e.protocol == protocol; });
    const QString stored = formatForProtocol(protocol, videoCodec);
    if (!shown && !stored.isEmpty())
        entries.push_back({stored, protocol});
    return entries;
}

// Fixed formats win on equal text, so "MPEG-4 (MP4)" always maps to the offered code (8 with
// Mp4Variant 2), never to the other table's 7.
int protocolForFormat(const QString& formatText) {
    for (const FixedFormat& f : kFixedFormats)
        if (formatText == QLatin1String(f.name))
            return f.protocol;
    for (const FixedFormat& f : kOtherFormats)
        if (formatText == QLatin1String(f.name))
            return f.protocol;
    // Any other text is taken as an installed codec's name.
    return 6;
}

QString formatForProtocol(int protocol, const QString& videoCodec) {
    // Protocol 6 returns the codec name as given, without a table lookup.
    if (protocol == 6)
        return videoCodec;
    for (const FixedFormat& f : kFixedFormats)
        if (f.protocol == protocol)
            return QLatin1String(f.name);
    for (const FixedFormat& f : kOtherFormats)
        if (f.protocol == protocol)
            return QLatin1String(f.name);
    // Codes in neither table give an empty string, which formatEntries then skips.
    return {};
}

// Initializers follow FormatLists' field order: video rates, video selection, audio rates, audio
// selection, frame rate.
FormatLists formatLists(int protocol) {
    switch (protocol) {
    case 1:
    case 3: // Windows Media with the MPEG-4 codec: the Windows Media rates
        return {{56, 128, 300, 700, 1200, 3000}, 3000, {32, 64, 96, 128, 192, 256}, 64, 25.0f};
    case 0:
        return {kMpeg2Video, 6000, kMpeg2Audio, 192, 25.0f};
    case 2:
        // The DVD options dialog sets the frame rate with the TV standard.
        return {kMpeg2Video, 4000, kMpeg2Audio, 256, std::nullopt};
    case 5:
        // Uncompressed keeps the MPEG-2 video rates but selects none, and offers audio at 128
        // only.
        return {kMpeg2Video, std::nullopt, {128}, 128, std::nullopt};
    case 7:
    case 8:
        return {{6000, 5000, 4000, 3000, 2000, 1000}, 3000, {128}, 128, 25.0f};
    default: // MPEG-4 in AVI, an installed codec: the codec decides
        return {{}, std::nullopt, {}, std::nullopt, 15.0f};
    }
}

} // namespace recorder
