/*
 * Turns a project into a GatewayMap and runs CAN frames through it in both directions, offline.
 * MapGateway builds the bank image first, so whatever would stop the real gateway throws here,
 * then copies the DP layout's slots into GatewayFrames. SimulateReceive looks each frame up in
 * map.receive and scatters its bytes into the DP inputs through SwapOrder. SimulateSend gathers
 * each send entry's bytes from the output image through the same order. ParseCanFrame and
 * CanFrameText read and write the cansend notation, and HexPairs serves both it and ParseHexBytes.
 */
#include "output/simulation.h"

#include "common/hex_text.h"
#include "gateway/project_documents.h"
#include "gateway/swap_mask.h"
#include "output/bank_image.h"
#include "output/dp_layout.h"

#include <algorithm>
#include <cstdio>

namespace gw {

namespace {

// The highest 11-bit and 29-bit identifiers; ParseCanFrame refuses any identifier above the one
// for its digit count, so "800#11" (three digits, 0x800 > 0x7FF) is no frame.
constexpr std::uint32_t kMaxStandardId = 0x7FF;
constexpr std::uint32_t kMaxExtendedId = 0x1FFFFFFF;
constexpr std::size_t kMaxCanData = 8;

// One position, or "first-last" when the span holds more than one, as in "3" or "3-7".
std::string Range(std::size_t first, std::size_t last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// "1 byte", "7 bytes".
std::string Count(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// "byte 3 is" or "bytes 3-7 are".
std::string Bytes(std::size_t first, std::size_t last) {
    return first == last ? "byte " + std::to_string(first) + " is"
                         : "bytes " + Range(first, last) + " are";
}

// The slots keep their list order, which SimulateReceive relies on when the first entry of an
// identifier wins.
std::vector<GatewayFrame> Frames(const std::vector<FrameSlot>& slots) {
    std::vector<GatewayFrame> frames;
    frames.reserve(slots.size());
    for (const FrameSlot& s : slots)
        frames.push_back(
            {s.row, static_cast<std::uint32_t>(*s.cobId), *s.dimension, s.swap, s.offset});
    return frames;
}

// In a 29-bit project every frame is extended, even one with identifier 0x181.
CanFrame FrameOf(const GatewayMap& map, std::uint32_t id, std::vector<std::uint8_t> data) {
    // An 11-bit project writes standard frames; an identifier it cannot
    // carry in 11 bits (the editors refuse it) is shown as what it is.
    const bool extended = map.width == CobIdWidth::Bits29 || id > kMaxStandardId;
    return {id, extended, std::move(data)};
}

// Two hexadecimal digits a byte; any of `separators` may stand between bytes.
std::optional<std::vector<std::uint8_t>> HexPairs(std::string_view text,
                                                  std::string_view separators) {
    // Separators are skipped one character at a time, so runs of them and leading or trailing ones
    // pass. An odd digit left at the end, as in "123", leaves lo at -1 and fails the whole text.
    // An empty text gives an empty vector, not nullopt.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (separators.find(text[i]) != std::string_view::npos) {
            ++i;
            continue;
        }
        const int hi = HexDigitValue(text[i]);
        const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        i += 2;
    }
    return bytes;
}

} // namespace

std::optional<CanFrame> ParseCanFrame(std::string_view text) {
    // The position of '#' is the identifier's digit count: 3 means standard and 8 means extended.
    // Any other count, or no '#' at all (npos), is no frame. "181#" gives a standard frame with no
    // data.
    const std::size_t hash = text.find('#');
    if (hash != 3 && hash != 8)
        return std::nullopt;
    CanFrame f;
    f.extended = hash == 8;
    for (char c : text.substr(0, hash)) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        // Each digit shifts in four bits, so eight digits fill 32 bits. The extended limit then
        // refuses, for example, "20000000#".
        f.id = f.id << 4 | static_cast<std::uint32_t>(d);
    }
    if (f.id > (f.extended ? kMaxExtendedId : kMaxStandardId))
        return std::nullopt;
    // Only "." may part the data bytes here, unlike ParseHexBytes, which also takes blanks, ":"
    // and tabs.
    std::optional<std::vector<std::uint8_t>> data = HexPairs(text.substr(hash + 1), ".");
    if (!data || data->size() > kMaxCanData)
        return std::nullopt;
    f.data = std::move(*data);
    return f;
}

std::string CanFrameText(const CanFrame& f) {
    char id[16];
    // Padded to the same three or eight digits that ParseCanFrame requires for each kind of frame.
    std::snprintf(id, sizeof id, f.extended ? "%08X" : "%03X", f.id);
    return std::string(id) + "#" + HexBytesText(f.data);
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    return HexPairs(text, " .:\t");
}

// Starts from the identity and mirrors each group within itself, turning its positions from
// 1-based to 0-based. Group 1-4 in an 8-byte frame gives order 3,2,1,0,4,5,6,7. Group 5-8 in a
// 6-byte frame is cut to positions 4-5, which swap. A group starting past the end, such as 7-8 in
// a 4-byte frame, has first > last and is skipped.
std::vector<int> SwapOrder(std::uint8_t mask, int length) {
    std::vector<int> order(static_cast<std::size_t>(std::max(length, 0)));
    for (int k = 0; k < length; ++k)
        order[static_cast<std::size_t>(k)] = k;
    for (const SwapGroup& g : SwapGroups(mask)) {
        const int first = g.first - 1;
        const int last = std::min(g.last, length) - 1;
        for (int k = first; k <= last; ++k)
            order[static_cast<std::size_t>(k)] = first + last - k;
    }
    return order;
}

GatewayMap MapGateway(const ProjectDocuments& docs) {
    // The gateway works from the image: what stops it stops the simulation.
    BuildBankImage(docs);
    const DpLayout layout = ComputeDpLayout(docs);
    GatewayMap map;
    map.width = layout.width;
    map.receive = Frames(layout.receive);
    map.send = Frames(layout.send);
    map.inputBytes = static_cast<std::size_t>(layout.inputBytes);
    map.outputBytes = static_cast<std::size_t>(layout.outputBytes);
    return map;
}

ReceiveOutcome SimulateReceive(const GatewayMap& map, const std::vector<CanFrame>& frames) {
    ReceiveOutcome out;
    // Every input byte starts unset (nullopt) until a frame writes it.
    out.inputs.resize(map.inputBytes);
    const bool extendedProject = map.width == CobIdWidth::Bits29;
    for (const CanFrame& f : frames) {
        const std::string text = CanFrameText(f);
        // The lists hold the project's kind of identifier only: 181 and
        // 00000181 are different frames on the bus.
        if (f.extended != extendedProject) {
            out.notes.push_back({false, text + ": " + (f.extended ? "extended" : "standard") +
                                            " frame " + text.substr(0, text.find('#')) +
                                            " is not in the lists: the project uses " +
                                            (extendedProject ? "29" : "11") +
                                            "-bit identifiers; ignored"});
            continue;
        }
        // A linear search. The break keeps the first entry, so a later duplicate identifier in the
        // list is never reached.
        const GatewayFrame* entry = nullptr;
        for (const GatewayFrame& g : map.receive)
            if (g.cobId == f.id) {
                entry = &g; // the first entry of an identifier is the one that counts
                break;
            }
        if (!entry) {
            out.notes.push_back({false, text + ": not in the receive list; ignored"});
            continue;
        }
        const std::string row = "receive row " + std::to_string(entry->row);
        const std::size_t length = static_cast<std::size_t>(entry->length);
        // Only a longer frame is refused; a shorter one is taken and fills part of the entry.
        if (f.data.size() > length) {
            out.notes.push_back({false, text + ": " + std::to_string(f.data.size()) +
                                            " data bytes, more than the " + std::to_string(length) +
                                            " of " + row + "; ignored"});
            continue;
        }
        // Data byte k lands at offset + order[k]. Example: offset 10, length 4, group 1-4. Frame
        // 11 22 33 44 writes 44 33 22 11 into bytes 10-13. A two-byte frame 11 22 writes 13=11 and
        // 12=22 and leaves bytes 10 and 11 as they were.
        const std::vector<int> order = SwapOrder(entry->swap, entry->length);
        for (std::size_t k = 0; k < f.data.size(); ++k) {
            const std::size_t at = entry->offset + static_cast<std::size_t>(order[k]);
            // A position past the input image is dropped without a note.
            if (at < out.inputs.size())
                out.inputs[at] = f.data[k];
        }
        // The note always names the entry's whole span, even when fewer bytes came.
        std::string note = text + ": " + row + ", DP input bytes " +
                           Range(entry->offset, entry->offset + length - 1);
        if (f.data.size() < length)
            note += " (" + std::to_string(f.data.size()) + " of its " + std::to_string(length) +
                    " bytes received)";
        out.notes.push_back({true, note});
    }
    return out;
}

// Each line opens with its first offset, right-aligned in five columns. With 20 bytes, "    0 "
// heads 16 cells and "   16 " heads the last 4. An empty image gives an empty string.
std::string DpInputsText(const std::vector<std::optional<std::uint8_t>>& inputs) {
    std::string out;
    char cell[32];
    for (std::size_t at = 0; at < inputs.size(); ++at) {
        if (at % 16 == 0) {
            std::snprintf(cell, sizeof cell, "%5zu ", at);
            out += cell;
        }
        if (inputs[at]) {
            std::snprintf(cell, sizeof cell, " %02X", *inputs[at]);
            out += cell;
        } else {
            out += " --";
        }
        if (at % 16 == 15 || at + 1 == inputs.size())
            out += "\n";
    }
    return out;
}

SendOutcome SimulateSend(const GatewayMap& map, const std::vector<std::uint8_t>& outputs) {
    SendOutcome out;
    // Example: 6 output bytes against a send list of 8 gives "The DP output image has 6 bytes, the
    // send list takes 8; bytes 6-7 are taken as 00".
    if (outputs.size() < map.outputBytes)
        out.notes.push_back("The DP output image has " + Count(outputs.size()) +
                            ", the send list takes " + std::to_string(map.outputBytes) + "; " +
                            Bytes(outputs.size(), map.outputBytes - 1) + " taken as 00");
    if (outputs.size() > map.outputBytes)
        out.notes.push_back("The DP output image has " + Count(outputs.size()) +
                            ", the send list takes " + std::to_string(map.outputBytes) + "; " +
                            Bytes(map.outputBytes, outputs.size() - 1) + " ignored");
    for (const GatewayFrame& g : map.send) {
        // The same order as on the receive side, read in the other direction: data byte k comes
        // from offset + order[k].
        const std::vector<int> order = SwapOrder(g.swap, g.length);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(g.length));
        for (std::size_t k = 0; k < data.size(); ++k) {
            const std::size_t at = g.offset + static_cast<std::size_t>(order[k]);
            // A byte past the image is sent as 00, matching the note above.
            data[k] = at < outputs.size() ? outputs[at] : 0;
        }
        out.frames.push_back({FrameOf(map, g.cobId, std::move(data)), g.row, g.offset});
    }
    return out;
}

} // namespace gw
