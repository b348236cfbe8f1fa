#pragma once
// Where a pointer press or release lands on the main panel, in panel client
// pixels. The panel draws plain pictures and does its own hit-testing; the
// tests run in a fixed order and some use open bounds (the two small window
// buttons) while the others include their edges. No widgets: the panel
// window acts on the answers.

#include <QPoint>
#include <QRect>

#include <array>

namespace recorder {

// The panel's picture controls: id, place and first picture.
struct PanelControl {
    int id;
    QRect rect; // client pixels
    const char* picture;
};

inline constexpr int kPanelWidth = 333;
inline constexpr int kPanelHeight = 198;

namespace panelid {
inline constexpr int Base = 109;
inline constexpr int ShowMarkers = 116;
inline constexpr int Settings = 124;
inline constexpr int GetWindow = 1233;
inline constexpr int Help = 1235;
inline constexpr int Record = 117;
inline constexpr int PlayOrView = 123; // the play and the view pictures share it
inline constexpr int Minimize = 111;
inline constexpr int Exit = 112;
inline constexpr int Still = 126;
inline constexpr int VolumeTrack = 127;
inline constexpr int VolumeKnob = 128;
inline constexpr int Browser = 1300;
} // namespace panelid

// The controls in creation order. `backgroundMode` gives the still button
// its taller "SHOW" form. The volume knob's place follows `volumePosition`.
std::array<PanelControl, 13> panelControls(bool backgroundMode, int volumePosition);
// The browser picture of background mode (created while recording).
PanelControl browserControl();
// The status line's edit control.
QRect statusLineRect();
// The knob picture for a knob position: (x - 4, 154), 9 x 15.
QRect volumeKnobRect(int volumePosition);

inline constexpr int kVolumeMin = 230;
inline constexpr int kVolumeMax = 315;
inline constexpr int kVolumeStart = 289;

enum class PanelTarget {
    None,
    VolumeTrack,
    Browser,
    GetWindow,
    Still,
    Record,
    Play,
    View,
    ShowMarkers,
    Minimize,
    Exit,
    Help,
    Settings,
};

const char* panelTargetName(PanelTarget target);

// What a press starts.
enum class PressKind {
    VolumeDrag, // on the knob: the knob follows the pointer
    Button,     // on a button: its pressed picture
    PanelDrag,  // elsewhere outside the button row: the panel follows the pointer
    Nothing,    // in the button row between buttons
};

struct PressHit {
    PressKind kind = PressKind::Nothing;
    PanelTarget button = PanelTarget::None; // for PressKind::Button
};

PressHit hitTestPress(QPoint at, int volumePosition, bool backgroundMode, bool browserShown);

// The button a release selects, tested in the panel's order. `browserShown`:
// background mode while recording, with the browser picture up.
PanelTarget hitTestRelease(QPoint at, bool browserShown);

// Volume knob while dragging: whether a move at `at` keeps the drag going.
bool insideVolumeDragArea(QPoint at);
// The knob position a pointer x gives: at least 230, and the low end snaps
// to 230 (silence) below 234, so the knob can always be pulled to zero.
int volumePositionFor(int x);

} // namespace recorder
