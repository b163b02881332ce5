/*
 * Loads a frame list document into a fixed grid of text cells, checks the rows as the editor's OK
 * does, and writes the grid back as XML. FillFrameGrid fills rows 1 onwards from the document's
 * records; row 0 keeps the column titles. CheckFrameRows and FirstUnfitFrameCell walk the same
 * rows and stop at the first empty Cob-ID cell, and FramesToSave uses the same rule to pick what
 * SaveFrameDocument writes. The column layout comes from ColumnsOf, so a Receive list carries an
 * extra Delete column that every reader and writer skips when del is negative.
 */
#include "gateway/frame_list.h"

#include "common/errors.h"
#include "common/file_io.h"
#include "common/hex_text.h"
#include "common/parse_int.h"
#include "gateway/project_documents.h"
#include "xml/xml_document.h"
#include "xml/xml_text.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace gw {

namespace {

// The text of a row attribute that must be there.
std::string RequiredAttribute(const StoredText& value, const char* name, int rowNumber) {
    // A missing attribute ends the whole load: rows already written into the grid stay there, and
    // the message names the 1-based row.
    if (!value)
        throw ConversionError("Could not convert attribute '" + std::string(name) + "' of row " +
                              std::to_string(rowNumber) + " to text: the attribute is missing");
    return std::string(*value);
}

} // namespace

// The document's own reading error is thrown first. A CAN type that is missing or is not an
// integer counts as 11-bit, as does the value 1. Any other integer counts as 29-bit, so "0" and
// "2" both give Bits29.
CobIdWidth CobIdWidthOf(const PargenDocument& pargen) {
    pargen.ThrowIfFailed();
    const std::optional<std::string>& type = pargen.Text(pargen::kCanType);
    if (!type)
        return CobIdWidth::Bits11;
    std::optional<std::int32_t> n = TryParseIntText(*type);
    if (!n)
        return CobIdWidth::Bits11;
    return *n == 1 ? CobIdWidth::Bits11 : CobIdWidth::Bits29;
}

CobIdWidth ReadCobIdWidth(const std::string& pargenPath) {
    return CobIdWidthOf(ReadPargenDocument(pargenPath));
}

// Only a Receive list moves Mnemonic to column 5 and adds Delete at 4, giving six columns that
// match the six titles of FrameColumnTitles.
FrameColumns ColumnsOf(FrameListKind kind) {
    FrameColumns c;
    if (kind == FrameListKind::Receive) {
        c.del = 4;
        c.mnemonic = 5;
        c.count = 6;
    }
    return c;
}

std::vector<std::string> FrameColumnTitles(FrameListKind kind) {
    if (kind == FrameListKind::Receive)
        return {"N\u00B0", "Cob-ID", "Dimension", "Swap", "Delete", "Mnemonic"};
    return {"N\u00B0", "Cob-ID", "Dimension", "Swap", "Mnemonic"};
}

// cells_ is sized from columns_.count, so columns_ must be initialised before cells_. Titles go
// into row 0 before Clear runs, and Clear never touches row 0, so the titles survive every later
// Clear.
FrameGrid::FrameGrid(FrameListKind kind)
    : kind_(kind), columns_(ColumnsOf(kind)),
      cells_(static_cast<std::size_t>(kRowCount * columns_.count)) {
    std::vector<std::string> titles = FrameColumnTitles(kind);
    for (int c = 0; c < columns_.count; ++c)
        SetCell(c, 0, titles[static_cast<std::size_t>(c)]);
    Clear();
}

const std::string& FrameGrid::Cell(int column, int row) const {
    if (column < 0 || column >= columns_.count || row < 0 || row >= kRowCount)
        throw std::out_of_range("grid cell out of range");
    // Cells are stored row by row. With six columns, cell (2, 3) is at index 3 * 6 + 2 = 20.
    return cells_[static_cast<std::size_t>(row * columns_.count + column)];
}

void FrameGrid::SetCell(int column, int row, std::string text) {
    if (column < 0 || column >= columns_.count || row < 0 || row >= kRowCount)
        throw std::out_of_range("grid cell out of range");
    cells_[static_cast<std::size_t>(row * columns_.count + column)] = std::move(text);
}

// Every data row gets its row number back in the number column, and columns 1 onwards are emptied.
// This leaves an empty Cob-ID cell, which ends every later row scan.
void FrameGrid::Clear() {
    for (int r = 1; r < kRowCount; ++r) {
        SetCell(columns_.number, r, std::to_string(r));
        for (int c = 1; c < columns_.count; ++c)
            SetCell(c, r, {});
    }
}

FrameEntry FrameGrid::Row(int row) const {
    FrameEntry e;
    e.Cob_Id = Cell(columns_.cobId, row);
    e.Dimension = Cell(columns_.dimension, row);
    e.Swap = Cell(columns_.swap, row);
    if (columns_.del >= 0)
        e.Delete = Cell(columns_.del, row);
    e.Mnemonic = Cell(columns_.mnemonic, row);
    return e;
}

void FrameGrid::SetRow(int row, const FrameEntry& e) {
    SetCell(columns_.cobId, row, e.Cob_Id);
    SetCell(columns_.dimension, row, e.Dimension);
    SetCell(columns_.swap, row, e.Swap);
    if (columns_.del >= 0)
        SetCell(columns_.del, row, e.Delete);
    SetCell(columns_.mnemonic, row, e.Mnemonic);
}

// framesInDocument counts every record, while framesShown is the last row filled. Comparing the
// two tells the caller whether TooManyFramesMessage applies.
FrameLoadResult FillFrameGrid(const FrameListDocument& doc, FrameGrid& grid) {
    using namespace frames;
    grid.Clear();
    // The grid is cleared before the document's failure is thrown, so a failed document leaves an
    // empty grid rather than the previous list.
    doc.ThrowIfFailed();
    FrameLoadResult result;
    result.framesInDocument = static_cast<int>(doc.records.size());
    const FrameColumns& col = grid.Columns();
    int row = 0;
    for (const FrameRecord& r : doc.records) {
        // Records past MaxFrameRows are counted but not shown.
        if (row == MaxFrameRows)
            break;
        ++row;
        grid.SetCell(col.cobId, row,
                     CobIdText(ParseIntTextOr(RequiredAttribute(r.CobId, kCobId, row), 0)));
        grid.SetCell(col.dimension, row, RequiredAttribute(r.Dimension, kDimension, row));
        // A missing Swap is shown as 0x00 and a missing Delete as N. Neither causes an error.
        grid.SetCell(col.swap, row, std::string(r.Swap.value_or("0x00")));
        if (col.del >= 0)
            grid.SetCell(col.del, row, std::string(r.Delete.value_or("N")));
        grid.SetCell(col.mnemonic, row, RequiredAttribute(r.Mnemonic, kMnemonic, row));
        result.framesShown = row;
    }
    return result;
}

FrameLoadResult LoadFrameDocument(FrameListKind kind, const std::string& path, FrameGrid& grid) {
    return FillFrameGrid(ReadFrameListDocument(kind, path), grid);
}

std::string TooManyFramesMessage(FrameListKind kind, int framesInDocument) {
    return std::string("The document ") + frames::FileName(kind) + " holds " +
           std::to_string(framesInDocument) + " frames; only the first " +
           std::to_string(MaxFrameRows) + " are shown, and only these " +
           std::to_string(MaxFrameRows) + " will be kept by OK.";
}

std::string CobIdRangeMessage(int row, CobIdWidth width) {
    return "Error row " + std::to_string(row) + "!! CANOpen Cob-Id must be between 0x000 and " +
           (width == CobIdWidth::Bits11 ? "0x7FF" : "0x1FFFFFFF") + ". ";
}

std::string DimensionRangeMessage(int row) {
    return "Error row " + std::to_string(row) + "!! CANOpen Dimension must be between 1 and 8. ";
}

// Each row can give up to two findings, the Cob-ID first and then the Dimension. Text that does
// not parse becomes -1 and so falls out of range. For example, an 11-bit list with a Cob-ID of
// 2048 fails because 2048 is above 0x7FF.
Findings CheckFrameRows(FrameListKind kind, const FrameGrid& grid, CobIdWidth width) {
    const std::string document = frames::FileName(kind);
    const FrameColumns& col = grid.Columns();
    const std::int32_t maxCobId = width == CobIdWidth::Bits11 ? 0x7FF : 0x1FFFFFFF;
    Findings found;
    for (int row = 1; row <= MaxFrameRows; ++row) {
        const std::string& cobId = grid.Cell(col.cobId, row);
        // The first empty Cob-ID cell ends the list, so rows after a gap are never checked.
        if (cobId.empty())
            break;
        std::int32_t id = ParseIntTextOr(cobId, -1);
        if (id < 0 || id > maxCobId)
            found.push_back({document, row, col.cobId, CobIdRangeMessage(row, width)});
        std::int32_t dim = ParseIntTextOr(grid.Cell(col.dimension, row), -1);
        if (dim < 1 || dim > 8)
            found.push_back({document, row, col.dimension, DimensionRangeMessage(row)});
    }
    return found;
}

std::optional<std::string> FirstFrameRowError(FrameListKind kind, const FrameGrid& grid,
                                              CobIdWidth width) {
    Findings found = CheckFrameRows(kind, grid, width);
    if (found.empty())
        return std::nullopt;
    return found.front().message;
}

// Columns from 1 are scanned row by row, so the first unfit character in row order, then column
// order, is the one reported.
std::optional<Finding> FirstUnfitFrameCell(const FrameGrid& grid) {
    const std::vector<std::string> titles = FrameColumnTitles(grid.Kind());
    for (int row = 1; row <= MaxFrameRows; ++row) {
        if (grid.Cell(grid.Columns().cobId, row).empty())
            break;
        for (int c = 1; c < grid.ColumnCount(); ++c)
            if (auto unfit = FindUnfitXmlChar(grid.Cell(c, row)))
                return Finding{frames::FileName(grid.Kind()), row, c,
                               UnfitCellMessage(std::to_string(row),
                                                titles[static_cast<std::size_t>(c)], *unfit)};
    }
    return std::nullopt;
}

std::optional<std::string> FirstUnfitFrameText(const FrameGrid& grid) {
    if (auto unfit = FirstUnfitFrameCell(grid))
        return unfit->message;
    return std::nullopt;
}

// Rows after the first empty Cob-ID cell are dropped from the saved list.
std::vector<FrameEntry> FramesToSave(const FrameGrid& grid) {
    std::vector<FrameEntry> frames;
    for (int row = 1; row <= MaxFrameRows; ++row) {
        if (grid.Cell(grid.Columns().cobId, row).empty())
            break;
        frames.push_back(grid.Row(row));
    }
    return frames;
}

// Each row becomes one element whose attributes follow the column order. A Delete attribute is
// written only for Receive lists.
std::string FrameDocumentText(FrameListKind kind, const std::vector<FrameEntry>& list) {
    using namespace frames;
    XmlDocument doc;
    pugi::xml_node listNode = doc.ResetWithRoot(RootName(kind)).append_child(ListName(kind));
    for (const FrameEntry& e : list) {
        pugi::xml_node row = listNode.append_child(kRow);
        row.append_attribute(kCobId).set_value(e.Cob_Id.c_str());
        row.append_attribute(kDimension).set_value(e.Dimension.c_str());
        row.append_attribute(kSwap).set_value(e.Swap.c_str());
        if (kind == FrameListKind::Receive)
            row.append_attribute(kDelete).set_value(e.Delete.c_str());
        row.append_attribute(kMnemonic).set_value(e.Mnemonic.c_str());
    }
    return doc.Text();
}

void SaveFrameDocument(FrameListKind kind, const FrameGrid& grid, const std::string& path) {
    // The file is replaced with WriteFileAtomic rather than written in place.
    WriteFileAtomic(path, FrameDocumentText(kind, FramesToSave(grid)));
}

} // namespace gw
