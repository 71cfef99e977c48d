#include "platform/shm/SharedMemory.h"

#include <QFile>

#include <sys/mman.h>

namespace platform {

bool removeSharedMemory(const QString& name)
{
    if (name.isEmpty())
        return false;
    return ::shm_unlink(QFile::encodeName(name).constData()) == 0;
}

} // namespace platform
