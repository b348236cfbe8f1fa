// Writes the audio test's sound: 16-bit stereo PCM at 44.1 kHz, a quiet
// lead-in (the level test takes its baseline there), then a loud 1 kHz tone
// on both channels, then a short quiet tail.
//
//   maketestsound OUTPUT.wav

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr double kLeadIn = 2.0; // s
constexpr double kTone = 3.0;   // s
constexpr double kTail = 0.5;   // s
constexpr double kPi = 3.14159265358979323846;

// Writes little-endian, as WAV requires; a negative sample's low 16 bits are its two's-complement
// bytes.
void put16(std::vector<unsigned char>& out, int v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketestsound OUTPUT.wav\n");
        return 2;
    }
    // (2.0 + 3.0 + 0.5) × 44100 gives 242550 frames; at 2 channels × 2 bytes that is 970200 data
    // bytes.
    const int frames = int((kLeadIn + kTone + kTail) * kRate);
    const std::uint32_t dataBytes = std::uint32_t(frames) * kChannels * 2;
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'})
        out.push_back(static_cast<unsigned char>(c));
    // The RIFF size counts everything after this field: 36 header bytes plus the data.
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back(static_cast<unsigned char>(c));
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, kChannels);
    put32(out, kRate);
    // The byte rate of 176400 and block align of 4 follow from stereo 16-bit samples at 44100 Hz.
    put32(out, kRate * kChannels * 2);
    put16(out, kChannels * 2);
    put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back(static_cast<unsigned char>(c));
    put32(out, dataBytes);
    // The tone covers frames 88200 to 220499; every other frame stays at 0.
    const int toneStart = int(kLeadIn * kRate), toneEnd = int((kLeadIn + kTone) * kRate);
    for (int i = 0; i < frames; ++i) {
        const bool tone = i >= toneStart && i < toneEnd;
        // The amplitude is 24000 out of a 32767 maximum, and one 1 kHz cycle spans 44.1 frames.
        // Both channels get the same sample.
        const int v = tone ? int(std::lround(24000.0 * std::sin(2 * kPi * 1000.0 * i / kRate))) : 0;
        for (int ch = 0; ch < kChannels; ++ch)
            put16(out, v);
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Exits with 1 on a short write or a failed close, and with 2 on a wrong argument count.
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
