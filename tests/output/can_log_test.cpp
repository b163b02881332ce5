/*
 * Checks the reader for CAN bus logs in the can-utils line format. ReadCanLog calls back once for
 * each data frame and returns counts of the lines it skipped, split into remote, error, CAN FD and
 * unreadable, with the unreadable lines quoted. IdentifierTally collects the frames by identifier,
 * and FramesOfLog turns that tally into new frames for a frame list, with notes on what it left
 * out.
 */
#include "output/can_log.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using gw::CanFrame;

// Holds the result of one read: the frames passed to the callback and the skip counts the reader
// returns.
struct Read {
    std::vector<CanFrame> frames;
    gw::CanLogSkipped skipped;
};

Read ReadText(const std::string& text) {
    Read r;
    std::istringstream in(text);
    r.skipped = gw::ReadCanLog(in, [&](const CanFrame& f) { r.frames.push_back(f); });
    return r;
}

TEST(CanLog, ReadsTheLinesOfCandumpAndPythonCan) {
    // A line is a parenthesised timestamp, an interface, ID#DATA and an optional R or T flag, and
    // a trailing carriage return is accepted. Three hex digits give an 11-bit identifier and eight
    // give an extended one, while 800 or four digits are unreadable. A blank line counts neither
    // as a frame nor as a skip.
    const struct {
        const char* line;
        std::optional<CanFrame> frame;
        const char* skippedAs; // "" for a frame or nothing
    } cases[] = {
        {"(1700000000.123456) can0 181#1122334455667788",
         CanFrame{0x181, false, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}, ""},
        {"(1700000000.123456) can0 181#1122 R", CanFrame{0x181, false, {0x11, 0x22}}, ""},
        {"(0.0) vcan1 18FF0005#01 T\r", CanFrame{0x18FF0005, true, {0x01}}, ""},
        {"(0.0) can0 080#", CanFrame{0x080, false, {}}, ""},
        {"   ", std::nullopt, ""},
        {"(0.0) can0 181#R", std::nullopt, "remote"},
        {"(0.0) can0 181#R8 R", std::nullopt, "remote"},
        {"(0.0) can0 20000080#0000000000000000", std::nullopt, "error"},
        {"(0.0) can0 20000080#", std::nullopt, "error"},
        {"(0.0) can0 181##1000102030405060708090A0B R", std::nullopt, "fd"},
        {"(0.0) can0 1810#00", std::nullopt, "unreadable"},
        {"(0.0) can0 181#112233445566778899", std::nullopt, "unreadable"},
        {"(0.0) can0 800#00", std::nullopt, "unreadable"},
        {"can0 181#00", std::nullopt, "unreadable"},
        {"(0.0) can0 181#00 X", std::nullopt, "unreadable"},
        {"181#00", std::nullopt, "unreadable"},
    };
    for (const auto& c : cases) {
        // Each line is read on its own with a line end added, so every counter must be zero except
        // the one the case names.
        const Read r = ReadText(std::string(c.line) + "\n");
        const std::string kind = c.skippedAs;
        EXPECT_EQ(r.frames.size(), c.frame ? 1u : 0u) << c.line;
        if (c.frame && !r.frames.empty()) {
            EXPECT_EQ(r.frames[0], *c.frame) << c.line;
        }
        EXPECT_EQ(r.skipped.remote, kind == "remote" ? 1u : 0u) << c.line;
        EXPECT_EQ(r.skipped.error, kind == "error" ? 1u : 0u) << c.line;
        EXPECT_EQ(r.skipped.fd, kind == "fd" ? 1u : 0u) << c.line;
        EXPECT_EQ(r.skipped.unreadable, kind == "unreadable" ? 1u : 0u) << c.line;
    }
}

TEST(CanLog, ALineOfAnyLengthCostsNoMoreThanItsStart) {
    // 10 << 20 puts 10 MiB of one character on a single line. The reader must still find the
    // frames on both sides of it and quote only the first 60 characters, followed by '...'.
    const std::string huge(10 << 20, 'A');
    const Read r = ReadText("(0.0) can0 181#01\n" + huge + "\n(0.1) can0 182#02");
    ASSERT_EQ(r.frames.size(), 2u); // the last line has no line end
    EXPECT_EQ(r.frames[1].id, 0x182u);
    ASSERT_EQ(r.skipped.unreadableLines.size(), 1u);
    EXPECT_EQ(r.skipped.unreadableLines[0],
              "line 2: '" + std::string(60, 'A') + "...' is no frame of a can-utils log; skipped");
    // The 20 empty lines are not counted as skips; of the seven unreadable lines, the last note
    // counts the 2 that are not listed one by one.
    const Read many = ReadText(std::string(20, '\n') + "x\ny\nz\nv\nw\nq\nr\n");
    EXPECT_EQ(gw::SkippedNotes(many.skipped).back(), "2 further lines that are no frame skipped");
}

// The fixture python-can wrote: identifiers in the order first seen, the
// longest length of each, what cannot be a frame told.
TEST(CanLog, FramesOfTheRecordedBus) {
    gw::IdentifierTally tally;
    // The recorded log holds one remote line, one error line and one CAN FD line among its 64
    // frames.
    const gw::CanLogSkipped skipped = gw::ReadCanLog(gwtest::DataPath("canopen/bus_node5.log"),
                                                     [&](const CanFrame& f) { tally.Add(f); });
    EXPECT_EQ(gw::SkippedNotes(skipped),
              std::vector<std::string>{"1 remote frame, 1 error frame, 1 CAN FD frame skipped"});
    EXPECT_EQ(tally.Frames(), 64u);

    // With a minimum of one sighting, identifiers come in the order first seen, each with the
    // longest length seen; 080 is left out because it only ever came without data.
    const gw::LogFrames all = gw::FramesOfLog(tally, 1);
    std::vector<std::tuple<std::uint32_t, bool, int>> frames;
    for (const gw::NewFrame& f : all.frames)
        frames.emplace_back(f.cobId, f.extended, f.length);
    EXPECT_EQ(frames, (std::vector<std::tuple<std::uint32_t, bool, int>>{{0x000, false, 2},
                                                                         {0x185, false, 7},
                                                                         {0x285, false, 5},
                                                                         {0x186, false, 6},
                                                                         {0x705, false, 1},
                                                                         {0x205, false, 2},
                                                                         {0x18FF0005, true, 4}}));
    EXPECT_EQ(all.notes, (std::vector<std::string>{
                             "identifier 080: seen only without data; left out",
                             "identifier 186: data lengths 4 to 6 seen; the frame takes 6"}));

    // A minimum of four sightings drops 000 and 18FF0005, which leaves five of the seven
    // identifiers.
    const gw::LogFrames often = gw::FramesOfLog(tally, 4);
    EXPECT_EQ(often.frames.size(), 5u);
    EXPECT_EQ(often.notes.back(), "2 identifiers seen fewer than 4 times left out: 000, 18FF0005");
}

} // namespace
