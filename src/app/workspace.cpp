#include "app/workspace.h"

#include "common/file_io.h"
#include "common/ini_file.h"
#include "common/path_inside.h"
#include "common/project_files.h"

#include <cctype>
#include <filesystem>

namespace gw {

namespace {

constexpr char kSep = std::filesystem::path::preferred_separator;

bool StartsWithSeparator(const std::string& s) {
    return !s.empty() && (s.front() == '\\' || s.front() == '/');
}

// A name held as "\Pump" (written on Windows) or "/Pump" names the folder Pump.
std::string FolderOfName(const std::string& projectsDir, const std::string& name) {
    return projectsDir + kSep + name.substr(StartsWithSeparator(name) ? 1 : 0);
}

} // namespace

void SetProjectPaths(ProjectPaths& p) {
    auto doc = [&](const char* file) { return p.ProjectDir + kSep + file; };
    p.PargenPath = doc(files::kPargen);
    p.SdoPath = doc(files::kSdo);
    p.PdoPath = doc(files::kPdo);
    p.EmcyDefPath = doc(files::kEmcyDef);
    p.EmcyWordPath = doc(files::kEmcyWord);
    p.RpdoDefPath = doc(files::kRpdoDef);
    p.SdoPdoPath = doc(files::kSdoPdo);
    p.SdoAccessPath = doc(files::kSdoAccess);
}

std::string SettingsFilePath(const ProjectPaths& p) {
    // Paths set up by hand with only ExeDir keep the file beside the executable.
    return (p.DataDir.empty() ? p.ExeDir : p.DataDir) + kSep + kSettingsFileName;
}

ProjectPaths StartWorkspace(const std::string& exeDir) {
    return StartWorkspace(FoldersBesideExecutable(exeDir));
}

ProjectPaths StartWorkspace(const AppFolders& folders) {
    ProjectPaths p;
    p.ExeDir = folders.ExeDir;
    p.DataDir = folders.DataDir;
    p.ShareDir = folders.ShareDir;
    // The user's data folder may not exist yet, nor its parents in a fresh home.
    if (!FolderExists(p.DataDir))
        CreateFolderPath(p.DataDir);
    p.MasterDir = p.DataDir + kSep + kMasterFolderName;
    if (!FolderExists(p.MasterDir))
        CreateOneFolder(p.MasterDir);
    p.ProjectsDir = p.DataDir + kSep + kProjectsFolderName;
    if (!FolderExists(p.ProjectsDir))
        CreateOneFolder(p.ProjectsDir);

    p.ProjectName = IniFile::Load(SettingsFilePath(p)).ReadString(kSettingsSection, kSettingsKey);
    // A garbled file can hold anything; a name with a line break or NUL is no name.
    if (p.ProjectName.find_first_of(std::string("\0\r\n", 3)) != std::string::npos)
        p.ProjectName.clear();
    if (!p.ProjectName.empty() && !StartsWithSeparator(p.ProjectName))
        p.ProjectName = kSep + p.ProjectName;

    std::string folder =
        p.ProjectName.empty() ? std::string() : FolderOfName(p.ProjectsDir, p.ProjectName);
    p.ProjectDir = !folder.empty() && FolderExists(folder) ? folder : p.ProjectsDir;
    SetProjectPaths(p);
    return p;
}

void SaveWorkspaceSettings(const ProjectPaths& p) {
    const std::string path = SettingsFilePath(p);
    IniFile ini = IniFile::Load(path);
    ini.WriteString(kSettingsSection, kSettingsKey, p.ProjectName);
    ini.Save(path);
}

std::string ProjectNameFromDir(const std::string& projectsDir, const std::string& projectDir) {
    if (projectDir.size() <= projectsDir.size())
        return {};
    return projectDir.substr(projectsDir.size());
}

std::optional<std::string> ProjectDirOfChoice(const std::string& projectsDir,
                                              const std::string& chosen) {
    if (!PathIsInside(projectsDir, chosen) || !FolderExists(chosen))
        return std::nullopt;
    const std::filesystem::path root = std::filesystem::canonical(projectsDir);
    const std::filesystem::path below = std::filesystem::canonical(chosen).lexically_relative(root);
    std::string dir = projectsDir;
    for (const std::filesystem::path& part : below)
        if (part != ".")
            dir += kSep + part.string();
    return dir;
}

namespace {

// The device names of the installers' Windows PCs: no folder can take one,
// whatever its extension or letter case ("nul.txt", "Com1").
bool WindowsDeviceName(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    // Windows drops the blanks at the end of a stem: "CON .txt" is CON too.
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

bool ProjectNameAcceptable(const std::string& name) {
    // A leading "." hides the folder from Open project's tree; Windows drops a
    // trailing dot or blank, so the folder could not be copied there as named.
    if (name.empty() || name.front() == '.' || name.back() == '.' || name.back() == ' ')
        return false;
    if (WindowsDeviceName(name))
        return false;
    // Separators would leave PROJECTS; the others are refused by the installers'
    // file system or break the quoted folder on the updater's command line.
    if (name.find_first_of("/\\\"<>|?*:") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

NewProjectResult CreateProjectFolder(const std::string& parentDir, const std::string& name) {
    NewProjectResult r;
    bool ok = true;
    if (parentDir.empty()) {
        r.messages.push_back(kMsgDestinationNotValid);
        ok = false;
    }
    if (!ProjectNameAcceptable(name)) {
        r.messages.push_back(kMsgNameNotValid);
        ok = false;
    }
    if (!ok)
        return r;
    const std::string folder = parentDir + "/" + name;
    std::error_code ec;
    if (std::filesystem::exists(folder, ec)) {
        r.messages.push_back(kMsgNameExists);
        return r;
    }
    std::string reason;
    if (!CreateOneFolder(folder, &reason)) {
        r.messages.push_back("Unable to create directory '" + folder + "': " + reason);
        return r;
    }
    // A missing bin folder only shows later, when the image cannot be written.
    CreateFolderPath(BinFolderPath(folder));
    r.created = true;
    return r;
}

void UseNewProject(ProjectPaths& p, const std::string& parentDir, const std::string& name) {
    p.ProjectName = name;
    p.ProjectDir = parentDir + kSep + name;
    SetProjectPaths(p);
}

} // namespace gw
