/*
 * Runs the command-line tool's subcommands. Run takes the options that come before the command and
 * handles firmware on its own. It finds every other command by name in kCommands and parses the
 * rest of the arguments into Arguments with Parse, enabling only the options that the command's
 * table row allows. It then runs the command's function. Each command function resolves its
 * project folder through ProjectFolder or TableArgument, writes results to out and messages to
 * err, and returns an exit status. A UsageError thrown while parsing or running prints the
 * command's usage and gives kExitUsage; any other std::exception prints only its message and gives
 * kExitInvalid.
 */
#include "cli/cli_commands.h"

#include "app/program_options.h"
#include "app/workspace.h"
#include "bridge/bridge_tables.h"
#include "bridge/workbook.h"
#include "cli/cli_firmware.h"
#include "cli/cli_frames.h"
#include "cli/cli_xml_tree.h"
#include "common/file_io.h"
#include "common/project_files.h"
#include "common/version.h"
#include "gateway/frame_list.h"
#include "gateway/pargen.h"
#include "gateway/project_documents.h"
#include "output/bank_dump.h"
#include "output/bank_image.h"
#include "output/commissioning_report.h"
#include "output/gsd_file.h"
#include "output/project_check.h"
#include "output/simulation.h"

#include <exception>
#include <optional>
#include <ostream>
#include <string_view>
#include <unordered_set>

namespace gw::cli {

namespace {

// Printed on standard output for the tool's --help, and on standard error when the common options
// are wrong, when no command is given or when the command is unknown; only the first of these
// exits with status 0.
const char* const kGeneralUsage =
    "Usage: sw40931-cli COMMAND ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  bank PROJECT_DIR [-o FILE]   build the configuration image\n"
    "  gsd PROJECT_DIR -o FILE      write the GSD file\n"
    "  check PROJECT_DIR            check a project as the editors do\n"
    "  dump-bank FILE               show a configuration image as text\n"
    "  firmware SOURCE.sx BINDIR OUT.sx [--banks LIST]\n"
    "                               splice the configuration banks into a firmware\n"
    "  xml-tree FILE                show an XML file as the XML window's tree\n"
    "  import PROJECT_DIR TABLE WORKBOOK\n"
    "                               import a bridge table from a workbook\n"
    "  export PROJECT_DIR TABLE [-o FILE] [--title-row]\n"
    "                               export a bridge table as CSV\n"
    "  report PROJECT_DIR [-o FILE] the commissioning report\n"
    "  simulate PROJECT_DIR --can COBID#DATA... | --dp DATA | --log FILE\n"
    "                               try frames on the gateway's data path\n"
    "  frames PROJECT_DIR --from-eds FILE [--node N] | --from-log FILE\n"
    "                               add frames from a device's EDS/DCF or a bus log\n"
    "\n"
    "sw40931-cli COMMAND --help describes a command.\n"
    "Exit status: 0 success, 1 invalid project or image, 2 usage error,\n"
    "3 imported or added with records or frames left out (import, frames).\n"
    "\n"
    "PROJECT_DIR is a project folder, or the name of a project in the PROJECTS\n"
    "folder of the data folder, the one the program uses.\n"
    "\n"
    "-o FILE: FILE is replaced only once the whole output is there; a FIFO or a\n"
    "character device in its place is written where it stands, never replaced.\n"
    "-o - writes to standard output (./- names a file called -). A file to read\n"
    "must be a regular file: a FIFO or a device is refused before it is read.\n"
    "\n"
    "Options before the command:\n"
    "  --data-dir DIR  the data folder (MASTER, PROJECTS, settings file), as the\n"
    "                  program's option of the same name\n"
    "  --version       show the version and end\n"
    "  --help          show this text and end\n";

// Each command's text is printed on standard output for COMMAND --help, and after the message of
// any UsageError that the command throws.
const char* const kBankUsage =
    "Usage: sw40931-cli bank PROJECT_DIR [-o FILE]\n"
    "\n"
    "Builds the configuration image from pargen.xml, sdo.xml and pdo.xml of\n"
    "PROJECT_DIR and writes it to FILE, by default PROJECT_DIR/bin/bank.bin (the\n"
    "bin folder is created when the project has none). -o - writes the image to\n"
    "standard output; a FIFO or a character device given as FILE is written where\n"
    "it stands.\n";

const char* const kGsdUsage =
    "Usage: sw40931-cli gsd PROJECT_DIR -o FILE\n"
    "\n"
    "Writes the GSD file (PROFIBUS-DP device description) of PROJECT_DIR to FILE;\n"
    "-o - writes it to standard output.\n";

const char* const kCheckUsage =
    "Usage: sw40931-cli check PROJECT_DIR\n"
    "\n"
    "Checks the project as the editors do on OK, reporting every error rather than\n"
    "only the first: the communication parameters' ranges (pargen.xml), and the\n"
    "receive and send frames (sdo.xml, pdo.xml) with the identifier width of the\n"
    "project. Then it reports what would stop the configuration image or the GSD\n"
    "file. Every error goes to standard error once, as DOCUMENT:ROW: message (the\n"
    "row left out where the error concerns the whole document); the exit status\n"
    "is 1 when there is any. An unreadable pargen.xml is reported and the frames\n"
    "are then checked for 11-bit identifiers. The bridge tables' documents are\n"
    "read as their editors read them. Text that an XML document cannot hold (a\n"
    "control character, raw or as a character reference, or bytes that are not\n"
    "UTF-8) is reported wherever a document holds it, with its row.\n";

const char* const kDumpUsage =
    "Usage: sw40931-cli dump-bank FILE\n"
    "\n"
    "Shows the configuration image FILE as text: the header offsets, one line per\n"
    "frame record and the parameter block.\n";

// A function rather than a constant, because it appends the list of tables and their notes, which
// BridgeTableNames and BridgeTableNotes build when the text is asked for.
std::string ImportUsage() {
    return "Usage: sw40931-cli import PROJECT_DIR TABLE WORKBOOK\n"
           "\n"
           "Imports the table's sheet of WORKBOOK (.xls, .xlsx or .ods) and saves the\n"
           "table's document in PROJECT_DIR, as the editor's Import followed by OK.\n"
           "The sheet's first row is taken as the column names; when its code field\n"
           "reads as an integer, as a record's would, a warning says so (export\n"
           "--title-row writes a sheet with that row). Every record not placed (its\n"
           "table full, its PDO not there, its tab flag neither 0 nor 1) is counted\n"
           "and told with its sheet row; so are stored PDO entries that belong to\n"
           "another PDO once the PDO table is saved.\n"
           "\n"
           "Nothing is written, and the document stays as it was, when the workbook\n"
           "has no sheet of the table's name, when no record is placed, when a record\n"
           "stops the import (a code field that is not an integer, text an XML\n"
           "document cannot hold), or when the editor's OK would refuse the tables.\n"
           "\n"
           "Exit status: 0 every record was placed; 3 imported with records left out;\n"
           "1 nothing was written; 2 usage error.\n"
           "\n"
           "TABLE is one of: " +
           BridgeTableNames() + ".\n" + BridgeTableNotes();
}

// Built on each call for the same reason as ImportUsage: the table names and notes are appended at
// that point.
std::string ExportUsage() {
    return "Usage: sw40931-cli export PROJECT_DIR TABLE [-o FILE] [--title-row]\n"
           "\n"
           "Writes the table's saved document as the editor's Export does, by default to\n"
           "PROJECT_DIR/SHEET.csv (sdo.csv, rpdodef.csv, ...); -o - writes it to\n"
           "standard output.\n"
           "\n"
           "--title-row: a sheet made from the file imports back whole. The exports of\n"
           "infopdo, emcy and emcyword have no title line, and an import takes a\n"
           "sheet's first row as the column names: with the option they begin with a\n"
           "line of the column names (as the documents name them), and emcyword's\n"
           "lines keep the import's order. The exports of sdoaccess and pdo begin with\n"
           "their title line already and stay as they are.\n"
           "\n"
           "Exit status: 0 written, 1 the document could not be read or the file not\n"
           "written, 2 usage error.\n"
           "\n"
           "TABLE is one of: " +
           BridgeTableNames() + ".\n" + BridgeTableNotes();
}

const char* const kXmlTreeUsage =
    "Usage: sw40931-cli xml-tree FILE\n"
    "\n"
    "Reads the XML file FILE with the XML window's reader and prints its tree as\n"
    "the window shows it: one node a line, indented by two blanks a level, the\n"
    "first line \"File: \" and the file's name. Below level 64 the indentation\n"
    "stays that of level 64 and \"[depth N] \" goes before the node. On a reader\n"
    "error the window's error text goes to standard error and the exit status\n"
    "is 1.\n";
const char* const kReportUsage =
    "Usage: sw40931-cli report PROJECT_DIR [-o FILE]\n"
    "\n"
    "The commissioning report of PROJECT_DIR: the bus parameters in words; for the\n"
    "receive list (CAN frames to the DP inputs) and the send list (DP outputs to\n"
    "CAN frames) one line per frame with its GSD module, the DP bytes it occupies\n"
    "(counted from 0, the offsets of the configuration image), Cob-ID, length,\n"
    "swap groups, delete flag and mnemonic; the totals; and every finding: the\n"
    "editors' errors and the limits the DP master or the configuration image\n"
    "cannot take. A swap group is taken as a reversal of its bytes.\n"
    "\n"
    "Written to FILE as a self-contained HTML page when its name ends in .html or\n"
    ".htm, as plain text otherwise; without -o, or with -o -, as plain text on\n"
    "standard output.\n"
    "Exit status 0 when there are no findings, 1 when the report lists some.\n";

const char* const kSimulateUsage =
    "Usage: sw40931-cli simulate PROJECT_DIR --can COBID#DATA...\n"
    "       sw40931-cli simulate PROJECT_DIR --dp DATA\n"
    "       sw40931-cli simulate PROJECT_DIR --log FILE\n"
    "\n"
    "Runs the gateway's data path of PROJECT_DIR offline, from the frames of its\n"
    "configuration image.\n"
    "\n"
    "--can: the CAN frames arrive in the given order, in the notation of cansend:\n"
    "the identifier in hexadecimal, \"#\", then up to 8 data bytes in hexadecimal,\n"
    "such as 181#1122334455667788. 3 digits are a standard frame (11-bit\n"
    "identifier), 8 an extended one (29-bit): 181 and 00000181 are different\n"
    "frames, and a frame of the kind the project does not use (Can_Type of\n"
    "pargen.xml) is in none of its lists. Prints where each frame went, then the\n"
    "DP input bytes (a byte no frame wrote shows as --).\n"
    "\n"
    "--dp: DATA is the DP output image in hexadecimal from byte 0 (blanks may part\n"
    "the bytes). Prints the CAN frame the gateway sends for each entry of the send\n"
    "list, in the same notation, with the DP bytes it took.\n"
    "\n"
    "--log: FILE is a recording of the bus as can-utils' candump -l writes it (see\n"
    "sw40931-cli frames --help). Its frames arrive in order, as with --can; prints\n"
    "per receive frame how many times it was seen and its last data, a summary of\n"
    "the identifiers not in the receive list, and the DP input bytes after the\n"
    "last frame. Exit status 1 when the log holds no frame or a frame of the\n"
    "receive list was ignored.\n"
    "\n"
    "A swap group is taken as a reversal of its bytes: with Swap 0xE0 the data\n"
    "11 22 33 44 55 66 77 88 lands as 44 33 22 11 55 66 77 88, and the outputs go\n"
    "out the same way. The delete flag is not simulated.\n"
    "\n"
    "A frame whose identifier is not in the receive list, or with more data than\n"
    "its entry, is reported on standard error and ignored; so are DP output bytes\n"
    "beyond the send list, and missing ones are taken as 00. Exit status 1 when\n"
    "anything was reported, or when the project has no configuration image.\n";

// What a command was given: its positional arguments and its -o value.
struct Arguments {
    // Run sets this only when a data folder was given or the executable's folder is known. When it
    // stays empty, ResolveProject never looks a name up under PROJECTS.
    std::string projectsDir; // where a project given by name is; empty: nowhere
    // Set by --help or -h anywhere among the options. Run checks it only after Parse returns, so
    // an unknown option still ends as a usage error.
    bool help = false;
    // The arguments that are not options: every argument after "--", a lone "-", and anything not
    // beginning with '-' that no list option is collecting.
    std::vector<std::string> positional;
    // The value of -o as given; "-" means standard output (see ToStandardOutput).
    std::optional<std::string> output;
    bool titleRow = false; // export --title-row
    // simulate: the frames after --can, the bytes after --dp.
    std::optional<std::vector<std::string>> can;
    // Stays nullopt unless --dp was given; an empty vector means --dp was given with no bytes
    // after it.
    std::optional<std::vector<std::string>> dp;
    // Filled only by the command's own OptionReader (TakeReplayOption or TakeFramesOption); the
    // other commands leave it as default-constructed.
    DeviceOptions device; // frames, simulate --log
};

// The values after a list option: every argument up to the next option.
std::vector<std::string>& ListOption(std::optional<std::vector<std::string>>& option,
                                     const std::string& name) {
    // A second --can, or a second --dp, is a usage error rather than a longer list.
    if (option)
        throw UsageError("option " + name + " given twice");
    // emplace creates the empty list and returns a reference to it. Parse keeps a pointer to that
    // list, which stays valid because `a` is not moved during parsing.
    return option.emplace();
}

using OptionReader = bool (*)(DeviceOptions&, const std::vector<std::string>&, std::size_t&);

// Starts at index 1 because args[0] is the command name. The three flags and `option` come from
// the command's row in kCommands, so an option that belongs to another command is reported as
// unknown.
Arguments Parse(const std::vector<std::string>& args, bool takesOutput, bool takesData,
                bool takesTitleRow, OptionReader option = nullptr) {
    Arguments a;
    bool options = true;
    // While set, values go to this list instead of to positional. For example, "simulate P --can
    // 181#11 182#22" gives positional [P] and can [181#11, 182#22]. A project named after the
    // frames would also land in the can list, so the project must come before --can.
    std::vector<std::string>* list = nullptr; // the list option being read
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& s = args[i];
        // A lone "-" is a value, not an option. This is why "-o -" and a file named "-" both work.
        // After "--", every argument is a value.
        if (!options || s.size() < 2 || s[0] != '-') {
            (list ? *list : a.positional).push_back(s);
            continue;
        }
        // Any option ends the list that --can or --dp was collecting.
        list = nullptr;
        // `list` was just cleared, so every argument after "--" goes to positional, even one that
        // follows --can.
        if (s == "--") {
            options = false;
        } else if (s == "--help" || s == "-h") {
            a.help = true;
        } else if (takesOutput && s == "-o") {
            // The next argument is taken as the file name whatever it looks like, so "-o -" and
            // "-o --help" both give a file name.
            if (i + 1 >= args.size())
                throw UsageError("option -o needs a file name");
            if (a.output)
                throw UsageError("option -o given twice");
            a.output = args[++i];
        } else if (takesTitleRow && s == "--title-row") {
            a.titleRow = true;
        } else if (takesData && (s == "--can" || s == "--dp")) {
            list = &ListOption(s == "--can" ? a.can : a.dp, s);
        } else if (option && option(a.device, args, i)) {
        } else {
            throw UsageError("unknown option '" + s + "'");
        }
    }
    return a;
}

// Exactly one positional argument. With none, the message names `what`; with several, it names the
// second one.
void ExpectOne(const Arguments& a, const char* what) {
    if (a.positional.empty())
        throw UsageError(std::string("missing ") + what);
    if (a.positional.size() > 1)
        throw UsageError("unexpected argument '" + a.positional[1] + "'");
}

// The generators treat missing documents as empty lists; a folder that is not
// there is a typing mistake, not an empty project. A folder of that name here
// wins over a project of that name in PROJECTS.
std::string ResolveProject(const Arguments& a, const std::string& dir) {
    // A folder at the given path, relative to the working directory, is used first, even when
    // PROJECTS also has a project of that name.
    if (FolderExists(dir))
        return dir;
    // The name is looked up under PROJECTS only when that folder is known and
    // ProjectNameAcceptable accepts the name. The error then names both paths that were tried.
    if (!a.projectsDir.empty() && ProjectNameAcceptable(dir)) {
        const std::string named = JoinPath(a.projectsDir, dir);
        if (FolderExists(named))
            return named;
        throw std::runtime_error("project folder '" + dir + "' not found, nor '" + named + "'");
    }
    throw std::runtime_error("project folder '" + dir + "' not found");
}

std::string ProjectFolder(const Arguments& a) {
    ExpectOne(a, "PROJECT_DIR");
    return ResolveProject(a, a.positional[0]);
}

// "-o -": the output goes to standard output instead of a file.
bool ToStandardOutput(const Arguments& a) {
    return a.output && *a.output == "-";
}

// Writes raw bytes, so the binary bank image passes through unchanged. The flush makes a failed
// write show here, and the runtime_error becomes exit status 1 in Run.
void WriteStandardOutput(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write to standard output");
}

// The image is built completely before anything is written, so a project that cannot be built
// throws before any output is written.
int Bank(const Arguments& a, std::ostream& out, std::ostream&) {
    const std::string dir = ProjectFolder(a);
    const BankImage image = BuildBankImage(dir);
    if (ToStandardOutput(a)) {
        WriteStandardOutput(out, image.Bytes);
        return kExitOk;
    }
    // The message names the file written: the -o file, or the project's default bank file, which
    // WriteBankFile writes from `dir`.
    const std::string file = a.output ? *a.output : BankFilePath(dir);
    if (a.output)
        WriteBankFileTo(image, file);
    else
        WriteBankFile(dir, image);
    out << "Wrote " << image.BankLength() << " bytes to " << file << "\n";
    return kExitOk;
}

// ExpectOne runs before the -o check, so a missing project is reported before a missing output.
int Gsd(const Arguments& a, std::ostream& out, std::ostream&) {
    ExpectOne(a, "PROJECT_DIR");
    if (!a.output)
        throw UsageError("missing -o FILE");
    const std::string dir = ProjectFolder(a);
    if (ToStandardOutput(a)) {
        WriteStandardOutput(out, GsdText(ComputeGsdCounts(dir)));
        return kExitOk;
    }
    WriteGsdFile(dir, *a.output);
    out << "Wrote " << *a.output << "\n";
    return kExitOk;
}

// The gateway's own findings come first, then each bridge table's findings in the order
// BridgeTables gives. A line that repeats an earlier one is not printed again. Any printed line
// makes the exit status kExitInvalid.
int Check(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string dir = ProjectFolder(a);
    const ProjectDocuments docs = ReadProjectDocuments(dir);
    ProjectCheck check = CheckProject(docs);
    // The bridge documents' findings after the gateway's, each line once.
    std::unordered_set<std::string> printed;
    for (const BridgeTable& table : BridgeTables())
        for (Finding& f : table.check(dir))
            check.findings.push_back(std::move(f));
    for (const Finding& f : check.findings) {
        std::string line = FindingLine(f);
        if (printed.insert(line).second)
            err << line << "\n";
    }
    if (!printed.empty())
        return kExitInvalid;
    // Reached only without findings. Example: "P: no errors (11-bit identifiers, 3 receive and 2
    // send frames)".
    out << dir << ": no errors (" << (check.width == CobIdWidth::Bits11 ? "11" : "29")
        << "-bit identifiers, " << docs.receive.records.size() << " receive and "
        << docs.send.records.size() << " send frames)\n";
    return kExitOk;
}

// PROJECT_DIR TABLE and `more` further arguments.
struct TableArguments {
    const BridgeTable& table;
    std::string dir;
};

// Needs exactly 2 + `more` positional arguments. For import (`more` = 1), "P sdo" gives "missing
// WORKBOOK" and "P sdo w x" gives "unexpected argument 'x'". The table name is checked before the
// project is resolved, so an unknown table is a usage error even when the folder is also missing.
TableArguments TableArgument(const Arguments& a, std::size_t more, const char* moreName) {
    if (a.positional.size() < 2)
        throw UsageError(a.positional.empty() ? "missing PROJECT_DIR" : "missing TABLE");
    if (a.positional.size() < 2 + more)
        throw UsageError(std::string("missing ") + moreName);
    if (a.positional.size() > 2 + more)
        throw UsageError("unexpected argument '" + a.positional[2 + more] + "'");
    const BridgeTable* table = FindBridgeTable(a.positional[1]);
    if (!table)
        throw UsageError("unknown table '" + a.positional[1] + "'");
    return {*table, ResolveProject(a, a.positional[0])};
}

// There is no Cancel after an import here: one that would replace the
// document with less than the sheet holds writes nothing, and every record
// left out shows in the exit status.
int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto [table, dir] = TableArgument(a, 1, "WORKBOOK");
    const std::string& workbook = a.positional[2];
    const std::string file = JoinPath(dir, table.documentFile);
    // importAndSave does both the import and the save. The checks below only turn its report into
    // messages and an exit status, in a fixed order: sheet missing, first-row warning, stop,
    // records not placed, nothing placed, notes.
    const ImportReport report = table.importAndSave(dir, workbook);
    const std::string nothingWritten = " Nothing was written to " + file + ".\n";
    if (!report.sheetFound) {
        err << "'" << workbook << "' has no sheet \"" << report.sheetName
            << "\"; its sheets: " << SheetNamesText(report.sheetNames) << "." << nothingWritten;
        return kExitInvalid;
    }
    // Only a warning: the import goes on, and the exit status depends on the checks below.
    if (const auto warning = FirstRowWarning(report))
        err << *warning << ".\n";
    if (report.stop) {
        err << ImportStopMessage(report.sheetName, *report.stop) << nothingWritten;
        return kExitInvalid;
    }
    if (const auto notPlaced = NotPlacedMessage(report))
        err << *notPlaced << "\n";
    // The list of records not placed is printed first, then this message. Placing none gives
    // status 1 even when the sheet had records.
    if (report.placed == 0) {
        err << "Sheet \"" << report.sheetName << "\" of '" << workbook
            << "' gave no record to place; the workbook's sheets: "
            << SheetNamesText(report.sheetNames) << "." << nothingWritten;
        return kExitInvalid;
    }
    for (const std::string& note : report.notes)
        err << note << "\n";
    // A nonzero count of left-out records gives kExitLeftOut instead of kExitOk, even though the
    // import succeeded.
    const int leftOut = report.NotPlacedCount();
    out << "Imported " << report.placed << (report.placed == 1 ? " record" : " records") << " into "
        << file;
    if (leftOut > 0)
        out << "; " << leftOut << (leftOut == 1 ? " record was" : " records were") << " left out";
    out << "\n";
    return leftOut > 0 ? kExitLeftOut : kExitOk;
}

int Export(const Arguments& a, std::ostream& out, std::ostream&) {
    // `more` is 0, so TableArgument requires exactly PROJECT_DIR and TABLE; the empty name is
    // never used in a message.
    const auto [table, dir] = TableArgument(a, 0, "");
    // The lines are built in memory before the output is chosen, so standard output and a file
    // receive the same text.
    const std::vector<CsvLine> lines = table.exportLines(dir, a.titleRow);
    if (ToStandardOutput(a)) {
        WriteStandardOutput(out, CsvText(lines));
        return kExitOk;
    }
    const std::string file = a.output ? *a.output : CsvFilePath(dir, table.sheetName);
    WriteCsvFile(file, lines);
    out << "Wrote " << lines.size() << " lines to " << file << "\n";
    return kExitOk;
}

// An InvalidBankImage is thrown again with the file name in front of its message. Other errors,
// such as a failed read, pass to Run unchanged.
int DumpBank(const Arguments& a, std::ostream& out, std::ostream&) {
    ExpectOne(a, "FILE");
    const std::string& file = a.positional[0];
    try {
        out << DescribeBankImage(ReadWholeFile(file));
    } catch (const InvalidBankImage& e) {
        throw InvalidBankImage("'" + file + "' is " + e.what());
    }
    return kExitOk;
}

// The status comes from PrintXmlTreeOfFile, which also writes its own errors to err.
int XmlTree(const Arguments& a, std::ostream& out, std::ostream& err) {
    ExpectOne(a, "FILE");
    return PrintXmlTreeOfFile(a.positional[0], out, err);
}

// Without -o, or with -o -, the report is built into a StringSink and printed as text. Otherwise
// WriteReportFile writes the file and returns the report, so the findings can be counted.
int Report(const Arguments& a, std::ostream& out, std::ostream&) {
    const std::string& dir = ProjectFolder(a);
    if (!a.output || ToStandardOutput(a)) {
        const CommissioningReport report = BuildCommissioningReport(dir);
        StringSink text;
        WriteReportText(report, text);
        out << text.Text();
        return report.findings.empty() ? kExitOk : kExitInvalid;
    }
    const CommissioningReport report = WriteReportFile(dir, *a.output);
    const std::size_t n = report.findings.size();
    out << "Wrote " << *a.output << " ("
        << (n == 0 ? std::string("no findings")
                   : std::to_string(n) + (n == 1 ? " finding" : " findings"))
        << ")\n";
    return n == 0 ? kExitOk : kExitInvalid;
}

// All frames are parsed before any is simulated, so one malformed frame throws a usage error and
// nothing is printed. Notes the simulation used go to out; ignored ones go to err and make the
// status kExitInvalid.
int SimulateReceiveFrames(const GatewayMap& map, const std::vector<std::string>& texts,
                          std::ostream& out, std::ostream& err) {
    std::vector<CanFrame> frames;
    for (const std::string& t : texts) {
        const std::optional<CanFrame> f = ParseCanFrame(t);
        if (!f)
            throw UsageError("'" + t + "' is not a CAN frame such as 181#1122334455667788");
        frames.push_back(*f);
    }
    const ReceiveOutcome r = SimulateReceive(map, frames);
    bool ignored = false;
    for (const SimulationNote& n : r.notes) {
        (n.used ? out : err) << n.text << "\n";
        ignored = ignored || !n.used;
    }
    // An empty input image is reported as an empty receive list.
    if (r.inputs.empty())
        out << "DP inputs: none (the receive list is empty)\n";
    else
        out << "DP inputs (" << r.inputs.size() << " bytes):\n" << DpInputsText(r.inputs);
    return ignored ? kExitInvalid : kExitOk;
}

// The arguments are joined with a blank after each, so "1122 33" given as one argument or as two
// both become one image. Example: texts "1122" and "33" give "1122 33 ".
int SimulateSendImage(const GatewayMap& map, const std::vector<std::string>& texts,
                      std::ostream& out, std::ostream& err) {
    std::string joined;
    for (const std::string& t : texts)
        joined += t + " ";
    const std::optional<std::vector<std::uint8_t>> bytes = ParseHexBytes(joined);
    if (!bytes)
        throw UsageError("'" + joined.substr(0, joined.size() - 1) +
                         "' is not a DP output image in hexadecimal such as 1122334455");
    const SendOutcome s = SimulateSend(map, *bytes);
    for (const std::string& n : s.notes)
        err << n << "\n";
    if (s.frames.empty())
        out << "No CAN frames: the send list is empty\n";
    for (const SentFrame& f : s.frames) {
        // The last DP byte the frame took. Example: offset 4 with 8 data bytes gives 11, printed
        // as "4-11"; a frame of one byte shows only "4".
        const std::size_t last = f.offset + f.frame.data.size() - 1;
        out << CanFrameText(f.frame) << "  send row " << f.row << ", DP output bytes " << f.offset
            << (last == f.offset ? "" : "-" + std::to_string(last)) << "\n";
    }
    // Notes mean output bytes were beyond the send list or missing; either case gives status 1.
    return s.notes.empty() ? kExitOk : kExitInvalid;
}

// a.device holds what TakeFramesOption read (--from-eds, --node, --from-log); Frames validates
// those options.
int FramesCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    return Frames(ProjectFolder(a), a.device, out, err);
}

int Simulate(const Arguments& a, std::ostream& out, std::ostream& err) {
    ExpectOne(a, "PROJECT_DIR");
    // The three has_value results add up as integers. Example: --can together with --log gives 2,
    // and neither gives 0; both cases are a usage error.
    if (a.can.has_value() + a.dp.has_value() + a.device.replay.has_value() != 1)
        throw UsageError("give one of --can, --dp and --log");
    // The log mode needs no --can or --dp data, so it returns before the empty-list check below.
    if (a.device.replay)
        return SimulateLog(MapGateway(ReadProjectDocuments(ProjectFolder(a))), *a.device.replay,
                           out, err);
    const std::vector<std::string>& data = a.can ? *a.can : *a.dp;
    // Possible when --can or --dp is followed at once by another option, or ends the arguments.
    if (data.empty())
        throw UsageError(a.can ? "--can needs at least one frame" : "--dp needs the output bytes");
    // The project is read only after the usage checks, so a wrong option is reported before a
    // missing project.
    const GatewayMap map = MapGateway(ReadProjectDocuments(ProjectFolder(a)));
    return a.can ? SimulateReceiveFrames(map, data, out, err)
                 : SimulateSendImage(map, data, out, err);
}

// One row of the command table. The trailing fields have defaults, so a row lists them only when
// it enables the option.
struct Command {
    const char* name;
    std::string (*usage)();
    bool takesOutput;
    int (*run)(const Arguments&, std::ostream&, std::ostream&);
    bool takesData = false;        // --can and --dp
    bool takesTitleRow = false;    // --title-row
    OptionReader option = nullptr; // the options of a command's own unit
};

// Turns a usage constant into a function, so that constant texts and built texts such as
// ImportUsage share the type of `usage`.
template <const char* const& Text> std::string Fixed() {
    return Text;
}

// Searched by exact name in Run. Import has no -o; export alone takes --title-row; simulate and
// frames read their own options through their OptionReader.
const Command kCommands[] = {
    {"bank", Fixed<kBankUsage>, true, Bank},
    {"gsd", Fixed<kGsdUsage>, true, Gsd},
    {"check", Fixed<kCheckUsage>, false, Check},
    {"dump-bank", Fixed<kDumpUsage>, false, DumpBank},
    {"xml-tree", Fixed<kXmlTreeUsage>, false, XmlTree},
    {"import", ImportUsage, false, Import},
    {"export", ExportUsage, true, Export, false, true},
    {"report", Fixed<kReportUsage>, true, Report},
    {"simulate", Fixed<kSimulateUsage>, false, Simulate, true, false, TakeReplayOption},
    {"frames", Fixed<kFramesUsage>, false, FramesCommand, false, false, TakeFramesOption},
};

} // namespace

int Run(const std::vector<std::string>& allArgs, std::ostream& out, std::ostream& err,
        const Surroundings& surroundings) {
    // Only the options before the command are taken here. `rest` starts with the command name,
    // which Parse then skips.
    const CommonOptions common = TakeCommonOptions(allArgs, true);
    if (common.error) {
        err << kProgram << ": " << *common.error << "\n\n" << kGeneralUsage;
        return kExitUsage;
    }
    if (common.version) {
        out << kProgram << " " << kVersion << "\n";
        return kExitOk;
    }
    if (common.help) {
        out << kGeneralUsage;
        return kExitOk;
    }
    const std::vector<std::string>& args = common.rest;
    if (args.empty()) {
        err << kGeneralUsage;
        return kExitUsage;
    }
    // Firmware parses its own arguments and runs outside the try below, so Run's handlers do not
    // turn its exceptions into exit statuses.
    if (args[0] == "firmware")
        return Firmware(args, out, err);
    const Command* command = nullptr;
    // Names in the table are distinct, so at most one row matches.
    for (const Command& c : kCommands)
        if (args[0] == c.name)
            command = &c;
    if (!command) {
        err << kProgram << ": unknown command '" << args[0] << "'\n\n" << kGeneralUsage;
        return kExitUsage;
    }
    try {
        Arguments a = Parse(args, command->takesOutput, command->takesData, command->takesTitleRow,
                            command->option);
        // Without a data folder and without the executable's folder, projectsDir stays empty, and
        // a project can be given only as a folder path.
        if (!common.dataDir.empty() || !surroundings.exeDir.empty())
            a.projectsDir = JoinPath(
                LocateAppFolders(surroundings.exeDir, common.dataDir, surroundings.env).DataDir,
                kProjectsFolderName);
        // Checked after Parse, so "bank --help" prints the usage even without PROJECT_DIR. An
        // unknown option still fails first.
        if (a.help) {
            out << command->usage();
            return kExitOk;
        }
        return command->run(a, out, err);
    } catch (const UsageError& e) {
        err << kProgram << " " << command->name << ": " << e.what() << "\n\n" << command->usage();
        return kExitUsage;
    } catch (const std::exception& e) {
        err << kProgram << " " << command->name << ": " << e.what() << "\n";
        return kExitInvalid;
    }
}

} // namespace gw::cli
