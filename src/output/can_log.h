#pragma once
// A recording of the CAN bus as can-utils writes it (candump -l) and
// python-can's log writer too: one frame a line,
//   (1700000000.123456) can0 181#1122334455667788
// with or without a direction flag " R" or " T" behind it. Remote frames
// ("181#R"), error frames and CAN FD frames ("181##1...") are counted and
// skipped; so is a line that is no frame. The log is read a line at a time,
// so a recording of any length takes the memory of its identifiers only.
#include "gateway/frame_merge.h"
#include "output/simulation.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

namespace gw {

// Lines longer than this are no frame (the longest frame line is far shorter).
inline constexpr std::size_t kMaxLogLine = 512;
// Identifiers counted one by one; a log with more is no recording of a CANopen bus.
inline constexpr std::size_t kMaxLogIdentifiers = 65536;

struct CanLogSkipped {
    std::size_t remote = 0, error = 0, fd = 0, unreadable = 0;
    std::vector<std::string> unreadableLines; // the first few, with their line numbers

    std::size_t Total() const { return remote + error + fd + unreadable; }
};

// Hands each classic data frame of the log to `frame`, in order. The path
// form throws FileError when the file cannot be read.
CanLogSkipped ReadCanLog(std::istream& in, const std::function<void(const CanFrame&)>& frame);
CanLogSkipped ReadCanLog(const std::string& path,
                         const std::function<void(const CanFrame&)>& frame);

// "3 remote frames, 1 error frame skipped" and the unreadable lines; empty
// when nothing was skipped.
std::vector<std::string> SkippedNotes(const CanLogSkipped& skipped);

// The identifier as the log writes it: 3 hexadecimal digits, 8 for a 29-bit one.
std::string LogIdentifierText(std::uint32_t id, bool extended);

struct LoggedIdentifier {
    std::uint32_t id = 0;
    bool extended = false;
    std::size_t count = 0;
    int shortest = 8, longest = 0; // data lengths seen
};

// The identifiers of frames in the order they were first seen, counted.
class IdentifierTally {
public:
    void Add(const CanFrame& frame);
    const std::vector<LoggedIdentifier>& Identifiers() const { return ids_; }
    std::size_t Frames() const { return frames_; }
    // Frames of identifiers beyond the first kMaxLogIdentifiers, not counted one by one.
    std::size_t Uncounted() const { return uncounted_; }
    // "181 (120), 701 (12), ..." for at most `most` identifiers.
    std::string Summary(std::size_t most) const;

private:
    std::vector<LoggedIdentifier> ids_;
    std::unordered_map<std::uint32_t, std::size_t> where_;
    std::size_t frames_ = 0;
    std::size_t uncounted_ = 0;
};

struct LogFrames {
    std::vector<NewFrame> frames;   // in the order first seen
    std::vector<std::string> notes; // identifiers left out or told about
    std::size_t framesRead = 0;
};

// Every identifier seen at least `minCount` times becomes a receive frame of
// the longest data length seen (a length that varies is told); one seen
// only without data cannot be a frame.
LogFrames FramesOfLog(const IdentifierTally& tally, std::size_t minCount);

} // namespace gw
