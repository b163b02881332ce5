// A device's data sheet (EDS, DCF) or a bus recording from any bytes, taken
// as `frames --from-eds` and `--from-log` take them: never a crash, and every
// frame that comes out is one the editors' OK accepts (Cob-ID of its width,
// a length of 1 to 8, swap groups inside the frame, a mnemonic an XML
// document can hold and the cell shows). The first byte picks the kind: even
// a data sheet (and, with bit 1, the swap groups), odd a log; the second the
// node-ID, 0 for the DCF's own.
#include "canopen/device_frames.h"
#include "canopen/eds_file.h"
#include "common/errors.h"
#include "gateway/frame_merge.h"
#include "gateway/project_documents.h"
#include "gateway/swap_mask.h"
#include "output/can_log.h"
#include "xml/xml_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void CheckFrames(const std::vector<gw::NewFrame>& frames, gw::FrameListKind kind) {
    for (const gw::NewFrame& f : frames) {
        if (f.length < 1 || f.length > 8 || f.cobId > (f.extended ? 0x1FFFFFFFu : 0x7FFu))
            std::abort();
        for (const gw::SwapGroup& g : gw::SwapGroups(f.swap))
            if (g.last > f.length)
                std::abort();
        if (gw::FindUnfitXmlChar(f.mnemonic) || Characters(f.mnemonic) > gw::kMnemonicChars)
            std::abort();
    }
    // Into an empty list of each width, as the command merges them.
    const gw::FrameListDocument empty = gw::ReadFrameListDocument(kind, "/nonexistent/list.xml");
    for (gw::CobIdWidth width : {gw::CobIdWidth::Bits11, gw::CobIdWidth::Bits29}) {
        const gw::FrameMerge merge = gw::MergeFrames(empty, width, frames);
        if (merge.added.size() > static_cast<std::size_t>(gw::MaxFrameRows))
            std::abort();
        if (!gw::CheckFrameRows(kind, merge.grid, width).empty() ||
            gw::FirstUnfitFrameCell(merge.grid))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t kind = data[0];
    const int node = data[1] & 0x7F;
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (kind & 1) {
        std::istringstream in(text);
        gw::IdentifierTally tally;
        const gw::CanLogSkipped skipped =
            gw::ReadCanLog(in, [&](const gw::CanFrame& f) { tally.Add(f); });
        gw::SkippedNotes(skipped);
        CheckFrames(gw::FramesOfLog(tally, 1 + data[1] % 3).frames, gw::FrameListKind::Receive);
        return 0;
    }
    try {
        const gw::EdsFile file = gw::EdsFile::FromText(std::move(text), "fuzz.eds");
        const gw::DevicePdos pdos =
            gw::ReadDevicePdos(file, {node == 0 ? std::nullopt : std::optional<int>(node)});
        const gw::DeviceFrames frames = gw::FramesOfPdos(pdos, {(kind & 2) != 0, true});
        CheckFrames(frames.receive, gw::FrameListKind::Receive);
        CheckFrames(frames.send, gw::FrameListKind::Send);
    } catch (const gw::DeviceFileError&) {
    }
    return 0;
}
