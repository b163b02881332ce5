/*
 * Checks the file helpers. WriteFileAtomic replaces a file's content so that a failure at any step
 * leaves the old content and no temporary behind; it keeps permission bits, writes through
 * symbolic links, and writes FIFOs and character devices in place. ReadWholeFile, ReadFileBytes
 * and OpenFileForReading accept only regular files and refuse other kinds before reading.
 * CreateFolderPath and FolderExists handle nested folders. Failures come from a FileWriteCalls set
 * in which one of write, fsync, close or rename is replaced by a function that sets errno and
 * fails, and each test works in its own TempDir.
 */
#include "common/errors.h"
#include "common/file_io.h"
#include "common/ini_file.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gw;
using gwtest::IsCharacterDevice;
using gwtest::MakeFifo;
using gwtest::MakeNullDevice;
using gwtest::MakeSocket;
using gwtest::ReadFile;
using gwtest::TempDir;

namespace {

// Counts a folder's entries without recursing; a count of 1 after writing one file means no
// temporary was left.
int Entries(const std::string& dir) {
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++entries;
    return entries;
}

TEST(WriteFileAtomic, ReplacesAndLeavesNoTemporary) {
    TempDir dir;
    const std::string f = dir / "doc.xml";
    WriteFileAtomic(f, "first");
    WriteFileAtomic(f, "second, longer");
    EXPECT_EQ(ReadFile(f), "second, longer");
    EXPECT_EQ(Entries(dir.Path()), 1);
}

// Tests run as root, whom permissions do not stop: the failures come from
// system calls put in place of the real ones.
ssize_t FailWrite(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
ssize_t ShortThenFailWrite(int fd, const void* data, std::size_t size) {
    // Starts true and is flipped before use: the first call sees false and writes half the bytes,
    // the second sees true and fails with EIO, and the pattern repeats.
    static bool first = true;
    first = !first;
    if (!first) // the first call writes a part, the next fails
        return ::write(fd, data, size / 2);
    errno = EIO;
    return -1;
}
int FailSync(int) {
    errno = EIO;
    return -1;
}
// Closes the descriptor for real, so none leaks, yet still reports failure.
int FailClose(int fd) {
    ::close(fd);
    errno = EDQUOT;
    return -1;
}
int FailRename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

TEST(WriteFileAtomic, AnyFailingStepKeepsTheOldFileAndNamesFileAndReason) {
    // The real calls, so that each case swaps exactly one step for its failing version.
    const FileWriteCalls real = SystemFileWriteCalls();
    const struct {
        const char* what;
        FileWriteCalls calls;
        const char* reason;
    } cases[] = {
        {"write", {FailWrite, real.fsync, real.close, real.rename}, "No space left on device"},
        {"write after a part",
         {ShortThenFailWrite, real.fsync, real.close, real.rename},
         "Input/output error"},
        {"sync", {real.write, FailSync, real.close, real.rename}, "Input/output error"},
        {"close", {real.write, real.fsync, FailClose, real.rename}, "Disk quota exceeded"},
        {"rename", {real.write, real.fsync, real.close, FailRename}, "Invalid cross-device link"},
    };
    // Each case starts from a fresh folder holding 'good'. The error must name the file and give
    // the system's text for the errno the stub set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string f = dir / "sdo.xml";
        WriteFileAtomic(f, "good");
        try {
            // Long enough that a partial write still leaves bytes to write.
            WriteFileAtomic(f, std::string(4096, 'x'), c.calls);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot write file '" + f + "': " + c.reason);
        }
        EXPECT_EQ(ReadFile(f), "good");
        EXPECT_EQ(Entries(dir.Path()), 1) << "a temporary file is left";
    }
}

TEST(WriteFileAtomic, KeepsPermissionBitsAndANewFileIsReadable) {
    TempDir dir;
    const std::string f = dir / "pargen.xml";
    WriteFileAtomic(f, "new");
    // A new file comes out 0644; after a chmod to 0640, a replacement keeps 0640, so the mode
    // follows the old file.
    EXPECT_EQ(std::filesystem::status(f).permissions(), static_cast<std::filesystem::perms>(0644));
    ::chmod(f.c_str(), 0640);
    WriteFileAtomic(f, "again");
    EXPECT_EQ(std::filesystem::status(f).permissions(), static_cast<std::filesystem::perms>(0640));
    EXPECT_EQ(ReadFile(f), "again");
}

TEST(WriteFileAtomic, WritesThroughASymbolicLinkToItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir / "shared");
    WriteFileAtomic(dir / "shared/sdo.xml", "old");
    // A relative link, as a user makes it, and a link to that link.
    std::filesystem::create_symlink("shared/sdo.xml", dir / "sdo.xml");
    std::filesystem::create_symlink(dir / "sdo.xml", dir / "again.xml");
    // Writing through a link to a link must change the final target and leave both links as links,
    // not turn one into a regular file.
    WriteFileAtomic(dir / "again.xml", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "sdo.xml"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "again.xml"));
    EXPECT_EQ(ReadFile(dir / "shared/sdo.xml"), "new");
    // A link to a file that is not there yet creates it.
    std::filesystem::create_symlink("shared/pdo.xml", dir / "pdo.xml");
    // The relative link is resolved from its own folder, so the new file appears in shared.
    WriteFileAtomic(dir / "pdo.xml", "created");
    EXPECT_EQ(ReadFile(dir / "shared/pdo.xml"), "created");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pdo.xml"));
}

TEST(WriteFileAtomic, AReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    const std::string f = dir / "bank.bin";
    WriteFileAtomic(f, "kept");
    ::chmod(f.c_str(), 0444);
    try {
        // Tests run as root, so this refusal comes from WriteFileAtomic's own check of the mode
        // bits, with its own message.
        WriteFileAtomic(f, "replaced");
        FAIL() << "replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file '" + f + "': the file is read-only");
    }
    EXPECT_EQ(ReadFile(f), "kept");
    EXPECT_EQ(Entries(dir.Path()), 1);
}

TEST(WriteFileAtomic, ErrorNamesFileAndReason) {
    TempDir dir;
    try {
        // The parent folder does not exist; only the path and the reason are looked for in the
        // message.
        WriteFileAtomic(dir / "missing/bank.bin", "x");
        FAIL();
    } catch (const FileError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(dir / "missing/bank.bin"), std::string::npos) << m;
        EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;
    }
}

TEST(ReadWholeFile, ReadsEveryByteIntoOneBufferOfTheFilesSize) {
    TempDir dir;
    // Sizes 0, 1, 4096 and 1 MiB + 3. Bytes follow i * 7 + 1, so the content varies, and byte 73
    // (7 * 73 + 1 = 512) is the first zero byte.
    for (const std::size_t size : {0u, 1u, 4096u, (1u << 20) + 3}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 1);
        const std::string f = dir / ("f" + std::to_string(size));
        WriteFileAtomic(f, bytes);

        const std::string text = ReadWholeFile(f);
        EXPECT_EQ(text, bytes) << size;
        // Sized once from the file's length, never grown to twice the file.
        EXPECT_LE(text.capacity(), std::max<std::size_t>(size + 1, 15)) << size;

        const FileBytes raw = ReadFileBytes(f);
        ASSERT_EQ(raw.size, size);
        EXPECT_EQ(std::string_view(raw.data.get(), raw.size), bytes) << size;
    }
}

TEST(ReadWholeFile, AFileLongerThanItsStatedSizeIsReadToItsEnd) {
    // The system's own files state no size at all.
    const std::string text = ReadWholeFile("/proc/self/status");
    // Only markers are checked, since the content differs from run to run.
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_NE(text.find("VmRSS:"), std::string::npos);
    const FileBytes raw = ReadFileBytes("/proc/self/status");
    EXPECT_NE(std::string_view(raw.data.get(), raw.size).find("VmRSS:"), std::string::npos);
}

// ---- Files that are not regular files ---------------------------------------

// What a reading of `path` gives: the text read or the error's message.
std::string ReadingOf(const std::string& path, const std::function<std::string()>& read) {
    std::string result;
    // The flag returned says a wait on the path had to be released, so a reader that blocked shows
    // up as a mismatch.
    const bool waited = gwtest::RunReleasingFifo(path, [&] {
        try {
            result = "read: '" + read() + "'";
        } catch (const FileError& e) {
            result = e.what();
        }
    });
    return waited ? "waited on the file; then " + result : result;
}

TEST(ReadWholeFile, OnlyRegularFilesAreReadAndTheRestIsRefusedBeforeReading) {
    TempDir dir;
    gwtest::WriteFile(dir / "plain.txt", "text");
    ASSERT_EQ(::symlink((dir / "plain.txt").c_str(), (dir / "link").c_str()), 0);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* what;
        std::string path;
        bool regular;
    } cases[] = {
        {"a regular file", dir / "plain.txt", true},
        {"a link to one", dir / "link", true},
        {"a FIFO", MakeFifo(dir, "fifo"), false},
        {"a character device", MakeNullDevice(dir, "null"), false},
        {"a socket", MakeSocket(dir, "socket"), false},
        {"a folder", dir / "folder", false},
    };
    // Each of the four ways in must read the regular files and refuse every other kind with the
    // same message; OpenFileForReading's descriptor is closed, and 'text' is returned so a
    // successful open compares like a read.
    const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>>
        readers = {
            {"ReadWholeFile", [](const std::string& p) { return ReadWholeFile(p); }},
            {"with progress",
             [](const std::string& p) {
                 return ReadWholeFile(p, [](std::uint64_t, std::uint64_t) {});
             }},
            {"ReadFileBytes",
             [](const std::string& p) {
                 const FileBytes b = ReadFileBytes(p);
                 return std::string(b.data.get(), b.size);
             }},
            {"OpenFileForReading",
             [](const std::string& p) {
                 ::close(OpenFileForReading(p));
                 return std::string("text");
             }},
        };
    // Every file kind is tried with every reader.
    for (const auto& c : cases) {
        for (const auto& [name, read] : readers) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            // clang 14 cannot capture a structured binding.
            EXPECT_EQ(ReadingOf(c.path, [&reader = read, &c] { return reader(c.path); }),
                      c.regular ? "read: 'text'"
                                : "Cannot read file '" + c.path + "': it is not a regular file");
        }
    }
    // The settings file reads as empty instead, without waiting either.
    EXPECT_EQ(ReadingOf(dir / "fifo",
                        [&] { return IniFile::Load(dir / "fifo").ReadString("lastproj", "x"); }),
              "read: ''");
}

TEST(WriteFileAtomic, AFifoOrADeviceIsWrittenWhereItStandsAndOtherNodesAreRefused) {
    TempDir dir;
    // The FIFO's reader is there before the write, so the write never waits.
    const std::string fifo = MakeFifo(dir, "fifo");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string device = MakeNullDevice(dir, "null");
    const std::string socket = MakeSocket(dir, "socket");
    ASSERT_EQ(::symlink(fifo.c_str(), (dir / "to-fifo").c_str()), 0);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        const char* what;
        std::string path;
        std::string error; // empty: written
    } cases[] = {
        {"a FIFO", fifo, ""},
        {"a link to a FIFO", dir / "to-fifo", ""},
        {"a character device", device, ""},
        {"a socket", socket,
         "Cannot write file '" + socket +
             "': it is not a regular file, a FIFO or a character "
             "device"},
        {"a folder", dir / "folder", "Cannot write file '" + dir / "folder" + "': Is a directory"},
    };
    // An empty error means the write went through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        try {
            WriteFileAtomic(c.path, "bytes");
        } catch (const FileError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
    // The FIFO and the link to it each took 'bytes', so the reader finds 10 bytes.
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 10);
    EXPECT_STREQ(got, "bytesbytes");
    ::close(reader);
    // Nothing was replaced: each node is what it was, and no temporary is left.
    struct stat st {};
    EXPECT_TRUE(gwtest::IsFifo(fifo));
    EXPECT_TRUE(::lstat((dir / "to-fifo").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_TRUE(IsCharacterDevice(device));
    EXPECT_TRUE(::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
    // fifo, null, socket, to-fifo and folder make 5; a leftover temporary would make 6.
    EXPECT_EQ(Entries(dir.Path()), 5);
}

TEST(Folders, CreateFolderPathMakesEveryLevel) {
    TempDir dir;
    // A trailing slash is accepted, and a path that already exists returns true again. An empty
    // path throws, while a file in the way gives false rather than throwing.
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/c/"));
    EXPECT_TRUE(FolderExists(dir / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(dir / "a/b/c")); // already there
    EXPECT_THROW(CreateFolderPath(""), FileError);
    gwtest::WriteFile(dir / "file", "x");
    EXPECT_FALSE(CreateFolderPath(dir / "file/sub")); // a file stands in the way
    EXPECT_FALSE(FolderExists(dir / "file"));
    EXPECT_FALSE(FolderExists(""));
}

} // namespace
