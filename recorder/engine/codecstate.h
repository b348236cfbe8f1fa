#pragma once
// The settings of installed video codecs: one state file per codec name,
// ".\Codec Data\<codec>.bin" in the program folder, holding exactly the
// bytes the codec gave; the held copy of the last state read; and the list
// of installed codecs the user may choose. Main thread.

#include "platform/media/interfaces.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace recorder {

struct EngineHooks;

// The codec that MPEG-4 AVI always records with.
inline constexpr char kMpeg4AviCodec[] = "Microsoft MPEG-4 Video Codec V3";

// The process-wide copy of the last codec state read from a file or a codec.
QByteArray& HeldCodecState();

// True when `name` can name a state file inside "Codec Data": no folder
// separator ("/" or "\\") and no control character.
bool codecNameFitsAFileName(const QString& name);

// The state file of `VideoCodec`; empty when the name cannot be a file name
// there (such a codec has no stored state: it is configured at each recording).
QString codecStatePath();

// 1 written, 0 when the file could not be created (or the name is refused).
int SaveCodecState(const QByteArray& state);
// 1 loaded into HeldCodecState, 0 when no file could be opened.
int LoadCodecState();
// Gives the codec its stored state, or shows its configuration dialog when
// there is none (then takes the state the codec reports).
void ApplyCodecState(platform::media::CompressDialogs& codec, const EngineHooks& hooks);
// Gives the held state; shows the dialog when nothing is held.
void ApplyHeldCodecState(platform::media::CompressDialogs& codec, const EngineHooks& hooks);

// Names of the installed video codecs in enumeration order, without those
// holding " DMO" or "MainConcept" (case-sensitive), each step traced.
QStringList ListVideoCompressors();

} // namespace recorder
