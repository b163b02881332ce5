/*
 * Loads, saves, checks, imports and exports the two SDO access tables, which share one document. A
 * row's kConf code has kTableBit to choose table B and kRwBit for the RW column. The
 * kTextAttributes fill the columns after RW in order, and on load only mnemonico may be absent, in
 * which case it is left empty. Save writes the filled rows of table A, then those of table B, in
 * table order, and the unfit check looks at the same rows. Import takes the code from field 0 and
 * the texts from the fields after it.
 */
#include "bridge/sdo_access.h"

#include "bridge/bridge_xml.h"
#include "common/parse_int.h"
#include "xml/xml_document.h"

#include <memory>
#include <span>
#include <string_view>

namespace gw {

using namespace sdoaccess;

std::vector<std::string> SdoAccessTitles() {
    return {"N", "RW", "Index", "Subindex", "devID", "Index", "Subindex", "nbyte", "mnemonico"};
}

namespace {

EntryTable& TableOf(SdoAccessTables& t, std::int32_t code) {
    return (code & kTableBit) ? t.b : t.a;
}

// One entry into its row: the RW flag from the code, then the seven texts.
void FillRow(EntryTable& table, int row, std::int32_t code, std::span<const std::string> texts) {
    // The number of texts decides how many columns are filled: seven from a load, and the fields
    // after the code from an import.
    table.SetCell(kRwColumn, row, (code & kRwBit) ? "1" : "0");
    for (std::size_t i = 0; i < texts.size(); ++i)
        table.SetCell(kRwColumn + 1 + static_cast<int>(i), row, texts[i]);
}

// An entry worth writing: any text beyond an RW of "0", which every loaded or
// imported row gets, so that empty rows of an imported export stay empty.
bool EntryFilled(const EntryTable& table, int row) {
    for (int c = kRwColumn + 1; c < table.ColumnCount(); ++c)
        if (!table.Cell(c, row).empty())
            return true;
    const std::string& rw = table.Cell(kRwColumn, row);
    // An RW cell alone marks the row as filled only when it is neither empty nor "0"; for example,
    // "1" does.
    return !rw.empty() && rw != "0";
}

// Only an exact "1" in the RW cell sets kRwBit, so a title row's code is just the table bit or 0.
std::int32_t CodeOf(const EntryTable& table, int row, bool tableB) {
    const bool rw = table.Cell(kRwColumn, row) == "1";
    return (rw ? kRwBit : 0) | (tableB ? kTableBit : 0);
}

} // namespace

BridgeLoad LoadSdoAccess(const std::string& path, SdoAccessTables& tables,
                         const ProgressHooks* progress) {
    tables.a.ClearEntries();
    tables.b.ClearEntries();
    RowFiller fillA(tables.a);
    RowFiller fillB(tables.b);
    BridgeLoad result = ReadEntries(
        path,
        [&](pugi::xml_node n) {
            const std::int32_t code = ParseIntText(RequiredAttribute(n, kConf));
            std::vector<std::string> texts;
            for (const char* name : kTextAttributes)
                texts.push_back(std::string_view(name) == kMnemonico
                                    ? AttributeText(n, name).value_or("")
                                    : RequiredAttribute(n, name));
            // The filler and the table are chosen from the same bit, so an entry always lands in
            // the table whose rows it used up.
            RowFiller& filler = (code & kTableBit) ? fillB : fillA;
            if (const int row = filler.Next())
                FillRow(TableOf(tables, code), row, code, texts);
        },
        progress);
    result.leftOut = fillA.LeftOut() + fillB.LeftOut();
    return result;
}

std::string SdoAccessDocumentText(const SdoAccessTables& tables) {
    EntryDocumentText doc(kRoot);
    for (const bool tableB : {false, true}) {
        const EntryTable& table = tableB ? tables.b : tables.a;
        // Empty rows are skipped, not treated as the end, so entries below a gap are still
        // written.
        for (int row = 1; row <= table.EntryRows(); ++row) {
            if (!EntryFilled(table, row))
                continue;
            pugi::xml_node n = doc.Append(kRow);
            n.append_attribute(kConf).set_value(std::to_string(CodeOf(table, row, tableB)).c_str());
            int column = kRwColumn + 1;
            // Columns are read in kTextAttributes order, the same order the load step fills them,
            // so a saved file loads back into the same cells.
            for (const char* name : kTextAttributes)
                n.append_attribute(name).set_value(table.Cell(column++, row).c_str());
        }
    }
    return doc.Finish();
}

void SaveSdoAccess(const std::string& path, const SdoAccessTables& tables) {
    SaveDocumentText(path, SdoAccessDocumentText(tables));
}

std::optional<EntryCellError> FirstUnfitSdoAccessCell(const SdoAccessTables& tables) {
    int index = 0;
    // index takes the values 0 and 1 in turn, matching the table numbers in EntryCellError.
    for (const EntryTable* table : {&tables.a, &tables.b}) {
        std::vector<int> rows;
        for (int row = 1; row <= table->EntryRows(); ++row)
            if (EntryFilled(*table, row))
                rows.push_back(row);
        if (auto unfit = FirstUnfitCell(*table, index++, rows))
            return unfit;
    }
    return std::nullopt;
}

SheetImporter SdoAccessImporter(SdoAccessTables& tables) {
    SheetImporter importer = TwoTableImporter(
        tables.a, tables.b,
        [&tables](const SheetRecord& record, RowFiller& a, RowFiller& b) -> RecordOutcome {
            // Here the code is the decimal conf value that the export writes in field 0.
            const std::int32_t code = ParseIntText(record[0]);
            const bool tableB = (code & kTableBit) != 0;
            const int row = (tableB ? b : a).Next();
            if (!row)
                return TableFull(TableOf(tables, code), tableB ? 1 : 0);
            // subspan(1) passes fields 1 to 7 as the seven texts that follow the RW column.
            FillRow(TableOf(tables, code), row, code, std::span(record).subspan(1));
            return RecordFate::Placed;
        });
    importer.sheetName = kSheetName;
    importer.fieldCount = 8;
    importer.codeField = 0;
    // The title row of table B in an export: its code, then the titles.
    TitleRecord title;
    const std::vector<std::string> titles = SdoAccessTitles();
    // Fields 1 to 7 must equal titles 2 to 8 ("Index" through "mnemonico"). The code field is not
    // compared, so table A's title row would match too.
    for (int f = 1; f < 8; ++f)
        title.fields.emplace_back(f, titles[static_cast<std::size_t>(f + 1)]);
    importer.titles = {title};
    return importer;
}

std::vector<CsvLine> SdoAccessCsvLines(const SdoAccessTables& tables) {
    std::vector<CsvLine> lines;
    lines.reserve(static_cast<std::size_t>(2 * tables.a.RowCount()));
    for (const bool tableB : {false, true}) {
        const EntryTable& table = tableB ? tables.b : tables.a;
        // Row 0 is exported as well, giving each table a title line whose code is 0 for A or
        // kTableBit for B.
        for (int row = 0; row < table.RowCount(); ++row) {
            CsvLine line{std::to_string(CodeOf(table, row, tableB))};
            for (int c = kRwColumn + 1; c < table.ColumnCount(); ++c)
                line.push_back(table.Cell(c, row));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace gw
