/*
 * Turns the rows of a workbook sheet into records for an importer and words the report.
 * ImportSheet reads the named sheet. When it is found, ImportRecords calls the clear and
 * sheetFound hooks, takes row 0 as the column names and reads fieldCount cells from each later
 * row. It skips title records, throws on text XML cannot hold and passes every other record to
 * place, counting each outcome. The first exception stops the import, and the records placed
 * before it stay. The message functions join the first-row warning, the stop and the not-placed
 * groups into one text.
 */
#include "bridge/sheet_import.h"

#include "bridge/workbook.h"
#include "common/parse_int.h"
#include "xml/xml_text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace gw {

// Every listed position must exist in the record and hold exactly the given text. A title with no
// fields matches nothing, so it cannot make every record be skipped.
bool TitleRecord::Matches(const SheetRecord& record) const {
    for (const auto& [position, text] : fields) {
        if (position < 0 || static_cast<std::size_t>(position) >= record.size() ||
            record[static_cast<std::size_t>(position)] != text)
            return false;
    }
    return !fields.empty();
}

TitleRecord TitleOfColumns(const std::vector<std::string>& names) {
    TitleRecord title;
    for (std::size_t f = 0; f < names.size(); ++f)
        title.fields.emplace_back(static_cast<int>(f), names[f]);
    return title;
}

std::string ImportStopMessage(const std::string& sheetName, const ImportStop& stop) {
    return "Import of sheet \"" + sheetName + "\" stopped at record " +
           std::to_string(stop.record) + " (row " + std::to_string(stop.sheetRow) +
           " of the sheet): " + stop.reason + ".";
}

// Numbers columns in bijective base 26 from column 0: 0 gives "A", 25 gives "Z", 26 gives "AA" and
// 27 gives "AB".
std::string SheetColumnName(int column) {
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

std::string SheetNamesText(const std::vector<std::string>& sheetNames) {
    if (sheetNames.empty())
        return "none";
    std::string text;
    for (std::size_t i = 0; i < sheetNames.size(); ++i)
        text += (i ? ", \"" : "\"") + sheetNames[i] + "\"";
    return text;
}

std::optional<std::string> FirstRowWarning(const ImportReport& report) {
    if (!report.firstRowCode)
        return std::nullopt;
    return "row 1 of sheet \"" + report.sheetName +
           "\" was taken as the column names, but it looks like a record (" + *report.firstRowCode +
           " in its code field); add a title row";
}

namespace {

std::string RecordCount(int n) {
    return std::to_string(n) + (n == 1 ? " record" : " records");
}

// Lists the sheet rows that were kept and counts the rest. For example, a count of 7 with 5 rows
// kept reads "rows 2, 3, 4, 5, 6 and 2 more".
std::string RowsText(const NotPlaced& group) {
    std::string text = group.sheetRows.size() == 1 ? "row " : "rows ";
    for (std::size_t i = 0; i < group.sheetRows.size(); ++i)
        text += (i ? ", " : "") + std::to_string(group.sheetRows[i]);
    const int more = group.count - static_cast<int>(group.sheetRows.size());
    if (more > 0)
        text += " and " + std::to_string(more) + " more";
    return text;
}

} // namespace

std::optional<std::string> NotPlacedMessage(const ImportReport& report) {
    const int n = report.NotPlacedCount();
    if (n == 0)
        return std::nullopt;
    std::string text = RecordCount(n) + " of sheet \"" + report.sheetName + "\" " +
                       (n == 1 ? "was" : "were") + " not placed: ";
    for (std::size_t i = 0; i < report.notPlaced.size(); ++i) {
        const NotPlaced& group = report.notPlaced[i];
        if (i)
            text += "; ";
        // A group's count is shown only when there are several reasons; with one reason, the total
        // at the front already gives it.
        if (report.notPlaced.size() > 1)
            text += std::to_string(group.count) + " because ";
        text += group.reason + " (" + RowsText(group) + ")";
    }
    return text + ".";
}

// The parts appear in this order, one per line: the first-row warning, the stop, the not-placed
// groups, then any notes.
std::string ImportReport::Message() const {
    std::vector<std::string> parts;
    if (auto warning = FirstRowWarning(*this))
        parts.push_back(*warning + ".");
    if (stop)
        parts.push_back(ImportStopMessage(sheetName, *stop) +
                        " The records before it were placed.");
    if (auto notPlacedText = NotPlacedMessage(*this))
        parts.push_back(*notPlacedText);
    parts.insert(parts.end(), notes.begin(), notes.end());
    std::string text;
    for (const std::string& p : parts)
        text += (text.empty() ? "" : "\n") + p;
    return text;
}

ImportReport ImportSheet(const std::string& path, const SheetImporter& importer,
                         const ProgressHooks* progress) {
    WorkbookSheet workbook = ReadWorkbookSheet(path, importer.sheetName, progress);
    ImportReport report;
    // When the sheet is missing, the tables are still cleared and the report names the sheet; only
    // the sheet names read from the workbook are added.
    if (workbook.cells) {
        report = ImportRecords(*workbook.cells, importer, progress);
    } else {
        report.sheetName = importer.sheetName;
        if (importer.clear)
            importer.clear();
    }
    report.sheetNames = std::move(workbook.sheetNames);
    return report;
}

namespace {

// The record is reused from row to row, so a missing cell must clear its field rather than keep
// the previous row's text.
void ReadRecord(const SheetCells& cells, int row, SheetRecord& record) {
    for (std::size_t f = 0; f < record.size(); ++f) {
        const std::optional<std::string_view> cell = cells.Text(row, static_cast<int>(f));
        if (cell)
            record[f].assign(*cell);
        else
            record[f].clear();
    }
}

bool IsTitle(const SheetImporter& importer, const SheetRecord& record) {
    return std::any_of(importer.titles.begin(), importer.titles.end(),
                       [&](const TitleRecord& t) { return t.Matches(record); });
}

// Row 1's code field when it reads as an integer and the row is none of the
// title lines an export writes (whose codes do read as integers).
std::optional<std::string> RecordLikeFirstRow(const SheetCells& cells,
                                              const SheetImporter& importer) {
    // There is no warning when the importer has no code field, the sheet has no rows, it has too
    // few columns, or the code field lies outside the record.
    if (importer.codeField < 0 || cells.Rows() < 1 || cells.Columns() < importer.fieldCount ||
        importer.codeField >= importer.fieldCount)
        return std::nullopt;
    SheetRecord first(static_cast<std::size_t>(importer.fieldCount));
    ReadRecord(cells, 0, first);
    const std::string& code = first[static_cast<std::size_t>(importer.codeField)];
    if (!TryParseIntText(code) || IsTitle(importer, first))
        return std::nullopt;
    return code;
}

// Text that no document could be saved with ends the import at its record.
void RequireFitFields(const SheetRecord& record) {
    for (std::size_t f = 0; f < record.size(); ++f)
        if (const std::optional<UnfitXmlChar> unfit = FindUnfitXmlChar(record[f]))
            throw std::runtime_error("column " + SheetColumnName(static_cast<int>(f)) + ": " +
                                     DescribeUnfitXmlChar(*unfit) +
                                     " cannot be stored in an XML document");
}

// A placed record is only counted. Any other outcome joins the group whose reason text is
// identical, or starts a new one, and only the first kNotPlacedRowsTold rows of each group are
// kept.
void Count(ImportReport& report, const RecordOutcome& outcome, int sheetRow) {
    switch (outcome.fate) {
    case RecordFate::Placed:
        ++report.placed;
        return;
    case RecordFate::Dropped:
        ++report.dropped;
        break;
    case RecordFate::LeftOut:
        ++report.leftOut;
        break;
    }
    auto group = std::find_if(report.notPlaced.begin(), report.notPlaced.end(),
                              [&](const NotPlaced& g) { return g.reason == outcome.reason; });
    if (group == report.notPlaced.end())
        group = report.notPlaced.insert(report.notPlaced.end(), NotPlaced{outcome.reason, 0, {}});
    ++group->count;
    if (group->sheetRows.size() < kNotPlacedRowsTold)
        group->sheetRows.push_back(sheetRow);
}

} // namespace

ImportReport ImportRecords(const SheetCells& cells, const SheetImporter& importer,
                           const ProgressHooks* progress) {
    // The total leaves out row 0, which holds the column names.
    ProgressTicker ticker(progress, static_cast<std::uint64_t>(std::max(0, cells.Rows() - 1)));
    ImportReport report;
    report.sheetName = importer.sheetName;
    if (importer.clear)
        importer.clear();
    report.sheetFound = true;
    if (importer.sheetFound)
        importer.sheetFound();
    report.firstRowCode = RecordLikeFirstRow(cells, importer);

    SheetRecord record(static_cast<std::size_t>(importer.fieldCount));
    for (int r = 1; r < cells.Rows(); ++r) {
        // The record number counts from 1 after the names row, and its 1-based sheet row is one
        // more: r = 1 is record 1 on row 2.
        const int number = r;
        ticker.At(static_cast<std::uint64_t>(r - 1)); // outside the record's own errors
        try {
            // This check sits inside the try, so a sheet that is too narrow stops the import at
            // record 1 with a reason instead of throwing out of the function.
            if (cells.Columns() < importer.fieldCount)
                throw std::runtime_error("the sheet has " + std::to_string(cells.Columns()) +
                                         " columns, " + std::to_string(importer.fieldCount) +
                                         " are needed");
            ReadRecord(cells, r, record);
            // Title records are matched before the XML check, so a title row is skipped and
            // counted rather than examined.
            if (IsTitle(importer, record)) {
                ++report.titlesSkipped;
                continue;
            }
            RequireFitFields(record);
            Count(report, importer.place(record), number + 1);
        } catch (const std::exception& e) {
            // break ends the loop at the first failure; the counts made so far stay in the report.
            report.stop = ImportStop{number, number + 1, e.what()};
            break;
        }
    }
    return report;
}

} // namespace gw
