/*
 * Formats a Guid as upper-case braced text, each byte as two hex digits, with hyphens before bytes
 * 4, 6, 8 and 10.
 */
#include "platform/media/guid.h"

namespace platform::media {

QString Guid::toString() const {
    static const char* hex = "0123456789ABCDEF";
    QString s = QStringLiteral("{");
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s += QLatin1Char('-');
        s += QLatin1Char(hex[bytes[i] >> 4]);
        s += QLatin1Char(hex[bytes[i] & 15]);
    }
    s += QLatin1Char('}');
    return s;
}

} // namespace platform::media
