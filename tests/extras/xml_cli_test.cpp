// sw40931-cli xml-tree: the window's tree as text, the reader's errors as the
// error box shows them.
#include "cli/cli_commands.h"
#include "support/temp_dir.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Exit status plus everything the command wrote to each stream.
struct Outcome {
    int status;
    std::string out, err;
};

// Prepends the subcommand name so tests pass only its arguments; Run writes to the given streams,
// which are captured here.
Outcome XmlTree(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::vector<std::string> all{"xml-tree"};
    all.insert(all.end(), args.begin(), args.end());
    const int status = gw::cli::Run(all, out, err);
    return {status, out.str(), err.str()};
}

// Attributes print two spaces below their element; text around a comment is joined, "xy"; an empty
// attribute prints its name alone; a processing instruction prints its target followed by
// "ProcessingInstruction"; and only the file name, not its path, is shown.
TEST(XmlTreeCommand, PrintsTheTreeAsTheWindowShowsIt) {
    gwtest::TempDir dir;
    gwtest::WriteFile(dir / "plant.xml",
                      "<?xml version='1.0'?>\n<plant id=\"5\">\n  <pump on=\"\">x<!-- c -->y</pump>"
                      "<?pi go?>\n</plant>\n");
    const Outcome o = XmlTree({dir / "plant.xml"});
    EXPECT_EQ(o.status, gw::cli::kExitOk);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "File: plant.xml\n"
                     "  XMLDeclaration\n"
                     "    version = 1.0\n"
                     "  plant\n"
                     "    id = 5\n"
                     "    pump = xy\n"
                     "      on\n"
                     "    piProcessingInstruction = go\n");
}

TEST(XmlTreeCommand, IndentationStopsGrowingSoDeepDocumentsPrintInLinearSize) {
    // Elements nested 3000 deep: each line past level 64 is indented as
    // level 64 and tells its depth.
    constexpr int kDepth = 3000;
    // Repeats s n times; a zero or negative n gives an empty string.
    const auto times = [](const std::string& s, int n) {
        std::string all;
        while (n-- > 0)
            all += s;
        return all;
    };
    gwtest::TempDir dir;
    const std::string text = times("<a>", kDepth) + "x" + times("</a>", kDepth);
    gwtest::WriteFile(dir / "deep.xml", text);
    const Outcome o = XmlTree({dir / "deep.xml"});
    ASSERT_EQ(o.status, gw::cli::kExitOk) << o.err;
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One line for the file plus one per element; the text "x" joins the innermost element's line.
    ASSERT_EQ(lines.size(), std::size_t(kDepth) + 1);
    // 128 spaces is level 64 at two spaces a level, e.g. depth 63 gives 126 spaces.
    const std::string cap(128, ' ');
    const struct {
        std::size_t depth;
        std::string line;
    } cases[] = {
        {0, "File: deep.xml"},
        {1, "  a"},
        {2, "    a"},
        {63, std::string(126, ' ') + "a"},
        {64, cap + "a"},
        {65, cap + "[depth 65] a"},
        {1000, cap + "[depth 1000] a"},
        {kDepth, cap + "[depth 3000] a = x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines[c.depth], c.line) << c.depth;
    // Caps each line at the indent plus about 20 characters; full indentation would need around 2
    // × 3000 spaces on the deepest lines and fail this bound.
    EXPECT_LT(o.out.size(), std::size_t(kDepth) * (cap.size() + 20));
}

// Every failure gives kExitInvalid, nothing on out, and one error line: end of data for the empty
// file, the unquoted b=1, and the system's message with the path for a missing file.
TEST(XmlTreeCommand, ErrorsAreTheErrorBoxTextsWithStatusOne) {
    gwtest::TempDir dir;
    gwtest::WriteFile(dir / "empty.xml", "");
    gwtest::WriteFile(dir / "bad.xml", "<a b=1/>");
    const struct {
        std::string file;
        std::string err;
    } cases[] = {
        {dir / "empty.xml", "Unexpected end of data\n"},
        {dir / "bad.xml", "Attribute \"b\" missing value\n"},
        {dir / "none.xml",
         "Cannot open file '" + dir / "none.xml" + "': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = XmlTree({c.file});
        EXPECT_EQ(o.status, gw::cli::kExitInvalid) << c.file;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
    }
}

// Zero or two files are usage errors; --help succeeds and prints the usage line to out.
TEST(XmlTreeCommand, UsageErrorsAndHelp) {
    EXPECT_EQ(XmlTree({}).status, gw::cli::kExitUsage);
    EXPECT_EQ(XmlTree({"a.xml", "b.xml"}).status, gw::cli::kExitUsage);
    const Outcome help = XmlTree({"--help"});
    EXPECT_EQ(help.status, gw::cli::kExitOk);
    EXPECT_NE(help.out.find("Usage: sw40931-cli xml-tree FILE"), std::string::npos);
}

} // namespace
