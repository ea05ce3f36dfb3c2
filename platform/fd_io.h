#pragma once
// Owning and writing to a file descriptor.
#include <string_view>
#include <utility>

#include <unistd.h>

namespace fp {

// Closes the descriptor when its owner ends, however it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failed close is seen; false when it failed.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all the bytes, going on after a signal or a partial write; false with errno set when
// the descriptor takes no more (a full disk, a reader that went away).
bool writeAll(int fd, std::string_view bytes);

} // namespace fp
