/*
 * Loads, checks, saves and imports the stored PDO entries of two sides. Loading first reads the
 * SDO access entries, then builds each side's PDO list from the PDO translation document,
 * numbering PDOs by position, then attaches each stored entry to the PDO its nrpdo names; entries
 * need the lists already in place. Saving refuses PDO numbers that nrpdo cannot hold, parses every
 * key, orders each side and writes side A before side B, either as returned text or streamed into
 * an atomic writer. MovedStoredEntries compares two sets of PDO lists to find the stored entries
 * whose position now names a different PDO.
 */
#include "bridge/stored_pdo.h"

#include "bridge/pdo_translation.h"
#include "bridge/save_order.h"
#include "bridge/sdo_access.h"
#include "common/errors.h"
#include "common/file_io.h"
#include "common/parse_int.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"

#include <algorithm>
#include <stdexcept>

namespace gw {

PdoSide SideOfTranslationCode(int enBypass) {
    // Only bit 1 decides: codes 2 and 3 give side B, codes 0 and 1 give side A.
    return (enBypass & 2) ? PdoSide::B : PdoSide::A;
}

void AddPdo(StoredPdos& model, PdoSide side, std::string cobid) {
    std::vector<TClPdo>& pdos = model[side].pdos;
    // The size is read before the push, so the first PDO of a side gets number 1, the second 2.
    pdos.push_back({std::move(cobid), static_cast<int>(pdos.size()) + 1, {}});
}

PdoSide SideOfAccessCode(int conf) {
    // Only bit 0 decides: conf 1 gives side B, conf 0 or 2 gives side A.
    return (conf & 1) ? PdoSide::B : PdoSide::A;
}

int NrPdo(PdoSide side, int number) {
    // Side B's PDO 3 becomes 131 (3 + 128); side A's PDO 3 stays 3.
    return number + (side == PdoSide::B ? sdopdo::kSideBit : 0);
}

bool AttachEntry(StoredPdos& model, int nrpdo, TClSdo entry) {
    // Example: nrpdo 131 splits into side B and k 3, attaching to the third PDO of side B; nrpdo
    // 128 gives k 0 and throws.
    const PdoSide side = (nrpdo & sdopdo::kSideBit) ? PdoSide::B : PdoSide::A;
    const int k = nrpdo & ~sdopdo::kSideBit;
    if (k < 1)
        throw ConversionError("nrpdo " + std::to_string(nrpdo) + " names no PDO");
    std::vector<TClPdo>& pdos = model[side].pdos;
    // A PDO beyond the side's list is never created here: the entry is not kept and the caller
    // decides what to report.
    if (k > static_cast<int>(pdos.size()))
        return false;
    pdos[static_cast<std::size_t>(k - 1)].entries.push_back(std::move(entry));
    return true;
}

void DropEntries(StoredPdos& model) {
    // The PDOs and the SDO access entries stay; only the attached entries go.
    for (StoredPdoSide& side : model.sides)
        for (TClPdo& pdo : side.pdos)
            pdo.entries.clear();
}

BridgeLoad LoadPdoLists(const std::string& path, StoredPdos& model, const ProgressHooks* progress) {
    return ReadEntries(
        path,
        [&](pugi::xml_node row) {
            // ReadEntries hands the rows over in document order, so a PDO's number is its position
            // among the rows of its side.
            const int code = ParseIntText(RequiredAttribute(row, rpdodef::kEnBypass));
            AddPdo(model, SideOfTranslationCode(code), RequiredAttribute(row, rpdodef::kCobId));
        },
        progress);
}

namespace {
// The columns of "IndexA" and "SubindexA" in the SDO access tables.
constexpr int kIndexAColumn = 2;
constexpr int kSubindexAColumn = 3;
} // namespace

BridgeLoad LoadSdoAccessEntries(const std::string& path, StoredPdos& model,
                                const ProgressHooks* progress) {
    // The table A of the SDO access editor is side A's; only the requesting
    // bus's index and subindex take part in the check.
    SdoAccessTables tables;
    // Only index and subindex are taken from the access tables; their poscomp stays empty.
    const BridgeLoad load = LoadSdoAccess(path, tables, progress);
    for (PdoSide side : {PdoSide::A, PdoSide::B}) {
        const EntryTable& table = side == PdoSide::A ? tables.a : tables.b;
        // Reading stops at the first unfilled row, so filled rows after a gap take no part in the
        // check.
        for (int row = 1; row <= table.EntryRows() && table.RowFilled(row); ++row)
            model[side].sdoAccess.push_back(
                {table.Cell(kIndexAColumn, row), table.Cell(kSubindexAColumn, row), {}});
    }
    return load;
}

StoredPdoLoad LoadStoredPdos(const StoredPdoPaths& paths, StoredPdos& model,
                             const ProgressHooks* progress) {
    // Emptied first so that reading again does not append to the lists of an earlier load.
    model = StoredPdos{};
    StoredPdoLoad load;
    load.sdoAccess = LoadSdoAccessEntries(paths.sdoAccess, model, progress);
    // The PDO lists must be read before the entries, since an entry attaches by position to a PDO
    // already in the list.
    load.pdos = LoadPdoLists(paths.rpdoDef, model, progress);
    load.entries = LoadStoredEntries(paths.sdoPdo, model, &load.dropped, progress);
    return load;
}

BridgeLoad LoadStoredEntries(const std::string& path, StoredPdos& model, std::vector<int>* dropped,
                             const ProgressHooks* progress) {
    using namespace sdopdo;
    int number = 0;
    return ReadEntries(
        path,
        [&](pugi::xml_node row) {
            // Counted before anything can fail, so the number is the entry's row in the document
            // from 1, matching the rows MovedStoredEntries reports.
            ++number;
            TClSdo entry{RequiredAttribute(row, kIndex), RequiredAttribute(row, kSubindex), {}};
            const int nrpdo = ParseIntText(RequiredAttribute(row, kNrpdo));
            entry.poscomp = RequiredAttribute(row, kPoscomp);
            // The entry is left out whether or not `dropped` is given; only its row being recorded
            // depends on it.
            if (!AttachEntry(model, nrpdo, std::move(entry)) && dropped)
                dropped->push_back(number);
        },
        progress);
}

const char* SdoCheckMessage(SdoCheck result) {
    switch (result) {
    case SdoCheck::SdoExists:
        return sdopdo::kMsgSdoExists;
    case SdoCheck::EntryExists:
        return sdopdo::kMsgEntryExists;
    case SdoCheck::Accept:
        break;
    }
    // Accept gives the empty text, which CheckStoredEntries reads as no finding.
    return "";
}

SdoCheck CheckSdoEntry(const std::string& index, const std::string& subindex, int pdo, int entry,
                       const std::vector<TClPdo>& pdos, const std::vector<TClSdo>& sdoAccess) {
    // The given texts are read on first use, so a side with nothing to compare
    // accepts any text.
    std::optional<std::int32_t> givenIndex;
    std::optional<std::int32_t> givenSubindex;
    // Index is compared first, and the subindex is parsed only once some index matches, so a
    // subindex that is not an integer is accepted when no index is equal.
    auto same = [&](const TClSdo& e) {
        if (!givenIndex)
            givenIndex = ParseIntText(index);
        if (ParseIntText(e.index) != *givenIndex)
            return false;
        if (!givenSubindex)
            givenSubindex = ParseIntText(subindex);
        return ParseIntText(e.subindex) == *givenSubindex;
    };
    // SDO access entries are checked first, so an index and subindex matching both an access entry
    // and a stored entry report SdoExists.
    for (const TClSdo& a : sdoAccess)
        if (same(a))
            return SdoCheck::SdoExists;
    for (std::size_t p = 0; p < pdos.size(); ++p) {
        const std::vector<TClSdo>& entries = pdos[p].entries;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            // The entry under check is skipped by position; a new entry passes -1 and -1, which
            // never match, so every entry is compared.
            const bool self = static_cast<int>(p) == pdo && static_cast<int>(e) == entry;
            if (!self && same(entries[e]))
                return SdoCheck::EntryExists;
        }
    }
    return SdoCheck::Accept;
}

std::vector<StoredPdoFinding> CheckStoredEntries(const StoredPdos& model) {
    std::vector<StoredPdoFinding> findings;
    for (PdoSide side : {PdoSide::A, PdoSide::B}) {
        const StoredPdoSide& s = model[side];
        for (std::size_t p = 0; p < s.pdos.size(); ++p) {
            const std::vector<TClSdo>& entries = s.pdos[p].entries;
            for (std::size_t e = 0; e < entries.size(); ++e) {
                std::string message;
                // A parse error, of this entry's texts or of any text compared with them, becomes
                // this entry's finding instead of ending the scan.
                try {
                    const SdoCheck result =
                        CheckSdoEntry(entries[e].index, entries[e].subindex, static_cast<int>(p),
                                      static_cast<int>(e), s.pdos, s.sdoAccess);
                    message = SdoCheckMessage(result);
                } catch (const std::exception& ex) {
                    message = ex.what();
                }
                if (message.empty())
                    continue;
                // The entry is named by its position from 0, so the first entry of a PDO reads
                // "Sdo0".
                findings.push_back({side, static_cast<int>(p), static_cast<int>(e),
                                    std::string("side ") + (side == PdoSide::A ? "CanA" : "CanB") +
                                        ", PDO " + s.pdos[p].cobid + ", Sdo" + std::to_string(e) +
                                        " (index " + entries[e].index + ", subindex " +
                                        entries[e].subindex + "): " + message});
            }
        }
    }
    return findings;
}

std::string PackByteChoices(int high, int low) {
    // Example: high 2 and low 5 give "37"; no range is checked here.
    return std::to_string(16 * high + low);
}

ByteChoices UnpackByteChoices(const std::string& poscomp) {
    const std::int32_t v = ParseIntText(poscomp);
    auto choice = [](std::int32_t c) -> std::optional<int> {
        if (c >= 0 && c < sdopdo::kByteChoices)
            return static_cast<int>(c);
        return std::nullopt;
    };
    // Example: 37 gives high 37 / 16 = 2 and low 37 % 16 = 5; a half of 9 to 15, or a negative one
    // from a negative poscomp, gives no choice.
    return {choice((v / 16) % 16), choice(v % 16)};
}

void CheckPdoNumbers(const StoredPdos& model) {
    for (PdoSide side : {PdoSide::A, PdoSide::B}) {
        for (const TClPdo& pdo : model[side].pdos) {
            // Only PDOs with entries are refused, since a PDO without entries writes no nrpdo;
            // number 128 would read back as side B's PDO 0.
            if (pdo.number > sdopdo::kMaxPdoNumber && !pdo.entries.empty())
                throw std::runtime_error("The PDO " + pdo.cobid + " is PDO " +
                                         std::to_string(pdo.number) + " of side " +
                                         (side == PdoSide::A ? "CanA" : "CanB") +
                                         "; stored entries can name only the first " +
                                         std::to_string(sdopdo::kMaxPdoNumber) +
                                         " PDOs of a side. Move its entries to one of those PDOs.");
        }
    }
}

namespace {

// The entries of a side with their PDO numbers, in list order.
struct SideEntry {
    // Points into the model's entry lists, so it is valid only while the model is unchanged.
    const TClSdo* entry;
    int number;
};
std::vector<SideEntry> EntriesOf(const StoredPdoSide& side) {
    std::vector<SideEntry> all;
    for (const TClPdo& pdo : side.pdos)
        for (const TClSdo& e : pdo.entries)
            all.push_back({&e, pdo.number});
    return all;
}

} // namespace

namespace {

std::string BuildStoredPdoDocumentText(const StoredPdos& model, const EntrySink& sink) {
    using namespace sdopdo;
    // Checked before anything is built, so an unrepresentable number writes nothing.
    CheckPdoNumbers(model);
    // Every key is read before anything is built: a bad text writes nothing.
    std::array<std::vector<SideEntry>, 2> entries;
    std::array<std::vector<std::size_t>, 2> orders;
    // Keys of both sides are parsed before the document starts, so a ParseIntText throw leaves the
    // sink untouched.
    for (std::size_t s = 0; s < 2; ++s) {
        entries[s] = EntriesOf(model.sides[s]);
        std::vector<std::array<std::int64_t, 2>> keys;
        for (const SideEntry& e : entries[s])
            keys.push_back({ParseIntText(e.entry->index), ParseIntText(e.entry->subindex)});
        // orders[s] holds positions into entries[s]; keys equal in index and subindex keep list
        // order.
        orders[s] = SaveOrder(keys, kIndexCeiling, EqualKeys::ListOrder);
    }
    // The total row count of both sides is given before the first row is appended.
    EntryDocumentText doc(kSheetName, orders[0].size() + orders[1].size(), sink);
    for (std::size_t s = 0; s < 2; ++s) {
        // Position 0 is side A and 1 is side B, matching the enum's values.
        const PdoSide side = static_cast<PdoSide>(s);
        for (std::size_t i : orders[s]) {
            const SideEntry& e = entries[s][i];
            pugi::xml_node row = doc.Append(kRow);
            row.append_attribute(kIndex).set_value(e.entry->index.c_str());
            row.append_attribute(kSubindex).set_value(e.entry->subindex.c_str());
            row.append_attribute(kNrpdo).set_value(std::to_string(NrPdo(side, e.number)).c_str());
            // poscomp is never parsed, so it is checked here; the text naming it is built only
            // when it fails, and a failure can come after earlier rows reached the sink.
            RequireXmlText(e.entry->poscomp, [&] {
                return std::string(side == PdoSide::A ? "CanA" : "CanB") + ", index " +
                       e.entry->index + ", subindex " + e.entry->subindex + ", poscomp";
            });
            row.append_attribute(kPoscomp).set_value(e.entry->poscomp.c_str());
        }
    }
    return doc.Finish();
}

} // namespace

std::string StoredPdoDocumentText(const StoredPdos& model) {
    // With an empty sink the whole text is returned.
    return BuildStoredPdoDocumentText(model, {});
}

void WriteStoredPdoDocument(const StoredPdos& model, AtomicFileWriter& out) {
    // Batches go into `out` as they are built; committing is left to the caller.
    BuildStoredPdoDocumentText(model, [&out](std::string_view text) { out.Write(text); });
}

void SaveStoredPdos(const std::string& path, const StoredPdos& model) {
    AtomicFileWriter out(path);
    WriteStoredPdoDocument(model, out);
    // Commit is reached only when the whole document was written without a throw.
    out.Commit();
}

std::vector<CsvLine> StoredPdoCsvLines(const StoredPdos& model) {
    // The CSV lines follow list order, not the save order, and PDO numbers are checked so every
    // nrpdo reads back as its own side and PDO.
    CheckPdoNumbers(model);
    std::vector<CsvLine> lines;
    for (PdoSide side : {PdoSide::A, PdoSide::B})
        for (const SideEntry& e : EntriesOf(model[side]))
            lines.push_back({e.entry->index, e.entry->subindex,
                             std::to_string(NrPdo(side, e.number)), e.entry->poscomp});
    return lines;
}

StoredPdos PdoListsOf(const PdoTranslationTables& tables) {
    // Table B of the translation editor is side A here (see SideOfTranslationCode).
    StoredPdos model;
    // PdoRowsToSave gives the rows in the order OK writes them, so the numbers match the lists the
    // next load builds.
    for (const int row : PdoRowsToSave(tables.b))
        AddPdo(model, PdoSide::A, tables.b.Cell(rpdodef::kCobIdColumn, row));
    for (const int row : PdoRowsToSave(tables.a))
        AddPdo(model, PdoSide::B, tables.a.Cell(rpdodef::kCobIdColumn, row));
    return model;
}

namespace {

// The cobid of the PDO at `number` on `side`, if there is one.
std::optional<std::string> CobidAt(const StoredPdos& model, PdoSide side, int number) {
    const std::vector<TClPdo>& pdos = model[side].pdos;
    // A number of 0 or less, or past the list, names no PDO.
    if (number < 1 || number > static_cast<int>(pdos.size()))
        return std::nullopt;
    return pdos[static_cast<std::size_t>(number - 1)].cobid;
}

bool SamePdo(const std::optional<std::string>& x, const std::optional<std::string>& y) {
    if (!x || !y)
        return !x && !y;
    // Two integer texts are compared by value; if either is not an integer the texts must match
    // exactly; two absent PDOs count as the same.
    const std::optional<std::int32_t> vx = TryParseIntText(*x);
    const std::optional<std::int32_t> vy = TryParseIntText(*y);
    return vx && vy ? *vx == *vy : *x == *y;
}

} // namespace

std::vector<MovedStoredEntry> MovedStoredEntries(const std::string& sdoPdoPath,
                                                 const StoredPdos& before,
                                                 const StoredPdos& after) {
    using namespace sdopdo;
    std::vector<MovedStoredEntry> moved;
    int number = 0;
    ReadEntries(sdoPdoPath, [&](pugi::xml_node row) {
        ++number;
        // A bad nrpdo throws, as it would when the editor loads the document.
        const int nrpdo = ParseIntText(RequiredAttribute(row, kNrpdo));
        MovedStoredEntry e;
        e.side = (nrpdo & kSideBit) ? PdoSide::B : PdoSide::A;
        e.number = nrpdo & ~kSideBit;
        if (e.number < 1) // the editor's load stops here
            throw ConversionError("nrpdo " + std::to_string(nrpdo) + " names no PDO");
        e.from = CobidAt(before, e.side, e.number);
        e.to = CobidAt(after, e.side, e.number);
        // An unchanged PDO is not reported, though its row was still counted.
        if (SamePdo(e.from, e.to))
            return;
        e.row = number;
        // Index and subindex serve only the message, so a missing one gives the empty text instead
        // of throwing.
        e.index = AttributeText(row, kIndex).value_or("");
        e.subindex = AttributeText(row, kSubindex).value_or("");
        moved.push_back(std::move(e));
    });
    return moved;
}

std::string MovedStoredEntriesMessage(const std::vector<MovedStoredEntry>& moved) {
    const std::size_t n = moved.size();
    std::string text = "A stored PDO entry names its PDO by its position on its side: with the "
                       "imported PDOs, " +
                       std::to_string(n) + (n == 1 ? " entry" : " entries") + " of " + kSdoPdoFile +
                       (n == 1 ? " belongs" : " belong") + " to another PDO: ";
    // At most kNotPlacedRowsTold entries are named: with 7 moved, 5 are named and "and 2 more"
    // follows.
    const std::size_t told = std::min(n, kNotPlacedRowsTold);
    for (std::size_t i = 0; i < told; ++i) {
        const MovedStoredEntry& e = moved[i];
        text += (i ? "; " : "") + std::string("row ") + std::to_string(e.row) + " (index " +
                e.index + ", subindex " + e.subindex + ", " +
                (e.side == PdoSide::A ? "CanA" : "CanB") + " PDO " + std::to_string(e.number) +
                ") from " + e.from.value_or("no PDO") + " to " +
                (e.to ? *e.to : "no PDO, so it is dropped");
    }
    if (told < n)
        text += "; and " + std::to_string(n - told) + " more";
    return text + ".";
}

std::optional<std::string> StoredEntriesMovedBy(const PdoTranslationTables& tables,
                                                const std::string& rpdoDefPath,
                                                const std::string& sdoPdoPath) {
    StoredPdos after;
    try {
        after = PdoListsOf(tables);
    } catch (const ConversionError&) {
        // PdoListsOf throws ConversionError for a cobid that is not an integer.
        return std::nullopt; // OK refuses these tables: nothing moves
    }
    StoredPdos before;
    // `before` is read from the translation document the tables are about to replace.
    LoadPdoLists(rpdoDefPath, before);
    const std::vector<MovedStoredEntry> moved = MovedStoredEntries(sdoPdoPath, before, after);
    if (moved.empty())
        return std::nullopt;
    return MovedStoredEntriesMessage(moved);
}

CsvLine StoredPdoColumnNames() {
    using namespace sdopdo;
    return {kIndex, kSubindex, kNrpdo, kPoscomp};
}

std::vector<CsvLine> StoredPdoSheetLines(const StoredPdos& model) {
    std::vector<CsvLine> lines = StoredPdoCsvLines(model);
    // The names come first so the sheet's first row is taken as the column names on import.
    lines.insert(lines.begin(), StoredPdoColumnNames());
    return lines;
}

namespace {

// Why a record names no PDO: "side CanA has only 2 PDOs".
std::string NoSuchPdoReason(const StoredPdos& model, int nrpdo) {
    const PdoSide side = (nrpdo & sdopdo::kSideBit) ? PdoSide::B : PdoSide::A;
    const std::size_t n = model[side].pdos.size();
    // Example: side B with 2 PDOs gives "side CanB has only 2 PDOs"; with none, "side CanB has no
    // PDOs".
    return std::string("side ") + (side == PdoSide::A ? "CanA" : "CanB") + " has " +
           (n == 0 ? std::string("no PDOs")
                   : "only " + std::to_string(n) + (n == 1 ? " PDO" : " PDOs"));
}

} // namespace

SheetImporter StoredPdoImporter(StoredPdos& model) {
    SheetImporter importer;
    importer.sheetName = sdopdo::kSheetName;
    importer.fieldCount = 4;
    // nrpdo is the deciding field: a first row holding an integer there is told of as a likely
    // missing title row.
    importer.codeField = 2;
    // A record repeating the four column names, as a sheet from StoredPdoSheetLines may hold, is
    // recognised as a title line.
    importer.titles = {TitleOfColumns(StoredPdoColumnNames())};
    // Entries drop only once the sheet is found, so a workbook lacking the sheet leaves the
    // current entries; the lambda holds `model` by reference, so the importer must not outlive it.
    importer.sheetFound = [&model] { DropEntries(model); };
    importer.place = [&model](const SheetRecord& fields) -> RecordOutcome {
        // A nrpdo that is not an integer throws, ending the import at this record; what was placed
        // before stays.
        const int nrpdo = ParseIntText(fields[2]);
        // Fields 0, 1 and 3 become index, subindex and poscomp; field 2 only chooses the PDO.
        if (AttachEntry(model, nrpdo, {fields[0], fields[1], fields[3]}))
            return RecordFate::Placed;
        // Records not placed are grouped by this reason text, so records naming PDOs beyond the
        // same side's list are told together.
        return {RecordFate::Dropped, NoSuchPdoReason(model, nrpdo)};
    };
    return importer;
}

} // namespace gw
