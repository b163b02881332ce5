/*
 * Translates a frame's one-byte swap mask into the dialog's byte labels, its byte groups and its
 * button states, and back into a mask when a button is clicked. Byte k from 1 to 7 is bit 8-k;
 * SwapByteSet and ApplySwapButton hold that mapping, and the labels, groups and buttons all read
 * bytes through SwapByteSet.
 */
#include "gateway/swap_mask.h"

#include "common/hex_text.h"
#include "common/parse_int.h"

namespace gw {

const char* SwapStateLabel(SwapState state) {
    switch (state) {
    case SwapState::Start:
        return "START";
    case SwapState::Swap:
        return "SWAP";
    case SwapState::End:
        return "END";
    case SwapState::NoSwap:
        break;
    }
    return "NO SWAP";
}

bool SwapStateIsMarked(SwapState state) {
    return state != SwapState::NoSwap;
}

bool SwapByteSet(std::uint8_t mask, int byte) {
    // Byte 0 and byte 8 give false, so BYTE1 has no byte before it in SwapStates and BYTE8 never
    // starts a group; byte 3 reads bit 5 (0x20).
    if (byte < 1 || byte > kSwapBytes - 1)
        return false;
    return (mask >> (8 - byte)) & 1u;
}

std::array<SwapState, kSwapBytes> SwapStates(std::uint8_t mask) {
    std::array<SwapState, kSwapBytes> states{};
    // Example: 0x60 sets bytes 2 and 3, giving NO SWAP, START, SWAP, END, then NO SWAP for BYTE5
    // to BYTE8.
    for (int k = 1; k <= kSwapBytes; ++k) {
        const bool self = SwapByteSet(mask, k);
        const bool before = SwapByteSet(mask, k - 1);
        SwapState s = SwapState::NoSwap;
        if (self)
            s = before ? SwapState::Swap : SwapState::Start;
        else if (before)
            s = SwapState::End;
        states[static_cast<std::size_t>(k - 1)] = s;
    }
    return states;
}

std::vector<SwapGroup> SwapGroups(std::uint8_t mask) {
    std::vector<SwapGroup> groups;
    for (int k = 1; k < kSwapBytes; ++k) {
        if (!SwapByteSet(mask, k))
            continue;
        // A set byte that equals the open group's last byte extends it: 0x60 gives one group, 2 to
        // 4, and 0xA0 gives 1 to 2 and 3 to 4.
        if (!groups.empty() && groups.back().last == k)
            groups.back().last = k + 1;
        else
            groups.push_back({k, k + 1});
    }
    return groups;
}

bool SwapBitZeroSet(std::uint8_t mask) {
    return (mask & 1u) != 0;
}

bool SwapButtonDown(std::uint8_t mask, int button) {
    return SwapByteSet(mask, button);
}

std::uint8_t ApplySwapButton(std::uint8_t mask, int button, bool down) {
    if (button < 1 || button > kSwapBytes - 1)
        return mask;
    const auto bit = static_cast<std::uint8_t>(1u << (8 - button));
    return static_cast<std::uint8_t>(down ? (mask | bit) : (mask & ~bit));
}

std::string SwapValueText(std::uint8_t mask) {
    return ByteHexText(mask);
}

std::uint8_t SwapMaskFromCell(const std::string& swapCell) {
    return static_cast<std::uint8_t>(ParseIntTextOr(swapCell, 0) & 0xFF);
}

bool SwapDialogAllowed(const std::string& cobIdCell, const std::string& dimensionCell) {
    if (cobIdCell.empty() || dimensionCell.empty())
        return false;
    // The -1 fallback makes a text that is no integer fail the same test as a negative number.
    return ParseIntTextOr(cobIdCell, -1) >= 0 && ParseIntTextOr(dimensionCell, -1) >= 0;
}

} // namespace gw
