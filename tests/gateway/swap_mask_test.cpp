/*
 * Checks the byte-swap mask helpers. Each of bits 7 to 1 joins one byte to its right-hand
 * neighbour: bit 7 joins bytes 1 and 2, and bit 1 joins bytes 7 and 8. Runs of joined bytes form
 * groups, labelled START, SWAP and END, and bit 0 takes part in no group. The tests also cover how
 * a button maps to a bit, the hex text, reading a grid cell, and when the swap dialog may open.
 */
#include "gateway/swap_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Labels(std::uint8_t mask) {
    std::vector<std::string> out;
    for (gw::SwapState s : gw::SwapStates(mask))
        out.push_back(gw::SwapStateLabel(s));
    return out;
}

TEST(SwapMask, LabelsGroupsOfNeighbouringBytes) {
    const std::string N = "NO SWAP", S = "START", W = "SWAP", E = "END";
    struct Case {
        std::uint8_t mask;
        std::vector<std::string> labels;
    };
    // 0xE0 sets bits 7, 6 and 5, which joins bytes 1 to 4 into one group; 0xA0 sets bits 7 and 5
    // with bit 6 clear, so bytes 1-2 and bytes 3-4 stay as two groups.
    const Case cases[] = {
        {0x00, {N, N, N, N, N, N, N, N}}, {0x80, {S, E, N, N, N, N, N, N}},
        {0xE0, {S, W, W, E, N, N, N, N}}, {0xA0, {S, E, S, E, N, N, N, N}},
        {0xFE, {S, W, W, W, W, W, W, E}}, {0x01, {N, N, N, N, N, N, N, N}},
        {0xFF, {S, W, W, W, W, W, W, E}}, {0x02, {N, N, N, N, N, N, S, E}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Labels(c.mask), c.labels) << gw::SwapValueText(c.mask);
    EXPECT_FALSE(gw::SwapStateIsMarked(gw::SwapState::NoSwap));
    for (auto s : {gw::SwapState::Start, gw::SwapState::Swap, gw::SwapState::End})
        EXPECT_TRUE(gw::SwapStateIsMarked(s));
}

TEST(SwapMask, GroupsComeFromBitsSevenToOneOnly) {
    // Bit 0 belongs to no byte: it makes no group and never stretches one.
    const struct {
        std::uint8_t mask;
        std::vector<gw::SwapGroup> groups;
        bool bitZero;
    } cases[] = {
        {0x00, {}, false},
        {0x01, {}, true},
        {0x80, {{1, 2}}, false},
        {0x25, {{3, 4}, {6, 7}}, true},
        {0x6F, {{2, 4}, {5, 8}}, true},
        {0x03, {{7, 8}}, true},
        {0xA0, {{1, 2}, {3, 4}}, false},
        {0xFE, {{1, 8}}, false},
        {0xFF, {{1, 8}}, true},
    };
    // In 0x6F bits 6 and 5 join bytes 2 to 4, and bits 3 to 1 join bytes 5 to 8; its bit 0 shows
    // only in SwapBitZeroSet.
    for (const auto& c : cases) {
        SCOPED_TRACE(gw::SwapValueText(c.mask));
        EXPECT_EQ(gw::SwapGroups(c.mask), c.groups);
        EXPECT_EQ(gw::SwapBitZeroSet(c.mask), c.bitZero);
    }
}

TEST(SwapMask, ButtonsFollowBitsSevenToOneAndButtonEightDoesNothing) {
    // Button n stands for bit 8 - n: button 1 is 0x80, button 7 is 0x02, and releasing button 2 on
    // 0xE0 clears bit 6, which leaves 0xA0.
    EXPECT_EQ(gw::ApplySwapButton(0x00, 1, true), 0x80);
    EXPECT_EQ(gw::ApplySwapButton(0x00, 7, true), 0x02);
    EXPECT_EQ(gw::ApplySwapButton(0xE0, 2, false), 0xA0);
    EXPECT_EQ(gw::ApplySwapButton(0x01, 3, true), 0x21); // a set bit 0 stays set
    // Button 8 would be bit 0, so pressing or releasing it leaves each of these masks unchanged,
    // and it never shows as down, not even on 0x01 or 0xFF.
    for (std::uint8_t mask : {0x00, 0x01, 0xFE, 0xFF}) {
        EXPECT_EQ(gw::ApplySwapButton(mask, 8, true), mask);
        EXPECT_EQ(gw::ApplySwapButton(mask, 8, false), mask);
        EXPECT_FALSE(gw::SwapButtonDown(mask, 8));
    }
    EXPECT_TRUE(gw::SwapButtonDown(0xA0, 1));
    EXPECT_FALSE(gw::SwapButtonDown(0xA0, 2));
    EXPECT_TRUE(gw::SwapButtonDown(0xA0, 3));
}

TEST(SwapMask, ValueTextAndCellReading) {
    EXPECT_EQ(gw::SwapValueText(0x00), "0x00");
    EXPECT_EQ(gw::SwapValueText(0xE0), "0xE0");
    EXPECT_EQ(gw::SwapValueText(0x0A), "0x0A");
    // An empty or unreadable cell reads as 0. A value wider than a byte keeps its low eight bits,
    // so 0x1FF gives 0xFF, and plain digits are decimal, so 160 gives 0xA0.
    EXPECT_EQ(gw::SwapMaskFromCell(""), 0x00);
    EXPECT_EQ(gw::SwapMaskFromCell("zz"), 0x00);
    EXPECT_EQ(gw::SwapMaskFromCell("0x01"), 0x01);
    EXPECT_EQ(gw::SwapMaskFromCell("0x1FF"), 0xFF);
    EXPECT_EQ(gw::SwapMaskFromCell("160"), 0xA0);
}

TEST(SwapMask, DialogOpensOnlyForNumericCobIdAndDimension) {
    // The dialog needs both cells to hold non-negative numbers; '-1', an empty cell or text keeps
    // it closed.
    EXPECT_TRUE(gw::SwapDialogAllowed("$181", "8"));
    EXPECT_TRUE(gw::SwapDialogAllowed("$FFF", "12")); // ranges are OK's business
    EXPECT_FALSE(gw::SwapDialogAllowed("", "8"));
    EXPECT_FALSE(gw::SwapDialogAllowed("$181", ""));
    EXPECT_FALSE(gw::SwapDialogAllowed("abc", "8"));
    EXPECT_FALSE(gw::SwapDialogAllowed("$181", "abc"));
    EXPECT_FALSE(gw::SwapDialogAllowed("-1", "8"));
}

} // namespace
