#pragma once
// The named shared memory block between the environment and the simulator program.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {

// Removes the named block (POSIX shm_unlink); true when it was there.
bool removeSharedMemory(const QString& name);

// A view of a block of bytes: values are read and written as one aligned store of 1, 2 or
// 4 bytes (byte by byte, lowest address first, when the offset is not aligned), and only
// inside the block. Tests use a view of a plain buffer.
class BlockView {
public:
    BlockView() = default;
    BlockView(unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool isNull() const { return data_ == nullptr; }
    std::size_t size() const { return size_; }
    unsigned char* data() const { return data_; }

    // `width` is 1, 2 or 4; false (nothing written or read) outside the block.
    bool write(std::size_t offset, const void* bytes, int width) const;
    bool read(std::size_t offset, void* bytes, int width) const;
    bool contains(std::size_t offset, int width) const
    {
        return data_ && width > 0 && offset <= size_ && std::size_t(width) <= size_ - offset;
    }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The named POSIX block (shm_open + mmap): created with the size when it is not there,
// opened when it is; one of another size is refused. The mapping stays until the object
// goes; opening the same name again keeps it.
class SharedBlock {
public:
    SharedBlock() = default;
    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    // True when the block is mapped. On failure the view is null and errorText() says why.
    bool open(const QString& name, std::size_t size);
    // A new block under the name: a block left under it is removed first (who holds it keeps
    // it, unnamed), the new one is created exclusively, readable and writable by this user
    // only, zero-filled and mapped. An earlier mapping of this object is given up.
    bool create(const QString& name, std::size_t size);
    void close();
    bool isOpen() const { return !view_.isNull(); }
    const BlockView& view() const { return view_; }
    const QString& name() const { return name_; }
    // Set by a failed open: "" when the last open succeeded.
    const QString& errorText() const { return error_; }
    // The failed open found a block of another size.
    bool wrongSize() const { return wrongSize_; }

private:
    // Records `why` as the failure; false.
    bool fail(const QString& why);
    // The failure of the last call on `fd`, said by its errno, with `fd` closed; false.
    bool failClosing(int fd);
    // Maps `size` bytes of `fd` as the block `name` and closes `fd`; false with the reason
    // where the mapping failed.
    bool mapClosing(int fd, const QString& name, std::size_t size);

    BlockView view_;
    QString name_;
    QString error_;
    bool wrongSize_ = false;
};

} // namespace platform
