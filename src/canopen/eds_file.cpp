/*
 * Parses the INI-style text of an EDS or DCF into an index of sections without copying their
 * values. FromText keeps the whole text and records, for each "[name]" header, where its name and
 * body lie. Sections named by an object index, such as "1800" or "1A00sub1", go into objects_
 * sorted by a numeric key, and all others into named_. Find, Object, SubObject and Indexes look
 * sections up. Value scans a section's lines for a key on each call and returns views into the
 * kept text, valid as long as the EdsFile. ParseEdsInteger and EvaluateEdsValue turn value texts
 * into numbers.
 */
#include "canopen/eds_file.h"

#include "common/errors.h"
#include "common/file_io.h"
#include "common/hex_text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace gw {

namespace {

// An index's key is index << 9 and a sub-object adds 0x100 plus its sub-index, so the keys of one
// index lie from index << 9 to that plus 0x1FF, with the object first and its sub-objects in
// order.
constexpr std::uint32_t kSubKey = 0x100;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case is ignored for ASCII letters only.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Up to `maxDigits` hexadecimal digits, the whole text.
std::optional<std::uint32_t> HexNumber(std::string_view s, std::size_t maxDigits) {
    // The digit limit keeps the value small: at most 0xFFFF for an index and 0xFFF for a
    // sub-index.
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

// The key of an object section's name ("1800", "1a00sub1"), nullopt for any
// other name.
std::optional<std::uint32_t> ObjectKey(std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && HexDigitValue(name[digits]) >= 0)
        ++digits;
    // The leading hex digits form the index; none, or more than four, make the section a named
    // one. "FileInfo" and "DeviceInfo" begin with hex letters, so the rest of the name decides.
    const std::optional<std::uint32_t> index = HexNumber(name.substr(0, digits), 4);
    if (!index)
        return std::nullopt;
    if (digits == name.size())
        return *index << 9;
    std::string_view rest = name.substr(digits);
    // At least one digit must follow "sub", which is matched ignoring case.
    if (rest.size() < 4 || !SameName(rest.substr(0, 3), "sub"))
        return std::nullopt;
    const std::optional<std::uint32_t> sub = HexNumber(rest.substr(3), 3);
    if (!sub || *sub > 0xFF)
        return std::nullopt;
    // For example "1a00sub1" gives 0x1A00 << 9 | 0x100 | 1 = 0x340101.
    return *index << 9 | kSubKey | *sub;
}

} // namespace

EdsFile EdsFile::Read(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // When the size cannot be read the check is skipped and the file is read anyway.
    if (!ec && size > kMaxEdsFileBytes)
        throw DeviceFileError("'" + path + "' is not an EDS or DCF file: " + std::to_string(size) +
                              " bytes, more than the " + std::to_string(kMaxEdsFileBytes >> 20) +
                              " MB a data sheet may have");
    return FromText(ReadWholeFile(path), path);
}

EdsFile EdsFile::FromText(std::string text, std::string name) {
    EdsFile f;
    f.text_ = std::move(text);
    f.name_ = std::move(name);
    const std::string& t = f.text_;
    std::size_t pos = t.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    Section* open = nullptr; // the section whose lines are being passed
    std::optional<std::uint32_t> openKey;
    // Ends the open section at the given offset and files a copy of it; current is reused for the
    // next header.
    auto close = [&](std::size_t at) {
        if (!open)
            return;
        open->end = at;
        if (openKey)
            f.objects_.push_back({*openKey, *open});
        else
            f.named_.push_back(*open);
    };
    Section current;
    while (pos < t.size()) {
        const char* nl =
            static_cast<const char*>(std::memchr(t.data() + pos, '\n', t.size() - pos));
        const std::size_t eol = nl ? static_cast<std::size_t>(nl - t.data()) : t.size();
        std::size_t first = pos;
        while (first < eol && IsBlank(t[first]))
            ++first;
        // Only a line whose first non-blank character is '[' with a ']' on the same line starts a
        // section. Any other line, including text before the first header, is either body of the
        // open section or ignored.
        if (first < eol && t[first] == '[') {
            const std::size_t closing = t.find(']', first);
            if (closing != std::string::npos && closing < eol) {
                // The previous section ends where this header line starts.
                close(pos);
                const std::string_view inner =
                    Trim(std::string_view(t).substr(first + 1, closing - first - 1));
                current = Section{};
                current.nameBegin = static_cast<std::size_t>(inner.data() - t.data());
                current.nameSize = inner.size();
                // The body begins on the line after the header; a header on the last line with no
                // newline has an empty body.
                current.body = eol < t.size() ? eol + 1 : eol;
                open = &current;
                openKey = ObjectKey(inner);
            }
        }
        pos = eol + 1;
    }
    close(t.size());
    // Data sheets list their objects mostly in order; the first section of a
    // name counts.
    auto byKey = [](const ObjectSection& a, const ObjectSection& b) { return a.key < b.key; };
    // stable_sort keeps file order among equal keys, so unique below keeps the first section of
    // each name.
    if (!std::is_sorted(f.objects_.begin(), f.objects_.end(), byKey))
        std::stable_sort(f.objects_.begin(), f.objects_.end(), byKey);
    f.objects_.erase(
        std::unique(f.objects_.begin(), f.objects_.end(),
                    [](const ObjectSection& a, const ObjectSection& b) { return a.key == b.key; }),
        f.objects_.end());

    // named_ keeps duplicates too; Find returns the first, matching the rule for objects.
    for (const char* needed : {"FileInfo", "DeviceInfo"})
        if (!f.Find(needed))
            throw DeviceFileError("'" + f.name_ + "' is not an EDS or DCF file: it has no [" +
                                  needed + "] section");
    if (f.objects_.empty())
        throw DeviceFileError("'" + f.name_ +
                              "' is not an EDS or DCF file: it describes no object");
    return f;
}

std::string_view EdsFile::SectionName(const Section& s) const {
    return std::string_view(text_).substr(s.nameBegin, s.nameSize);
}

const EdsFile::Section* EdsFile::Find(std::string_view name) const {
    for (const Section& s : named_)
        if (SameName(SectionName(s), name))
            return &s;
    return nullptr;
}

const EdsFile::Section* EdsFile::FindKey(std::uint32_t key) const {
    const auto it =
        std::lower_bound(objects_.begin(), objects_.end(), key,
                         [](const ObjectSection& o, std::uint32_t k) { return o.key < k; });
    return it != objects_.end() && it->key == key ? &it->section : nullptr;
}

const EdsFile::Section* EdsFile::Object(std::uint16_t index) const {
    return FindKey(std::uint32_t{index} << 9);
}

const EdsFile::Section* EdsFile::SubObject(std::uint16_t index, std::uint8_t sub) const {
    return FindKey(std::uint32_t{index} << 9 | kSubKey | sub);
}

std::optional<std::string_view> EdsFile::Value(const Section& s, std::string_view key) const {
    const std::string_view body = std::string_view(text_).substr(s.body, s.end - s.body);
    std::size_t pos = 0;
    while (pos < body.size()) {
        // Lines end at '\n'; a '\r' before it is trimmed as a blank.
        std::size_t eol = body.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = body.size();
        const std::string_view line = Trim(body.substr(pos, eol - pos));
        pos = eol + 1;
        // Blank lines and ';' comments are skipped, and lines without '=' are ignored; the first
        // key that matches, ignoring case, wins.
        if (line.empty() || line.front() == ';')
            continue;
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), key))
            return Trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

std::vector<std::uint16_t> EdsFile::Indexes(std::uint16_t first, std::uint16_t last) const {
    std::vector<std::uint16_t> found;
    auto it = std::lower_bound(objects_.begin(), objects_.end(), std::uint32_t{first} << 9,
                               [](const ObjectSection& o, std::uint32_t k) { return o.key < k; });
    // The scan stops past last, and an object together with its sub-objects yields its index once,
    // so 0x1800 and 0x1800sub1 give one 0x1800.
    for (; it != objects_.end() && (it->key >> 9) <= last; ++it) {
        const auto index = static_cast<std::uint16_t>(it->key >> 9);
        if (found.empty() || found.back() != index)
            found.push_back(index);
    }
    return found;
}

std::optional<std::string_view> EdsFile::CommissionedNodeId() const {
    return Value(Find("DeviceComissioning"), "NodeID");
}

std::optional<std::uint64_t> ParseEdsInteger(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    unsigned base = 10;
    // "0x1A" is 26, "017" is octal 15, and "0" and "17" are decimal; "0x" alone falls to the octal
    // branch and fails on 'x', and a sign is never accepted.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0 || static_cast<unsigned>(d) >= base)
            return std::nullopt;
        // A value past 64 bits fails instead of wrapping.
        if (v > (UINT64_MAX - static_cast<unsigned>(d)) / base)
            return std::nullopt;
        v = v * base + static_cast<unsigned>(d);
    }
    return v;
}

EdsValue EvaluateEdsValue(std::string_view text, std::optional<int> node) {
    // Error texts quote the whole trimmed value, not just the term that failed.
    const std::string quoted = "'" + std::string(Trim(text)) + "'";
    std::uint64_t sum = 0;
    std::size_t pos = 0;
    while (true) {
        // Terms are split on '+': "$NODEID+0x180" at node 5 gives 5 + 0x180 = 0x185, while the
        // empty term in "0x180+" is not an integer.
        const std::size_t plus = text.find('+', pos);
        const std::string_view term = Trim(
            text.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos));
        std::uint64_t v = 0;
        if (SameName(term, "$NODEID")) {
            if (!node)
                return {std::nullopt, quoted + " names the node-ID, and no node-ID is known"};
            v = static_cast<std::uint64_t>(*node);
        } else if (const std::optional<std::uint64_t> n = ParseEdsInteger(term)) {
            v = *n;
        } else {
            return {std::nullopt, quoted + " is not an integer"};
        }
        // Each term and the running sum must stay within 0xFFFFFFFF; since both are within 32
        // bits, the 64-bit sum cannot wrap.
        if (v > 0xFFFFFFFFu || sum + v > 0xFFFFFFFFu)
            return {std::nullopt, quoted + " does not fit 32 bits"};
        sum += v;
        if (plus == std::string_view::npos)
            break;
        pos = plus + 1;
    }
    return {static_cast<std::uint32_t>(sum), {}};
}

} // namespace gw
