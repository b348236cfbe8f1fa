#pragma once
// The level test's verdict from the level program's readings. A test starts
// on the user-interface thread (the audio test dialog), its sound plays on a
// worker thread, and the readings arrive on the user-interface thread (the
// panel's "update Tarvo" handler). The worker only reads `pending()` and
// clears it through `finishBySoundEnd()`.

#include <QtGlobal>

#include <atomic>

namespace recorder::audio {

// Each "update Tarvo" carries a channel's level plus this.
inline constexpr qint64 kLevelOffset = 88;
// A reading this far above its channel's baseline is not yet sound; one more is.
inline constexpr int kSoundMargin = 20;

enum class LevelVerdict { None, Sound, Silence };

class LevelTest {
public:
    // Clears the sums, sets the counter to 1 and marks the test pending;
    // returns the test's number for soundEnded().
    int start();
    // One reading per channel (the message's parameters minus kLevelOffset).
    // Sound or Silence at most once per test; the verdict clears nothing by
    // itself, the dialog's handler takes the test off pending.
    LevelVerdict onReadings(int left, int right);
    // Worker thread, when the sound of test `test` has ended: true when that
    // test is still the current one and pending (the caller then reports
    // silence). A sound that outlived its test decides nothing.
    bool soundEnded(int test) const { return pending_.load() && test == test_.load(); }

    bool pending() const { return pending_.load(); }
    // Clears pending; true when it was set (the first verdict wins).
    bool takePending() { return pending_.exchange(false); }
    int counter() const { return counter_.load(); }
    int baselineLeft() const { return baseLeft_; }
    int baselineRight() const { return baseRight_; }

private:
    std::atomic<bool> pending_{false}; // written by the dialog and both verdicts
    std::atomic<int> counter_{1};      // 1 .. 11 calibrating, 14 .. 90 watching, 91 done
    std::atomic<int> test_{0};         // number of the current test
    int sumLeft_ = 0, sumRight_ = 0;   // user-interface thread only
    int baseLeft_ = 0, baseRight_ = 0;
};

// The process-wide level test.
LevelTest& levelTest();

// The panel's "update Tarvo" handler: writes a trace line, feeds the level
// test and tells the audio test dialog (by its title) 0x401 or 0x402 with
// the two readings. User-interface thread.
void onLevelUpdate(qint64 wParam, qint64 lParam);

// Messages to the audio test dialog.
inline constexpr quint32 kMsgSoundRecorded = 0x401;
inline constexpr quint32 kMsgNoSound = 0x402;

} // namespace recorder::audio
