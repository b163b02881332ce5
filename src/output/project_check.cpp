#include "output/project_check.h"

#include "common/errors.h"
#include "gateway/pargen.h"
#include "gateway/project_documents.h"
#include "output/bank_image.h"
#include "xml/xml_text.h"

#include <exception>
#include <optional>
#include <unordered_set>
#include <utility>

namespace gw {

namespace {

// The editors' checks of one frame list: what loading it into an editor
// reports, then OK's checks of the rows it shows.
Findings EditorFindings(const FrameListDocument& list, CobIdWidth width) {
    Findings found;
    FrameGrid grid(list.kind);
    try {
        const FrameLoadResult r = FillFrameGrid(list, grid);
        if (r.framesInDocument > MaxFrameRows)
            found.push_back({list.name, 0, 0, TooManyFramesMessage(list.kind, r.framesInDocument)});
    } catch (const std::exception& e) {
        found.push_back({list.name, 0, 0, e.what()});
    }
    // The rows read before a failed load are checked too, as the editor would on OK.
    const Findings rows = CheckFrameRows(list.kind, grid, width);
    found.insert(found.end(), rows.begin(), rows.end());
    return found;
}

// Every text of the frames that an XML document cannot hold (a control
// character pasted into a Mnemonic, or stored as a character reference):
// the editors' OK refuses it, and a document holding it raw is no XML.
Findings UnfitFrameTexts(const FrameListDocument& list) {
    Findings found;
    const FrameColumns col = ColumnsOf(list.kind);
    const std::vector<std::string> titles = FrameColumnTitles(list.kind);
    int row = 0;
    for (const FrameRecord& r : list.records) {
        ++row;
        const std::pair<const StoredText&, int> cells[] = {{r.CobId, col.cobId},
                                                           {r.Dimension, col.dimension},
                                                           {r.Swap, col.swap},
                                                           {r.Delete, col.del},
                                                           {r.Mnemonic, col.mnemonic}};
        for (const auto& [text, column] : cells) {
            if (!text || column < 0) // the send list has no Delete
                continue;
            if (const std::optional<UnfitXmlChar> unfit = FindUnfitXmlChar(*text))
                found.push_back(
                    {list.name, row, column,
                     UnfitCellMessage(std::to_string(row), titles[static_cast<std::size_t>(column)],
                                      *unfit)});
        }
    }
    return found;
}

Findings UnfitParameterTexts(const PargenDocument& doc) {
    Findings found;
    for (const char* element : pargen::kElements)
        if (const std::optional<std::string>& text = doc.Text(element))
            if (const std::optional<UnfitXmlChar> unfit = FindUnfitXmlChar(*text))
                found.push_back({doc.name, 0, 0,
                                 std::string(element) + ": " + DescribeUnfitXmlChar(*unfit) +
                                     " cannot be stored in an XML document."});
    return found;
}

} // namespace

ProjectCheck CheckProject(const ProjectDocuments& docs) {
    ProjectCheck check;
    Findings found;
    auto add = [&found](const Findings& more) {
        found.insert(found.end(), more.begin(), more.end());
    };
    if (docs.parameters.state == DocumentState::Failed) {
        add({*docs.parameters.failure});
    } else {
        const PargenFields f = PargenFieldsOf(docs.parameters);
        add(CheckPargenFields(f.sendTime, f.timeOut, f.profiId));
        add(ParameterBlockFindings(docs.parameters));
        add(UnfitParameterTexts(docs.parameters));
        check.width = CobIdWidthOf(docs.parameters);
    }
    for (const FrameListKind kind : {FrameListKind::Receive, FrameListKind::Send}) {
        add(EditorFindings(docs.List(kind), check.width));
        add(GeneratorFindings(docs.List(kind), true));
        add(UnfitFrameTexts(docs.List(kind)));
    }
    if (const std::size_t size = BankImageSize(docs); size > kBankImageCapacity)
        add({{files::kBankFile, 0, 0, BankImageTooLarge(size, kBankImageCapacity).what()}});

    // Two checks may find the same thing; the user hears of it once.
    std::unordered_set<std::string> seen;
    for (Finding& f : found)
        if (seen.insert(FindingLine(f)).second)
            check.findings.push_back(std::move(f));
    return check;
}

} // namespace gw
