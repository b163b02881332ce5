/*
 * Keeps an INI file as its list of lines in order, so that reading a key scans those lines and
 * writing one changes or inserts a single line, leaving comments and all other lines as they were.
 * Load reads the file and hands the text to Parse, which splits it into lines. ReadString and
 * WriteString find the section and key by name without regard to case. Text joins the lines with
 * CRLF, and Save replaces the file atomically with that text.
 */
#include "common/ini_file.h"

#include "common/file_io.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace gw {

namespace {

std::string Trim(const std::string& s) {
    // Only spaces and tabs are trimmed; a line of nothing but those gives an empty string.
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> SectionName(const std::string& line) {
    // "[ Main ]" gives "Main"; the brackets must be the first and last characters once the line is
    // trimmed.
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
        return Trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// The key of a "key=value" line, if it is one.
std::optional<std::string> KeyName(const std::string& line) {
    auto eq = line.find('=');
    // A section line that holds "=" (such as "[a=b]") is not taken as a key; the key is trimmed,
    // but the value after the first "=" is not.
    if (eq == std::string::npos || SectionName(line))
        return std::nullopt;
    return Trim(line.substr(0, eq));
}

} // namespace

IniFile IniFile::Load(const std::string& path) {
    // A FIFO or a device in the file's place is not read: it could block the
    // start or never end.
    try {
        return Parse(ReadWholeFile(path));
    } catch (const FileError&) {
        // Any FileError (missing, unreadable, not a regular file) gives an empty file, so every
        // read returns its fallback.
        return {};
    }
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    std::string line;
    for (char c : text) {
        // Splitting on "\n" and dropping a trailing "\r" reads CRLF and LF files alike; a final
        // "\n" adds no empty line.
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ini.lines_.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        ini.lines_.push_back(line);
    return ini;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    bool inSection = false;
    for (const auto& line : lines_) {
        if (auto s = SectionName(line)) {
            // A key above every section header is never found; a section that appears twice is
            // searched in both places, and the first match wins.
            inSection = SameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (auto k = KeyName(line); k && SameName(*k, key))
            return line.substr(line.find('=') + 1);
    }
    return fallback;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    const std::string entry = key + "=" + value;
    std::optional<std::size_t> sectionLine;
    std::size_t insertAt = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (auto s = SectionName(lines_[i])) {
            // Only the first section with the name is searched: the next header after it ends the
            // search, so a key in a later duplicate is left alone.
            if (sectionLine)
                break;
            if (SameName(*s, section)) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (auto k = KeyName(lines_[i]); k && SameName(*k, key)) {
            lines_[i] = entry;
            return;
        }
        // The new entry goes after the section's last non-blank line, ahead of the blank lines
        // that separate it from the next section: "[A]", "x=1", "", "[B]" gets "y=2" at index 2.
        if (!Trim(lines_[i]).empty())
            insertAt = i + 1;
    }
    // A missing section is appended at the end, together with its entry.
    if (!sectionLine) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
}

std::string IniFile::Text() const {
    std::string out;
    // Every line, the last one included, ends with CRLF.
    for (const auto& line : lines_)
        out += line + "\r\n";
    return out;
}

void IniFile::Save(const std::string& path) const {
    WriteFileAtomic(path, Text());
}

} // namespace gw
