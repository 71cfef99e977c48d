// Removing the simulator's shared memory block.

#include "platform/shm/SharedMemory.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(SharedMemory, RemoveTheNamedBlock)
{
    const QByteArray name = "/talosoft-test-" + QByteArray::number(QCoreApplication::applicationPid());
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(platform::removeSharedMemory(QString::fromLatin1(name)));
    EXPECT_LT(::shm_open(name.constData(), O_RDWR, 0600), 0) << "the block is gone";
    EXPECT_FALSE(platform::removeSharedMemory(QString::fromLatin1(name)));
    EXPECT_FALSE(platform::removeSharedMemory(QString()));
}
