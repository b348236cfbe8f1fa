// Settings.ini as the recorder reads it: any bytes decode and fill the
// record, and the file the recorder then writes reads back to the same file.

#include "platform/core/codepage.h"
#include "recorder/core/settings.h"
#include "recorder/core/settingsformat.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

// What the settings store writes for the record read from `bytes`.
QByteArray readAndWrite(const QByteArray& bytes) {
    recorder::Settings record;
    recorder::applySettingsText(recorder::decodeSettingsBytes(bytes), record);
    return platform::toAnsi(recorder::formatSettingsText(record));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray written = readAndWrite(bytes);
    if (readAndWrite(written) != written)
        std::abort();
    recorder::parseInt(QString::fromLatin1(bytes.left(40)));
    recorder::parseReal(QString::fromLatin1(bytes.left(40)));
    return 0;
}
