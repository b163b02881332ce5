/*
 * Reads a can-utils text log line by line, sorts each line into data frame, remote, error, CAN FD,
 * empty or unreadable, and passes data frames to a callback while counting the rest in a
 * CanLogSkipped. ReadLines cuts lines out of 64 KiB pieces from an istream or a file descriptor
 * and hands each to a LineHandler, which classifies it. IdentifierTally collects frames per
 * identifier, and FramesOfLog turns that tally into new frames plus notes.
 */
#include "output/can_log.h"

#include "common/errors.h"
#include "common/file_io.h"
#include "common/hex_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>

#include <unistd.h>

namespace gw {

namespace {

constexpr std::size_t kUnreadableShown = 5;
constexpr std::uint32_t kErrorFlag = 0x20000000; // CAN_ERR_FLAG of an error frame's identifier

// Carriage return counts as blank, so a line ending in CR LF splits like one ending in LF.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // Stops after six words, enough for Classify to tell three or four words from more. The views
    // point into `line`, which must outlive them.
    while (i < line.size() && words.size() < 6) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

enum class LineKind { Empty, Frame, Remote, Error, Fd, Unreadable };

// Order matters: '##' is CAN FD first, an eight-digit identifier with the error flag set is an
// error frame even when a remote mark follows, and only then is '#R' remote. Example: identifier
// 20000080 has its 0x20000000 bit set, so it counts as an error frame. `frame` is written only for
// a data frame.
LineKind Classify(std::string_view line, CanFrame& frame) {
    const std::vector<std::string_view> w = Words(line);
    if (w.empty())
        return LineKind::Empty;
    const bool direction =
        w.size() == 4 && (w[3] == "R" || w[3] == "T" || w[3] == "r" || w[3] == "t");
    // Either three words, or four with a direction letter last; the first must be a parenthesised
    // stamp like '(1.5)'.
    if ((w.size() != 3 && !direction) || w[0].size() < 3 || w[0].front() != '(' ||
        w[0].back() != ')')
        return LineKind::Unreadable;
    const std::string_view text = w[2];
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos)
        return LineKind::Unreadable;
    if (hash + 1 < text.size() && text[hash + 1] == '#')
        return LineKind::Fd;
    if (hash == 8 && HexDigitValue(text[0]) >= 0) {
        std::uint32_t id = 0;
        bool hex = true;
        for (char c : text.substr(0, 8)) {
            const int d = HexDigitValue(c);
            hex = hex && d >= 0;
            id = id << 4 | static_cast<std::uint32_t>(d < 0 ? 0 : d);
        }
        if (hex && (id & kErrorFlag))
            return LineKind::Error;
    }
    if (hash + 1 < text.size() && (text[hash + 1] == 'R' || text[hash + 1] == 'r'))
        return LineKind::Remote;
    const std::optional<CanFrame> f = ParseCanFrame(text);
    if (!f)
        return LineKind::Unreadable;
    frame = *f;
    return LineKind::Frame;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

class LineHandler {
public:
    LineHandler(CanLogSkipped& skipped, const std::function<void(const CanFrame&)>& frame)
        : skipped_(skipped), frame_(frame) {}

    void Line(std::string_view line, bool tooLong) {
        // Empty lines count too, so quoted numbers match the file; a line marked too long is never
        // classified.
        ++number_;
        CanFrame f;
        const LineKind kind = tooLong ? LineKind::Unreadable : Classify(line, f);
        switch (kind) {
        case LineKind::Empty:
            break;
        case LineKind::Frame:
            frame_(f);
            break;
        case LineKind::Remote:
            ++skipped_.remote;
            break;
        case LineKind::Error:
            ++skipped_.error;
            break;
        case LineKind::Fd:
            ++skipped_.fd;
            break;
        case LineKind::Unreadable:
            if (++skipped_.unreadable <= kUnreadableShown) {
                std::string shown(line.substr(0, 60));
                for (char& c : shown)
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                        c = '?';
                skipped_.unreadableLines.push_back("line " + std::to_string(number_) + ": '" +
                                                   shown +
                                                   (line.size() > 60 || tooLong ? "...'" : "'") +
                                                   " is no frame of a can-utils log; skipped");
            }
            break;
        }
    }

private:
    // Both are references: a LineHandler must not outlive the counts or the callback it was made
    // with.
    CanLogSkipped& skipped_;
    const std::function<void(const CanFrame&)>& frame_;
    std::size_t number_ = 0;
};

// The lines of what `read` gives, a piece at a time (0 at the end).
CanLogSkipped ReadLines(const std::function<std::size_t(char*, std::size_t)>& read,
                        const std::function<void(const CanFrame&)>& frame) {
    CanLogSkipped skipped;
    LineHandler handler(skipped, frame);
    std::string line; // the line being read, at most kMaxLogLine characters of it
    bool tooLong = false;
    std::vector<char> piece(1 << 16);
    const char* buf = piece.data();
    for (std::size_t got; (got = read(piece.data(), piece.size())) > 0;) {
        std::size_t pos = 0;
        while (pos < got) {
            const char* nl = static_cast<const char*>(std::memchr(buf + pos, '\n', got - pos));
            const std::size_t end = nl ? static_cast<std::size_t>(nl - buf) : got;
            // What the line may still take; the min keeps the subtraction from wrapping.
            // Characters past kMaxLogLine are dropped and the line marked too long, even when it
            // spans several pieces.
            const std::size_t room = kMaxLogLine - std::min(line.size(), kMaxLogLine);
            if (end - pos > room)
                tooLong = true;
            line.append(buf + pos, std::min(end - pos, room));
            if (!nl)
                break;
            handler.Line(line, tooLong);
            line.clear();
            tooLong = false;
            pos = end + 1;
        }
    }
    // A last line without a newline is still handled; after a final newline the empty remainder is
    // not counted.
    if (!line.empty() || tooLong)
        handler.Line(line, tooLong);
    return skipped;
}

} // namespace

CanLogSkipped ReadCanLog(std::istream& in, const std::function<void(const CanFrame&)>& frame) {
    return ReadLines(
        [&](char* buf, std::size_t size) {
            // A short read at the end sets failbit, but gcount still gives the bytes read; the
            // next call gives 0 and ends the loop.
            in.read(buf, static_cast<std::streamsize>(size));
            return static_cast<std::size_t>(in.gcount());
        },
        frame);
}

// Only a regular file is read: a FIFO would wait for a writer, a device may never end.
CanLogSkipped ReadCanLog(const std::string& path,
                         const std::function<void(const CanFrame&)>& frame) {
    const int fd = OpenFileForReading(path);
    struct Closer {
        int fd;
        // Closes the descriptor however ReadLines ends, also when read or the frame callback
        // throws.
        ~Closer() { ::close(fd); }
    } closer{fd};
    return ReadLines(
        [&](char* buf, std::size_t size) {
            for (;;) {
                const ssize_t n = ::read(fd, buf, size);
                if (n >= 0)
                    return static_cast<std::size_t>(n);
                // A read cut short by a signal is retried; any other error becomes a FileError
                // naming the file.
                if (errno != EINTR)
                    throw FileError("Cannot read file '" + path + "': " + std::strerror(errno));
            }
        },
        frame);
}

std::vector<std::string> SkippedNotes(const CanLogSkipped& s) {
    std::vector<std::string> notes;
    std::string kinds;
    auto add = [&](std::size_t n, const char* one, const char* many) {
        if (n == 0)
            return;
        // Example: 2 remote and 1 CAN FD frame make '2 remote frames, 1 CAN FD frame skipped'.
        kinds += (kinds.empty() ? "" : ", ") + Plural(n, one, many);
    };
    add(s.remote, "remote frame", "remote frames");
    add(s.error, "error frame", "error frames");
    add(s.fd, "CAN FD frame", "CAN FD frames");
    if (!kinds.empty())
        notes.push_back(kinds + " skipped");
    for (const std::string& line : s.unreadableLines)
        notes.push_back(line);
    // With 8 unreadable lines, 5 are quoted and this adds '3 further lines that are no frame
    // skipped'.
    if (s.unreadable > s.unreadableLines.size())
        notes.push_back(
            Plural(s.unreadable - s.unreadableLines.size(), "further line", "further lines") +
            " that are no frame skipped");
    return notes;
}

std::string LogIdentifierText(std::uint32_t id, bool extended) {
    char buf[16];
    // Standard identifiers take three digits, extended eight: 0x12 gives '012' or '00000012'.
    std::snprintf(buf, sizeof buf, extended ? "%08X" : "%03X", id);
    return buf;
}

void IdentifierTally::Add(const CanFrame& f) {
    ++frames_;
    // Bit 31 marks extended identifiers in the key, so standard 0x12 and extended 0x12 are counted
    // apart.
    const std::uint32_t key = f.id | (f.extended ? 1u << 31 : 0);
    auto it = where_.find(key);
    if (it == where_.end()) {
        // Past kMaxLogIdentifiers, frames of a new identifier are only counted as uncounted,
        // though they still count in Frames().
        if (ids_.size() >= kMaxLogIdentifiers) {
            ++uncounted_;
            return;
        }
        it = where_.emplace(key, ids_.size()).first;
        ids_.push_back({f.id, f.extended});
    }
    LoggedIdentifier& id = ids_[it->second];
    ++id.count;
    const int length = static_cast<int>(f.data.size());
    id.shortest = std::min(id.shortest, length);
    id.longest = std::max(id.longest, length);
}

std::string IdentifierTally::Summary(std::size_t most) const {
    std::string s;
    for (std::size_t i = 0; i < ids_.size() && i < most; ++i)
        s += (i ? ", " : "") + LogIdentifierText(ids_[i].id, ids_[i].extended) + " (" +
             std::to_string(ids_[i].count) + ")";
    if (ids_.size() > most)
        s += ", and " + Plural(ids_.size() - most, "more", "more");
    return s;
}

LogFrames FramesOfLog(const IdentifierTally& tally, std::size_t minCount) {
    LogFrames out;
    out.framesRead = tally.Frames();
    std::vector<std::string> rare;
    for (const LoggedIdentifier& id : tally.Identifiers()) {
        const std::string text = LogIdentifierText(id.id, id.extended);
        // The count test comes first, so a rare identifier without data is listed as rare, not
        // noted as empty.
        if (id.count < minCount) {
            rare.push_back(text);
            continue;
        }
        if (id.longest == 0) {
            out.notes.push_back("identifier " + text + ": seen only without data; left out");
            continue;
        }
        // The frame takes the longest length seen: lengths 4 and 8 give a note and a length of 8.
        if (id.shortest != id.longest)
            out.notes.push_back("identifier " + text + ": data lengths " +
                                std::to_string(id.shortest) + " to " + std::to_string(id.longest) +
                                " seen; the frame takes " + std::to_string(id.longest));
        NewFrame f;
        f.origin = "identifier " + text;
        f.cobId = id.id;
        f.extended = id.extended;
        f.length = id.longest;
        out.frames.push_back(std::move(f));
    }
    if (!rare.empty()) {
        std::string list;
        // Only the first ten rare identifiers are named, while the count covers all of them.
        for (std::size_t i = 0; i < rare.size() && i < 10; ++i)
            list += (i ? ", " : "") + rare[i];
        if (rare.size() > 10)
            list += ", ...";
        out.notes.push_back(Plural(rare.size(), "identifier", "identifiers") + " seen fewer than " +
                            std::to_string(minCount) + " times left out: " + list);
    }
    if (tally.Uncounted() > 0)
        out.notes.push_back(Plural(tally.Uncounted(), "frame", "frames") +
                            " of identifiers beyond the first " +
                            std::to_string(kMaxLogIdentifiers) + " left out");
    return out;
}

} // namespace gw
