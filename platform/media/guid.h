#pragma once
// 128-bit identifiers in their registry text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": categories, classes, interfaces
// and the parameters of the MPEG filters.

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace platform::media {

struct Guid {
    std::array<std::uint8_t, 16> bytes{}; // in text order

    // Parses the braced text form; a malformed text gives the zero identifier.
    static constexpr Guid parse(std::string_view text) {
        Guid g;
        if (text.size() != 38 || text.front() != '{' || text.back() != '}')
            return g;
        int n = 0;
        for (std::size_t i = 1; i + 1 < text.size() && n < 32; ++i) {
            char c = text[i];
            if (c == '-')
                continue;
            int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (v < 0)
                return Guid{};
            g.bytes[n / 2] = static_cast<std::uint8_t>(g.bytes[n / 2] | (v << (n % 2 ? 0 : 4)));
            ++n;
        }
        return n == 32 ? g : Guid{};
    }

    bool isNull() const {
        for (auto b : bytes)
            if (b)
                return false;
        return true;
    }
    // Upper-case braced text.
    QString toString() const;

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

} // namespace platform::media
