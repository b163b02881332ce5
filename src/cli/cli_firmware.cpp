/*
 * Implements the firmware command, which builds a new S-record firmware from a source file and
 * bank files. ParseFirmware turns the arguments into a FirmwareArguments, throwing
 * invalid_argument for usage faults. Firmware then sets up a FirmwareFolders from the positional
 * arguments and hands it, with the chosen banks, to BuildFirmwareImage. After a build that did not
 * fail, WarnAboutInputs reports broken source records and bank files of the wrong size. Usage
 * faults exit with kExitUsage and the usage text; exceptions and failed builds exit with
 * kExitInvalid.
 */
#include "cli/cli_firmware.h"

#include "cli/cli_commands.h"
#include "common/file_io.h"
#include "update/firmware_image.h"

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

namespace gw::cli {

// Firmware prints this text to `out` for --help, and to `err` after a usage error's message.
const char* const kFirmwareUsage =
    "Usage: sw40931-cli firmware SOURCE.sx BINDIR OUT.sx [--banks LIST]\n"
    "\n"
    "Writes OUT.sx: the S-record firmware SOURCE.sx with the range of each chosen\n"
    "configuration bank replaced by BINDIR/bank1.bin to bank5.bin, as the firmware\n"
    "window does. LIST is a comma-separated list of bank numbers 1 to 5, by default\n"
    "all five; the firmware window of this product uses --banks 1,2. A bank whose\n"
    "range the source does not hold is reported and left out; OUT.sx is still\n"
    "written. When no chosen bank could be placed (a file that is no firmware of\n"
    "the gateway, banks in S3 records), the exit status is 1 with \"no bank was\n"
    "placed\" and OUT.sx is left as it was.\n"
    "\n"
    "Records of SOURCE.sx with a wrong checksum or length are counted and\n"
    "reported (they are copied as they are), and so is a bank file whose size is\n"
    "not the bank's 16384 bytes (a shorter one is filled up with 00, a longer one\n"
    "cut).\n"
    "A file that cannot be read or written is named with the system's reason.\n"
    "\n"
    "The build's stage files are hidden files of its own beside OUT.sx, made\n"
    "for the build and removed at its end; no file that was there is touched.\n";

namespace {

// banks starts with every bank chosen; a --banks option replaces the whole array.
struct FirmwareArguments {
    bool help = false;
    std::vector<std::string> positional;
    std::array<bool, kBankCount> banks{true, true, true, true, true};
};

// "1,2,5"; nullopt when a number is not a bank or is given twice.
std::optional<std::array<bool, kBankCount>> ParseBanks(const std::string& list) {
    // Starts with no bank chosen, so only the listed numbers are set.
    std::array<bool, kBankCount> banks{};
    std::stringstream items(list);
    std::string item;
    int count = 0;
    while (std::getline(items, item, ',')) {
        // Each item must be exactly one digit from 1 to kBankCount. "12", "0" and an empty item
        // (from ",,1" or ",1") are refused.
        if (item.size() != 1 || item[0] < '1' || item[0] > '0' + kBankCount)
            return std::nullopt;
        // The digit maps to an index, so '1' is index 0.
        bool& chosen = banks[item[0] - '1'];
        // A repeated bank, as in "1,1", is refused.
        if (chosen)
            return std::nullopt;
        chosen = true;
        ++count;
    }
    // getline yields nothing for an empty list, and drops a trailing empty field, so "1," would
    // otherwise pass as "1". count is tested first, so back() is never read on an empty list.
    if (count == 0 || list.back() == ',')
        return std::nullopt;
    return banks;
}

// Throws the message of a usage error.
FirmwareArguments ParseFirmware(const std::vector<std::string>& args) {
    FirmwareArguments a;
    bool banksGiven = false;
    bool options = true;
    // args[0] is skipped; only the words after it are parsed.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& s = args[i];
        // After "--", words beginning with '-' count as positional, so a file named "-x.sx" can be
        // given.
        if (options && s == "--") {
            options = false;
        } else if (options && (s == "--help" || s == "-h")) {
            // Parsing goes on after --help, so a bad option later in the line still throws.
            a.help = true;
        } else if (options && (s == "--banks" || s.starts_with("--banks="))) {
            std::string list;
            if (s == "--banks") {
                if (i + 1 >= args.size())
                    throw std::invalid_argument("option --banks needs a list of banks");
                list = args[++i];
            } else {
                // Drops the eight characters of "--banks=", so "--banks=1,2" gives "1,2".
                list = s.substr(8);
            }
            // The value has already been consumed, so a second --banks is refused whichever form
            // it takes.
            if (banksGiven)
                throw std::invalid_argument("option --banks given twice");
            const auto banks = ParseBanks(list);
            if (!banks)
                throw std::invalid_argument("'" + list +
                                            "' is not a list of banks 1 to 5 (such as 1,2)");
            a.banks = *banks;
            banksGiven = true;
        } else if (options && s.size() > 1 && s[0] == '-') {
            throw std::invalid_argument("unknown option '" + s + "'");
        } else {
            a.positional.push_back(s);
        }
    }
    // Help returns before the positional count is checked, so "--help" alone succeeds.
    if (a.help)
        return a;
    // The name is picked by how many positionals were given: with only SOURCE.sx given, the index
    // is 1 and the message is "missing BINDIR".
    static const char* const names[] = {"SOURCE.sx", "BINDIR", "OUT.sx"};
    if (a.positional.size() < 3)
        throw std::invalid_argument(std::string("missing ") + names[a.positional.size()]);
    if (a.positional.size() > 3)
        throw std::invalid_argument("unexpected argument '" + a.positional[3] + "'");
    return a;
}

// What the build copies or fills as it is told, but a script should hear of:
// broken records in the source and bank files of another size than a bank.
void WarnAboutInputs(const std::string& source, const FirmwareBuild& build,
                     const std::string& binDir, const std::array<bool, kBankCount>& banks,
                     const std::string& prefix, std::ostream& err) {
    const SRecordScan& scan = build.source;
    if (scan.broken > 0)
        err << prefix << source << ": " << scan.broken
            << (scan.broken == 1 ? " record has" : " records have")
            << " a wrong checksum or length (the first in line " << scan.firstBrokenLine
            << "); copied as they are\n";
    // Each bank is checked from its file under binDir, named by BankFileName.
    for (int stage = 1; stage <= kBankCount; ++stage) {
        const std::string file = JoinPath(binDir, BankFileName(stage));
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        // A bank is skipped when it was not chosen, when its file is absent, when its size cannot
        // be read, or when its size equals kBankSize.
        if (!banks[stage - 1] || !FileExists(file) || ec || size == kBankSize)
            continue;
        err << prefix << file << " holds " << size << " bytes, a bank " << kBankSize << ": "
            << (size < kBankSize ? "filled up with 00" : "cut to the bank's size") << "\n";
    }
}

} // namespace

// Returns kExitOk only when the build wrote OUT.sx.
int Firmware(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string prefix = std::string(kProgram) + " firmware: ";
    FirmwareArguments a;
    try {
        a = ParseFirmware(args);
    } catch (const std::invalid_argument& e) {
        err << prefix << e.what() << "\n\n" << kFirmwareUsage;
        return kExitUsage;
    }
    if (a.help) {
        out << kFirmwareUsage;
        return kExitOk;
    }
    const std::string& source = a.positional[0];
    const std::filesystem::path target(a.positional[2]);
    FirmwareFolders folders;
    // A bare name such as "out.sx" has no parent path, so the output folder becomes "." and the
    // stage files go into the current folder.
    folders.OutputDir = target.has_parent_path() ? target.parent_path().string() : ".";
    folders.BinDir = a.positional[1];
    folders.NewSxName = target.filename().string();

    FirmwareBuild build;
    try {
        // A FIFO or a device is refused before the build reads it.
        if (KindOfPath(source) == PathKind::Other)
            throw NotARegularFileError(source);
        build = BuildFirmwareImage(folders, source, a.banks, {}, true);
    } catch (const std::exception& e) {
        err << prefix << e.what() << "\n";
        return kExitInvalid;
    }
    // What went into a new firmware; a failed build wrote none.
    if (!build.failed)
        WarnAboutInputs(source, build, folders.BinDir, a.banks, prefix, err);
    // This runs for failed builds too, so each chosen bank the source lacks is named before the
    // failure message.
    for (int bank : build.BanksNotFound())
        err << prefix << "bank " << bank << " not found in the firmware\n";
    if (build.failed) {
        // The build's detail is preferred; its message is used only when the detail is empty.
        err << prefix << (build.detail.empty() ? build.message : build.detail) << "\n";
        return kExitInvalid;
    }
    out << "Wrote " << target.string() << "\n";
    return kExitOk;
}

} // namespace gw::cli
