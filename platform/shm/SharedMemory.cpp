#include "platform/shm/SharedMemory.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool removeSharedMemory(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Removes only the name. Processes that have the block mapped keep using it, while a later
    // open() under this name creates a new block.
    return ::shm_unlink(QFile::encodeName(name).constData()) == 0;
}

// ---- BlockView ----------------------------------------------------------------------------

bool BlockView::write(std::size_t offset, const void* bytes, int width) const
{
    if ((width != 1 && width != 2 && width != 4) || !contains(offset, width))
        return false;
    unsigned char* at = data_ + offset;
    // The address decides, not the offset alone. With the block at a page start, offset 6 suits a
    // 2-byte value, but a 4-byte value there (6 % 4 = 2) takes the byte loop below.
    if (reinterpret_cast<std::uintptr_t>(at) % std::uintptr_t(width) == 0) {
        // One store, so the simulator never sees half a value.
        if (width == 1) {
            __atomic_store_n(at, *static_cast<const unsigned char*>(bytes), __ATOMIC_RELAXED);
        } else if (width == 2) {
            // Copied through a local because the caller's bytes need not be aligned for this type.
            std::uint16_t v;
            std::memcpy(&v, bytes, 2);
            __atomic_store_n(reinterpret_cast<std::uint16_t*>(at), v, __ATOMIC_RELAXED);
        } else {
            std::uint32_t v;
            std::memcpy(&v, bytes, 4);
            __atomic_store_n(reinterpret_cast<std::uint32_t*>(at), v, __ATOMIC_RELAXED);
        }
        return true;
    }
    // A value that is not aligned goes byte by byte, so another process can see old and new bytes
    // mixed.
    const auto* in = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < width; ++i)
        __atomic_store_n(at + i, in[i], __ATOMIC_RELAXED);
    return true;
}

bool BlockView::read(std::size_t offset, void* bytes, int width) const
{
    // The same limits as in write(); on false the caller's buffer is left unchanged.
    if ((width != 1 && width != 2 && width != 4) || !contains(offset, width))
        return false;
    unsigned char* at = data_ + offset;
    if (reinterpret_cast<std::uintptr_t>(at) % std::uintptr_t(width) == 0) {
        if (width == 1) {
            const unsigned char v = __atomic_load_n(at, __ATOMIC_RELAXED);
            std::memcpy(bytes, &v, 1);
        } else if (width == 2) {
            const std::uint16_t v = __atomic_load_n(reinterpret_cast<std::uint16_t*>(at), __ATOMIC_RELAXED);
            std::memcpy(bytes, &v, 2);
        } else {
            const std::uint32_t v = __atomic_load_n(reinterpret_cast<std::uint32_t*>(at), __ATOMIC_RELAXED);
            std::memcpy(bytes, &v, 4);
        }
        return true;
    }
    auto* out = static_cast<unsigned char*>(bytes);
    for (int i = 0; i < width; ++i)
        out[i] = __atomic_load_n(at + i, __ATOMIC_RELAXED);
    return true;
}

// ---- SharedBlock --------------------------------------------------------------------------

SharedBlock::~SharedBlock() { close(); }

void SharedBlock::close()
{
    // A null address means nothing is mapped, so closing twice or closing an unopened block does
    // no harm.
    if (view_.data())
        ::munmap(view_.data(), view_.size());
    view_ = BlockView();
    name_.clear();
}

bool SharedBlock::fail(const QString& why)
{
    error_ = why;
    return false;
}

bool SharedBlock::failClosing(int fd)
{
    const int e = errno;
    ::close(fd);
    return fail(QString::fromLocal8Bit(std::strerror(e)));
}

bool SharedBlock::mapClosing(int fd, const QString& name, std::size_t size)
{
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return failClosing(fd);
    ::close(fd);
    view_ = BlockView(static_cast<unsigned char*>(mapped), size);
    name_ = name;
    error_.clear();
    return true;
}

bool SharedBlock::open(const QString& name, std::size_t size)
{
    wrongSize_ = false;
    if (isOpen() && name == name_ && view_.size() == size) {
        error_.clear();
        return true;
    }
    close();
    if (name.isEmpty() || size == 0)
        return fail(QStringLiteral("no block name"));
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::shm_open(native.constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failClosing(fd);
    if (st.st_size == 0) {
        // A new block: give it its size.
        if (::ftruncate(fd, off_t(size)) != 0)
            return failClosing(fd);
    } else if (std::size_t(st.st_size) != size) {
        ::close(fd);
        wrongSize_ = true;
        return fail(QStringLiteral("%1 bytes instead of %2").arg(qlonglong(st.st_size)).arg(qulonglong(size)));
    }
    return mapClosing(fd, name, size);
}

bool SharedBlock::create(const QString& name, std::size_t size)
{
    wrongSize_ = false;
    close();
    if (name.isEmpty() || size == 0)
        return fail(QStringLiteral("no block name"));
    const QByteArray native = QFile::encodeName(name);
    // Whatever holds the old block keeps it, but no longer under this name.
    if (::shm_unlink(native.constData()) != 0 && errno != ENOENT)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int fd = ::shm_open(native.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // No half-made block stays under the name.
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, off_t(size)) != 0) {
        failClosing(fd);
        ::shm_unlink(native.constData());
        return false;
    }
    if (!mapClosing(fd, name, size)) {
        ::shm_unlink(native.constData());
        return false;
    }
    return true;
}

} // namespace platform
