/*
 * Formats numbers as uppercase, zero-padded hexadecimal text, with snprintf into a small local
 * buffer or with a digit table, and returns it as a string.
 */
#include "common/hex_text.h"

#include <cstdio>

namespace gw {

std::string CobIdText(std::int32_t value) {
    char buf[16];
    // A negative value is printed as its 32-bit two's complement: -1 gives "$FFFFFFFF", ten bytes
    // with the terminator, well inside the buffer.
    std::snprintf(buf, sizeof buf, "$%03X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

std::string ByteHexText(std::uint8_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(value));
    return buf;
}

std::string HexBytesText(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high half of the byte comes first: 0xAB gives "A" then "B".
        s += kDigits[b >> 4];
        s += kDigits[b & 0xF];
    }
    return s;
}

} // namespace gw
