/*
 * Loads, orders, checks, saves, imports and exports the two PDO translation tables, which share
 * one document. A row's kEnBypass code chooses its table and its flag: bit 0x02 set means table A
 * and bit 0x01 is the flag column. On save, table A writes "2" or "3" and table B writes "0" or
 * "1". Save and the unfit check both take their rows from PdoRowsToSave. Import and CSV export use
 * a two-digit code that is read as decimal text.
 */
#include "bridge/pdo_translation.h"

#include "bridge/bridge_xml.h"
#include "common/parse_int.h"
#include "xml/xml_document.h"

#include <algorithm>
#include <memory>

namespace gw {

using namespace rpdodef;

std::vector<std::string> PdoTranslationTitles() {
    return {"N", kCobId, kIdDevOrig, kEnBypass, kPosind, kNTpdo};
}

namespace {

// Columns 1, 2, 4, 5 and the attributes or fields that fill them.
constexpr int kTextColumns[] = {1, 2, 4, 5};
constexpr const char* kTextAttributes[] = {kCobId, kIdDevOrig, kPosind, kNTpdo};
constexpr int kTextFields[] = {0, 1, 3, 4};

// The four texts go to columns 1, 2, 4 and 5, and the flag fills kFlagColumn as "1" or "0".
void FillRow(EntryTable& table, int row, const std::string (&texts)[4], bool flag) {
    for (int i = 0; i < 4; ++i)
        table.SetCell(kTextColumns[i], row, texts[i]);
    table.SetCell(kFlagColumn, row, flag ? "1" : "0");
}

// Only an exact "1" counts as set, so an empty cell or a title cell reads as unset.
bool FlagSet(const EntryTable& table, int row) {
    return table.Cell(kFlagColumn, row) == "1";
}

} // namespace

BridgeLoad LoadPdoTranslation(const std::string& path, PdoTranslationTables& tables,
                              const ProgressHooks* progress) {
    tables.a.ClearEntries();
    tables.b.ClearEntries();
    RowFiller fillA(tables.a);
    RowFiller fillB(tables.b);
    BridgeLoad result = ReadEntries(
        path,
        [&](pugi::xml_node n) {
            // The code is parsed before any row is taken, so a row whose code cannot be parsed
            // uses up no row.
            const std::int32_t code = ParseIntText(RequiredAttribute(n, kEnBypass));
            std::string texts[4];
            for (int i = 0; i < 4; ++i)
                texts[i] = RequiredAttribute(n, kTextAttributes[i]);
            const bool tableA = (code & 0x02) != 0;
            // When the table is full, Next returns 0, the entry is skipped and the filler counts
            // it.
            if (const int row = (tableA ? fillA : fillB).Next())
                FillRow(tableA ? tables.a : tables.b, row, texts, (code & 0x01) != 0);
        },
        progress);
    result.leftOut = fillA.LeftOut() + fillB.LeftOut();
    return result;
}

// Lists the rows to save. Scanning stops at the first empty cobid, so any rows below that gap are
// not saved. Rows with a cobid above kCobIdCeiling go last, in table order. For example, cobids 5,
// 3 and 5 in rows 1 to 3 save as rows 2, 3, 1.
std::vector<int> PdoRowsToSave(const EntryTable& table) {
    struct Row {
        int row;
        std::int32_t cobid;
    };
    std::vector<Row> ordered;
    std::vector<int> above;
    for (int row = 1; row <= table.EntryRows(); ++row) {
        const std::string& cobid = table.Cell(kCobIdColumn, row);
        if (cobid.empty())
            break;
        // A cobid that does not parse makes ParseIntText throw, which ends saving before any text
        // is built.
        const std::int32_t value = ParseIntText(cobid);
        if (value > kCobIdCeiling)
            above.push_back(row);
        else
            ordered.push_back({row, value});
    }
    // Equal cobids: the later row first.
    std::sort(ordered.begin(), ordered.end(), [](const Row& x, const Row& y) {
        return x.cobid != y.cobid ? x.cobid < y.cobid : x.row > y.row;
    });
    std::vector<int> rows;
    for (const Row& r : ordered)
        rows.push_back(r.row);
    rows.insert(rows.end(), above.begin(), above.end());
    return rows;
}

std::string PdoTranslationDocumentText(const PdoTranslationTables& tables) {
    // Both orders first: a bad cobid in table B must not leave half a document.
    const std::vector<int> rowsA = PdoRowsToSave(tables.a);
    const std::vector<int> rowsB = PdoRowsToSave(tables.b);
    EntryDocumentText doc(kRoot);
    for (const bool tableB : {false, true}) {
        const EntryTable& table = tableB ? tables.b : tables.a;
        for (const int row : tableB ? rowsB : rowsA) {
            const bool flag = FlagSet(table, row);
            // This mirrors the load step: table A's codes carry bit 0x02 and table B's do not,
            // with bit 0x01 as the flag.
            const char* code = tableB ? (flag ? "1" : "0") : (flag ? "3" : "2");
            pugi::xml_node n = doc.Append(kRow);
            n.append_attribute(kCobId).set_value(table.Cell(1, row).c_str());
            n.append_attribute(kIdDevOrig).set_value(table.Cell(2, row).c_str());
            n.append_attribute(kEnBypass).set_value(code);
            n.append_attribute(kPosind).set_value(table.Cell(4, row).c_str());
            n.append_attribute(kNTpdo).set_value(table.Cell(5, row).c_str());
        }
    }
    return doc.Finish();
}

void SavePdoTranslation(const std::string& path, const PdoTranslationTables& tables) {
    SaveDocumentText(path, PdoTranslationDocumentText(tables));
}

// These are the rows a save would write, put back into table order so that the topmost bad cell is
// reported rather than the first in save order.
std::optional<EntryCellError> FirstUnfitPdoCell(const PdoTranslationTables& tables) {
    std::vector<int> rowsA = PdoRowsToSave(tables.a);
    std::vector<int> rowsB = PdoRowsToSave(tables.b);
    std::sort(rowsA.begin(), rowsA.end());
    std::sort(rowsB.begin(), rowsB.end());
    if (auto unfit = FirstUnfitCell(tables.a, 0, rowsA))
        return unfit;
    return FirstUnfitCell(tables.b, 1, rowsB);
}

SheetImporter PdoTranslationImporter(PdoTranslationTables& tables) {
    SheetImporter importer = TwoTableImporter(
        tables.a, tables.b,
        [&tables](const SheetRecord& record, RowFiller& a, RowFiller& b) -> RecordOutcome {
            // The code is decimal text from the export: "10" is 10, which has bit 0x02 set, so the
            // record goes to table B; "01" is 1, so it goes to table A with the flag set.
            const std::int32_t code = ParseIntText(record[2]);
            const bool tableA = (code & 0x02) == 0;
            const int row = (tableA ? a : b).Next();
            // A full table leaves the record out with a "table X holds only n entries" reason, and
            // the import goes on.
            if (!row)
                return TableFull(tableA ? tables.a : tables.b, tableA ? 0 : 1);
            std::string texts[4];
            for (int i = 0; i < 4; ++i)
                texts[i] = record[static_cast<std::size_t>(kTextFields[i])];
            FillRow(tableA ? tables.a : tables.b, row, texts, (code & 0x01) != 0);
            return RecordFate::Placed;
        });
    importer.sheetName = kSheetName;
    importer.fieldCount = 5;
    importer.codeField = 2;
    // The title row of table B in an export ("cobid,id_dev_orig,10,...").
    importer.titles = {{{{0, kCobId}, {1, kIdDevOrig}, {3, kPosind}, {4, kNTpdo}}}};
    return importer;
}

std::vector<CsvLine> PdoTranslationCsvLines(const PdoTranslationTables& tables) {
    std::vector<CsvLine> lines;
    for (const bool tableB : {false, true}) {
        const EntryTable& table = tableB ? tables.b : tables.a;
        // Starting at row 0 also exports each table's title row; its flag cell is not "1", so its
        // code comes out as "00" or "10".
        for (int row = 0; row < table.RowCount(); ++row) {
            const bool flag = FlagSet(table, row);
            const char* code = tableB ? (flag ? "11" : "10") : (flag ? "01" : "00");
            lines.push_back({table.Cell(1, row), table.Cell(2, row), code, table.Cell(4, row),
                             table.Cell(5, row)});
        }
    }
    return lines;
}

} // namespace gw
