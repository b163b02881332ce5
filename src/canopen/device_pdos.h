#pragma once
// The process data objects of a CANopen device as its EDS or DCF describes
// them: for each PDO its COB-ID (communication parameters, sub-index 1) and
// the objects mapped into it (mapping parameters, entries 0xIIIISSLL).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class EdsFile;

enum class PdoDirection {
    Transmit, // sent by the device: communication 0x1800-0x19FF, mapping 0x1A00-0x1BFF
    Receive,  // received by it: communication 0x1400-0x15FF, mapping 0x1600-0x17FF
};

inline constexpr int kMaxPdoBits = 64;

struct MappedObject {
    std::uint16_t index = 0;
    std::uint8_t sub = 0;
    int bits = 0;
    std::string name; // its ParameterName; empty for a dummy entry
};

struct DevicePdo {
    PdoDirection direction = PdoDirection::Transmit;
    int number = 0; // 1 for the first PDO of its direction

    // The COB-ID: its identifier, frame format and valid flag (bit 31 clear).
    std::uint32_t cobId = 0;
    std::uint32_t id = 0;
    bool extended = false;
    bool valid = true;

    std::vector<MappedObject> objects;
    int bits = 0;

    enum class Status {
        Usable,
        NoMapping, // nothing mapped (a dynamic mapping left empty)
        Refused,   // the file's values cannot make a frame; `problem` says why
    };
    Status status = Status::Usable;
    std::string problem;

    std::string Name() const; // "TPDO1", "RPDO4"
    int Length() const { return (bits + 7) / 8; }
};

// Which values of the file count.
struct PdoValues {
    // With a node: the DefaultValues, as the device is delivered, at that node.
    // Without one the file must be a DCF: its node-ID, and each ParameterValue
    // before its DefaultValue, as the node is configured.
    std::optional<int> node;
};

struct DevicePdos {
    int node = 0;                // the node-ID the values were read for
    std::vector<DevicePdo> pdos; // transmit PDOs first, each direction in index order
};

// Throws DeviceFileError when no node-ID is given and the file has none, or
// a node-ID outside 1 to 127. A file with no PDO gives an empty list.
DevicePdos ReadDevicePdos(const EdsFile& file, const PdoValues& values);

// The node-ID of a DCF as written, checked: 1 to 127.
int CommissionedNode(const EdsFile& file);

} // namespace gw
