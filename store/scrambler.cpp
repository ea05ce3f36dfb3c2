/*
 * Adds a repeating key to single-byte text, or subtracts it again, modulo 256. Encoding and
 * decoding share one loop and differ only in the function passed to it. The result is as long as
 * the text.
 */
#include "store/scrambler.h"

#include "platform/errors.h"

namespace tolvari::store {

namespace {

constexpr const char* kEmptyKey = "The scrambler key is empty.";

// Position i (from 1) of the text pairs with key position (i mod L) + 1; from 0 that is
// key index (i + 1) mod L.
unsigned char keyCodeFor(std::size_t zeroBasedIndex, std::string_view key)
{
    return static_cast<unsigned char>(key[(zeroBasedIndex + 1) % key.size()]);
}

template <typename Combine>
std::string scramble(std::string_view text, std::string_view key, Combine combine)
{
    // The remainder in keyCodeFor needs a key length above zero; the check comes before the loop,
    // so even an empty text is refused.
    if (key.empty())
        throw fp::Error(kEmptyKey);
    std::string result(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        result[i] = static_cast<char>(combine(code, keyCodeFor(i, key)) & 0xFF);
    }
    return result;
}

} // namespace

std::string EncodePassword(std::string_view ansiText, std::string_view key)
{
    return scramble(ansiText, key, [](unsigned c, unsigned k) { return c + k; });
}

std::string DecodePassword(std::string_view ansiText, std::string_view key)
{
    // Adding 256 first keeps the unsigned difference from going below zero: 60+256-66=250.
    return scramble(ansiText, key, [](unsigned c, unsigned k) { return c + 256u - k; });
}

bool scrambledBreaksLine(std::string_view ansiPassword, std::string_view key)
{
    return EncodePassword(ansiPassword, key).find_first_of("\r\n") != std::string::npos;
}

} // namespace tolvari::store
