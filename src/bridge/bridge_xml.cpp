/*
 * Reads the entries of a bridge document and writes such documents back. A small document is
 * parsed whole. A document larger than the piece size is cut into runs of whole entries: every
 * piece is parsed once to check and count the entries, then parsed again so each entry can be
 * handed over. Any cut or read that fails falls back to reading the document whole, so results and
 * messages match a small document. EntryDocumentText holds at most one batch of entry nodes,
 * prints each full batch as text (kept or passed to a sink) and starts a new batch. A further pass
 * reports attribute texts that XML cannot hold.
 */
#include "bridge/bridge_xml.h"

#include "common/errors.h"
#include "common/file_io.h"
#include "xml/xml_document.h"
#include "xml/xml_pieces.h"
#include "xml/xml_text.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace gw {

namespace {

// Parses the document as one tree and hands each root child to `entry`, numbering from 1.
// `fileFound` is set at once because the callers here reach this only after the path was found to
// exist.
BridgeLoad ReadWhole(const std::string& path, const std::function<void(pugi::xml_node)>& entry) {
    BridgeLoad result;
    result.fileFound = true;
    int number = 0;
    try {
        const XmlDocument doc = XmlDocument::LoadFile(path);
        for (pugi::xml_node n = doc.Root().first_child(); n; n = n.next_sibling()) {
            ++number;
            entry(n);
        }
    } catch (const WorkCancelled&) {
        throw;
    } catch (const std::exception& e) {
        // `number` already counts the entry that threw, because it is raised before the call. A
        // throw in the third entry gives EntryErrorText(3, ...) and errorEntry 3. A failure of the
        // load itself leaves number 0, so the message carries no entry number.
        result.error = number > 0 ? EntryErrorText(number, e.what()) : std::string(e.what());
        result.errorEntry = number;
    }
    return result;
}

} // namespace

// Only an absent value (nullopt) throws; any text AttributeText returns, empty included, is passed
// on.
std::string RequiredAttribute(pugi::xml_node node, const char* name) {
    std::optional<std::string> value = AttributeText(node, name);
    if (!value)
        throw ConversionError(std::string("the attribute '") + name + "' is missing");
    return *value;
}

BridgeLoad ReadEntries(const std::string& path, const std::function<void(pugi::xml_node)>& entry,
                       const ProgressHooks* progress, const ExpectEntries& expect) {
    // The same kXmlPieceBytes is both the size above which the document is cut and the size each
    // piece aims for.
    return ReadEntriesInPieces(path, entry, progress, kXmlPieceBytes, expect);
}

BridgeLoad ReadEntriesInPieces(const std::string& path,
                               const std::function<void(pugi::xml_node)>& entry,
                               const ProgressHooks* progress, std::size_t pieceBytes,
                               const ExpectEntries& expect) {
    std::error_code ec;
    // The error_code overload keeps a failing check from throwing. Both a failed check and a
    // missing path return a default BridgeLoad without calling `entry`.
    if (!std::filesystem::exists(path, ec))
        return {};
    ProgressTicker ticker(progress);
    ticker.Report(0);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A document of exactly `pieceBytes` bytes is still read whole; only a larger one is cut.
    if (ec || size <= pieceBytes) // a small document, or no file: read whole
        return ReadWhole(path, entry);

    // Read, checked piece by piece, then parsed again for the entries: the
    // progress counts three times the size.
    ticker.SetTotal(3 * size);
    // Reading reports 0 to size, the checking pass size plus the piece's cut, and the handing pass
    // twice the size plus the cut. For size 3000 and a cut at 1200, that is 4200 while checking
    // and 7200 while handing over.
    std::optional<ChildPieces> pieces;
    {
        std::string text;
        try {
            text = ReadWholeFile(path, [&](std::uint64_t done, std::uint64_t) { ticker.At(done); });
        } catch (const FileError&) {
            // A read failure is not reported from here; the whole load fails again and gives its
            // own message.
            return ReadWhole(path, entry); // its message, as any read gives it
        }
        // Cut as guessed, or else as scanned; checked and counted.
        pugi::xml_document doc;
        std::size_t entries = 0;
        // Guessed cuts are tried first, scanned cuts second. A set of cuts is dropped when
        // FindChildPieces gives none, when the text outside the children disagrees, or when any
        // piece fails to parse. `entries` restarts with each try, so only the accepted cuts' count
        // survives.
        for (const PieceCuts how : {PieceCuts::Guessed, PieceCuts::Scanned}) {
            pieces = FindChildPieces(text, nullptr, pieceBytes, how);
            if (pieces && !OutsideChildrenAgrees(text, *pieces, nullptr))
                pieces.reset();
            entries = 0;
            for (std::size_t i = 0; pieces && i + 1 < pieces->cuts.size(); ++i) {
                ticker.At(size + pieces->cuts[i]);
                // The count taken after each piece is the number of top-level nodes `doc` then
                // holds.
                if (!ParseChildPiece(doc, text.data(), *pieces, i, false))
                    pieces.reset();
                else
                    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
                        ++entries;
            }
            if (pieces)
                break;
        }
        // Told only on the piece path, and before any entry is handed over, so a caller can
        // reserve space first (as LoadEmcyDefs and LoadEmcyWords do).
        if (pieces && expect)
            expect(entries);
        if (pieces) {
            BridgeLoad result;
            result.fileFound = true;
            int number = 0;
            try {
                for (std::size_t i = 0; i + 1 < pieces->cuts.size(); ++i) {
                    ticker.At(2 * size + pieces->cuts[i]);
                    // The result is not checked here because the checking pass has already parsed
                    // every piece of these cuts.
                    ParseChildPiece(doc, text.data(), *pieces, i, false);
                    for (pugi::xml_node n : doc.children()) {
                        // Numbers run on across pieces, so an error names the entry's place in the
                        // whole document, as ReadWhole would.
                        ++number;
                        entry(n);
                    }
                }
            } catch (const WorkCancelled&) {
                throw;
            } catch (const std::exception& e) {
                result.error = EntryErrorText(number, e.what());
                result.errorEntry = number;
            }
            // Reached after an entry error as well, so the progress always ends full on this path.
            ticker.Report(3 * size);
            return result;
        }
    }
    // Its message, and the shapes the pieces do not follow, come from the
    // whole document.
    return ReadWhole(path, entry);
}

namespace {

// Entries printed at once; their nodes are then let go.
constexpr std::size_t kEntriesPerBatch = 4096;

} // namespace

EntryDocumentText::EntryDocumentText(const char* rootName, std::size_t expectedEntries,
                                     EntrySink sink)
    : rootName_(rootName), expected_(expectedEntries), sink_(std::move(sink)) {
    // `holder_` is the root element of the current batch; each Append adds an entry under it.
    holder_ = batch_.append_child(rootName);
}

pugi::xml_node EntryDocumentText::Append(const char* entryName) {
    // A full batch is printed before the next entry, so at most kEntriesPerBatch entries exist as
    // nodes. Flush resets `batch_`, which is why an entry must be filled before the next Append.
    if (inBatch_ == kEntriesPerBatch)
        Flush();
    ++inBatch_;
    // Records whether any entry exists, which decides the form Finish prints.
    any_ = true;
    return holder_.append_child(entryName);
}

void EntryDocumentText::Flush() {
    if (printed_ == 0)
        text_ = "<" + rootName_ + ">";
    StringXmlWriter out(text_);
    for (pugi::xml_node n : holder_.children())
        n.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    // With a sink, each batch's text is handed over and cleared, so only one batch's text is held
    // at a time.
    if (sink_) {
        sink_(text_);
        text_.clear();
    } else if (printed_ == 0 && expected_ > inBatch_ && inBatch_ > 0) {
        // Without a sink, the first batch sizes the text for all expected entries plus an eighth.
        // For example, 409,609 bytes over 4096 entries gives 100 per entry; with 10,000 expected
        // that is 1,000,000 / 8 * 9 + 64 = 1,125,064. `inBatch_ > 0` guards the division.
        text_.reserve(text_.size() / inBatch_ * expected_ / 8 * 9 + 64);
    }
    printed_ += inBatch_;
    // Dropping the batch's nodes is what keeps the memory to one batch; a fresh root then takes
    // the next entries.
    batch_.reset();
    holder_ = batch_.append_child(rootName_.c_str());
    inBatch_ = 0;
}

std::string EntryDocumentText::Finish() {
    // Without entries, the document holding only the root is saved whole. That gives the form
    // pugixml prints for an empty element rather than an open and close tag pair.
    if (!any_) { // an empty root, as the document prints it
        std::string empty;
        StringXmlWriter out(empty);
        batch_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        if (!sink_)
            return empty;
        sink_(empty);
        return {};
    }
    Flush();
    // With a sink, Flush has already sent and cleared everything before this, so the sink then
    // receives just the closing tag.
    text_ += "</" + rootName_ + ">";
    if (!sink_)
        return std::move(text_);
    sink_(text_);
    return {};
}

Findings UnfitTextFindings(const std::string& path, const char* fileName) {
    Findings found;
    int entry = 0;
    // The load's own result is not kept. Only the attributes of entries handed over before a fault
    // are examined.
    ReadEntries(path, [&](pugi::xml_node n) {
        ++entry;
        // Columns count attribute positions within the entry, from 1, in document order. One
        // finding is given per attribute, for the single character FindUnfitXmlChar reports.
        int column = 0;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            ++column;
            if (const std::optional<UnfitXmlChar> unfit = FindUnfitXmlChar(a.value()))
                found.push_back(
                    {fileName, entry, column,
                     EntryErrorText(entry, std::string("the attribute '") + a.name() + "' holds " +
                                               DescribeUnfitXmlChar(*unfit) +
                                               ", which an XML document cannot hold")});
        }
    });
    return found;
}

void SaveDocumentText(const std::string& path, const std::string& text) {
    WriteFileAtomic(path, text);
}

} // namespace gw
