/*
 * Reads, checks, orders and writes the EMCY word document. Each row holds an index, a subindex, an
 * ext_data flag choosing the CanA (0) or CanB (1) tab, a devid, and three texts (_b0, _b1,
 * _poscomp) for each bit. Loading puts words into their tab and numbers them by position there;
 * rows with any other flag are skipped. Writing sorts each tab by the integers of devid, index and
 * subindex, and prints CanA before CanB with the flag taken from the tab. The CSV export puts the
 * flag after devid, while the sheet and the document put it before.
 */
#include "bridge/emcy_word.h"

#include "bridge/save_order.h"
#include "common/file_io.h"
#include "common/parse_int.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"

namespace gw {

namespace {

constexpr const char* kParts[] = {"_b0", "_b1", "_poscomp"};

std::string& Part(ClEbm& bit, int part) {
    // Part 0 is b0, 1 is b1, and any other value poscomp, matching the order of kParts.
    return part == 0 ? bit.b0 : part == 1 ? bit.b1 : bit.poscomp;
}
const std::string& Part(const ClEbm& bit, int part) {
    return part == 0 ? bit.b0 : part == 1 ? bit.b1 : bit.poscomp;
}

// The tab of a flag; nullopt for a flag that names neither.
std::optional<WordTab> TabOfFlag(int flag) {
    if (flag == 0)
        return WordTab::CanA;
    if (flag == 1)
        return WordTab::CanB;
    return std::nullopt;
}

// The word from 52 values in document attribute order (the flag at 2 is skipped).
TClWEmcy WordFromValues(const std::vector<std::string>& v) {
    TClWEmcy w;
    // Needs at least 4 + 3 * kBits values. Value 2, the flag, is skipped because the caller picks
    // the tab from it separately.
    w.index_addrm = v[0];
    w.subindex = v[1];
    w.devid = v[3];
    for (int k = 0; k < emcyword::kBits; ++k)
        for (int p = 0; p < 3; ++p)
            Part(w.bits[static_cast<std::size_t>(k)], p) =
                v[static_cast<std::size_t>(4 + 3 * k + p)];
    return w;
}

} // namespace

std::string BitAttribute(int bit, const char* part) {
    // For example (3, "_b1") gives "bit3_b1".
    return "bit" + std::to_string(bit) + part;
}

std::string PackPoscomp(std::int64_t high, std::int64_t low) {
    // For example high 2 and low 5 give 37. High -1 and low 0 give -16, which wraps to 65520. Low
    // must stay 0 to 15 to unpack unchanged: (1, 20) gives 36, which unpacks as (2, 4).
    std::int64_t v = (high * 16 + low) % 65536;
    if (v < 0)
        v += 65536;
    return std::to_string(v);
}

EmcyBytes UnpackPoscomp(const std::string& poscomp) {
    std::int64_t v = ParseIntText(poscomp) % 65536;
    if (v < 0)
        v += 65536;
    // "37" unpacks to high 2 and low 5. "65520" unpacks to high 4095 and low 0, since the high
    // part keeps every bit above the low four.
    return {static_cast<int>(v / 16), static_cast<int>(v % 16)};
}

int NextWordNumber(const std::vector<WordItem>& tab) {
    // Follows the last item's number rather than the tab's size, so the two differ once the
    // numbers are not 0, 1, 2 ...
    return tab.empty() ? 0 : tab.back().number + 1;
}

void AppendWord(EmcyWords& words, WordTab tab, TClWEmcy word) {
    // The number is the tab's size before the push, so loaded and imported words in each tab are
    // numbered 0, 1, 2 ...
    const int number = static_cast<int>(words[tab].size());
    words[tab].push_back({number, std::move(word)});
}

BridgeLoad LoadEmcyWords(const std::string& path, EmcyWords& words, const ProgressHooks* progress) {
    using namespace emcyword;
    words.Clear();
    return ReadEntries(
        path,
        [&](pugi::xml_node row) {
            const std::optional<WordTab> tab =
                TabOfFlag(ParseIntText(RequiredAttribute(row, kExtData)));
            if (!tab)
                return;
            // v[2] stays empty because WordFromValues never reads it. Missing attributes become ""
            // here, with no zeros put in.
            std::vector<std::string> v(kFieldCount);
            v[0] = AttributeText(row, kIndex).value_or("");
            v[1] = AttributeText(row, kSubindex).value_or("");
            v[3] = AttributeText(row, kDevId).value_or("");
            for (int k = 0; k < kBits; ++k)
                for (int p = 0; p < 3; ++p)
                    v[static_cast<std::size_t>(4 + 3 * k + p)] =
                        AttributeText(row, BitAttribute(k, kParts[p]).c_str()).value_or("");
            AppendWord(words, *tab, WordFromValues(v));
        },
        progress,
        [&](std::size_t entries) {
            // Either tab may take them all; what is not filled is never touched.
            for (auto& tab : words.tabs)
                tab.reserve(entries);
        });
}

bool EmcyWordAccepted(const std::string& index, const std::string& subindex,
                      const std::string& devid, const std::vector<WordItem>& tab, int self) {
    // All three keys must be non-empty. A clash needs an exact text match on all three, so "10"
    // and "010" do not clash.
    if (index.empty() || subindex.empty() || devid.empty())
        return false;
    for (std::size_t i = 0; i < tab.size(); ++i) {
        const TClWEmcy& w = tab[i].word;
        // `self` is the tab index of the word being changed and is excluded from the comparison.
        // Any value that is no index, such as -1, checks a new word against the whole tab.
        if (static_cast<int>(i) != self && w.index_addrm == index && w.subindex == subindex &&
            w.devid == devid)
            return false;
    }
    return true;
}

namespace {

std::string BuildEmcyWordDocumentText(const EmcyWords& words, const EntrySink& sink) {
    using namespace emcyword;
    // Every key is read before anything is built: a bad key writes nothing.
    std::array<std::vector<std::size_t>, 2> orders;
    // Keys are devid, then index, then subindex, all parsed before the document is started, so a
    // bad key writes nothing.
    for (std::size_t t = 0; t < 2; ++t) {
        std::vector<std::array<std::int64_t, 3>> keys;
        for (const WordItem& item : words.tabs[t])
            keys.push_back({ParseIntText(item.word.devid), ParseIntText(item.word.index_addrm),
                            ParseIntText(item.word.subindex)});
        orders[t] = SaveOrder(keys, kKeyCeiling, EqualKeys::LaterFirst);
    }
    EntryDocumentText doc(kSheetName, orders[0].size() + orders[1].size(), sink);
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t i : orders[t]) {
            const TClWEmcy& w = words.tabs[t][i].word;
            pugi::xml_node row = doc.Append(kRow);
            row.append_attribute(kIndex).set_value(w.index_addrm.c_str());
            row.append_attribute(kSubindex).set_value(w.subindex.c_str());
            // The flag comes from the tab being written, and the attribute order index, subindex,
            // ext_data, devid matches EmcyWordColumnNames.
            row.append_attribute(kExtData).set_value(t == 0 ? "0" : "1");
            row.append_attribute(kDevId).set_value(w.devid.c_str());
            for (int k = 0; k < kBits; ++k) {
                for (int p = 0; p < 3; ++p) {
                    const std::string name = BitAttribute(k, kParts[p]);
                    const std::string& text = Part(w.bits[static_cast<std::size_t>(k)], p);
                    // A text XML cannot hold throws, with a label naming tab, stored word number
                    // and attribute, such as "CanA, W3, bit0_poscomp".
                    RequireXmlText(text, [&] {
                        return std::string(t == 0 ? "CanA" : "CanB") + ", W" +
                               std::to_string(words.tabs[t][i].number) + ", " + name;
                    });
                    row.append_attribute(name.c_str()).set_value(text.c_str());
                }
            }
        }
    }
    return doc.Finish();
}

} // namespace

std::string EmcyWordDocumentText(const EmcyWords& words) {
    return BuildEmcyWordDocumentText(words, {});
}

void WriteEmcyWordDocument(const EmcyWords& words, AtomicFileWriter& out) {
    BuildEmcyWordDocumentText(words, [&out](std::string_view text) { out.Write(text); });
}

void SaveEmcyWords(const std::string& path, const EmcyWords& words) {
    AtomicFileWriter out(path);
    WriteEmcyWordDocument(words, out);
    // Commit is reached only when the whole document was written without a throw.
    out.Commit();
}

std::vector<CsvLine> EmcyWordCsvLines(const EmcyWords& words) {
    std::vector<CsvLine> lines;
    for (std::size_t t = 0; t < 2; ++t) {
        for (const WordItem& item : words.tabs[t]) {
            const TClWEmcy& w = item.word;
            // Export keeps tab order, not save order, and puts the flag fourth, after devid.
            std::vector<std::string> line{w.index_addrm, w.subindex, w.devid, t == 0 ? "0" : "1"};
            for (const ClEbm& bit : w.bits)
                for (int p = 0; p < 3; ++p)
                    line.push_back(Part(bit, p));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

CsvLine EmcyWordColumnNames() {
    using namespace emcyword;
    CsvLine names{kIndex, kSubindex, kExtData, kDevId};
    for (int k = 0; k < kBits; ++k)
        for (const char* part : kParts)
            names.push_back(BitAttribute(k, part));
    return names;
}

std::vector<CsvLine> EmcyWordSheetLines(const EmcyWords& words) {
    std::vector<CsvLine> lines = EmcyWordCsvLines(words);
    for (CsvLine& line : lines)
        std::swap(line[2], line[3]); // the flag before the ID, as the sheet has them
    lines.insert(lines.begin(), EmcyWordColumnNames());
    return lines;
}

SheetImporter EmcyWordImporter(EmcyWords& words) {
    SheetImporter importer;
    importer.sheetName = emcyword::kSheetName;
    importer.fieldCount = emcyword::kFieldCount;
    // Field 2 is the tab flag. The record arrives in sheet order, the same order WordFromValues
    // expects.
    importer.codeField = 2;
    importer.titles = {TitleOfColumns(EmcyWordColumnNames())};
    importer.clear = [&words] { words.Clear(); };
    importer.place = [&words](const SheetRecord& fields) -> RecordOutcome {
        const std::optional<WordTab> tab = TabOfFlag(ParseIntText(fields[2]));
        // An unknown flag drops the record with a reason naming column C, rather than ending the
        // import.
        if (!tab)
            return {RecordFate::Dropped,
                    "its tab flag (column C) is neither 0 (CanA) nor 1 (CanB)"};
        AppendWord(words, *tab, WordFromValues(fields));
        return RecordFate::Placed;
    };
    return importer;
}

} // namespace gw
