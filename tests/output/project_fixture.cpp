/*
 * Builds the XML text of the receive list, send list and pargen.xml as the tests write them into
 * project folders, plus helpers that make row lists, split text into lines and run the
 * command-line tool in this process. Document puts each Row as one empty row element inside a root
 * and a list element, and Attribute leaves out each field that is nullopt.
 */
#include "project_fixture.h"

#include "cli/cli_commands.h"

#include <sstream>

namespace gwtest {

namespace {

// Values are written as given, without escaping, so a test can put a character reference such as
// &#10; into a Mnemonic.
std::string Attribute(const char* name, const std::optional<std::string>& value) {
    return value ? std::string(" ") + name + "=\"" + *value + "\"" : std::string();
}

// A single default Row in a receive list gives <Profibus_to_Receive_CAN><Receive_Frames><row
// Cob_Id="$181" Dimension="8" Swap="0x00" Delete="N"
// Mnemonic=""/></Receive_Frames></Profibus_to_Receive_CAN>.
std::string Document(const char* root, const char* list, const std::vector<Row>& rows,
                     bool receive) {
    std::string s = std::string("<") + root + "><" + list + ">";
    for (const Row& r : rows) {
        s += "<row" + Attribute("Cob_Id", r.CobId) + Attribute("Dimension", r.Dimension) +
             Attribute("Swap", r.Swap) + (receive ? Attribute("Delete", r.Delete) : "") +
             Attribute("Mnemonic", r.Mnemonic) + "/>";
    }
    return s + "</" + list + "></" + root + ">";
}

} // namespace

std::string ReceiveDocument(const std::vector<Row>& rows) {
    return Document("Profibus_to_Receive_CAN", "Receive_Frames", rows, true);
}

std::string SendDocument(const std::vector<Row>& rows) {
    return Document("Profibus_to_Send_CAN", "Send_Frames", rows, false);
}

std::string PargenDocument(const std::string& frames, const std::string& sendTime,
                           const std::string& profiId) {
    return "<Par_Gen><Can_Baud>5</Can_Baud><Can_Type>1</Can_Type><Can_Send_Data>1</Can_Send_Data>"
           "<Can_Send_Time>" +
           sendTime + "</Can_Send_Time><Can_TO>10</Can_TO><Profi_ID>" + profiId +
           "</Profi_ID><Profi_Baud>10</Profi_Baud><Profi_Frames>" + frames +
           "</Profi_Frames></Par_Gen>";
}

// Identifiers are written in decimal: Rows(2, 4) gives Cob_Id 256 and 257, each with Dimension 4
// and the Row defaults otherwise.
std::vector<Row> Rows(int n, int dimension) {
    std::vector<Row> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        rows[static_cast<std::size_t>(i)].CobId = std::to_string(0x100 + i);
        rows[static_cast<std::size_t>(i)].Dimension = std::to_string(dimension);
    }
    return rows;
}

// getline drops each line break, so a final newline adds no empty line, and a last line without
// one is still kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ProgramOutcome RunCliInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ProgramOutcome o;
    o.status = gw::cli::Run(args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

} // namespace gwtest
