#pragma once
// Parts of a text replaced at once, and where a position of the text before them is after.
#include "platform/objectmodel.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace fphost {

// Raises fp::HostError unless the edits are in order, do not overlap, lie within `text` and
// start and end on character boundaries of the UTF-8 text.
void checkEdits(std::string_view text, const std::vector<fp::TextEdit>& edits);

// The byte position in the edited text of byte `position` of the text before the edits: one
// up to an edit's start stays before it; one inside an edit, or at its end, goes to the end of
// its new text, so that what is typed or pasted there next never lands inside a replaced part.
std::size_t positionAfterEdits(std::size_t position, const std::vector<fp::TextEdit>& edits);

// The one edit that turns UTF-8 `before` into `after`: the part between what they share at their
// start and at their end, on character boundaries of both; nullopt when they are the same.
std::optional<fp::TextEdit> editBetween(std::string_view before, std::string_view after);

// The same edits shifted `offset` bytes further into the text.
std::vector<fp::TextEdit> editsShifted(const std::vector<fp::TextEdit>& edits, std::size_t offset);

} // namespace fphost
