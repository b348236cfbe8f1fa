#pragma once
// Handing chosen recordings to the converter programs: Pellora Converter
// (convert, or burn to disc) takes one file on its command line; Dexlin
// takes a list file and is told of it by message when it runs already.
// UI thread.

#include "recorder/recordings/listcommands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace recorder {

enum class ConverterJob { Convert, Burn };

// Pellora Converter's arguments for one file name in the recording folder.
QStringList pelloraConverterArguments(ConverterJob job, const QString& recordingFolder,
                                      const QString& name);
// Dexlin's arguments: the recorder's title and the recording folder.
QStringList dexlinArguments(const QString& mainWindowTitle, const QString& recordingFolder);
// "Convert.txt": one path per chosen row, CR LF ended, 8-bit.
QByteArray convertListText(const QString& recordingFolder, const QStringList& names);
QString convertListPath();

// Addresses of the converters' installers.
inline constexpr char kPelloraConverterDownload[] = "https://www.pelloravideo.org/converter/";
inline constexpr char kDexlinDownload[] = "https://www.pelloravideo.org/dexlin/";

// The three "Convert / Burn" commands.
ListOutcome handToPelloraConverter(RecordingsShell& shell, const RecordingRows& rows,
                                   ConverterJob job);
ListOutcome handToDexlin(RecordingsShell& shell, const RecordingRows& rows);

// Brings the converter's window "Dexlin" forward once it appears: up to 20
// looks a second apart, on a worker thread that is ended with the program.
void bringDexlinForward();

} // namespace recorder
