#pragma once
// The interfaces the recording engine asks filters and pins for with
// query<T>(). Each one is implemented by the filter maker that backs it.

#include "platform/media/guid.h"
#include "platform/media/hresult.h"
#include "platform/media/interfaceset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::media {

// Output file of a writer or sink.
class FileSinkFilter : public virtual FilterInterface {
public:
    virtual HRESULT SetFileName(const QString& fileName) = 0;
    virtual HRESULT GetCurFile(QString& fileName) const = 0;
};

// One buffer as the sample grabber sees it. Times in 100 ns units, running
// time of the graph. The data are only there for callbacks that asked for
// them (BufferCB); SampleCB gets the times, length and key-frame flag.
struct MediaSample {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool hasTime = false;
    long length = 0;        // bytes
    bool syncPoint = false; // a key frame
    HRESULT GetTime(std::int64_t& s, std::int64_t& e) const {
        s = start;
        e = end;
        return hasTime ? S_OK : VFW_E_SAMPLE_TIME_NOT_SET;
    }
    long GetActualDataLength() const { return length; }
    // S_OK for a key frame, S_FALSE otherwise.
    HRESULT IsSyncPoint() const { return syncPoint ? S_OK : S_FALSE; }
};

// Called on the streaming thread for each buffer passing the grabber. Must
// return at once: no blocking, no allocation, no window calls.
class SampleGrabberCB {
public:
    virtual ~SampleGrabberCB() = default;
    // sampleTime: start time in seconds; sample is null when the buffer has none.
    virtual HRESULT SampleCB(double sampleTime, const MediaSample* sample) = 0;
    // The buffer's bytes (callback type 1).
    virtual HRESULT BufferCB(double sampleTime, const std::uint8_t* data, long length) = 0;
};

class SampleGrabber : public virtual FilterInterface {
public:
    // which: 0 calls SampleCB, 1 calls BufferCB. The callback object stays the
    // caller's; nullptr detaches it. When SetCallback returns, the previous
    // callback is no longer called nor running. Thread-safe; not from the
    // callback itself.
    virtual HRESULT SetCallback(SampleGrabberCB* cb, int which) = 0;
    // true: the grabber keeps a reference to the last buffer (GetCurrentBuffer).
    virtual HRESULT SetBufferSamples(bool buffer) = 0;
    // true: the first buffer passes, then the stream ends (end-of-stream) and
    // later buffers are dropped.
    virtual HRESULT SetOneShot(bool oneShot) = 0;
    // A copy of the last buffer kept with SetBufferSamples(true);
    // VFW_E_WRONG_STATE when not buffering or nothing has passed yet.
    virtual HRESULT GetCurrentBuffer(QByteArray& data) const = 0;
};

// A parameter value: 32-bit integers with the type the filter reports.
enum class VarType { Empty, I4, Int, UInt };
struct Variant {
    VarType vt = VarType::Empty;
    std::int32_t value = 0;
};

// The MPEG filters' parameter set, keyed by parameter identifier. Written
// values take effect at CommitChanges.
class ParameterSet : public virtual FilterInterface {
public:
    virtual HRESULT GetValue(const Guid& parameter, Variant& value) const = 0;
    virtual HRESULT SetValue(const Guid& parameter, const Variant& value) = 0;
    virtual HRESULT CommitChanges() = 0;
};

// Codec state and configuration dialog of a video compressor.
inline constexpr int VfwCompressDialog_Config = 1;
class CompressDialogs : public virtual FilterInterface {
public:
    // Shows the configuration dialog (modal); S_OK when accepted.
    virtual HRESULT ShowDialog(int which, void* owner) = 0;
    virtual HRESULT GetState(QByteArray& state) const = 0;
    virtual HRESULT SetState(const QByteArray& state) = 0;
};

// AVI multiplexer.
inline constexpr int INTERLEAVE_NONE = 0;
inline constexpr int INTERLEAVE_CAPTURE = 1;
inline constexpr int INTERLEAVE_FULL = 2;
class ConfigInterleaving : public virtual FilterInterface {
public:
    virtual HRESULT put_Mode(int mode) = 0;
    virtual HRESULT get_Mode(int& mode) const = 0;
    // Times in 100 ns units.
    virtual HRESULT put_Interleaving(std::int64_t interleave, std::int64_t preroll) = 0;
    virtual HRESULT get_Interleaving(std::int64_t& interleave, std::int64_t& preroll) const = 0;
};
class ConfigAviMux : public virtual FilterInterface {
public:
    // Stream index (0 video, 1 audio), -1 for none.
    virtual HRESULT SetMasterStream(long stream) = 0;
    virtual HRESULT GetMasterStream(long& stream) const = 0;
};

// Buffer sizes of a capture output pin.
struct AllocatorProperties {
    long buffers = -1;
    long bufferSize = -1; // bytes
};
class BufferNegotiation : public virtual FilterInterface {
public:
    virtual HRESULT SuggestAllocatorProperties(const AllocatorProperties& props) = 0;
    virtual HRESULT GetAllocatorProperties(AllocatorProperties& props) const = 0;
};

// Stream format of a capture output pin.
struct StreamFormat {
    bool video = false;
    int width = 0, height = 0;
    double framesPerSecond = 0;
    int sampleRate = 0, channels = 0, bitsPerSample = 0;
};
class StreamConfig : public virtual FilterInterface {
public:
    virtual HRESULT GetFormat(StreamFormat& format) const = 0;
    virtual HRESULT SetFormat(const StreamFormat& format) = 0;
};

// Input line of an audio capture source (on its input pins).
class AudioInputMixer : public virtual FilterInterface {
public:
    virtual HRESULT put_Enable(bool enable) = 0;
    virtual HRESULT get_Enable(bool& enable) const = 0;
    virtual HRESULT put_MixLevel(double level) = 0; // 0 .. 1
    virtual HRESULT get_MixLevel(double& level) const = 0;
};

// Property pages: the pages a filter offers, shown by showPropertyFrame().
class SpecifyPropertyPages : public virtual FilterInterface {
public:
    virtual HRESULT GetPages(QStringList& pages) const = 0;
};

// The MP4 writer's own settings: the rates its encoders aim at.
class Mp4WriterSettings : public virtual FilterInterface {
public:
    virtual HRESULT SetVideoBitrate(int kbitPerSecond) = 0;
    virtual HRESULT SetAudioBitrate(int kbitPerSecond) = 0;
};

// Region and rate of the screen capture device.
class ScreenCaptureConfig : public virtual FilterInterface {
public:
    virtual HRESULT SetRegion(int left, int top, int right, int bottom) = 0;
    virtual HRESULT SetFrameRate(int framesPerSecond) = 0;
};

// Set-up of the background screen source: its 13 values in order (frame
// rate, bit count, left, top, right, bottom, format, bit rate, 1, cursor, 0,
// picked window, hide mode).
class BackgroundScreenSetup : public virtual FilterInterface {
public:
    virtual HRESULT Setup(const std::int64_t (&values)[13]) = 0;
};

// Set-up of the loopback audio source.
class LoopbackAudioSetup : public virtual FilterInterface {
public:
    virtual HRESULT Setup(int mode, int format) = 0;
};

} // namespace platform::media
