// Removing the simulator's shared memory block.

#include "platform/shm/SharedMemory.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Creates the block with the raw system call, so removal is checked against a name that the
// platform code did not make itself.
TEST(SharedMemory, RemoveTheNamedBlock)
{
    // The process id keeps test runs going on at the same time from touching each other's block.
    const QByteArray name = "/talosoft-test-" + QByteArray::number(QCoreApplication::applicationPid());
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(platform::removeSharedMemory(QString::fromLatin1(name)));
    // There is no O_CREAT here: with it, the call would make the block again and succeed even
    // after a proper removal.
    EXPECT_LT(::shm_open(name.constData(), O_RDWR, 0600), 0) << "the block is gone";
    // Removal reports whether a name was really taken away, so a second call and an empty name
    // both give false.
    EXPECT_FALSE(platform::removeSharedMemory(QString::fromLatin1(name)));
    EXPECT_FALSE(platform::removeSharedMemory(QString()));
}

TEST(SharedMemory, BlockIsMadeOnceAndAnotherSizeIsRefused)
{
    const QString name = QStringLiteral("/talosoft-block-%1").arg(QCoreApplication::applicationPid());
    // Clears a block left by an earlier run under a reused process id; one of another size would
    // make the first open fail.
    platform::removeSharedMemory(name);
    {
        platform::SharedBlock a;
        ASSERT_TRUE(a.open(name, 30720)) << a.errorText().toStdString();
        EXPECT_EQ(a.view().size(), 30720u);
        const std::uint32_t v = 0x11223344;
        EXPECT_TRUE(a.view().write(100, &v, 4));
        unsigned char* const first = a.view().data();
        EXPECT_TRUE(a.open(name, 30720)) << "an earlier mapping stays";
        EXPECT_EQ(a.view().data(), first);

        platform::SharedBlock b;   // a second user sees the same bytes
        ASSERT_TRUE(b.open(name, 30720));
        std::uint32_t r = 0;
        EXPECT_TRUE(b.view().read(100, &r, 4));
        EXPECT_EQ(r, 0x11223344u);

        platform::SharedBlock c;
        // The name already holds 30720 bytes, so asking for 4096 fails, and wrongSize() tells this
        // apart from other failures.
        EXPECT_FALSE(c.open(name, 4096));
        EXPECT_TRUE(c.wrongSize());
        EXPECT_FALSE(c.isOpen());
        EXPECT_FALSE(c.errorText().isEmpty());
    }
    EXPECT_TRUE(platform::removeSharedMemory(name));
}

TEST(SharedMemory, ViewRefusesEverythingOutsideTheBlock)
{
    alignas(4) unsigned char buffer[16] = {};
    const platform::BlockView view(buffer, sizeof buffer);
    const std::uint32_t v = 0xA1B2C3D4;
    struct Case { std::size_t offset; int width; bool ok; };
    // An access passes when its width is 1, 2 or 4 and it ends within the 16 bytes: 12 + 4 = 16
    // fits, 13 + 4 = 17 does not. Offset 1 with width 4 shows that alignment is not required. The
    // largest offset plus 4 wraps round to 3, so a plain sum would wrongly pass it.
    const Case cases[] = {{0, 4, true}, {12, 4, true}, {13, 4, false}, {15, 1, true}, {16, 1, false},
                          {14, 2, true}, {15, 2, false}, {1, 4, true}, {0, 3, false}, {std::size_t(-1), 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << c.width);
        // Zeroed for each case, since the check after a refused write expects all bytes to be 0.
        std::memset(buffer, 0, sizeof buffer);
        EXPECT_EQ(view.write(c.offset, &v, c.width), c.ok);
        std::uint32_t back = 0;
        EXPECT_EQ(view.read(c.offset, &back, c.width), c.ok);
        if (c.ok)
            EXPECT_EQ(std::memcmp(&back, &v, std::size_t(c.width)), 0);
        else
            for (unsigned char b : buffer)
                EXPECT_EQ(b, 0);
    }
    // Bytes 1 to 4 become D4 C3 B2 A1.
    EXPECT_TRUE(view.write(1, &v, 4));
    EXPECT_EQ(buffer[1], 0xD4) << "little-endian, lowest address first";
    EXPECT_EQ(buffer[4], 0xA1);
    EXPECT_FALSE(platform::BlockView().write(0, &v, 1));
}

// A fresh block replaces what was under the name: the old holder keeps its block, unnamed,
// and writes there reach no one who opens the name afterwards.
TEST(SharedMemory, CreateReplacesALeftoverWithANewPrivateBlock)
{
    const QString name = QStringLiteral("/talosoft-fresh-%1").arg(QCoreApplication::applicationPid());
    platform::removeSharedMemory(name);
    platform::SharedBlock leftover;
    ASSERT_TRUE(leftover.open(name, 4096));
    leftover.view().data()[10] = 7;

    platform::SharedBlock fresh;
    ASSERT_TRUE(fresh.create(name, 30720)) << fresh.errorText().toStdString();
    EXPECT_EQ(fresh.view().size(), 30720u);
    // The leftover holds 7 at this offset, so 0 proves that the memory is new.
    EXPECT_EQ(fresh.view().data()[10], 0);
    leftover.view().data()[10] = 9;   // the old holder writes on
    EXPECT_EQ(fresh.view().data()[10], 0);

    struct stat st {};
    // Opened by name, not through the object, to see the mode and size that another process would
    // find.
    const int fd = ::shm_open(QFile::encodeName(name).constData(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 30720);

    // Whoever opens the name now shares the fresh block.
    platform::SharedBlock other;
    ASSERT_TRUE(other.open(name, 30720));
    other.view().data()[20] = 5;
    EXPECT_EQ(fresh.view().data()[20], 5);
    // A second create starts from zero again.
    ASSERT_TRUE(fresh.create(name, 30720));
    // Byte 20 was 5 in the block just replaced.
    EXPECT_EQ(fresh.view().data()[20], 0);
    EXPECT_FALSE(fresh.create(QString(), 30720));
    platform::removeSharedMemory(name);
}
