#pragma once
// The capture process's command line, as the recorder writes it:
//
//   -file "path" -fmt N -kv N -ka N -fr N -va N -cap N -asrc "name" -vista N
//   -show N -xT N -yT N -xB N -yB N -wnd "title" -aonly N -usc N
//
// and what it means for the recording settings. Plain logic, any thread.

#include <QString>
#include <QStringList>

#include <optional>

namespace recorder {
struct Settings;
}

namespace capture {

// The audio source name that stands for the computer's own sound.
inline constexpr char kComputerSound[] = "gopher";

struct CaptureArgs {
    QString file;       // -file: the recording to write
    int format = 0;     // -fmt: output format (Protocol)
    int videoKbps = -1; // -kv; -1 when not given (the template's rate stays)
    int audioKbps = -1; // -ka; likewise
    int frameRate = 0;  // -fr: frames/s; 0 when not given (audio only)
    // -va, -cap, -vista and -show are part of the line the recorder writes
    // and are checked, but say nothing this program acts on: the engine has
    // no display acceleration to switch, and no window is ever shown.
    int videoAccel = 0; // -va: VideoAccel bits
    int cap = 1;
    int vista = 0;
    int show = 0;
    QString audioSource; // -asrc: "gopher", or a sound source's description
    int left = 0, top = 0, right = 0, bottom = 0; // -xT -yT -xB -yB
    QString recorderWindow;                       // -wnd: the recorder's window title
    int audioOnly = 0;                            // -aonly
    int basicSetup = 1;                           // -usc: Screen

    bool computerSound() const { return audioSource == QLatin1String(kComputerSound); }
};

struct ParsedArgs {
    std::optional<CaptureArgs> args;
    QString error; // why the line was refused; empty when args is set
};

// Splits one argument line into words: blanks separate words, a pair of
// double quotes keeps blanks inside one word and is itself dropped. An
// unclosed quote is an error.
std::optional<QStringList> splitArgumentLine(const QString& line, QString* error);

// Reads the arguments (without the program's name). They may come as words,
// or as the whole line in one argument. Switches start with "-" or "/" and
// are matched without regard to case; every switch takes a value, which may
// be quoted.
ParsedArgs parseCaptureArgs(const QStringList& arguments);

// Puts what the line asks for into a recording's settings: format, rates,
// rectangle, media, set-up and sound source; nothing is previewed, hidden or
// limited.
void applyToSettings(const CaptureArgs& args, recorder::Settings& s);

// One line saying how the program is called, for error output.
QString usageLine();

} // namespace capture
