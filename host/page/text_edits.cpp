#include "host/page/text_edits.h"

#include "platform/errors.h"

namespace fphost {

namespace {

constexpr const char* kEditsOutOfOrder = "The parts to replace are not in order or overlap.";
constexpr const char* kEditPastEnd = "A part to replace ends past the end of the text.";
constexpr const char* kEditSplitsCharacter = "A part to replace starts or ends inside a character.";

bool isCharacterBoundary(std::string_view text, std::size_t offset)
{
    const bool continuation = offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
    return !continuation;
}

} // namespace

void checkEdits(std::string_view text, const std::vector<fp::TextEdit>& edits)
{
    std::size_t previousEnd = 0;
    for (const auto& edit : edits) {
        if (edit.start < previousEnd || edit.end < edit.start)
            throw fp::HostError(kEditsOutOfOrder);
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
        if (position <= edit.start)
            break;
        if (position <= edit.end)
            return edit.start - removed + added + edit.text.size();
        removed += edit.end - edit.start;
        added += edit.text.size();
    }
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
