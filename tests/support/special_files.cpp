/*
 * Makes special nodes in a test folder, tells FIFOs and character devices apart, and runs work
 * that may block on a FIFO, releasing it after five seconds. A failure to make a node is a
 * non-fatal expectation, and the path is returned regardless.
 */
#include "support/special_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace gwtest {

std::string MakeFifo(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
    return path;
}

std::string MakeSocket(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
    return path;
}

std::string MakeNullDevice(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    // Making a device node needs privilege; failing that, a symlink is made, which
    // IsCharacterDevice accepts because stat follows links.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        EXPECT_EQ(::symlink("/dev/null", path.c_str()), 0) << std::strerror(errno);
    }
    return path;
}

bool IsFifo(const std::string& path) {
    struct stat st {};
    // lstat, so a link to a FIFO does not count.
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool RunReleasingFifo(const std::string& fifo, const std::function<void()>& work) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::timeout) {
        done.get();
        return false;
    }
    // Non-blocking, the open fails instead of waiting when no reader is there; with a waiting
    // reader, opening and closing hands it end of file.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    done.get();
    return true;
}

} // namespace gwtest
