// The companion browser's settings_br.ini: any bytes give values, and the
// file written for them reads back to the same values.

#include "browser/browsersettings.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const browser::BrowserSettings first = browser::parseSettings(bytes);
    const QByteArray written = browser::settingsText(first);
    if (browser::settingsText(browser::parseSettings(written)) != written)
        std::abort();
    return 0;
}
