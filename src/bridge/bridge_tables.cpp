/*
 * Lists the bridge documents as BridgeTable entries. Each entry gives a name, the file, the sheet
 * name, and functions to import a workbook into a project, export CSV lines and check the
 * document, all without a window. Four documents share the ImportAndSave, ExportLines and Check
 * templates, which are driven by a TableEditor of core functions. The stored PDO entries have
 * their own functions because they load three documents. BridgeTables, FindBridgeTable,
 * BridgeTableNotes and BridgeTableNames all walk kTables in its order.
 */
#include "bridge/bridge_tables.h"

#include "bridge/bridge_xml.h"
#include "bridge/emcy_def.h"
#include "bridge/emcy_word.h"
#include "bridge/pdo_translation.h"
#include "bridge/sdo_access.h"
#include "bridge/stored_pdo.h"
#include "common/errors.h"
#include "common/file_io.h"
#include "xml/xml_text.h"

#include <iterator>

namespace gw {

namespace {

// The editors whose tables are their whole state: load, import, save, export
// and check follow from their four core functions.
template <class Tables> struct TableEditor {
    // Reads a document into the tables. Every caller in this file passes a null progress.
    BridgeLoad (*load)(const std::string&, Tables&, const ProgressHooks*);
    SheetImporter (*importer)(Tables&);
    std::string (*documentText)(const Tables&);
    std::vector<CsvLine> (*lines)(const Tables&);
    // The export as a sheet that imports back whole; nullptr where the
    // export already begins with its title line.
    std::vector<CsvLine> (*sheetLines)(const Tables&) = nullptr;
    // Before the imported tables replace the document: what the import does
    // beyond it, added to the report's notes.
    void (*review)(const std::string& projectDir, const Tables&, ImportReport&) = nullptr;
};

// What would stop OK from making the document's text, as a finding. Text that
// XML cannot hold is left to UnfitTextFindings, which names each such text,
// not only the first.
template <class Make>
void AddRefusal(std::vector<BridgeFinding>& findings, const char* file, Make&& make) {
    // The text is made and thrown away; only whether making it throws matters. The finding's two
    // numbers are both 0.
    try {
        make();
    } catch (const UnfitXmlTextError&) {
    } catch (const std::exception& e) {
        findings.push_back({file, 0, 0, std::string("OK would refuse: ") + e.what()});
    }
}

void AddFindings(std::vector<BridgeFinding>& findings, std::vector<BridgeFinding> more) {
    // Moves each finding onto the end, keeping their order.
    findings.insert(findings.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
}

// The editor and file are template arguments, so each instantiation is a plain function that fits
// a BridgeTable pointer.
template <class Tables, const TableEditor<Tables>& E, const char* File>
ImportReport ImportAndSave(const std::string& projectDir, const std::string& workbook) {
    const std::string path = JoinPath(projectDir, File);
    Tables tables;
    // The show: an unreadable document is replaced, as OK would after asking.
    E.load(path, tables, nullptr);
    ImportReport report = ImportSheet(workbook, E.importer(tables));
    // A report that does not replace the document returns before any text is made, so nothing is
    // written.
    if (!report.Replaces())
        return report;
    // The text is made before the review and the save. Tables that cannot be written throw before
    // the report's notes or the file change.
    const std::string text = E.documentText(tables);
    // Only kPdoTranslation has a review, so only the pdo import adds notes about moved entries.
    if constexpr (E.review != nullptr)
        E.review(projectDir, tables, report);
    SaveDocumentText(path, text);
    return report;
}

template <class Tables, const TableEditor<Tables>& E, const char* File>
std::vector<CsvLine> ExportLines(const std::string& projectDir, bool titleRow) {
    Tables tables;
    const BridgeLoad loaded = E.load(JoinPath(projectDir, File), tables, nullptr);
    // The import loads past an error, but an export refuses one and names the file.
    if (loaded.error)
        throw FileError(std::string(File) + ": " + *loaded.error);
    // titleRow picks the sheet form only for the editors that have one. The emcy and emcyword
    // editors do; for the others, both forms give the same lines.
    if constexpr (E.sheetLines != nullptr)
        if (titleRow)
            return E.sheetLines(tables);
    return E.lines(tables);
}

template <class Tables, const TableEditor<Tables>& E, const char* File>
std::vector<BridgeFinding> Check(const std::string& projectDir) {
    const std::string path = JoinPath(projectDir, File);
    Tables tables;
    // The findings come in this order: the load error at its entry, the count of entries left out,
    // any refusal to make the text, then each text XML cannot hold.
    const BridgeLoad loaded = E.load(path, tables, nullptr);
    std::vector<BridgeFinding> findings;
    if (loaded.error)
        findings.push_back({File, loaded.errorEntry, 0, *loaded.error});
    if (loaded.leftOut > 0)
        findings.push_back({File, 0, 0, EntriesLeftOutMessage(File, loaded.leftOut)});
    AddRefusal(findings, File, [&] { E.documentText(tables); });
    AddFindings(findings, UnfitTextFindings(path, File));
    return findings;
}

// The stored PDO entries hang on the PDOs of rpdodef.xml by their position.
void ReviewPdoImport(const std::string& projectDir, const PdoTranslationTables& tables,
                     ImportReport& report) {
    // The same check the window's import makes, with paths built from projectDir instead of
    // Project.
    if (auto moved = StoredEntriesMovedBy(tables, JoinPath(projectDir, kRpdoDefFile),
                                          JoinPath(projectDir, kSdoPdoFile)))
        report.notes.push_back(std::move(*moved));
}

// SDO access has no sheet lines and no review, so both stay nullptr.
constexpr TableEditor<SdoAccessTables> kSdoAccess{LoadSdoAccess, SdoAccessImporter,
                                                  SdoAccessDocumentText, SdoAccessCsvLines};
constexpr TableEditor<PdoTranslationTables> kPdoTranslation{LoadPdoTranslation,
                                                            PdoTranslationImporter,
                                                            PdoTranslationDocumentText,
                                                            PdoTranslationCsvLines,
                                                            nullptr,
                                                            ReviewPdoImport};

// The emcy and emcyword editors have sheet lines but no review.
constexpr TableEditor<EmcyLists> kEmcy{LoadEmcyDefs, EmcyDefImporter, EmcyDefDocumentText,
                                       EmcyDefCsvLines, EmcyDefSheetLines};
constexpr TableEditor<EmcyWords> kEmcyWord{LoadEmcyWords, EmcyWordImporter, EmcyWordDocumentText,
                                           EmcyWordCsvLines, EmcyWordSheetLines};

template <class Tables, const TableEditor<Tables>& E, const char* File>
constexpr BridgeTable TableEntry(const char* name, const char* sheetName,
                                 const char* note = nullptr) {
    return {name,
            File,
            sheetName,
            ImportAndSave<Tables, E, File>,
            ExportLines<Tables, E, File>,
            Check<Tables, E, File>,
            note};
}

// The stored PDO entries hang on the PDOs of rpdodef.xml and are checked
// against the SDO access entries, so their editor reads three documents.
StoredPdoLoad LoadStoredPdoProject(const std::string& projectDir, StoredPdos& model) {
    // The paths go in the order SDO access, rpdodef, sdopdo.
    return LoadStoredPdos({JoinPath(projectDir, kSdoAccessFile), JoinPath(projectDir, kRpdoDefFile),
                           JoinPath(projectDir, kSdoPdoFile)},
                          model);
}

ImportReport ImportAndSaveStoredPdos(const std::string& projectDir, const std::string& workbook) {
    StoredPdos model;
    // The load result is not checked here. Only the sdopdo document is written, and only when the
    // report replaces it.
    LoadStoredPdoProject(projectDir, model);
    const ImportReport report = ImportSheet(workbook, StoredPdoImporter(model));
    if (report.Replaces())
        SaveDocumentText(JoinPath(projectDir, kSdoPdoFile), StoredPdoDocumentText(model));
    return report;
}

std::vector<CsvLine> StoredPdoExportLines(const std::string& projectDir, bool titleRow) {
    StoredPdos model;
    const StoredPdoLoad loaded = LoadStoredPdoProject(projectDir, model);
    // Without their PDOs the entries would be left out of the file.
    if (loaded.pdos.error)
        throw FileError(std::string(kRpdoDefFile) + ": " + *loaded.pdos.error);
    if (loaded.entries.error)
        throw FileError(std::string(kSdoPdoFile) + ": " + *loaded.entries.error);
    // titleRow picks StoredPdoSheetLines; without it, the plain CSV lines are returned.
    return titleRow ? StoredPdoSheetLines(model) : StoredPdoCsvLines(model);
}

std::vector<BridgeFinding> CheckStoredPdoProject(const std::string& projectDir) {
    StoredPdos model;
    const StoredPdoLoad loaded = LoadStoredPdoProject(projectDir, model);
    std::vector<BridgeFinding> findings;
    // Errors in rpdodef.xml add no finding here. Only the entries' load error, the dropped rows
    // and the later checks do.
    if (loaded.entries.error)
        findings.push_back({kSdoPdoFile, loaded.entries.errorEntry, 0, *loaded.entries.error});
    // Each dropped row gives a finding at that row. For example, row 4 yields "entry 4: its PDO is
    // not listed in" followed by the rpdodef file name.
    for (int row : loaded.dropped)
        findings.push_back({kSdoPdoFile, row, 0,
                            "entry " + std::to_string(row) + ": its PDO is not listed in " +
                                kRpdoDefFile + "; the editor drops it"});
    for (const StoredPdoFinding& f : CheckStoredEntries(model))
        findings.push_back({kSdoPdoFile, 0, 0, f.message});
    AddRefusal(findings, kSdoPdoFile, [&] { StoredPdoDocumentText(model); });
    AddFindings(findings, UnfitTextFindings(JoinPath(projectDir, kSdoPdoFile), kSdoPdoFile));
    return findings;
}

// The order here is the order BridgeTables returns and FindBridgeTable searches. infopdo is the
// one entry written out by hand.
const BridgeTable kTables[] = {
    TableEntry<SdoAccessTables, kSdoAccess, kSdoAccessFile>("sdoaccess", sdoaccess::kSheetName),
    TableEntry<PdoTranslationTables, kPdoTranslation, kRpdoDefFile>("pdo", rpdodef::kSheetName),
    {"infopdo", kSdoPdoFile, sdopdo::kSheetName, ImportAndSaveStoredPdos, StoredPdoExportLines,
     CheckStoredPdoProject},
    TableEntry<EmcyLists, kEmcy, kEmcyDefFile>("emcy", emcydef::kSheetName),
    TableEntry<EmcyWords, kEmcyWord, kEmcyWordFile>(
        "emcyword", emcyword::kSheetName,
        "The export writes a word's fields as index_addrm, subindex, devid, the tab\n"
        "flag (0 CanA, 1 CanB), then bit0_b0, bit0_b1, bit0_poscomp to bit15; the\n"
        "import reads index_addrm, subindex, the tab flag, devid, then the bits, as\n"
        "the document stores them. A sheet made from an export must swap its third\n"
        "and fourth columns before it is imported; export --title-row writes them\n"
        "in the import's order."),
};

} // namespace

// The span views the static array, so it stays valid for the program's whole run.
std::span<const BridgeTable> BridgeTables() {
    return kTables;
}

// Returns the first entry whose name matches exactly, or nullptr when none does.
const BridgeTable* FindBridgeTable(std::string_view name) {
    for (const BridgeTable& t : kTables)
        if (name == t.name)
            return &t;
    return nullptr;
}

// Each note is wrapped in newlines and prefixed with its table's name. Entries without a note add
// nothing, so today only emcyword contributes.
std::string BridgeTableNotes() {
    std::string notes;
    for (const BridgeTable& t : kTables)
        if (t.note)
            notes += "\n" + std::string(t.name) + ": " + t.note + "\n";
    return notes;
}

// Comma-separated in table order: sdoaccess, pdo, infopdo, emcy, emcyword.
std::string BridgeTableNames() {
    std::string names;
    for (const BridgeTable& t : kTables)
        names += (names.empty() ? "" : ", ") + std::string(t.name);
    return names;
}

} // namespace gw
