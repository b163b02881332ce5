/*
 * Adds outside frames to a frame list through the same grid and checks the editor uses.
 * MergeFrames loads the list into a FrameGrid, and if it would not pass OK it throws before
 * anything changes. Each frame is then refused for its identifier width or for lack of room,
 * skipped as a duplicate, or written into the next empty row. The finished grid is checked again,
 * and SaveMergedFrames writes it only when at least one frame was added.
 */
#include "gateway/frame_merge.h"

#include "common/errors.h"
#include "common/hex_text.h"
#include "common/parse_int.h"
#include "gateway/project_documents.h"
#include "gateway/swap_mask.h"

namespace gw {

namespace {

std::string WidthName(bool extended) {
    return extended ? "29-bit" : "11-bit";
}

// Gives "an 11-bit" but "a 29-bit".
std::string Article(bool extended) {
    return extended ? "a " : "an ";
}

// The list's frames as the editor's OK would check them; throws the first error.
void RequireSavable(FrameListKind kind, const FrameGrid& grid, CobIdWidth width) {
    // Range findings come before the unfit-character finding, so a bad Cob-ID or Dimension is what
    // gets thrown when both exist.
    Findings found = CheckFrameRows(kind, grid, width);
    if (std::optional<Finding> unfit = FirstUnfitFrameCell(grid))
        found.push_back(*unfit);
    ThrowFirst(found);
}

} // namespace

FrameEntry NewFrameEntry(FrameListKind kind, const NewFrame& f) {
    FrameEntry e;
    e.Cob_Id = CobIdText(static_cast<std::int32_t>(f.cobId));
    e.Dimension = std::to_string(f.length);
    e.Swap = SwapValueText(f.swap);
    if (kind == FrameListKind::Receive)
        e.Delete = "N";
    e.Mnemonic = f.mnemonic;
    return e;
}

FrameMerge MergeFrames(const FrameListDocument& list, CobIdWidth width,
                       const std::vector<NewFrame>& frames) {
    const FrameListKind kind = list.kind;
    const std::string document = frames::FileName(kind);
    FrameMerge merge(kind);
    const FrameLoadResult loaded = FillFrameGrid(list, merge.grid);
    RequireSavable(kind, merge.grid, width);
    const FrameColumns& col = merge.grid.Columns();
    // A document with more frames than the editor has rows is full: saving
    // it would keep only the first MaxFrameRows.
    int rows = loaded.framesInDocument > MaxFrameRows ? MaxFrameRows + 1 : loaded.framesShown;
    const bool extendedProject = width == CobIdWidth::Bits29;
    // rows is the last occupied row. Setting it to MaxFrameRows + 1 for an over-full document
    // makes every frame that is not a duplicate fail the room check.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const NewFrame& f = frames[i];
        const std::string cobId = CobIdText(static_cast<std::int32_t>(f.cobId));
        // The width check comes first, so a frame of the wrong width is refused even when its
        // Cob-ID is already in the list.
        if (f.extended != extendedProject) {
            merge.notes.push_back(f.origin + ": Cob-ID " + cobId + " is " + Article(f.extended) +
                                  WidthName(f.extended) + " identifier, the project uses " +
                                  WidthName(extendedProject) + " identifiers; not added");
            merge.refused = true;
            continue;
        }
        // The search covers the rows added earlier in this loop, so a second new frame with the
        // same Cob-ID is noted as already present. A duplicate only gets a note and does not set
        // refused.
        int existing = 0;
        for (int r = 1; r <= std::min(rows, MaxFrameRows) && existing == 0; ++r)
            if (ParseIntTextOr(merge.grid.Cell(col.cobId, r), -1) ==
                static_cast<std::int32_t>(f.cobId))
                existing = r;
        if (existing != 0) {
            merge.notes.push_back(f.origin + ": Cob-ID " + cobId + " is already in " + document +
                                  " (row " + std::to_string(existing) + "); left as it is");
            continue;
        }
        if (rows >= MaxFrameRows) {
            merge.notes.push_back(f.origin + ": Cob-ID " + cobId + " does not fit: " + document +
                                  " holds " + std::to_string(MaxFrameRows) +
                                  " frames at most; not added");
            merge.refused = true;
            continue;
        }
        // New frames take the rows right after the list's own, in the order of the frames.
        ++rows;
        merge.grid.SetRow(rows, NewFrameEntry(kind, f));
        merge.added.push_back({rows, i});
    }
    // This second check catches added frames the editor would reject, such as a length of 9 or an
    // unfit character in the mnemonic. It throws before any save.
    RequireSavable(kind, merge.grid, width);
    return merge;
}

void SaveMergedFrames(const FrameMerge& merge, const std::string& path) {
    // Notes alone never cause a write, so a merge that only found duplicates or refusals leaves
    // the file untouched.
    if (!merge.added.empty())
        SaveFrameDocument(merge.grid.Kind(), merge.grid, path);
}

} // namespace gw
