/*
 * Holds the panel's fixed layout in client pixels and answers hit tests on it. panelControls and
 * the rectangle helpers give the placements. hitTestRelease tests areas in a fixed order, and the
 * first match wins. hitTestPress builds on it to choose between a knob drag, a button, a panel
 * drag or nothing. The release areas are separate literal numbers and do not always match the
 * control rectangles; the still button, for example, reaches x 183 against 181.
 */
#include "recorder/panel/panelhittest.h"

#include <algorithm>

namespace recorder {
namespace {

QRect fromEdges(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive. QRect's bottom-right point is inclusive, hence the -1: edges
    // 0, 0, 333, 198 give a 333 by 198 rectangle at the origin.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Edges included.
bool closed(QPoint p, int left, int top, int right, int bottom) {
    return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
}

// Edges excluded.
bool open(QPoint p, int left, int top, int right, int bottom) {
    return p.x() > left && p.x() < right && p.y() > top && p.y() < bottom;
}

// The row of the transport buttons: a press there never drags the panel.
bool inButtonRow(QPoint p) {
    // The row runs from y 150 to y 180, both included.
    return p.y() >= 150 && p.y() <= 180;
}

} // namespace

std::array<PanelControl, 13> panelControls(bool backgroundMode, int volumePosition) {
    // PlayOrView appears twice, once for the play picture and once for the view picture.
    return {{
        {panelid::Base, fromEdges(0, 0, 333, 198), "BASE"},
        {panelid::ShowMarkers, fromEdges(15, 106, 114, 128), "SHOW_MARKERS"},
        {panelid::Settings, fromEdges(233, 107, 263, 137), "SETTINGS"},
        {panelid::GetWindow, fromEdges(233, 67, 263, 97), "GET_WINDOW"},
        {panelid::Help, fromEdges(311, 176, 328, 193), "HELP"},
        {panelid::Record, fromEdges(4, 141, 49, 188), "RECORD"},
        {panelid::PlayOrView, fromEdges(54, 142, 91, 189), "PLAY"},
        {panelid::PlayOrView, fromEdges(105, 142, 135, 172), "VIEW"},
        {panelid::Minimize, fromEdges(297, 5, 311, 19), "MINIMIZE"},
        {panelid::Exit, fromEdges(313, 5, 327, 19), "EXIT"},
        backgroundMode ? PanelControl{panelid::Still, fromEdges(151, 142, 181, 187), "SHOW"}
                       : PanelControl{panelid::Still, fromEdges(151, 142, 181, 172), "STILL"},
        {panelid::VolumeTrack, fromEdges(226, 160, 323, 167), "VOL_HORIZ"},
        {panelid::VolumeKnob, volumeKnobRect(volumePosition), "VOL_SLIDER"},
    }};
}

PanelControl browserControl() {
    return {panelid::Browser, fromEdges(265, 112, 315, 142), "BROWSER"};
}

QRect statusLineRect() {
    return fromEdges(12, 38, 319, 56);
}

QRect volumeKnobRect(int volumePosition) {
    // The knob is centred on the position: position 289 covers x 285 to 293.
    return QRect(volumePosition - 4, 154, 9, 15);
}

const char* panelTargetName(PanelTarget target) {
    switch (target) {
    case PanelTarget::None:
        return "none";
    case PanelTarget::VolumeTrack:
        return "volume";
    case PanelTarget::Browser:
        return "browser";
    case PanelTarget::GetWindow:
        return "get window";
    case PanelTarget::Still:
        return "still";
    case PanelTarget::Record:
        return "record";
    case PanelTarget::Play:
        return "play";
    case PanelTarget::View:
        return "view";
    case PanelTarget::ShowMarkers:
        return "show markers";
    case PanelTarget::Minimize:
        return "minimize";
    case PanelTarget::Exit:
        return "exit";
    case PanelTarget::Help:
        return "help";
    case PanelTarget::Settings:
        return "settings";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

PanelTarget hitTestRelease(QPoint p, bool browserShown) {
    if (closed(p, 231, 158, 315, 166))
        return PanelTarget::VolumeTrack;
    if (browserShown && closed(p, 265, 112, 315, 132))
        return PanelTarget::Browser;
    if (closed(p, 233, 67, 263, 97))
        return PanelTarget::GetWindow;
    if (closed(p, 151, 142, 183, 187))
        return PanelTarget::Still;
    if (closed(p, 4, 141, 49, 188))
        return PanelTarget::Record;
    if (closed(p, 54, 142, 91, 189))
        return PanelTarget::Play;
    if (closed(p, 105, 142, 135, 172))
        return PanelTarget::View;
    if (closed(p, 15, 106, 114, 128))
        return PanelTarget::ShowMarkers;
    // The bounds are open, so x 298 or x 310 misses the minimize button.
    if (open(p, 298, 6, 310, 18))
        return PanelTarget::Minimize;
    if (open(p, 314, 6, 326, 18))
        return PanelTarget::Exit;
    if (closed(p, 311, 176, 328, 193))
        return PanelTarget::Help;
    if (closed(p, 233, 107, 263, 137))
        return PanelTarget::Settings;
    return PanelTarget::None;
}

PressHit hitTestPress(QPoint p, int volumePosition, bool backgroundMode, bool browserShown) {
    // A press on the track within 4 pixels of the knob centre drags it; with position 289, that is
    // x 285 to 293.
    if (closed(p, 231, 158, 315, 166) && std::abs(p.x() - volumePosition) <= 4)
        return {PressKind::VolumeDrag, PanelTarget::None};
    PanelTarget button = hitTestRelease(p, browserShown);
    // The still button of normal mode is 30 pixels tall; its release area
    // reaches to the taller background-mode form.
    if (button == PanelTarget::Still && !backgroundMode && p.y() > 172)
        button = PanelTarget::None;
    if (button != PanelTarget::None && button != PanelTarget::VolumeTrack)
        return {PressKind::Button, button};
    // A press on the track away from the knob, or between buttons in the row, starts nothing. Any
    // other press drags the panel.
    if (button == PanelTarget::VolumeTrack || inButtonRow(p))
        return {PressKind::Nothing, PanelTarget::None};
    return {PressKind::PanelDrag, PanelTarget::None};
}

bool insideVolumeDragArea(QPoint p) {
    // The drag area starts at x 230, one pixel left of the track's release area, so a knob pulled
    // to the low end keeps dragging.
    return closed(p, 230, 158, 315, 166);
}

int volumePositionFor(int x) {
    // For example, x 233 gives 230, x 250 gives 250 and x 400 gives 315.
    if (x < 234)
        return kVolumeMin;
    return std::min(x, kVolumeMax);
}

} // namespace recorder
