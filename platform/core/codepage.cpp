/*
 * Converts between QString and the locale's 8-bit character set using POSIX iconv. ansiCodeSetName
 * settles the character set once. When that set is UTF-8, toAnsi and fromAnsi go through Qt's
 * UTF-8 codec; otherwise each call opens a fresh iconv descriptor, which IconvHandle frees.
 * toAnsiPathOrEmpty builds on toAnsi, and toUtf16Le does not depend on the locale.
 */
#include "platform/core/codepage.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>

namespace platform {
namespace {

bool isUtf8(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

// Owns an iconv conversion descriptor.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open reports failure by returning (iconv_t)-1, so that value marks a descriptor that
    // must be neither used nor closed.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

QByteArray ansiCodeSetName() {
    // The locale is taken from the environment once, the first time it is needed.
    static const QByteArray name = [] {
        // The current LC_CTYPE is read here and restored afterwards, so reading the environment's
        // locale leaves the program's own setting as it was.
        const char* previous = std::setlocale(LC_CTYPE, nullptr);
        QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
        std::setlocale(LC_CTYPE, "");
        QByteArray codeset = nl_langinfo(CODESET);
        std::setlocale(LC_CTYPE, saved.constData());
        if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
            codeset = "UTF-8";
        return codeset;
    }();
    return name;
}

QByteArray toAnsi(const QString& text) {
    const QByteArray codeset = ansiCodeSetName();
    if (isUtf8(codeset)) {
        // Lone surrogates are the only text UTF-8 cannot carry.
        QString clean = text;
        for (qsizetype i = 0; i < clean.size(); ++i) {
            const QChar c = clean.at(i);
            if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
                ++i;
            } else if (c.isSurrogate()) {
                clean[i] = QLatin1Char('?');
            }
        }
        return clean.toUtf8();
    }
    IconvHandle cd(codeset.constData(), "UTF-8");
    if (!cd.valid())
        return text.toUtf8();
    QByteArray out;
    const QList<uint> ucs4 = text.toUcs4();
    // Each code point is converted on its own, so a character the set lacks costs only its own '?'
    // and the rest still convert.
    for (uint cp : ucs4) {
        const QByteArray one =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        char* in = const_cast<char*>(one.constData());
        size_t inLeft = static_cast<size_t>(one.size());
        char buffer[16];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
            out.append('?');
        } else {
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        }
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    const QByteArray codeset = ansiCodeSetName();
    if (isUtf8(codeset)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder.decode(bytes);
    }
    IconvHandle cd("UTF-8", codeset.constData());
    if (!cd.valid())
        return QString::fromUtf8(bytes);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char buffer[4096];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // iconv stops when the 4 KB buffer is full (E2BIG) or at a byte it cannot decode, and the
        // converted part is kept in either case; E2BIG just loops for more room, while any other
        // failure, an incomplete sequence at the end included, adds one U+FFFD (UTF-8 EF BF BD),
        // skips one input byte and resets the descriptor.
        const size_t r = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        utf8.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            utf8.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return QString::fromUtf8(utf8);
}

QByteArray toUtf16Le(const QString& text, bool terminated) {
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    // Each UTF-16 code unit is written low byte first: 'A' (0x0041) gives 41 00, and a surrogate
    // pair stays two units of two bytes each.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (terminated)
        bytes.append(2, '\0');
    return bytes;
}

QByteArray toAnsiPathOrEmpty(const QString& text, int maxBytes) {
    QByteArray narrow = toAnsi(text);
    if (narrow.size() > maxBytes)
        narrow.truncate(maxBytes);
    // The check runs on the cut text, and a '?' already present in the input counts the same as
    // one from a failed conversion.
    if (narrow.contains('?'))
        return {};
    return narrow;
}

} // namespace platform
