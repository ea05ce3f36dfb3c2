#pragma once
// The entries of an open folder, read from the system straight into a buffer on the stack: a
// walk of thousands of folders asks for no memory block of its own for each.
#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <unistd.h>

namespace fp {

class FolderEntries {
public:
    explicit FolderEntries(int fd) : fd_(fd) {}

    // The next entry; nullptr at the end or on a failure, which error() then gives.
    const dirent64* next()
    {
        if (at_ == size_ && !readMore())
            return nullptr;
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
        at_ += entry->d_reclen;
        return entry;
    }
    int error() const { return error_; }

private:
    bool readMore()
    {
        ssize_t got;
        do
            got = ::getdents64(fd_, buffer_, sizeof buffer_);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            error_ = errno;
        at_ = 0;
        size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return size_ > 0;
    }

    const int fd_;
    alignas(dirent64) char buffer_[32 * 1024];
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    int error_ = 0;
};

} // namespace fp
