/*
 * Finds, checks and applies to positions the replacements of parts of a UTF-8 text. An edit's
 * start and end are byte offsets into the text before any edit, the end not included, and a list
 * of edits is sorted by them. checkEdits enforces that order, and positionAfterEdits relies on it.
 */
#include "host/page/text_edits.h"

#include "platform/errors.h"

#include <algorithm>

namespace fphost {

namespace {

constexpr const char* kEditsOutOfOrder = "The parts to replace are not in order or overlap.";
constexpr const char* kEditPastEnd = "A part to replace ends past the end of the text.";
constexpr const char* kEditSplitsCharacter = "A part to replace starts or ends inside a character.";

// A byte of the form 10xxxxxx continues a character. The end of the text, and anything past it,
// counts as a boundary, so the range has to be checked separately.
bool isCharacterBoundary(std::string_view text, std::size_t offset)
{
    const bool continuation = offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
    return !continuation;
}

// The shared part's length moved back to the start of the character it ends in, in either text.
std::size_t toCharacterStart(std::string_view a, std::string_view b, std::size_t length)
{
    while (length > 0 && (!isCharacterBoundary(a, length) || !isCharacterBoundary(b, length)))
        --length;
    return length;
}

} // namespace

std::optional<fp::TextEdit> editBetween(std::string_view before, std::string_view after)
{
    if (before == after)
        return std::nullopt;
    const std::size_t shortest = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < shortest && before[head] == after[head])
        ++head;
    // For é (C3 A9) against è (C3 A8) the shared start ends between the two bytes; it goes back to
    // the C3. This comes before the tail is measured, whose limit depends on the final head.
    head = toCharacterStart(before, after, head);
    std::size_t tail = 0;
    // Limited to what the head left over, so that the two never overlap: from "aaa" to "aaaa" the
    // head takes 3, the tail 0, and the edit inserts one a at 3.
    while (tail < shortest - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // The shared end's first byte is the same in both texts: one look says whether it starts a character.
    while (tail > 0 && !isCharacterBoundary(before, before.size() - tail))
        --tail;
    return fp::TextEdit{head, before.size() - tail, std::string(after.substr(head, after.size() - tail - head))};
}

void checkEdits(std::string_view text, const std::vector<fp::TextEdit>& edits)
{
    std::size_t previousEnd = 0;
    for (const auto& edit : edits) {
        if (edit.start < previousEnd || edit.end < edit.start)
            throw fp::HostError(kEditsOutOfOrder);
        // Checked before the boundaries, which an offset past the end would pass; the start needs
        // no check of its own, being no greater than the end.
        if (edit.end > text.size())
            throw fp::HostError(kEditPastEnd);
        if (!isCharacterBoundary(text, edit.start) || !isCharacterBoundary(text, edit.end))
            throw fp::HostError(kEditSplitsCharacter);
        previousEnd = edit.end;
    }
}

std::size_t positionAfterEdits(std::size_t position, const std::vector<fp::TextEdit>& edits)
{
    std::size_t removed = 0;
    std::size_t added = 0;
    for (const auto& edit : edits) {
        // Later edits start further on still, so none of them can move the position.
        if (position <= edit.start)
            break;
        // With 9..14 replaced by 7 bytes and 22..31 by 3, position 25 gives 22 - 5 + 7 + 3 = 27.
        if (position <= edit.end)
            return edit.start - removed + added + edit.text.size();
        removed += edit.end - edit.start;
        added += edit.text.size();
    }
    // Subtracting first cannot go below zero: the removed parts all lie before the position and do
    // not overlap.
    return position - removed + added;
}

std::vector<fp::TextEdit> editsShifted(const std::vector<fp::TextEdit>& edits, std::size_t offset)
{
    std::vector<fp::TextEdit> shifted = edits;
    for (auto& edit : shifted) {
        edit.start += offset;
        edit.end += offset;
    }
    return shifted;
}

} // namespace fphost
