#pragma once
// A bus recording replayed through the gateway's data path: every frame of
// the log arrives in order, as simulate --can takes them one by one, and
// what is left is the DP input image after the last one, with per receive
// frame how often it came and its last data.
#include "output/can_log.h"
#include "output/simulation.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gw {

struct ReplayedEntry {
    int row = 0;
    std::uint32_t cobId = 0;
    std::size_t seen = 0;           // frames that landed in the DP inputs
    std::vector<std::uint8_t> last; // the data of the last of them
    std::size_t ignored = 0;        // frames of its identifier that did not
    std::string lastIgnored;        // why the last of those did not
};

struct LogReplay {
    std::vector<std::optional<std::uint8_t>> inputs;
    std::vector<ReplayedEntry> receive; // one per receive entry, in list order
    std::size_t frames = 0;
    IdentifierTally others;   // frames whose identifier no receive entry has
    IdentifierTally sendList; // of those, the send list's identifiers
    CanLogSkipped skipped;

    std::size_t Ignored() const;
};

LogReplay ReplayCanLog(const GatewayMap& map, std::istream& log);
LogReplay ReplayCanLog(const GatewayMap& map, const std::string& path);

// The summary as the command line prints it, the DP inputs last.
std::string LogReplayText(const LogReplay& replay);

} // namespace gw
