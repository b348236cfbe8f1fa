// The copy-data command another program sends the recorder: the text, its
// fields and the capture rectangle it names.

#include "recorder/core/messages.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const recorder::CopyDataCommand command =
        recorder::parseCopyDataCommand(recorder::copyDataText(bytes));
    recorder::parsePositionText(command.position);
    return 0;
}
