#pragma once
// The settings of installed video codecs: one state file per codec name,
// ".\Codec Data\<codec>.bin" in the program folder, holding exactly the
// bytes the codec gave; the held copy of the last state read; and the list
// of installed codecs the user may choose. Main thread.

#include "platform/media/interfaces.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace recorder {

// The codec that MPEG-4 AVI always records with.
inline constexpr char kMpeg4AviCodec[] = "Microsoft MPEG-4 Video Codec V3";

// The process-wide copy of the last codec state read from a file or a codec.
QByteArray& HeldCodecState();

// True when `name` can name a state file inside "Codec Data": no folder
// separator ("/" or "\\") and no control character.
bool codecNameFitsAFileName(const QString& name);

// The state file of the codec `name`; empty when the name cannot be a file
// name there (such a codec has no stored state: it is configured at each
// recording).
QString codecStatePath(const QString& name);

// 1 written, 0 when the file could not be created (or the name is refused).
int SaveCodecState(const QString& codecName, const QByteArray& state);
// 1 loaded into HeldCodecState, 0 when no file could be opened.
int LoadCodecState(const QString& codecName);
// Gives the codec its stored state, or shows its own configuration dialog
// (owned by the window `owner`, 0 none) when there is none, then takes the
// state the codec reports.
void ApplyCodecState(platform::media::CompressDialogs& codec, const QString& codecName,
                     std::uintptr_t owner);
// Gives the held state; shows the codec's dialog when nothing is held.
void ApplyHeldCodecState(platform::media::CompressDialogs& codec, std::uintptr_t owner);

// Names of the installed video codecs in enumeration order, without those
// holding " DMO" or "MainConcept" (case-sensitive), each step traced.
QStringList ListVideoCompressors();

} // namespace recorder
