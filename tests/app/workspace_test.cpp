/*
 * Tests for the project workspace: reading and writing the settings file in the executable's
 * folder, and turning remembered names, chosen folders and typed names into project folders. Each
 * test uses a fresh TempDir as that folder. Remember writes the settings file in the form
 * StartWorkspace reads, and StartWorkspace's ProjectPaths is the state that SaveWorkspaceSettings
 * and UseNewProject later change. The path helpers are checked against real folders and symbolic
 * links, because inside or outside is judged on what a path leads to.
 */
#include "app/workspace.h"
#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/path_inside.h"
#include "support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

using namespace gw;
using gwtest::ReadFile;
using gwtest::TempDir;
using gwtest::WriteFile;

namespace {

// CRLF line ends and the [lastproj] section with its projectname key, the same form the program
// itself saves.
void Remember(const TempDir& exe, const std::string& name) {
    WriteFile(exe / kSettingsFileName, "[lastproj]\r\nprojectname=" + name + "\r\n");
}

TEST(StartWorkspace, NoSettingsFileUsesTheProjectsFolder) {
    TempDir exe;
    // The trailing slash is passed on purpose: ExeDir must come back without it, equal to
    // exe.Path().
    ProjectPaths p = StartWorkspace(exe.Path() + "/");
    EXPECT_EQ(p.ExeDir, exe.Path());
    EXPECT_TRUE(FolderExists(exe / "MASTER"));
    EXPECT_TRUE(FolderExists(exe / "PROJECTS"));
    // With no remembered name, the project folder is PROJECTS itself, and every document path sits
    // directly in it.
    EXPECT_EQ(p.ProjectName, "");
    EXPECT_EQ(p.ProjectDir, exe / "PROJECTS");
    EXPECT_EQ(p.PargenPath, exe / "PROJECTS/pargen.xml");
    EXPECT_EQ(p.SdoPath, exe / "PROJECTS/sdo.xml");
    EXPECT_EQ(p.PdoPath, exe / "PROJECTS/pdo.xml");
    EXPECT_EQ(p.SdoPdoPath, exe / "PROJECTS/sdopdo.xml");
}

TEST(StartWorkspace, RememberedNameInEveryFormOpensTheSameFolder) {
    const struct {
        const char* stored;
        const char* held;
    } cases[] = {{"Pump", "/Pump"}, {"\\Pump", "\\Pump"}, {"/Pump", "/Pump"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir exe;
        CreateFolderPath(exe / "PROJECTS/Pump");
        Remember(exe, c.stored);
        ProjectPaths p = StartWorkspace(exe.Path());
        EXPECT_EQ(p.ProjectName, c.held);
        EXPECT_EQ(p.ProjectDir, exe / "PROJECTS/Pump");
        EXPECT_EQ(p.PargenPath, exe / "PROJECTS/Pump/pargen.xml");
    }
}

// The folder for "Gone" is never created, so the paths fall back to PROJECTS while the name is
// still held with its leading '/'.
TEST(StartWorkspace, DeletedFolderFallsBackButKeepsTheName) {
    TempDir exe;
    Remember(exe, "Gone");
    ProjectPaths p = StartWorkspace(exe.Path());
    EXPECT_EQ(p.ProjectName, "/Gone");
    EXPECT_EQ(p.ProjectDir, exe / "PROJECTS");
    EXPECT_EQ(p.PargenPath, exe / "PROJECTS/pargen.xml");
}

TEST(StartWorkspace, GarbledSettingsReadAsNoProject) {
    TempDir exe;
    // The length of 13 is given explicitly so the embedded NUL bytes are kept in the file.
    WriteFile(exe / kSettingsFileName, std::string("\x00\x13[lastproj\n\xff=\x01", 13));
    ProjectPaths p = StartWorkspace(exe.Path());
    EXPECT_EQ(p.ProjectName, "");
    EXPECT_EQ(p.ProjectDir, exe / "PROJECTS");
}

TEST(SaveWorkspaceSettings, WritesTheRawNameAndKeepsOtherSections) {
    TempDir exe;
    // Another section comes before [lastproj], so a save that rewrote the whole file would lose
    // it.
    WriteFile(exe / kSettingsFileName, "[window]\r\nleft=10\r\n[lastproj]\r\nprojectname=old\r\n");
    ProjectPaths p = StartWorkspace(exe.Path());
    p.ProjectName = "\\Pump 2";
    SaveWorkspaceSettings(p);
    // The name is written exactly as held, with its backslash and space unchanged.
    EXPECT_EQ(ReadFile(exe / kSettingsFileName),
              "[window]\r\nleft=10\r\n[lastproj]\r\nprojectname=\\Pump 2\r\n");
    // The kept section must still parse as INI, not only match byte for byte.
    EXPECT_EQ(IniFile::Load(exe / kSettingsFileName).ReadString("window", "left"), "10");
}

TEST(ProjectNameFromDir, IsThePartBehindTheProjectsFolder) {
    // The name is the rest of the directory after the PROJECTS root, separator included; the root
    // itself or an empty directory gives an empty name.
    EXPECT_EQ(ProjectNameFromDir("/x/PROJECTS", "/x/PROJECTS/Pump"), "/Pump");
    EXPECT_EQ(ProjectNameFromDir("/x/PROJECTS", "/x/PROJECTS"), "");
    EXPECT_EQ(ProjectNameFromDir("/x/PROJECTS", ""), "");
}

// The tree has links pointing into, out of and onto PROJECTS, and a sibling whose name merely
// starts with "PROJECTS", so the cases separate resolved location from text prefix.
TEST(PathIsInside, WholeComponentsOfWhatThePathsLeadTo) {
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string root = dir / "PROJECTS";
    fs::create_directories(root + "/Pump/bin");
    fs::create_directories(dir / "PROJECTS-old/Pump");
    fs::create_directories(dir / "Elsewhere");
    fs::create_directory_symlink(dir / "Elsewhere", root + "/LinkOut");
    fs::create_directory_symlink(root + "/Pump", root + "/LinkIn");
    fs::create_directory_symlink(root, dir / "LinkToProjects");

    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {root, true},
        {root + "/", true},
        {root + "/Pump", true},
        {root + "/Pump/bin", true},
        {root + "/Pump/../Pump", true},
        {root + "/LinkIn", true},
        {dir / "LinkToProjects/Pump", true},
        {dir / "PROJECTS-old", false},
        {dir / "PROJECTS-old/Pump", false},
        {root + "/..", false},
        {root + "/Pump/../..", false},
        {root + "/LinkOut", false},
        {dir / "Elsewhere", false},
        {dir.Path(), false},
        {"/", false},
        {root + "/Gone", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathIsInside(root, c.path), c.inside) << c.path;
    // The root may itself be reached through a link; a missing root holds nothing.
    EXPECT_TRUE(PathIsInside(dir / "LinkToProjects", root + "/Pump"));
    // A root that does not exist contains nothing, not even itself.
    EXPECT_FALSE(PathIsInside(dir / "Gone", dir / "Gone"));

    // Open project keeps PROJECTS as held and adds the names below it.
    EXPECT_EQ(ProjectDirOfChoice(root, root), root);
    // The result is spelled under the root as given, not through the link, and without the
    // trailing slash.
    EXPECT_EQ(ProjectDirOfChoice(root, dir / "LinkToProjects/Pump/"), root + "/Pump");
    // A link inside PROJECTS that points to Pump yields Pump's own path.
    EXPECT_EQ(ProjectDirOfChoice(root, root + "/LinkIn"), root + "/Pump");
    EXPECT_EQ(ProjectDirOfChoice(root, root + "/Pump/bin"), root + "/Pump/bin");
    EXPECT_EQ(ProjectDirOfChoice(root, dir / "PROJECTS-old/Pump"), std::nullopt);
    EXPECT_EQ(ProjectDirOfChoice(root, root + "/LinkOut"), std::nullopt);
    // An empty file is enough: a choice that is a file, not a folder, gives no project directory.
    WriteFile(root + "/Pump/sdo.xml", "");
    EXPECT_EQ(ProjectDirOfChoice(root, root + "/Pump/sdo.xml"), std::nullopt);
}

TEST(CreateProjectFolder, CreatesTheFolderAndItsBinFolder) {
    TempDir exe;
    CreateFolderPath(exe / "PROJECTS");
    NewProjectResult r = CreateProjectFolder(exe / "PROJECTS", " Pump");
    EXPECT_TRUE(r.created);
    EXPECT_TRUE(r.messages.empty());
    // The leading space is kept, so the folder on disk is " Pump".
    EXPECT_TRUE(FolderExists(exe / "PROJECTS/ Pump/bin")); // the name is used as typed

    ProjectPaths p = StartWorkspace(exe.Path());
    // UseNewProject holds the name exactly as passed, without the leading '/' that StartWorkspace
    // adds to a remembered name.
    UseNewProject(p, exe / "PROJECTS", "Pump");
    EXPECT_EQ(p.ProjectName, "Pump");
    EXPECT_EQ(p.ProjectDir, exe / "PROJECTS/Pump");
    EXPECT_EQ(p.PdoPath, exe / "PROJECTS/Pump/pdo.xml");
}

TEST(CreateProjectFolder, RefusesWithItsMessages) {
    TempDir exe;
    CreateFolderPath(exe / "PROJECTS/Pump");
    const std::string parent = exe / "PROJECTS";
    const struct {
        std::string parent;
        std::string name;
        // Messages come in a fixed order: with both parent and name bad, the destination message
        // comes before the name message.
        std::vector<std::string> messages;
    } cases[] = {
        {parent, "", {kMsgNameNotValid}},
        {"", "", {kMsgDestinationNotValid, kMsgNameNotValid}},
        {"", "Pump", {kMsgDestinationNotValid}},
        {parent, "Pump", {kMsgNameExists}},
        // Names that would leave the PROJECTS folder.
        {parent, "..", {kMsgNameNotValid}},
        {parent, ".", {kMsgNameNotValid}},
        {parent, "../Escape", {kMsgNameNotValid}},
        {parent, "a/b", {kMsgNameNotValid}},
        {parent, "a\\b", {kMsgNameNotValid}},
        {parent, exe / "Abs", {kMsgNameNotValid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name '" + c.name + "'");
        NewProjectResult r = CreateProjectFolder(c.parent, c.name);
        EXPECT_FALSE(r.created);
        EXPECT_EQ(r.messages, c.messages);
    }
    // None of the refused names created a folder, neither outside PROJECTS nor one level down for
    // "a/b".
    EXPECT_FALSE(FolderExists(exe / "Escape"));
    EXPECT_FALSE(FolderExists(exe / "Abs"));
    EXPECT_FALSE(FolderExists(exe / "PROJECTS/a"));
}

// The accepted names show that a device name is refused only when it is the whole stem; "CON1",
// "COM0", "COM10" and "a.CON" pass.
TEST(ProjectNameAcceptable, RefusesWhatAFolderNameOrTheUpdaterCannotHold) {
    for (const char* name : {"Pump", " Pump", "a.b", "a..b", "Pump-2 #1", "P\xC3\xBCmpe",
                             // Device names only as the whole stem.
                             "CONSOLE", "Console.txt", "CON1", "COM0", "COM10", "LPT", "xNUL",
                             "NUL_x", "AUXILIARY", "PRN-2", "COM1x", "a.CON"})
        EXPECT_TRUE(ProjectNameAcceptable(name)) << name;
    const std::string refused[] = {
        "",
        ".",
        "..",
        " ",
        "   ",
        "a/b",
        "a\\b",
        "Pump\"x",
        "<Pump",
        "Pump>",
        "a|b",
        "Pump?",
        "Pump*",
        "C:Pump",
        "a\tb",
        "a\nb",
        "a\x7F",
        "a\x01",
        std::string("a\0b", 3),
        // A hidden folder: Open project's tree never shows it.
        ".1s6iwss6",
        "..a",
        ".Pump",
        // What Windows drops from the end of a folder name.
        "Pump.",
        "Pump ",
        " Pump ",
        "Pump. ",
        // Device names, in any letter case, with or without an extension.
        "CON",
        "con",
        "Prn",
        "aux",
        "NUL",
        "nul.txt",
        "CON.tar.gz",
        "CON .txt",
        "COM1",
        "com5",
        "COM9.x",
        "LPT1",
        "lpt9",
        "Lpt3.doc",
    };
    TempDir exe;
    for (const std::string& name : refused) {
        EXPECT_FALSE(ProjectNameAcceptable(name)) << "'" << name << "'";
        // Each refused name must give only the name message, even though the parent here is a
        // valid folder.
        EXPECT_EQ(CreateProjectFolder(exe.Path(), name).messages,
                  std::vector<std::string>{kMsgNameNotValid});
    }
    // An empty folder afterwards shows that no refused name created anything.
    EXPECT_TRUE(std::filesystem::is_empty(exe.Path()));
}

TEST(CreateProjectFolder, RefusedCreationIsReported) {
    TempDir exe;
    // The parent is a file, so the system refuses the folder.
    WriteFile(exe / "PROJECTS", "not a folder");
    NewProjectResult r = CreateProjectFolder(exe / "PROJECTS", "Pump");
    EXPECT_FALSE(r.created);
    ASSERT_EQ(r.messages.size(), 1u);
    // Only the start of the message is compared, because the system's reason follows the colon;
    // rfind at position 0 succeeds only for a prefix.
    EXPECT_EQ(
        r.messages[0].rfind("Unable to create directory '" + exe / "PROJECTS/Pump" + "': ", 0), 0u)
        << r.messages[0];
}

} // namespace
