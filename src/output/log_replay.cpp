/*
 * Replays a CAN log through the gateway's receive mapping. ReadCanLog hands each classic data
 * frame to a Replayer, which buffers frames and runs SimulateReceive once per batch of kBatch.
 * After each batch it merges the written DP input bytes into the running image. It then credits
 * each frame to the first receive entry with that Cob-ID, or, when no entry has it, to the tally
 * of other identifiers, and to the send-list tally as well when the send list uses it. Finish
 * flushes the last partial batch and hands back the result, which LogReplayText then puts into
 * words.
 */
#include "output/log_replay.h"

#include "common/hex_text.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace gw {

namespace {

// Frames handed to the data path at once: a recording may hold millions.
constexpr std::size_t kBatch = 4096;
// The most identifiers each summary line names.
constexpr std::size_t kIdentifiersShown = 10;

class Replayer {
public:
    // The DP input image starts at the map's input size. Each receive frame gets one entry, and
    // when a Cob-ID repeats, emplace keeps the index of its first entry.
    explicit Replayer(const GatewayMap& map) : map_(map) {
        replay_.inputs.resize(map.inputBytes);
        for (const GatewayFrame& g : map.receive) {
            ReplayedEntry e;
            e.row = g.row;
            e.cobId = g.cobId;
            replay_.receive.push_back(std::move(e));
            first_.emplace(g.cobId, replay_.receive.size() - 1); // the first entry counts
        }
        for (const GatewayFrame& g : map.send)
            send_.insert(g.cobId);
        batch_.reserve(kBatch);
    }

    void Add(const CanFrame& f) {
        batch_.push_back(f);
        if (batch_.size() == kBatch)
            Flush();
    }

    // Flushes the last partial batch before the result is moved out, so Finish is meant to be
    // called once, as the last call.
    LogReplay Finish(CanLogSkipped skipped) {
        Flush();
        replay_.skipped = std::move(skipped);
        return std::move(replay_);
    }

private:
    void Flush() {
        if (batch_.empty())
            return;
        // Merges this batch into the running image: an entry that tests false leaves the byte from
        // earlier batches in place.
        const ReceiveOutcome out = SimulateReceive(map_, batch_);
        // A later frame overwrites what an earlier one wrote, batch after batch.
        for (std::size_t k = 0; k < out.inputs.size() && k < replay_.inputs.size(); ++k)
            if (out.inputs[k])
                replay_.inputs[k] = out.inputs[k];
        for (std::size_t i = 0; i < batch_.size(); ++i) {
            const CanFrame& f = batch_[i];
            ++replay_.frames;
            // Notes are indexed by the frame's position in the batch, the same index `i` used
            // here.
            const auto entry = first_.find(f.id);
            if (entry == first_.end()) {
                replay_.others.Add(f);
                if (send_.count(f.id))
                    replay_.sendList.Add(f);
                continue;
            }
            ReplayedEntry& e = replay_.receive[entry->second];
            if (i < out.notes.size() && out.notes[i].used) {
                ++e.seen;
                e.last = f.data;
            } else {
                ++e.ignored;
                // A frame with no note counts as ignored with an empty reason.
                e.lastIgnored = i < out.notes.size() ? out.notes[i].text : std::string();
            }
        }
        batch_.clear();
    }

    const GatewayMap& map_;
    LogReplay replay_;
    std::unordered_map<std::uint32_t, std::size_t> first_;
    std::unordered_set<std::uint32_t> send_;
    std::vector<CanFrame> batch_;
};

// "once" for 1, otherwise "n times", 0 included.
std::string Times(std::size_t n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

std::string HexData(const std::vector<std::uint8_t>& data) {
    return data.empty() ? "no data" : HexBytesText(data);
}

} // namespace

// Sums the ignored counts over every receive entry; frames of identifiers outside the receive list
// are not included.
std::size_t LogReplay::Ignored() const {
    std::size_t n = 0;
    for (const ReplayedEntry& e : receive)
        n += e.ignored;
    return n;
}

LogReplay ReplayCanLog(const GatewayMap& map, std::istream& log) {
    Replayer r(map);
    // Frames reach the replayer in log order, so the last frame of an identifier sets its `last`
    // data.
    CanLogSkipped skipped = ReadCanLog(log, [&](const CanFrame& f) { r.Add(f); });
    return r.Finish(std::move(skipped));
}

LogReplay ReplayCanLog(const GatewayMap& map, const std::string& path) {
    Replayer r(map);
    CanLogSkipped skipped = ReadCanLog(path, [&](const CanFrame& f) { r.Add(f); });
    return r.Finish(std::move(skipped));
}

std::string LogReplayText(const LogReplay& r) {
    std::string out =
        std::to_string(r.frames) + (r.frames == 1 ? " CAN frame" : " CAN frames") + " replayed\n";
    for (const ReplayedEntry& e : r.receive) {
        out += "receive row " + std::to_string(e.row) + "  " +
               CobIdText(static_cast<std::int32_t>(e.cobId)) + "  ";
        // An entry never used shows "never seen" even when some of its frames were ignored; the
        // ignored part is still appended after it.
        out += e.seen == 0 ? "never seen" : "seen " + Times(e.seen) + ", last " + HexData(e.last);
        if (e.ignored > 0)
            out += "; " + Times(e.ignored) + " ignored, the last: " + e.lastIgnored;
        out += "\n";
    }
    const std::size_t others = r.others.Frames();
    if (others > 0) {
        out += "Not in the receive list: " + std::to_string(others) +
               (others == 1 ? " frame of " : " frames of ") +
               std::to_string(r.others.Identifiers().size()) +
               (r.others.Identifiers().size() == 1 ? " identifier: " : " identifiers: ") +
               r.others.Summary(kIdentifiersShown) + "\n";
        // Send-list identifiers are named only inside the line about other identifiers, since each
        // of them is also counted there.
        if (r.sendList.Frames() > 0)
            out += "  of which the send list's own identifiers: " +
                   r.sendList.Summary(kIdentifiersShown) + "\n";
    }
    // An empty input image means the map has no input bytes.
    if (r.inputs.empty())
        out += "DP inputs: none (the receive list is empty)\n";
    else
        out += "DP inputs (" + std::to_string(r.inputs.size()) + " bytes) after the last frame:\n" +
               DpInputsText(r.inputs);
    return out;
}

} // namespace gw
