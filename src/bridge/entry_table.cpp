/*
 * Stores an editor's text grid as one row-major vector of cells, with the titles in row 0 and the
 * entry numbers in column 0, and supplies the parts that two-table editors share. RowFiller hands
 * out rows 1, 2, ... in turn and counts entries that come after the last row. TwoTableImporter
 * keeps a pair of fillers in shared state, so the import's clearing step resets them along with
 * both tables and its place step sends each record through them. FirstUnfitCell scans chosen rows
 * for text XML cannot hold, and TableFull builds the outcome for a record that finds no free row.
 */
#include "bridge/entry_table.h"

#include "xml/xml_text.h"

#include <memory>
#include <stdexcept>

namespace gw {

// The cell count is (entryRows + 1) * columns; for example, 10 entries with 6 titles give 66
// cells. cells_ is sized from columns_, which works because columns_ is declared, and so
// initialized, before cells_.
EntryTable::EntryTable(std::vector<std::string> titles, int entryRows)
    : entryRows_(entryRows), columns_(static_cast<int>(titles.size())),
      cells_(static_cast<std::size_t>((entryRows + 1) * columns_)) {
    for (int c = 0; c < columns_; ++c)
        SetCell(c, 0, std::move(titles[static_cast<std::size_t>(c)]));
    // Row r shows the number r - 1, so the first entry row reads "0".
    for (int r = 1; r <= entryRows_; ++r)
        SetCell(0, r, std::to_string(r - 1));
}

const std::string& EntryTable::Cell(int column, int row) const {
    // Rows run from 0 to entryRows inclusive because row 0 holds the titles.
    if (column < 0 || column >= columns_ || row < 0 || row > entryRows_)
        throw std::out_of_range("table cell out of range");
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void EntryTable::SetCell(int column, int row, std::string text) {
    if (column < 0 || column >= columns_ || row < 0 || row > entryRows_)
        throw std::out_of_range("table cell out of range");
    cells_[static_cast<std::size_t>(row * columns_ + column)] = std::move(text);
}

// Both loops start at 1, so row 0 and column 0 are never touched.
void EntryTable::ClearEntries() {
    for (int r = 1; r <= entryRows_; ++r)
        for (int c = 1; c < columns_; ++c)
            cells_[static_cast<std::size_t>(r * columns_ + c)].clear();
}

bool EntryTable::RowFilled(int row) const {
    for (int c = 1; c < columns_; ++c)
        if (!Cell(c, row).empty())
            return true;
    return false;
}

std::vector<std::string> EntryTable::RowCells(int row) const {
    std::vector<std::string> cells;
    for (int c = 1; c < columns_; ++c)
        cells.push_back(Cell(c, row));
    return cells;
}

// With 10 entry rows, calls 1 to 10 return rows 1 to 10; every later call returns 0 and adds one
// to leftOut_.
int RowFiller::Next() {
    if (next_ > table_->EntryRows()) {
        ++leftOut_;
        return 0;
    }
    return next_++;
}

// Column 0 is skipped because it only holds the entry number set by the constructor.
std::optional<EntryCellError> FirstUnfitCell(const EntryTable& table, int tableIndex,
                                             const std::vector<int>& rows) {
    for (const int row : rows)
        for (int c = 1; c < table.ColumnCount(); ++c)
            if (const auto unfit = FindUnfitXmlChar(table.Cell(c, row)))
                return EntryCellError{
                    tableIndex, row, c,
                    UnfitCellMessage(table.Cell(0, row), table.Cell(c, 0), *unfit)};
    return std::nullopt;
}

SheetImporter TwoTableImporter(
    EntryTable& a, EntryTable& b,
    std::function<RecordOutcome(const SheetRecord&, RowFiller& a, RowFiller& b)> place) {
    struct Fill {
        RowFiller a, b;
    };
    // The fillers live behind a shared_ptr so that the clear and place functions, and any copies
    // of them, all use the same pair.
    auto fill = std::make_shared<Fill>(Fill{RowFiller(a), RowFiller(b)});
    SheetImporter importer;
    // The tables are captured by reference, so they must outlive the importer. Fresh fillers
    // restart at row 1 with no entries counted as left out.
    importer.clear = [&a, &b, fill] {
        a.ClearEntries();
        b.ClearEntries();
        *fill = Fill{RowFiller(a), RowFiller(b)};
    };
    importer.place = [fill, place = std::move(place)](const SheetRecord& record) {
        return place(record, fill->a, fill->b);
    };
    return importer;
}

RecordOutcome TableFull(const EntryTable& table, int tableIndex) {
    // A tableIndex of 0 names table A; any other value names table B.
    return {RecordFate::LeftOut, std::string("table ") + (tableIndex ? "B" : "A") + " holds only " +
                                     std::to_string(table.EntryRows()) + " entries"};
}

} // namespace gw
