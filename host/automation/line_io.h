#pragma once
// Lines in and out of descriptors: reading keeps at most a bounded part of each line and ends
// when another thread asks it to; writing survives signals.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fphost {

class LineReader {
public:
    // Keeps at most `keep` bytes of each line; the reading stops once `stopFd` is readable.
    LineReader(int fd, int stopFd, std::size_t keep);

    // The next line without its "\n", cut to `keep` bytes (the rest is read and dropped); the
    // last line may lack its "\n". nullopt at the end of the input, on a read error, or once
    // the stop was asked for.
    std::optional<std::string> next();

private:
    // Waits for more input; false at the end of it or on the stop.
    bool fill();

    int fd_;
    int stopFd_;
    std::size_t keep_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
};

} // namespace fphost
