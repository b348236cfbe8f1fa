#!/usr/bin/env python3
"""Writes the main panel's skin: one SVG per named picture, all in one style.

The SVG files next to this script are its output and are what the program
loads; edit the shapes here and run the script again to change the skin.
Every picture is drawn at its size on the panel in client pixels; the panel
renders them at the screen's pixel ratio.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "DejaVu Sans"

# Palette: graphite panel, light icons, one teal accent, red for recording.
BG_TOP, BG_BOTTOM = "#2a313b", "#171b21"
DECK_TOP, DECK_BOTTOM = "#20262e", "#12161b"
WELL = "#0c1015"
EDGE = "#3a4452"
EDGE_DARK = "#0a0d11"
ICON = "#d5dce5"
ACCENT = "#35c7b8"
ACCENT_DARK = "#1d8a80"
RED = "#e5484d"
RED_DARK = "#a32a2e"
LABEL = "#8d99a8"


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def grad(gid, top, bottom, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient>')


def face(w, h, pressed=False, tint=None):
    """A round button face filling a w x h box (circle of the smaller side)."""
    r = min(w, h) / 2 - 1
    cx, cy = w / 2, h / 2
    top, bottom = ("#1b2027", "#2b333d") if pressed else ("#3a4451", "#232a33")
    if tint:
        top, bottom = tint
    ring = ACCENT if pressed else EDGE
    defs = grad("f", top, bottom)
    body = (f'<circle cx="{cx}" cy="{cy}" r="{r + 0.5}" fill="{EDGE_DARK}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r - 0.5}" fill="url(#f)" stroke="{ring}" '
            f'stroke-width="1"/>')
    if not pressed:
        body += (f'<path d="M {cx - r + 3} {cy - 1} A {r - 3} {r - 3} 0 0 1 {cx + r - 3} {cy - 1}" '
                 f'fill="none" stroke="#ffffff" stroke-opacity="0.10" stroke-width="1"/>')
    return defs, body


def round_button(w, h, icon, pressed=False, tint=None):
    defs, body = face(w, h, pressed, tint)
    colour = ACCENT if pressed else ICON
    return svg(w, h, body + icon(w / 2, h / 2, colour), defs)


# ---- icons, drawn around a centre point ----

def i_target(cx, cy, c):
    return (f'<circle cx="{cx}" cy="{cy}" r="7" fill="none" stroke="{c}" stroke-width="1.6"/>'
            f'<circle cx="{cx}" cy="{cy}" r="2.2" fill="{c}"/>'
            f'<path d="M {cx} {cy - 11} V {cy - 5} M {cx} {cy + 5} V {cy + 11} '
            f'M {cx - 11} {cy} H {cx - 5} M {cx + 5} {cy} H {cx + 11}" stroke="{c}" '
            f'stroke-width="1.6" stroke-linecap="round"/>')


def i_gear(cx, cy, c):
    teeth = []
    import math
    for k in range(8):
        a = k * math.pi / 4
        x1, y1 = cx + 6 * math.cos(a), cy + 6 * math.sin(a)
        x2, y2 = cx + 9.5 * math.cos(a), cy + 9.5 * math.sin(a)
        teeth.append(f'M {x1:.2f} {y1:.2f} L {x2:.2f} {y2:.2f}')
    return (f'<path d="{" ".join(teeth)}" stroke="{c}" stroke-width="3" stroke-linecap="round"/>'
            f'<circle cx="{cx}" cy="{cy}" r="6.5" fill="{c}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="2.6" fill="#232a33"/>')


def i_list(cx, cy, c):
    rows = "".join(
        f'<circle cx="{cx - 6}" cy="{cy + d}" r="1.4" fill="{c}"/>'
        f'<path d="M {cx - 3} {cy + d} H {cx + 7}" stroke="{c}" stroke-width="1.8" '
        f'stroke-linecap="round"/>' for d in (-5, 0, 5))
    return rows


def i_camera(cx, cy, c):
    return (f'<rect x="{cx - 8}" y="{cy - 4.5}" width="16" height="11" rx="2" fill="{c}"/>'
            f'<rect x="{cx - 3.5}" y="{cy - 7}" width="7" height="3" rx="1" fill="{c}"/>'
            f'<circle cx="{cx}" cy="{cy + 1}" r="3.4" fill="#232a33"/>'
            f'<circle cx="{cx}" cy="{cy + 1}" r="1.8" fill="{c}"/>')


def i_eye(cx, cy, c):
    return (f'<path d="M {cx - 9} {cy} Q {cx} {cy - 9} {cx + 9} {cy} Q {cx} {cy + 9} {cx - 9} {cy} Z" '
            f'fill="none" stroke="{c}" stroke-width="1.6"/>'
            f'<circle cx="{cx}" cy="{cy}" r="3" fill="{c}"/>')


def i_question(cx, cy, c):
    return (f'<text x="{cx}" y="{cy + 4}" font-family="{FONT}" font-size="11" font-weight="bold" '
            f'text-anchor="middle" fill="{c}">?</text>')


# ---- the pictures ----

def small_square(icon, pressed):
    w = h = 14
    fill = ("#12161b", "#1e242c") if pressed else ("#3a4451", "#272e38")
    defs = grad("f", *fill)
    ring = ACCENT if pressed else EDGE
    c = ACCENT if pressed else ICON
    body = (f'<rect x="0.5" y="0.5" width="13" height="13" rx="3" fill="url(#f)" stroke="{ring}"/>'
            + icon(c))
    return svg(w, h, body, defs)


def minimize(pressed):
    return small_square(lambda c: f'<path d="M 4 9.5 H 10" stroke="{c}" stroke-width="1.6" '
                                  f'stroke-linecap="round"/>', pressed)


def exit_(pressed):
    def icon(c):
        colour = "#ffffff" if pressed else c
        return (f'<path d="M 4.5 4.5 L 9.5 9.5 M 9.5 4.5 L 4.5 9.5" stroke="{colour}" '
                f'stroke-width="1.6" stroke-linecap="round"/>')
    w = h = 14
    fill = (RED, RED_DARK) if pressed else ("#3a4451", "#272e38")
    defs = grad("f", *fill)
    ring = RED if pressed else EDGE
    body = f'<rect x="0.5" y="0.5" width="13" height="13" rx="3" fill="url(#f)" stroke="{ring}"/>'
    return svg(w, h, body + icon(ICON), defs)


def tall_button(w, h, icon, pressed=False, ring=None):
    """The transport buttons: a rounded key with its symbol and a label."""
    top, bottom = ("#161a20", "#262d36") if pressed else ("#3a4451", "#20262e")
    defs = grad("f", top, bottom)
    edge = ring or (ACCENT if pressed else EDGE)
    body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="8" fill="{EDGE_DARK}"/>'
            f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" rx="7" fill="url(#f)" '
            f'stroke="{edge}"/>')
    if not pressed:
        body += (f'<path d="M 7 2.5 H {w - 7}" stroke="#ffffff" stroke-opacity="0.12" '
                 f'stroke-width="1"/>')
    return svg(w, h, body + icon(w / 2, 20, pressed), defs)


def label(x, y, text, size=8, anchor="middle", colour=LABEL, weight="normal", spacing=0.6):
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'letter-spacing="{spacing}" text-anchor="{anchor}" fill="{colour}">{text}</text>')


def record(pressed):
    def icon(cx, cy, p):
        fill = RED_DARK if p else RED
        glow = f'<circle cx="{cx}" cy="{cy}" r="11" fill="{RED}" fill-opacity="0.25"/>' if p else ""
        return (glow + f'<circle cx="{cx}" cy="{cy}" r="8.5" fill="{fill}" stroke="#ff8a8d" '
                f'stroke-opacity="0.5"/>' + label(cx, 40, "REC", 7.5, colour=RED if p else LABEL))
    return tall_button(45, 47, icon, pressed, ring=RED if pressed else None)


def stop(pressed):
    def icon(cx, cy, p):
        fill = RED_DARK if p else RED
        return (f'<rect x="{cx - 7.5}" y="{cy - 7.5}" width="15" height="15" rx="2.5" '
                f'fill="{fill}"/>' + label(cx, 40, "STOP", 7.5, colour=RED))
    return tall_button(45, 47, icon, pressed, ring=RED)


def play_icon(text):
    def icon(cx, cy, p):
        c = ACCENT if p else ICON
        return (f'<path d="M {cx - 5} {cy - 8} L {cx + 8} {cy} L {cx - 5} {cy + 8} Z" fill="{c}" '
                f'stroke="{c}" stroke-linejoin="round" stroke-width="1.5"/>'
                + label(cx, 40, text, 7.5, colour=ACCENT if p else LABEL))
    return icon


def pause_icon(cx, cy, p):
    c = ACCENT if p else ICON
    return (f'<rect x="{cx - 6.5}" y="{cy - 8}" width="4.5" height="16" rx="1.2" fill="{c}"/>'
            f'<rect x="{cx + 2}" y="{cy - 8}" width="4.5" height="16" rx="1.2" fill="{c}"/>'
            + label(cx, 40, "PAUSE", 7.5, colour=ACCENT if p else LABEL))


def restart_icon(cx, cy, p):
    # Paused: the key glows and offers to resume.
    c = ACCENT
    return (f'<path d="M {cx - 5} {cy - 8} L {cx + 8} {cy} L {cx - 5} {cy + 8} Z" fill="{c}" '
            f'stroke="{c}" stroke-linejoin="round" stroke-width="1.5"/>'
            + label(cx, 40, "RESUME", 6.5, colour=ACCENT, spacing=0.2))


def show_markers(pressed):
    w, h = 99, 22
    top, bottom = ("#161a20", "#262d36") if pressed else ("#3a4451", "#232a33")
    defs = grad("f", top, bottom)
    c = ACCENT if pressed else ICON
    ring = ACCENT if pressed else EDGE
    corners = (f'<path d="M 9 9 V 6 H 12 M 18 6 H 21 V 9 M 21 13 V 16 H 18 M 12 16 H 9 V 13" '
               f'fill="none" stroke="{c}" stroke-width="1.5" stroke-linecap="round"/>')
    body = (f'<rect x="0.5" y="0.5" width="98" height="21" rx="10.5" fill="{EDGE_DARK}"/>'
            f'<rect x="1.5" y="1.5" width="96" height="19" rx="9.5" fill="url(#f)" stroke="{ring}"/>'
            + corners + label(60, 14.5, "Show markers", 8.5, colour=c, spacing=0.2))
    return svg(w, h, body, defs)


def vol_horiz():
    w, h = 97, 7
    defs = grad("t", ACCENT_DARK, ACCENT, vertical=False)
    body = (f'<rect x="0.5" y="1" width="96" height="5" rx="2.5" fill="{WELL}" stroke="{EDGE}"/>'
            f'<rect x="2" y="2.5" width="93" height="2" rx="1" fill="url(#t)" fill-opacity="0.55"/>')
    return svg(w, h, body, defs)


def vol_slider():
    w, h = 9, 15
    defs = grad("k", "#eef2f6", "#9aa6b4")
    body = (f'<rect x="0.5" y="0.5" width="8" height="14" rx="2.5" fill="url(#k)" stroke="{EDGE_DARK}"/>'
            f'<path d="M 2.5 5.5 H 6.5 M 2.5 7.5 H 6.5 M 2.5 9.5 H 6.5" stroke="#5b6673" '
            f'stroke-width="0.8"/>')
    return svg(w, h, body, defs)


def browser():
    w, h = 50, 30
    defs = grad("f", "#3a4451", "#232a33")
    c = ICON
    body = (f'<rect x="0.5" y="0.5" width="49" height="29" rx="6" fill="url(#f)" stroke="{ACCENT}"/>'
            f'<circle cx="14" cy="15" r="7" fill="none" stroke="{c}" stroke-width="1.3"/>'
            f'<path d="M 7 15 H 21 M 14 8 Q 9.5 15 14 22 M 14 8 Q 18.5 15 14 22" fill="none" '
            f'stroke="{c}" stroke-width="1.1"/>'
            + label(35, 18.5, "NEW", 7.5, colour=ACCENT, weight="bold", spacing=0.4))
    return svg(w, h, body, defs)


def show_tall():
    # Background mode: shows or hides the captured window; one picture for both states.
    w, h = 30, 45
    defs = grad("f", "#3a4451", "#20262e")
    body = (f'<rect x="0.5" y="0.5" width="29" height="44" rx="7" fill="{EDGE_DARK}"/>'
            f'<rect x="1.5" y="1.5" width="27" height="42" rx="6" fill="url(#f)" stroke="{EDGE}"/>'
            + i_eye(15, 16, ICON) + label(15, 37, "SHOW", 7, spacing=0.2))
    return svg(w, h, body, defs)


def home():
    # The product mark: a lens with a recording dot.
    w = h = 24
    defs = grad("f", "#3a4451", "#1b2027")
    body = (f'<circle cx="12" cy="12" r="11" fill="url(#f)" stroke="{EDGE}"/>'
            f'<circle cx="12" cy="12" r="7" fill="none" stroke="{ACCENT}" stroke-width="1.5"/>'
            f'<circle cx="12" cy="12" r="3.5" fill="{RED}"/>')
    return svg(w, h, body, defs)


def base():
    w, h = 333, 198
    defs = (grad("bg", BG_TOP, BG_BOTTOM) + grad("deck", DECK_TOP, DECK_BOTTOM)
            + grad("well", "#05080b", WELL))
    b = [f'<rect width="{w}" height="{h}" fill="url(#bg)"/>',
         f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" fill="none" stroke="{EDGE_DARK}"/>',
         f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" fill="none" stroke="#ffffff" '
         f'stroke-opacity="0.06"/>',
         # the product mark and name
         f'<circle cx="14" cy="14" r="7.5" fill="#1b2027" stroke="{EDGE}"/>',
         f'<circle cx="14" cy="14" r="4.6" fill="none" stroke="{ACCENT}" stroke-width="1.2"/>',
         f'<circle cx="14" cy="14" r="2.2" fill="{RED}"/>',
         label(27, 18, "Pellora", 11.5, anchor="start", colour="#e6ebf1", weight="bold", spacing=0.2),
         label(75, 18, "Video Capture", 11.5, anchor="start", colour=ACCENT, spacing=0.2),
         # the status well
         f'<rect x="7.5" y="32.5" width="318" height="28" rx="5" fill="url(#well)" stroke="{EDGE}"/>',
         f'<path d="M 13 33.5 H 320" stroke="#000000" stroke-opacity="0.5"/>',
         # capture area group
         f'<rect x="7.5" y="66.5" width="214" height="68" rx="6" fill="#000000" fill-opacity="0.16" '
         f'stroke="{EDGE}" stroke-opacity="0.7"/>',
         label(15, 80, "CAPTURE AREA", 7.5, anchor="start", weight="bold", spacing=1.2),
         label(15, 95, "GetVideo finds the playing video;", 8, anchor="start", colour="#aab4c0",
               spacing=0.1),
         label(120, 121, "or set it by hand", 8, anchor="start", colour="#aab4c0", spacing=0.1),
         # tools column
         label(269, 86, "GetVideo", 8, anchor="start", colour="#c3ccd6", spacing=0.2),
         label(269, 126, "Settings", 8, anchor="start", colour="#c3ccd6", spacing=0.2),
         # the deck with the transport keys
         f'<rect x="0" y="138" width="{w}" height="{h - 138}" fill="url(#deck)"/>',
         f'<path d="M 2 138.5 H {w - 2}" stroke="{EDGE_DARK}"/>',
         f'<path d="M 2 139.5 H {w - 2}" stroke="#ffffff" stroke-opacity="0.07"/>',
         label(120, 184, "LIST", 7.5, spacing=0.8),
         label(166, 184, "STILL", 7.5, spacing=0.8),
         label(226, 152, "VOLUME", 7.5, anchor="start", weight="bold", spacing=1.2),
         f'<path d="M 226 176 l 3 0 l 3 -3 l 0 9 l -3 -3 l -3 0 Z" fill="{LABEL}"/>',
         f'<path d="M 296 176 l 3 0 l 3 -3 l 0 9 l -3 -3 l -3 0 Z M 304 174.5 q 2 2.5 0 5 '
         f'M 306 173 q 3.5 4 0 8" fill="{LABEL}" stroke="{LABEL}" stroke-width="0.8"/>',
         ]
    return svg(w, h, "\n".join(b), defs)


def plain_button(tint=None, pressed=False):
    defs, body = face(30, 30, pressed, tint)
    return svg(30, 30, body, defs)


PICTURES = {
    "BASE": base(),
    "HOME": home(),
    "BUTTON": plain_button(),
    "BUTTONBLUE": plain_button(tint=("#2b8fd6", "#1b5d8e")),
    "BTN": plain_button(tint=(ACCENT, ACCENT_DARK)),
    "BNCLICKED": tall_button(37, 47, restart_icon, pressed=True),
    "MINIMIZE": minimize(False),
    "MINIMIZE_ON": minimize(True),
    "EXIT": exit_(False),
    "EXIT_ON": exit_(True),
    "GET_WINDOW": round_button(30, 30, i_target),
    "GET_WINDOW_ON": round_button(30, 30, i_target, pressed=True),
    "SHOW_MARKERS": show_markers(False),
    "SHOW_MARKERS_ON": show_markers(True),
    "RECORD": record(False),
    "RECORD_ON": record(True),
    "STOP": stop(False),
    "STOP_ON": stop(True),
    "PAUSE": tall_button(37, 47, pause_icon),
    "PAUSE_ON": tall_button(37, 47, pause_icon, pressed=True),
    "PLAY": tall_button(37, 47, play_icon("PLAY")),
    "PLAY1_ON": tall_button(37, 47, play_icon("PLAY"), pressed=True),
    "RESTART": tall_button(37, 47, restart_icon, ring=ACCENT),
    "SETTINGS": round_button(30, 30, i_gear),
    "SETTINGS_ON": round_button(30, 30, i_gear, pressed=True),
    "HELP": round_button(17, 17, i_question),
    "HELP_ON": round_button(17, 17, i_question, pressed=True),
    "VIEW": round_button(30, 30, i_list),
    "VIEW_ON": round_button(30, 30, i_list, pressed=True),
    "STILL": round_button(30, 30, i_camera),
    "STILL_ON": round_button(30, 30, i_camera, pressed=True),
    "SHOW": show_tall(),
    "VOL_HORIZ": vol_horiz(),
    "VOL_SLIDER": vol_slider(),
    "BROWSER": browser(),
}

if __name__ == "__main__":
    for name, text in PICTURES.items():
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    print(f"{len(PICTURES)} pictures written")
