#pragma once
// Writing to a file descriptor.
#include <string_view>

namespace fp {

// Writes all the bytes, going on after a signal or a partial write; false with errno set when
// the descriptor takes no more (a full disk, a reader that went away).
bool writeAll(int fd, std::string_view bytes);

} // namespace fp
