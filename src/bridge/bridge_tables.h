#pragma once
// The bridge tables the command line imports, exports and checks, one entry
// each: its name on the command line, its document and sheet, and what its
// editor's Import followed by OK, its Export and its show would do.
#include "bridge/csv_export.h"
#include "bridge/sheet_import.h"
#include "common/findings.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// What a check found: where, and the message (the row is the document's
// entry, from 1; 0 for the whole document).
using BridgeFinding = Finding;

struct BridgeTable {
    const char* name;         // on the command line
    const char* documentFile; // in the project folder
    const char* sheetName;    // the sheet of the import, the base name of the export
    // The editor's show, Import of `workbook` and OK: the document is written
    // only when the import found its sheet, read every record and placed at
    // least one (ImportReport::Replaces); otherwise it stays as it was.
    // Throws WorkbookError, and what OK would refuse.
    ImportReport (*importAndSave)(const std::string& projectDir, const std::string& workbook);
    // The editor's Export of the saved document; with `titleRow`, as a sheet
    // that imports back whole (the column names first where the export has
    // none). Throws when the document cannot be read.
    std::vector<CsvLine> (*exportLines)(const std::string& projectDir, bool titleRow);
    // What the editor would report on show, what would stop its OK, and every
    // text of the document that an XML document cannot hold.
    std::vector<BridgeFinding> (*check)(const std::string& projectDir);
    // What a user of the command line should know of the table, or nullptr.
    const char* note = nullptr;
};

std::span<const BridgeTable> BridgeTables();
const BridgeTable* FindBridgeTable(std::string_view name);

// "sdoaccess, pdo": the names, for usage texts.
std::string BridgeTableNames();
// The tables' notes, one paragraph each behind the table's name; empty when none has one.
std::string BridgeTableNotes();

} // namespace gw
