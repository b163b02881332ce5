#pragma once
// The Import of every bridge editor: one sheet of a workbook, record by record,
// into the editor's tables. The editor supplies its sheet name, its clearing
// step and a record handler; the sheet's first row is the column names.
#include "bridge/sheet_cells.h"
#include "common/progress.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gw {

// A record's fields by position; an empty cell is the empty text.
using SheetRecord = std::vector<std::string>;

// What became of a record.
enum class RecordFate {
    Placed,  // an entry of a table or list
    Dropped, // the editor's rule places it nowhere
    LeftOut, // its table is full
};

// A record's fate with the reason the user is told when it was not placed
// ("table A holds only 10 entries"); records of one reason are told together.
struct RecordOutcome {
    RecordFate fate = RecordFate::Placed;
    std::string reason;
    RecordOutcome(RecordFate f = RecordFate::Placed, std::string why = {})
        : fate(f), reason(std::move(why)) {}
};

// A record that repeats a table's column titles (the title line of an export):
// the texts at the given positions; the other fields may hold anything.
struct TitleRecord {
    std::vector<std::pair<int, std::string>> fields;
    bool Matches(const SheetRecord& record) const;
};

// The title line whose fields are `names`, from field 0 on.
TitleRecord TitleOfColumns(const std::vector<std::string>& names);

struct SheetImporter {
    std::string sheetName; // the editor's lower-case SheetName
    int fieldCount = 0;    // fields 0 to fieldCount - 1 are handed over
    std::vector<TitleRecord> titles;
    // The field that decides where a record goes (-1: none): the first row,
    // taken as the column names, is told of when it reads there as an integer.
    int codeField = -1;
    std::function<void()> clear;      // runs once the workbook has been read
    std::function<void()> sheetFound; // optional: runs when the sheet is there
    // Places one record; an exception ends the import at that record. A
    // record holding text that no XML document can hold ends the import
    // before it gets here.
    std::function<RecordOutcome(const SheetRecord&)> place;
};

// The records not placed for one reason: how many, and the sheet rows of the
// first few.
struct NotPlaced {
    std::string reason;
    int count = 0;
    std::vector<int> sheetRows;
};
inline constexpr std::size_t kNotPlacedRowsTold = 5;

// Where and why an import stopped.
struct ImportStop {
    int record = 0;   // 1-based, counting the records after the title row
    int sheetRow = 0; // 1-based row of the sheet, as a spreadsheet numbers it
    std::string reason;
};

struct ImportReport {
    std::string sheetName;
    std::vector<std::string> sheetNames; // the workbook's, in its order (ImportSheet)
    bool sheetFound = false;
    int placed = 0;
    int dropped = 0;
    int leftOut = 0;
    int titlesSkipped = 0;
    std::vector<NotPlaced> notPlaced; // by reason, in the order they first came
    // The text of row 1's code field when it reads as an integer, which no
    // column name would: the sheet likely lacks its title row.
    std::optional<std::string> firstRowCode;
    std::optional<ImportStop> stop;
    // What the editor adds of the import's consequences, one paragraph each.
    std::vector<std::string> notes;

    int NotPlacedCount() const { return dropped + leftOut; }
    // An import that may replace a document without anyone asking: its sheet
    // was there, every record was read, and it placed at least one.
    bool Replaces() const { return sheetFound && !stop && placed > 0; }

    // What the user is told: row 1 that looks like a record, where the
    // import stopped, the records not placed, and the notes, one paragraph
    // each. Empty when there is nothing to say.
    std::string Message() const;
};

// "row 1 of sheet ... was taken as the column names, but it looks like a
// record ...", when it does.
std::optional<std::string> FirstRowWarning(const ImportReport& report);
// "3 records of sheet "rpdodef" were not placed: ...", when any was not.
std::optional<std::string> NotPlacedMessage(const ImportReport& report);
// ""Notes", "SDO"", or "none": a workbook's sheets for messages.
std::string SheetNamesText(const std::vector<std::string>& sheetNames);

// Reads the workbook at `path`, then clears and fills through `importer`.
// A workbook that cannot be read throws WorkbookError before anything is
// cleared. A missing sheet leaves what the clearing step left. An error in a
// record ends the import there; what was placed before stays. With
// `progress`, the reading and the placing report, and a cancel ends either
// with WorkCancelled: what was placed by then stays, so an importer of the
// window's state works on a copy.
ImportReport ImportSheet(const std::string& path, const SheetImporter& importer,
                         const ProgressHooks* progress = nullptr);

// The same over cells already read: row 0 is the column names. The clearing
// step runs first. Every field handed over must be text an XML document can
// hold (see xml/xml_text.h); the first that is not ends the import at its
// record, naming its column and character.
ImportReport ImportRecords(const SheetCells& cells, const SheetImporter& importer,
                           const ProgressHooks* progress = nullptr);

// The message of a stopped import.
std::string ImportStopMessage(const std::string& sheetName, const ImportStop& stop);

// The column's name as a spreadsheet shows it: 0 is "A", 26 is "AA".
std::string SheetColumnName(int column);

} // namespace gw
