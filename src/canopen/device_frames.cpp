/*
 * Turns a device's list of PDOs into gateway frames and notes. FramesOfPdos walks the PDOs and
 * leaves each one out or refuses it by its validity and status. Otherwise it builds a NewFrame
 * whose swap mask comes from ByteOrderSwapMask and whose Mnemonic text comes from PdoMnemonic.
 * PdoMnemonic cleans each mapped name into code points, drops the words it shares with the name
 * shown before it, cuts the text to kMnemonicChars and encodes it back as UTF-8.
 */
#include "canopen/device_frames.h"

#include "common/hex_text.h"

#include <cstdio>

namespace gw {

namespace {

// The code points of UTF-8 text; nullopt when it is not UTF-8.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte announces; a stray continuation byte, or
        // a lead byte of 0xF8 or above, gives -1.
        int more = b < 0x80             ? 0
                   : (b & 0xE0) == 0xC0 ? 1
                   : (b & 0xF0) == 0xE0 ? 2
                   : (b & 0xF8) == 0xF0 ? 3
                                        : -1;
        // The sequence must end inside the text: with 3 bytes left at i, a lead byte asking for 3
        // more fails.
        if (more < 0 || i + static_cast<std::size_t>(more) >= s.size())
            return std::nullopt;
        // The lead byte keeps 6 - more payload bits: 5 bits for a two-byte sequence, 4 for three,
        // 3 for four.
        char32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (n & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // An overlong form (C0 80 decodes to 0, below 0x80), a value past U+10FFFF or a surrogate
        // makes the whole text count as not UTF-8.
        if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        out.push_back(c);
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

// Takes c to be at most 0x10FFFF, as every value passed here is, and picks 1 to 4 bytes by its
// range.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A name as code points a cell can hold: blanks for control characters and
// the two that XML cannot hold, runs of blanks as one, none at the ends.
std::vector<char32_t> CleanName(std::string_view name) {
    std::vector<char32_t> raw;
    if (std::optional<std::vector<char32_t>> utf8 = DecodeUtf8(name))
        raw = std::move(*utf8);
    else
        for (char c : name)
            raw.push_back(static_cast<unsigned char>(c)); // Latin-1
    std::vector<char32_t> out;
    for (char32_t c : raw) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
            c = ' ';
        // A blank at the start or after another blank is dropped, so "  A\tB  C" becomes "A B C"
        // once the trailing blanks go.
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// How much of `name` the one before it already said: the words both begin with.
std::size_t SharedWords(const std::vector<char32_t>& before, const std::vector<char32_t>& name) {
    std::size_t common = 0;
    while (common < before.size() && common < name.size() && before[common] == name[common])
        ++common;
    // For example "Speed limit" followed by "Speed": all of "Speed" is shared, so it is repeated
    // whole rather than shown as nothing.
    if (common == name.size())
        return 0; // the same name again: shown in full
    // Backs up to the start of the word where the names differ: after "Analogue input 1",
    // "Analogue input 10" shares 16 characters, falls back to 15 and shows "10", not "0".
    while (common > 0 && name[common - 1] != ' ')
        --common;
    return common;
}

std::string NoteCobId(const DevicePdo& pdo) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08X", pdo.cobId);
    return buf;
}

} // namespace

std::uint8_t ByteOrderSwapMask(const std::vector<MappedObject>& objects) {
    std::uint8_t mask = 0;
    int offset = 0;
    for (const MappedObject& o : objects) {
        const int bytes = o.bits / 8;
        // Only an object that starts on a byte boundary, is 2 to 4 whole bytes long and ends
        // within 8 bytes joins a group. Any other object only moves the offset, so a 12-bit object
        // puts every later one off the boundary.
        if (offset % 8 == 0 && o.bits % 8 == 0 && bytes >= 2 && bytes <= 4 &&
            offset + o.bits <= 64) {
            // Bit 8-k joins byte k with the next one; the object's last byte ends the group.
            const int first = offset / 8 + 1;
            // For example a 16-bit object followed by a 32-bit one sets bit 7 for bytes 1-2 and
            // bits 5, 4 and 3 for bytes 3 to 6, giving 0xB8.
            for (int k = first; k < first + bytes - 1; ++k)
                mask = static_cast<std::uint8_t>(mask | 1u << (8 - k));
        }
        offset += o.bits;
    }
    return mask;
}

std::string PdoMnemonic(const std::vector<MappedObject>& objects) {
    std::vector<char32_t> text;
    std::vector<char32_t> before;
    for (const MappedObject& o : objects) {
        std::vector<char32_t> name = CleanName(o.name);
        if (name.empty())
            continue;
        // A skipped empty name leaves before unchanged, so the sharing is always with the last
        // name shown.
        const std::size_t shared = before.empty() ? 0 : SharedWords(before, name);
        if (!text.empty()) {
            text.push_back(',');
            text.push_back(' ');
        }
        text.insert(text.end(), name.begin() + static_cast<std::ptrdiff_t>(shared), name.end());
        before = std::move(name);
    }
    // Counts code points, not bytes: the text is cut to 39, a trailing ", " remnant is dropped and
    // the ellipsis added, so the result has at most 40 code points.
    if (text.size() > kMnemonicChars) {
        text.resize(kMnemonicChars - 1);
        while (!text.empty() && (text.back() == ' ' || text.back() == ','))
            text.pop_back();
        text.push_back(U'\u2026');
    }
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

DeviceFrames FramesOfPdos(const DevicePdos& pdos, const PdoFrameOptions& options) {
    DeviceFrames out;
    for (const DevicePdo& pdo : pdos.pdos) {
        const std::string name = pdo.Name();
        // A PDO the device does not use is left out whatever else is wrong with it.
        if (!pdo.valid && !options.all) {
            out.notes.push_back(name + ": not valid (COB-ID " + NoteCobId(pdo) +
                                ", bit 31 set); left out (--all takes it)");
            continue;
        }
        if (pdo.status == DevicePdo::Status::Refused) {
            out.notes.push_back(name + ": " + pdo.problem + "; not added");
            out.refused = true;
            continue;
        }
        if (pdo.status == DevicePdo::Status::NoMapping) {
            out.notes.push_back(name + ": " + pdo.problem + "; left out");
            continue;
        }
        NewFrame f;
        f.origin = name;
        f.cobId = pdo.id;
        f.extended = pdo.extended;
        f.length = pdo.Length();
        // With the option off every frame gets mask 0.
        f.swap = options.swap ? ByteOrderSwapMask(pdo.objects) : 0;
        f.mnemonic = PdoMnemonic(pdo.objects);
        (pdo.direction == PdoDirection::Transmit ? out.receive : out.send).push_back(std::move(f));
    }
    return out;
}

} // namespace gw
