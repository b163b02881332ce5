/*
 * Checks how new CAN frames are merged into a receive or send frame list. The fixture writes a
 * list document for the chosen kind and reads it back. MergeFrames then returns the grid, the rows
 * it added with the index of each one's source frame, a note for each frame it left out, and a
 * refused flag. SaveMergedFrames writes that result over the list's file. The tests pin the note
 * texts, the thirty-row limit and the identifier-width rule, and they check that a list the editor
 * would refuse throws instead of being merged.
 */
#include "gateway/frame_merge.h"

#include "common/errors.h"
#include "gateway/project_documents.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using gw::FrameEntry;
using gw::FrameListKind;
using gw::NewFrame;

const gw::CobIdWidth k11 = gw::CobIdWidth::Bits11;
const gw::CobIdWidth k29 = gw::CobIdWidth::Bits29;

// Builds a frame whose origin is 'frame' followed by the identifier in decimal, so 0x181 appears
// as 'frame 385' in notes; swap 0xA0 and mnemonic 'm' are the values an added row then carries.
NewFrame Frame(std::uint32_t id, int length, bool extended = false) {
    NewFrame f;
    f.origin = "frame " + std::to_string(id);
    f.cobId = id;
    f.extended = extended;
    f.length = length;
    f.swap = 0xA0;
    f.mnemonic = "m";
    return f;
}

class FrameMerge : public ::testing::Test {
protected:
    // Wraps the rows in the kind's root and list elements, writes them to the kind's file in the
    // temp folder and reads that file back, so each test merges into a document that exists on
    // disk.
    gw::FrameListDocument List(const std::string& rows,
                               FrameListKind kind = FrameListKind::Receive) {
        const std::string path = dir / gw::frames::FileName(kind);
        gwtest::WriteFile(path, std::string("<") + gw::frames::RootName(kind) + "><" +
                                    gw::frames::ListName(kind) + ">" + rows + "</" +
                                    gw::frames::ListName(kind) + "></" +
                                    gw::frames::RootName(kind) + ">");
        return gw::ReadFrameListDocument(kind, path);
    }
    // Produces rows with decimal Cob-IDs from 256 upward, each eight bytes long, so a test can
    // fill a list to a chosen size.
    static std::string Rows(int n) {
        std::string rows;
        for (int i = 0; i < n; ++i)
            rows +=
                "<row Cob_Id=\"" + std::to_string(0x100 + i) + "\" Dimension=\"8\" Mnemonic=\"\"/>";
        return rows;
    }
    gwtest::TempDir dir;
};

// The list's own rows are saved as the editor's OK saves them after loading
// them (Cob-ID as shown, absent Swap and Delete as shown); the new frames
// follow, in their order.
TEST_F(FrameMerge, AppendsBehindTheListAsTheEditorSavesIt) {
    const gw::FrameListDocument list =
        List("<row Cob_Id=\"385\" Dimension=\"2\" Mnemonic=\"mine\"/>"
             "<row Cob_Id=\"$7ff\" Dimension=\"8\" Swap=\"0x1B\" Delete=\"Y\" Mnemonic=\"x\"/>");
    // The list's row 1 holds 385, which is $181, so Frame(0x181) only gets a note; Frame(0x185),
    // at input index 0, becomes row 3 behind the two rows already there.
    const gw::FrameMerge m = gw::MergeFrames(list, k11, {Frame(0x185, 7), Frame(0x181, 4)});
    ASSERT_EQ(m.added.size(), 1u);
    EXPECT_EQ(m.added[0].row, 3);
    EXPECT_EQ(m.added[0].frame, 0u);
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_EQ(m.notes[0], "frame 385: Cob-ID $181 is already in sdo.xml (row 1); left as it is");
    // A duplicate on its own does not set refused; in the next tests a frame that does not fit, or
    // has the wrong width, does set it.
    EXPECT_FALSE(m.refused);
    gw::SaveMergedFrames(m, list.path);
    EXPECT_EQ(gwtest::ReadFile(list.path),
              gw::FrameDocumentText(FrameListKind::Receive, {{"$181", "2", "0x00", "N", "mine"},
                                                             {"$7FF", "8", "0x1B", "Y", "x"},
                                                             {"$185", "7", "0xA0", "N", "m"}}));
}

TEST_F(FrameMerge, AListNeverGrowsPastThirtyFrames) {
    // The 28 rows leave two free rows: $201 goes to row 29 and $202 to row 30, the second $201
    // matches row 29, and $203 finds no room.
    const gw::FrameListDocument list = List(Rows(28), FrameListKind::Send);
    const gw::FrameMerge m = gw::MergeFrames(
        list, k11, {Frame(0x201, 1), Frame(0x202, 1), Frame(0x201, 1), Frame(0x203, 1)});
    ASSERT_EQ(m.added.size(), 2u);
    EXPECT_EQ(m.added[1].row, 30);
    EXPECT_TRUE(m.refused);
    EXPECT_EQ(m.notes, (std::vector<std::string>{
                           "frame 513: Cob-ID $201 is already in pdo.xml (row 29); left as it is",
                           "frame 515: Cob-ID $203 does not fit: pdo.xml holds 30 frames at most; "
                           "not added"}));
    // The row added to the send list keeps an empty Delete cell, whereas the receive rows of the
    // first test save it as N.
    EXPECT_EQ(m.grid.Row(30), (FrameEntry{"$202", "1", "0xA0", "", "m"}));

    // More frames than the editor shows: saving would lose the last ones.
    const gw::FrameListDocument full = List(Rows(31));
    const std::string before = gwtest::ReadFile(full.path);
    // Thirty-one rows are already past the limit, so even a single frame is refused, nothing is
    // added, and saving leaves the file byte for byte as it was.
    const gw::FrameMerge none = gw::MergeFrames(full, k11, {Frame(0x185, 1)});
    EXPECT_TRUE(none.added.empty());
    EXPECT_TRUE(none.refused);
    gw::SaveMergedFrames(none, full.path);
    EXPECT_EQ(gwtest::ReadFile(full.path), before);
}

TEST_F(FrameMerge, AFrameOfTheOtherIdentifierWidthIsNotAdded) {
    const gw::FrameListDocument list = List("");
    // With 11-bit identifiers the extended frame is left out and refused is set, while the 0x185
    // frame is still added; with 29-bit identifiers the roles swap and only the extended frame
    // lands in row 1.
    const gw::FrameMerge eleven =
        gw::MergeFrames(list, k11, {Frame(0x18FF0005, 8, true), Frame(0x185, 8)});
    EXPECT_EQ(eleven.notes, std::vector<std::string>{
                                "frame 419364869: Cob-ID $18FF0005 is a 29-bit identifier, the "
                                "project uses 11-bit identifiers; not added"});
    EXPECT_EQ(eleven.added.size(), 1u);
    EXPECT_TRUE(eleven.refused);
    const gw::FrameMerge twentyNine =
        gw::MergeFrames(list, k29, {Frame(0x18FF0005, 8, true), Frame(0x185, 8)});
    EXPECT_EQ(twentyNine.notes, std::vector<std::string>{
                                    "frame 389: Cob-ID $185 is an 11-bit identifier, the project "
                                    "uses 29-bit identifiers; not added"});
    EXPECT_EQ(twentyNine.grid.Row(1).Cob_Id, "$18FF0005");
}

// What the editor's OK would refuse stays as it is: nothing is written over it.
TEST_F(FrameMerge, AListTheEditorWouldRefuseIsLeftAlone) {
    // Each case is a list that the editor's OK would reject, and the exception text must match
    // exactly, trailing blank included.
    const struct {
        std::string rows;
        const char* message;
    } cases[] = {
        {"<row Cob_Id=\"$181\" Dimension=\"8\" Mnemonic=\"\"/><row Cob_Id=\"$800\" Dimension=\"8\" "
         "Mnemonic=\"\"/>",
         "sdo.xml: Error row 2!! CANOpen Cob-Id must be between 0x000 and 0x7FF. "},
        {"<row Cob_Id=\"$181\" Dimension=\"9\" Mnemonic=\"\"/>",
         "sdo.xml: Error row 1!! CANOpen Dimension must be between 1 and 8. "},
        {"<row Cob_Id=\"$181\" Dimension=\"8\"/>",
         "Could not convert attribute 'Mnemonic' of row 1 to text: the attribute is missing"},
    };
    for (const auto& c : cases) {
        const gw::FrameListDocument list = List(c.rows);
        try {
            gw::MergeFrames(list, k11, {Frame(0x185, 1)});
            ADD_FAILURE() << c.rows;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A document that is not well-formed XML fails with XmlError rather than with one of the
    // editor's messages.
    gwtest::WriteFile(dir / "sdo.xml", "<not well-formed");
    EXPECT_THROW(gw::MergeFrames(gw::ReadFrameListDocument(FrameListKind::Receive, dir / "sdo.xml"),
                                 k11, {Frame(0x185, 1)}),
                 gw::XmlError);
}

} // namespace
