/*
 * Implements the frames command and simulate --log. TakeFramesOption and TakeReplayOption are
 * called from the caller's argument loop, filling one DeviceOptions and throwing UsageError for
 * bad values. Frames checks which options go together and reads the project's documents. It then
 * gathers new frames either from an EDS or DCF file (receive and send) or from a candump log
 * (receive only). It merges each non-empty list with MergeFrames before saving any, prints the
 * rows added and the notes, saves unless --dry-run, and picks the exit status. SimulateLog replays
 * a log through a GatewayMap and reports on it.
 */
#include "cli/cli_frames.h"

#include "canopen/device_frames.h"
#include "canopen/eds_file.h"
#include "cli/cli_commands.h"
#include "common/errors.h"
#include "gateway/frame_merge.h"
#include "gateway/project_documents.h"
#include "output/can_log.h"
#include "output/log_replay.h"

#include <ostream>

namespace gw::cli {

const char* const kFramesUsage =
    "Usage: sw40931-cli frames PROJECT_DIR --from-eds FILE [--node N] [--swap] [--all]\n"
    "                          [--dry-run]\n"
    "       sw40931-cli frames PROJECT_DIR --from-log FILE [--min-count N] [--dry-run]\n"
    "\n"
    "Appends frames to the receive list (sdo.xml) and the send list (pdo.xml) of\n"
    "PROJECT_DIR, as typed into the editors' empty rows and saved with their OK.\n"
    "\n"
    "--from-eds: FILE is the EDS or DCF file of a CANopen device. The PDOs the\n"
    "device transmits become receive frames, those it receives send frames: the\n"
    "COB-ID (sub-index 1 of the communication parameters), the length of the\n"
    "mapped objects rounded up to bytes, and their names as the mnemonic.\n"
    "With --node N (1 to 127) the file's DefaultValues count, the device as\n"
    "delivered, at node N ($NODEID). Without --node FILE must be a DCF: its\n"
    "node-ID ([DeviceComissioning] NodeID) and its configured values count, each\n"
    "ParameterValue before its DefaultValue. A PDO that is not valid (bit 31 of\n"
    "its COB-ID) is left out unless --all is given; so is a PDO that maps nothing.\n"
    "A PDO of more than 64 bits, or whose values make no COB-ID or mapping, is\n"
    "not added.\n"
    "--swap: CANopen sends values least significant byte first, the DP master\n"
    "reads them most significant byte first. Every mapped object of 2, 3 or 4\n"
    "bytes that starts on a byte boundary becomes a swap group, its bytes\n"
    "reversed on the way through. Without --swap the Swap is 0x00.\n"
    "\n"
    "--from-log: FILE is a recording of the bus as can-utils' candump -l writes\n"
    "it, such as (1700000000.123456) can0 181#1122334455667788, with or without\n"
    "a trailing R or T. Every identifier seen at least N times (--min-count,\n"
    "default 1) becomes a receive frame with the longest data length seen, in\n"
    "the order first seen. Remote, error and CAN FD frames are skipped.\n"
    "\n"
    "Every frame must have the project's identifier width (Can_Type of\n"
    "pargen.xml): a 29-bit identifier is not added to an 11-bit project, nor an\n"
    "11-bit one to a 29-bit project. A Cob-ID already in its list is left as it\n"
    "is; a list holds at most 30 frames. --dry-run prints the frames and writes\n"
    "nothing. What is left out, and why, goes to standard error.\n"
    "\n"
    "Exit status: 0 every frame is in its list (added, or there already); 3 added\n"
    "with frames left out for their identifier width, their length or want of\n"
    "room; 1 nothing was written: FILE is no EDS or DCF, names no PDO or holds\n"
    "no CAN frame, a list cannot be read or its editor's OK would refuse it as\n"
    "it stands, or no frame could be added; 2 usage error. PDOs that are not\n"
    "valid or map nothing, and identifiers seen too rarely, count as left out\n"
    "on purpose.\n";

namespace {

// Advances `i` onto the value, so the caller's loop does not read it again as an option. An option
// given as the last argument throws.
std::string NeedValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size())
        throw UsageError("option " + args[i] + " needs a value");
    return args[++i];
}

// Refuses a repeated option, as in "--node 5 --node 6".
template <class T> void Once(std::optional<T>& option, T value, const std::string& name) {
    if (option)
        throw UsageError("option " + name + " given twice");
    option = std::move(value);
}

// A whole decimal number from `least` to `most`.
std::optional<long> Number(const std::string& text, long least, long most) {
    // Only plain digits pass, so "+5", "-1" and " 5" are refused. At most nine digits keeps the
    // value below 1000000000, which stol can hold even in a 32-bit long.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long n = std::stol(text);
    if (n < least || n > most)
        return std::nullopt;
    return n;
}

// Holds pointers into the documents and frame vectors owned by Frames, so a ListChange is valid
// only while Frames runs.
struct ListChange {
    const FrameListDocument* list;
    const std::vector<NewFrame>* frames;
    FrameMerge merge;
};

// Each added row is read back from the merged grid, so the printed values are those that will be
// saved. The origin comes from the NewFrame the row was made from.
void PrintAdded(const FrameMerge& merge, const std::vector<NewFrame>& frames, std::ostream& out) {
    const std::string document = frames::FileName(merge.grid.Kind());
    for (const FrameMerge::Added& a : merge.added) {
        const FrameEntry e = merge.grid.Row(a.row);
        out << document << " row " << a.row << ": Cob-ID " << e.Cob_Id << ", Dimension "
            << e.Dimension << ", Swap " << e.Swap << ", Mnemonic \"" << e.Mnemonic << "\" ("
            << frames[a.frame].origin << ")\n";
    }
}

// Makes the counted noun, for example "1 frame" or "0 frames".
std::string FrameCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

} // namespace

// Returns false for a word that is not one of these options, so the caller can try other options
// or take it as positional.
bool TakeFramesOption(DeviceOptions& o, const std::vector<std::string>& args, std::size_t& i) {
    const std::string& s = args[i];
    if (s == "--from-eds") {
        Once(o.eds, NeedValue(args, i), s);
    } else if (s == "--from-log") {
        Once(o.log, NeedValue(args, i), s);
    } else if (s == "--node") {
        const std::string v = NeedValue(args, i);
        const std::optional<long> n = Number(v, 1, 127);
        if (!n)
            throw UsageError("'" + v + "' is not a node-ID from 1 to 127");
        // The range check above has already bounded the value to 1 to 127, so the cast to int
        // cannot lose anything.
        Once(o.node, static_cast<int>(*n), s);
    } else if (s == "--min-count") {
        const std::string v = NeedValue(args, i);
        // The upper bound matches the nine-digit limit in Number.
        const std::optional<long> n = Number(v, 1, 999999999);
        if (!n)
            throw UsageError("'" + v + "' is not a count of 1 or more");
        Once(o.minCount, static_cast<std::size_t>(*n), s);
    } else if (s == "--swap") {
        // The flags take no value and are not checked with Once, so repeating one is harmless.
        o.swap = true;
    } else if (s == "--all") {
        o.all = true;
    } else if (s == "--dry-run") {
        o.dryRun = true;
    } else {
        return false;
    }
    return true;
}

bool TakeReplayOption(DeviceOptions& o, const std::vector<std::string>& args, std::size_t& i) {
    const std::string& name = args[i];
    if (name != "--log")
        return false;
    Once(o.replay, NeedValue(args, i), name);
    return true;
}

int Frames(const std::string& dir, const DeviceOptions& o, std::ostream& out, std::ostream& err) {
    // Exactly one source must be given; both or neither is a usage error.
    if (o.eds.has_value() == o.log.has_value())
        throw UsageError("give either --from-eds or --from-log");
    if (o.log && (o.node || o.swap || o.all))
        throw UsageError("--node, --swap and --all go with --from-eds");
    if (o.eds && o.minCount)
        throw UsageError("--min-count goes with --from-log");

    const ProjectDocuments docs = ReadProjectDocuments(dir);
    // The project's identifier width, read from its parameters, decides which frames MergeFrames
    // accepts.
    const CobIdWidth width = CobIdWidthOf(docs.parameters);
    std::vector<std::string> notes;
    // Set when a frame is left out for its width, its length or lack of room. This decides between
    // exit statuses 3 and 1.
    bool refused = false;
    std::vector<NewFrame> receive, send;
    if (o.eds) {
        const EdsFile file = EdsFile::Read(*o.eds);
        // Without --node, the file must carry its own commissioned node-ID, as a DCF does.
        if (!o.node && !file.CommissionedNodeId())
            throw DeviceFileError("'" + *o.eds +
                                  "' is an EDS without a node-ID ([DeviceComissioning] NodeID): "
                                  "give the device's node with --node N");
        // The node from --node, if given, is passed to the reader.
        const DevicePdos pdos = ReadDevicePdos(file, {o.node});
        if (pdos.pdos.empty())
            throw DeviceFileError("'" + *o.eds +
                                  "' names no PDO (no object 0x1400 to 0x1BFF); nothing written");
        DeviceFrames device = FramesOfPdos(pdos, {o.swap, o.all});
        notes = std::move(device.notes);
        refused = device.refused;
        receive = std::move(device.receive);
        send = std::move(device.send);
        out << *o.eds << ": node " << pdos.node << ", " << pdos.pdos.size()
            << (pdos.pdos.size() == 1 ? " PDO\n" : " PDOs\n");
    } else {
        IdentifierTally tally;
        // Each data frame of the log is counted per identifier through the callback.
        const CanLogSkipped skipped = ReadCanLog(*o.log, [&](const CanFrame& f) { tally.Add(f); });
        notes = SkippedNotes(skipped);
        // The notes are printed before the throw, which would otherwise drop them.
        if (tally.Frames() == 0) {
            for (const std::string& n : notes)
                err << n << "\n";
            throw DeviceFileError("'" + *o.log +
                                  "' holds no CAN data frame of a can-utils log; nothing written");
        }
        // Without --min-count, every identifier seen once or more becomes a frame.
        LogFrames logged = FramesOfLog(tally, o.minCount.value_or(1));
        notes.insert(notes.end(), logged.notes.begin(), logged.notes.end());
        receive = std::move(logged.frames);
        // For example, "bus.log: 12 frames of 3 identifiers".
        out << *o.log << ": " << FrameCount(tally.Frames()) << " of " << tally.Identifiers().size()
            << (tally.Identifiers().size() == 1 ? " identifier\n" : " identifiers\n");
    }

    // Both lists are merged before either is written: a list that cannot
    // take the frames leaves the other untouched too.
    std::vector<ListChange> changes;
    // Receive comes before send. An empty list is skipped, so its document is neither merged nor
    // saved.
    for (const auto& [kind, frames] :
         {std::pair{FrameListKind::Receive, &receive}, std::pair{FrameListKind::Send, &send}}) {
        if (frames->empty())
            continue;
        const FrameListDocument& list = docs.List(kind);
        changes.push_back({&list, frames, MergeFrames(list, width, *frames)});
    }
    // All rows and notes are printed before anything is saved.
    for (const ListChange& change : changes) {
        PrintAdded(change.merge, *change.frames, out);
        notes.insert(notes.end(), change.merge.notes.begin(), change.merge.notes.end());
        refused = refused || change.merge.refused;
    }
    for (const std::string& n : notes)
        err << n << "\n";

    std::string summary;
    bool added = false;
    // Only lists that gained rows are saved. With --dry-run, the summary is built the same way but
    // nothing is written.
    for (const ListChange& change : changes) {
        if (change.merge.added.empty())
            continue;
        added = true;
        if (!o.dryRun)
            SaveMergedFrames(change.merge, change.list->path);
        summary += (summary.empty() ? "" : " and ") + FrameCount(change.merge.added.size()) +
                   " to " + frames::FileName(change.merge.grid.Kind());
    }
    if (summary.empty())
        out << "No frame added\n";
    else if (o.dryRun)
        out << "Would add " << summary << " (--dry-run: nothing written)\n";
    else
        out << "Added " << summary << "\n";
    // Nothing refused gives 0, even when every frame was already present. Something refused gives
    // 3 when at least one frame was added, and 1 when none was.
    if (!refused)
        return kExitOk;
    return added ? kExitLeftOut : kExitInvalid;
}

// The skipped notes go to `err` first. An empty log returns kExitInvalid before any summary is
// printed.
int SimulateLog(const GatewayMap& map, const std::string& file, std::ostream& out,
                std::ostream& err) {
    const LogReplay replay = ReplayCanLog(map, file);
    for (const std::string& n : SkippedNotes(replay.skipped))
        err << n << "\n";
    if (replay.frames == 0) {
        err << kProgram << " simulate: '" << file
            << "' holds no CAN data frame of a can-utils log\n";
        return kExitInvalid;
    }
    // The summary is printed before the ignored check, so it appears even when the status is
    // kExitInvalid.
    out << LogReplayText(replay);
    // A non-zero count of ignored identifiers makes the exit status kExitInvalid.
    if (const std::size_t ignored = replay.Ignored()) {
        err << FrameCount(ignored) << " of the receive list's identifiers ignored (see the rows)\n";
        return kExitInvalid;
    }
    return kExitOk;
}

} // namespace gw::cli
