/*
 * Reads the PDOs of an EDS or DCF into DevicePdos. ReadDevicePdos settles the node-ID, either the
 * one given or the DCF's own, and checks that it lies from 1 to 127. For each direction it
 * collects the PDO numbers that have a communication or a mapping section. A Reader then reads
 * each PDO's COB-ID and, only while the PDO is still Usable, its mapping. Problems with a PDO are
 * recorded on it as a status and a text, so one bad PDO does not stop the others; only node-ID
 * problems throw.
 */
#include "canopen/device_pdos.h"

#include "canopen/eds_file.h"
#include "common/errors.h"

#include <algorithm>
#include <cstdio>

namespace gw {

namespace {

constexpr std::uint32_t kNotValid = 1u << 31;
constexpr std::uint32_t kExtended = 1u << 29;
constexpr int kMaxMappedObjects = 64;
// Indexes below this are data types: mapped, they are the gaps of a mapping.
constexpr std::uint16_t kFirstObjectIndex = 0x0020;

std::string Hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

std::string SubText(std::uint16_t index, std::uint8_t sub) {
    return Hex(index, 4) + " sub-index " + std::to_string(sub);
}

// Holds the file, whether ParameterValues count, and the node-ID used for "$NODEID" terms; it
// writes only into the DevicePdo it is given.
class Reader {
public:
    Reader(const EdsFile& file, bool configured, int node)
        : file_(file), configured_(configured), node_(node) {}

    // The value that counts in a section: the configured one of a DCF first.
    std::optional<std::string_view> Pick(const EdsFile::Section* s) const {
        if (configured_)
            if (auto v = file_.Value(s, "ParameterValue"))
                return v;
        return file_.Value(s, "DefaultValue");
    }

    EdsValue Evaluate(std::string_view text) const { return EvaluateEdsValue(text, node_); }

    std::string NameOf(std::uint16_t index, std::uint8_t sub) const {
        // A data-type index gives an empty name, which PdoMnemonic skips.
        if (index < kFirstObjectIndex)
            return {};
        std::optional<std::string_view> name =
            file_.Value(file_.SubObject(index, sub), "ParameterName");
        // Sub-index 0 also falls back to the object's own section, where an object without
        // sub-objects keeps its name.
        if (!name && sub == 0)
            name = file_.Value(file_.Object(index), "ParameterName");
        if (name && !name->empty())
            return std::string(*name);
        // With no name at all, index 0x6000 sub-index 1 gives "6000sub1".
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04Xsub%X", index, sub);
        return buf;
    }

    void ReadCobId(DevicePdo& pdo, std::uint16_t comm) const {
        const std::optional<std::string_view> text = Pick(file_.SubObject(comm, 1));
        if (!text) {
            Refuse(pdo, "its COB-ID (" + SubText(comm, 1) + ") has no value");
            return;
        }
        const EdsValue v = Evaluate(*text);
        if (!v.value) {
            Refuse(pdo, "its COB-ID " + v.problem);
            return;
        }
        pdo.cobId = *v.value;
        // For example "$NODEID+0x180" at node 5 gives 0x185: valid, an 11-bit frame, identifier
        // 0x185.
        pdo.valid = !(pdo.cobId & kNotValid);
        pdo.extended = (pdo.cobId & kExtended) != 0;
        pdo.id = pdo.cobId & (pdo.extended ? 0x1FFFFFFFu : 0x7FFu);
        // An 11-bit COB-ID such as 0x800 has bit 11 set and is refused. The fields above stay set,
        // so FramesOfPdos can still leave out a PDO that is not valid.
        if (!pdo.extended && (pdo.cobId & 0x1FFFF800u))
            Refuse(pdo, "its COB-ID " + Hex(pdo.cobId, 8) +
                            " has bits 11 to 28 set without the flag of a 29-bit identifier");
    }

    void ReadMapping(DevicePdo& pdo, std::uint16_t map, bool mapped) const {
        if (!mapped) {
            NoMapping(pdo, "it has no mapping parameters (" + Hex(map, 4) + ")");
            return;
        }
        std::optional<std::uint32_t> count;
        bool counted = false;
        if (const std::optional<std::string_view> text = Pick(file_.SubObject(map, 0))) {
            const EdsValue v = Evaluate(*text);
            if (!v.value) {
                Refuse(pdo, "its number of mapped objects (" + SubText(map, 0) + ") " + v.problem);
                return;
            }
            count = *v.value;
        } else {
            // No number given: the entries that have a value, from sub-index 1 on.
            std::uint32_t n = 0;
            // The count stops at the first sub-index without a value, or at 64, so a counted
            // number never fails the limit check below.
            while (n < kMaxMappedObjects &&
                   Pick(file_.SubObject(map, static_cast<std::uint8_t>(n + 1))))
                ++n;
            count = n;
            counted = true;
        }
        // Only a number read from sub-index 0 can exceed the limit.
        if (*count > kMaxMappedObjects) {
            Refuse(pdo, "it maps " + std::to_string(*count) + " objects (" + SubText(map, 0) +
                            "), more than the " + std::to_string(kMaxMappedObjects) +
                            " a PDO can hold");
            return;
        }
        if (*count == 0) {
            NoMapping(pdo, counted ? "it maps no object (" + Hex(map, 4) + " has no entries)"
                                   : "it maps no object (" + SubText(map, 0) + " is 0)");
            return;
        }
        for (std::uint32_t i = 1; i <= *count; ++i) {
            const auto sub = static_cast<std::uint8_t>(i);
            const std::optional<std::string_view> text = Pick(file_.SubObject(map, sub));
            if (!text) {
                Refuse(pdo, "its mapping entry " + SubText(map, sub) + " has no value");
                return;
            }
            const EdsValue v = Evaluate(*text);
            if (!v.value) {
                Refuse(pdo, "its mapping entry " + SubText(map, sub) + " " + v.problem);
                return;
            }
            MappedObject o;
            // An entry 0x60000108 maps index 0x6000, sub-index 1, 8 bits.
            o.index = static_cast<std::uint16_t>(*v.value >> 16);
            o.sub = static_cast<std::uint8_t>(*v.value >> 8);
            o.bits = static_cast<int>(*v.value & 0xFF);
            pdo.bits += o.bits;
            // Checked after each entry: a sum over 64 bits refuses the PDO and keeps the objects
            // read so far.
            if (pdo.bits > kMaxPdoBits) {
                Refuse(pdo, "its mapped objects take more than the " + std::to_string(kMaxPdoBits) +
                                " bits of a CAN frame");
                return;
            }
            o.name = NameOf(o.index, o.sub);
            pdo.objects.push_back(std::move(o));
        }
        // Reached when every entry is mapped with length 0.
        if (pdo.bits == 0)
            NoMapping(pdo, "its mapped objects have no length");
    }

private:
    static void Refuse(DevicePdo& pdo, std::string why) {
        pdo.status = DevicePdo::Status::Refused;
        pdo.problem = std::move(why);
    }
    static void NoMapping(DevicePdo& pdo, std::string why) {
        pdo.status = DevicePdo::Status::NoMapping;
        pdo.problem = std::move(why);
    }

    const EdsFile& file_;
    bool configured_;
    int node_;
};

int CheckedNode(std::string_view text, const std::string& fileName) {
    const std::optional<std::uint64_t> n = ParseEdsInteger(text);
    // ParseEdsInteger takes decimal, 0x hexadecimal or leading-zero octal, so "0x7F" passes and
    // "0" or "128" does not.
    if (!n || *n < 1 || *n > 127)
        throw DeviceFileError("'" + fileName + "': its node-ID '" + std::string(text) +
                              "' ([DeviceComissioning] NodeID) is not a node-ID from 1 to 127");
    return static_cast<int>(*n);
}

} // namespace

std::string DevicePdo::Name() const {
    return (direction == PdoDirection::Transmit ? "TPDO" : "RPDO") + std::to_string(number);
}

int CommissionedNode(const EdsFile& file) {
    const std::optional<std::string_view> text = file.CommissionedNodeId();
    if (!text)
        throw DeviceFileError("'" + file.Name() +
                              "' has no node-ID: it is no DCF ([DeviceComissioning] NodeID)");
    return CheckedNode(*text, file.Name());
}

DevicePdos ReadDevicePdos(const EdsFile& file, const PdoValues& values) {
    DevicePdos result;
    // A given node is checked here; without one, CommissionedNode throws when the file has no
    // usable node-ID.
    if (values.node && (*values.node < 1 || *values.node > 127))
        throw DeviceFileError("node-ID " + std::to_string(*values.node) +
                              " is not a node-ID from 1 to 127");
    result.node = values.node ? *values.node : CommissionedNode(file);
    // ParameterValues count only when no node was given.
    const Reader reader(file, !values.node, result.node);
    for (const PdoDirection direction : {PdoDirection::Transmit, PdoDirection::Receive}) {
        const std::uint16_t commBase = direction == PdoDirection::Transmit ? 0x1800 : 0x1400;
        const std::uint16_t mapBase = commBase + 0x200;
        // Both lists come from the file's sorted object keys, so they are sorted and free of
        // duplicates, as the binary searches below need.
        const std::vector<std::uint16_t> comm = file.Indexes(commBase, commBase + 0x1FF);
        const std::vector<std::uint16_t> map = file.Indexes(mapBase, mapBase + 0x1FF);
        std::vector<int> numbers;
        for (std::uint16_t i : comm)
            numbers.push_back(i - commBase);
        for (std::uint16_t i : map)
            numbers.push_back(i - mapBase);
        // A PDO exists when either of its sections does: 0x1801 and 0x1A01 both give offset 1,
        // which is TPDO2.
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (int n : numbers) {
            DevicePdo pdo;
            pdo.direction = direction;
            pdo.number = n + 1;
            const auto commIndex = static_cast<std::uint16_t>(commBase + n);
            const auto mapIndex = static_cast<std::uint16_t>(mapBase + n);
            // A PDO with mapping but no communication parameters is refused; one with
            // communication parameters but no mapping reaches ReadMapping with mapped false and
            // ends as NoMapping.
            if (!std::binary_search(comm.begin(), comm.end(), commIndex)) {
                pdo.status = DevicePdo::Status::Refused;
                pdo.problem = "it has mapping parameters (" + Hex(mapIndex, 4) +
                              ") but no communication parameters (" + Hex(commIndex, 4) + ")";
            } else {
                reader.ReadCobId(pdo, commIndex);
                if (pdo.status == DevicePdo::Status::Usable)
                    reader.ReadMapping(pdo, mapIndex,
                                       std::binary_search(map.begin(), map.end(), mapIndex));
            }
            // Every number becomes an entry, whatever its status, with the transmit direction
            // first.
            result.pdos.push_back(std::move(pdo));
        }
    }
    return result;
}

} // namespace gw
