#pragma once
// Nodes that are not regular files, made in a test folder: what a user may
// hand a command in place of a file.
#include <functional>
#include <string>

namespace gwtest {

class TempDir;

std::string MakeFifo(const TempDir& dir, const std::string& name);
// A bound UNIX socket's node, the socket itself closed.
std::string MakeSocket(const TempDir& dir, const std::string& name);
// A character device that swallows what is written: a node of its own where
// the system lets us make one (as root), else a link to /dev/null.
std::string MakeNullDevice(const TempDir& dir, const std::string& name);

bool IsFifo(const std::string& path);
bool IsCharacterDevice(const std::string& path); // links followed

// Runs `work`. Should it still run after a few seconds (a read that waits on
// the FIFO `fifo` for a writer), a writer that writes nothing opens and closes
// the FIFO, so a fault shows as a wrong result instead of a hang. Returns
// whether that was needed.
bool RunReleasingFifo(const std::string& fifo, const std::function<void()>& work);

} // namespace gwtest
