#pragma once
// The named shared memory block between the environment and the simulator program.

#include <QString>

namespace platform {

// Removes the named block (POSIX shm_unlink); true when it was there.
bool removeSharedMemory(const QString& name);

} // namespace platform
