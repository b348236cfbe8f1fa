/*
 * Decides by substrings which input lines carry the speaker sound, and which report a level test
 * that heard nothing gets; all matching is done on the lowercased name.
 */
#include "recorder/audio/speakerinput.h"

#include <array>

namespace recorder::audio {

bool isSpeakerInput(const QString& inputName) {
    static constexpr std::array<const char*, 9> kWords = {
        "stereo mix", "stereomix",     "wave out",      "waveout", "what you",
        "what u",     "master volume", "rec. playback", "wave"};
    const QString lower = inputName.toLower();
    for (const char* word : kWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

// Each match overwrites the last, so the last speaker input wins: for {"Mic", "Stereo Mix", "Wave
// Out"} the result is 2.
int speakerInputIndex(const QStringList& inputs) {
    int match = -1;
    for (int i = 0; i < inputs.size(); ++i)
        if (isSpeakerInput(inputs[i]))
            match = i;
    return match;
}

QString silentTestReport(const QString& audioInput) {
    static constexpr std::array<const char*, 5> kWords = {"stereo ", "what you ", "master ",
                                                          "playback", "wave"};
    // A name that is empty, or 100 characters or longer, always gets the harsher text.
    if (!audioInput.isEmpty() && audioInput.size() < 100) {
        const QString lower = audioInput.toLower();
        for (const char* word : kWords)
            if (lower.contains(QLatin1String(word)))
                return QString::fromLatin1(kReportSilentButFound);
    }
    return QString::fromLatin1(kReportCannotRecord);
}

} // namespace recorder::audio
