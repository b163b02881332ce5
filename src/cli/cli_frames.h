#pragma once
// sw40931-cli frames: the frame lists filled from a CANopen device's EDS or
// DCF file, or from a recording of the bus; and simulate --log, a recording
// replayed through the gateway's data path.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gw {
struct GatewayMap;
}

namespace gw::cli {

extern const char* const kFramesUsage;

// What the options of frames and of simulate --log gave.
struct DeviceOptions {
    std::optional<std::string> eds; // --from-eds
    std::optional<std::string> log; // --from-log
    std::optional<int> node;        // --node
    std::optional<std::size_t> minCount;
    bool swap = false;
    bool all = false;
    bool dryRun = false;
    std::optional<std::string> replay; // simulate --log
};

// Takes args[i], and the value after it, when it is one of the command's
// options; throws UsageError for a missing or bad value.
bool TakeFramesOption(DeviceOptions& options, const std::vector<std::string>& args, std::size_t& i);
bool TakeReplayOption(DeviceOptions& options, const std::vector<std::string>& args, std::size_t& i);

int Frames(const std::string& projectDir, const DeviceOptions& options, std::ostream& out,
           std::ostream& err);

// simulate --log: the summary on `out`, what was skipped or ignored on `err`;
// 1 when the log holds no frame or a frame of the receive list was ignored.
int SimulateLog(const GatewayMap& map, const std::string& file, std::ostream& out,
                std::ostream& err);

} // namespace gw::cli
