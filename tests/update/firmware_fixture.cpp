/*
 * Builds S-record firmware text and bank-file contents by its own encoding, so tests can compare
 * what the build writes against records made without it. MakeFirmware writes a fixed S0 header,
 * then each range through S2Lines, then an optional fixed S9 end record. S2Lines cuts a range into
 * records of `recordBytes`, filled from FirmwareByte, and S2Line encodes each one. BankBytes and
 * BankRange give each stage's bank file and address window, and Entries lists what a run left in a
 * folder.
 */
#include "update/firmware_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace gwtest {

std::string S2Line(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    // The count byte covers the three address bytes, the data and the checksum, so 32 data bytes
    // give 0x24; it is cut to 8 bits.
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>(data.size() + 4), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line = "S2";
    // Two hex digits plus the terminating NUL.
    char hex[3];
    for (std::uint8_t b : bytes) {
        sum += b;
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    // The checksum is the one's complement of the low byte of the sum of count, address and data
    // bytes: for S9 03 00 00 the sum is 3, giving FC.
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
    return line + hex;
}

std::uint8_t FirmwareByte(std::uint32_t address) {
    return static_cast<std::uint8_t>((address * 7 + (address >> 8)) & 0xFF);
}

std::string S2Lines(const AddressRange& range, const std::string& eol, std::uint32_t recordBytes) {
    std::string text;
    // The last record is shorter when the range is not a multiple of `recordBytes`, and an empty
    // range yields no lines.
    for (std::uint32_t a = range.first; a < range.end; a += recordBytes) {
        std::vector<std::uint8_t> data;
        for (std::uint32_t i = a; i < range.end && i < a + recordBytes; ++i)
            data.push_back(FirmwareByte(i));
        text += S2Line(a, data) + eol;
    }
    return text;
}

std::string MakeFirmware(const std::vector<AddressRange>& ranges, const std::string& eol,
                         std::uint32_t recordBytes, bool end) {
    std::string text = "S00600004844521B" + eol;
    for (const AddressRange& r : ranges)
        text += S2Lines(r, eol, recordBytes);
    // Without the end record the text is a broken firmware for the failure tests.
    if (end)
        text += "S9030000FC" + eol;
    return text;
}

std::string BankBytes(int stage, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(0x10 * stage + 1 + (i * 13) % 0x0F);
    return bytes;
}

AddressRange BankRange(int stage) {
    // Stage 1 starts at 0x388000 and each later stage 0x10000 higher, so stage 5 starts at
    // 0x3C8000; each window is 0x4000 bytes.
    const std::uint32_t first = 0x388000 + 0x10000 * static_cast<std::uint32_t>(stage - 1);
    return {first, first + 0x4000};
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorting makes the result independent of the directory iterator's unspecified order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace gwtest
