#pragma once
// Frames that come from outside the editors (a device's data sheet, a bus
// recording) appended to a frame list as a user would type them into the
// editor's empty rows and press OK: the list's own frames stay as they are,
// a Cob-ID already there is not added again, and a list never grows past
// MaxFrameRows.
#include "gateway/frame_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

struct NewFrame {
    std::string origin; // what the notes call it: "TPDO1", "identifier 181"
    std::uint32_t cobId = 0;
    bool extended = false; // a 29-bit identifier
    int length = 0;        // 1 to 8
    std::uint8_t swap = 0;
    std::string mnemonic;
};

// The row a new frame takes: Cob-ID and Swap as the editor shows them, the
// Delete flag clear.
FrameEntry NewFrameEntry(FrameListKind kind, const NewFrame& frame);

struct FrameMerge {
    explicit FrameMerge(FrameListKind kind) : grid(kind) {}

    struct Added {
        int row = 0;           // in the grid
        std::size_t frame = 0; // the frame it came from
    };
    FrameGrid grid;                 // the list's frames, then the added ones
    std::vector<Added> added;       // in the order of the frames
    std::vector<std::string> notes; // frames not added, and why
    bool refused = false; // a frame was not added for its identifier width or for want of room
};

// Throws the list document's reading error, and a DocumentError naming the
// row when the list as it stands would not pass the editor's OK (so nothing
// is written over it).
FrameMerge MergeFrames(const FrameListDocument& list, CobIdWidth width,
                       const std::vector<NewFrame>& frames);

// Writes the merged list with the editor's save; nothing when no frame was added.
void SaveMergedFrames(const FrameMerge& merge, const std::string& path);

} // namespace gw
