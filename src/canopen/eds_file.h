#pragma once
// The electronic data sheet of a CANopen device (EDS), or the same file with
// the values of one configured node (DCF): an INI text of sections and keys.
// Section and key names are found in any letter case; lines may end in CRLF
// or LF; a line that begins with ';' is a comment. The text is read once and
// split into sections only: keys are looked up in the few sections asked for,
// so a data sheet of many megabytes costs little more than reading it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// Larger files are refused rather than read: the biggest data sheets are a
// few megabytes.
inline constexpr std::size_t kMaxEdsFileBytes = 64u << 20;

class EdsFile {
public:
    // A section's place in the text: its name and the lines below its header.
    struct Section {
        std::size_t nameBegin = 0, nameSize = 0;
        std::size_t body = 0, end = 0;
    };

    // Reads the file; throws FileError when it cannot be read, DeviceFileError
    // when it is too large or no EDS or DCF.
    static EdsFile Read(const std::string& path);
    // The same on a text; `name` is what messages call it.
    static EdsFile FromText(std::string text, std::string name);

    const std::string& Name() const { return name_; }

    // A section that is no object ("FileInfo", "DeviceComissioning"), in any case.
    const Section* Find(std::string_view name) const;
    // The section of object `index` ([1800]) and of one of its sub-indexes ([1800sub1]).
    const Section* Object(std::uint16_t index) const;
    const Section* SubObject(std::uint16_t index, std::uint8_t sub) const;

    // The value of `key` in the section, without the blanks around it; the
    // first line of that key counts.
    std::optional<std::string_view> Value(const Section& section, std::string_view key) const;
    std::optional<std::string_view> Value(const Section* section, std::string_view key) const {
        return section ? Value(*section, key) : std::nullopt;
    }
    std::string_view SectionName(const Section& section) const;

    // The indexes from `first` to `last` that have a section of their own or
    // of a sub-index, ascending.
    std::vector<std::uint16_t> Indexes(std::uint16_t first, std::uint16_t last) const;

    // The node-ID of a DCF ([DeviceComissioning] NodeID) as written; nullopt
    // for a file without one.
    std::optional<std::string_view> CommissionedNodeId() const;

private:
    std::string text_;
    std::string name_;
    struct ObjectSection {
        std::uint32_t key; // index << 9, or index << 9 | 0x100 | sub for a sub-index
        Section section;
    };
    const Section* FindKey(std::uint32_t key) const;

    std::vector<Section> named_; // the sections that are no object, in file order
    // Sorted by key, the first section of a name only: a data sheet of many
    // thousand objects is searched without a node per object.
    std::vector<ObjectSection> objects_;
};

// An unsigned integer as a data sheet writes it: decimal, hexadecimal after
// "0x", octal after a leading 0; blanks around it. nullopt when it is none or
// does not fit 64 bits.
std::optional<std::uint64_t> ParseEdsInteger(std::string_view text);

// A value that may name the node: a sum of integers and "$NODEID" (any case),
// such as "$NODEID+0x180", "0x180+$NODEID" or "$NODEID+384". The message
// says what is wrong: no integer, $NODEID without a node, more than 32 bits.
struct EdsValue {
    std::optional<std::uint32_t> value;
    std::string problem;
};
EdsValue EvaluateEdsValue(std::string_view text, std::optional<int> node);

} // namespace gw
