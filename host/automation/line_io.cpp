/*
 * Splits a descriptor's bytes into lines while holding one chunk and the kept part of the current
 * line, however long that line is. next() consumes buffer_ from position_ and calls fill() once
 * the chunk is used up; fill() then blocks until the input or the stop descriptor has something to
 * report.
 */
#include "host/automation/line_io.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace fphost {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

} // namespace

LineReader::LineReader(int fd, int stopFd, std::size_t keep) : fd_(fd), stopFd_(stopFd), keep_(keep) {}

std::optional<std::string> LineReader::next()
{
    std::string line;
    bool started = false;
    for (;;) {
        if (position_ < buffer_.size()) {
            started = true;
            const auto end = buffer_.find('\n', position_);
            const auto stop = end == std::string::npos ? buffer_.size() : end;
            // With a keep of 100 and 70 bytes held, 30 more fit; at 100 nothing is appended, yet
            // position_ still moves past the rest.
            const auto room = keep_ - std::min(keep_, line.size());
            line.append(buffer_, position_, std::min(room, stop - position_));
            position_ = end == std::string::npos ? buffer_.size() : end + 1;
            if (end != std::string::npos)
                return line;
        }
        if (!fill())
            return started ? std::optional(line) : std::nullopt;
    }
}

bool LineReader::fill()
{
    buffer_.clear();
    position_ = 0;
    if (ended_)
        return false;
    pollfd watched[] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    // Tested before the input, so the stop wins when both are ready.
    if (watched[1].revents)
        return false;
    buffer_.resize(kChunkBytes);
    ssize_t got;
    while ((got = ::read(fd_, buffer_.data(), buffer_.size())) < 0 && errno == EINTR) {
    }
    if (got <= 0) {
        ended_ = true;
        buffer_.clear();
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace fphost
