/*
 * Converts between raw file-name bytes and QString without losing bytes that are not UTF-8. One
 * direction decodes sequence by sequence and marks stray bytes as lone surrogates; the other turns
 * those marks back into bytes and encodes the rest.
 */
#include "platform/name_text.h"

#include "platform/utf8.h"

#include <algorithm>

namespace fp {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

} // namespace

QString textFromBytes(std::string_view bytes)
{
    // Below 0x80, Latin-1 and UTF-8 agree, so plain ASCII names skip the decoding.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        const Utf8Sequence one = decodeUtf8(bytes, 0);
        // A length of zero means no valid sequence starts here: one byte is marked and decoding
        // resumes at the next. The byte 0xE9 becomes 0xDC00 + 0xE9 = 0xDCE9.
        const char32_t codePoint = one.length ? one.codePoint : kEscapeBase + static_cast<unsigned char>(bytes[0]);
        const std::size_t length = one.length ? one.length : 1;
        if (codePoint >= 0x10000) {
            text += QChar::highSurrogate(codePoint);
            text += QChar::lowSurrogate(codePoint);
        } else {
            text += QChar(static_cast<char16_t>(codePoint));
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string bytesFromText(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Pairs are tested before byte marks, as the second half of a real pair can look like a
        // mark: U+10080 is D800 DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, kReplacement);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace fp
