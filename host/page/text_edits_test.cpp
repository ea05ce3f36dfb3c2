/*
 * Checks the arithmetic of edits with small tables of cases, each named by what it shows. One
 * shared list of edits, a growing, a shrinking and an inserting one, serves for moving positions;
 * the refusals and the differences between two texts have cases of their own, with characters of
 * two bytes where a boundary matters.
 */
#include "host/page/text_edits.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

// "<p>ab</p>[OLD]<i>x</i>[LONGOLD]<b>" with [OLD] at 9..14 replaced by a longer text and
// [LONGOLD] at 22..31 by a shorter one, and an insertion at the very end.
const std::vector<fp::TextEdit> kEdits = {{9, 14, "[NEWER]"}, {22, 31, "[N]"}, {34, 34, "!"}};

TEST(TextEdits, APositionKeepsItsPlaceInTheTextAroundTheEdits)
{
    struct Case {
        const char* what;
        std::size_t before, after;
    };
    // The first edit adds 2 bytes and the second takes away 6, so 18 between them becomes 20 and
    // 33 after both becomes 29. Position 34 is the start of the insertion and stops there: it
    // takes the 4 bytes lost before it, not the inserted one.
    const Case cases[] = {
        {"at the start", 0, 0},
        {"before the first edit", 5, 5},
        {"at the first edit's start", 9, 9},
        {"inside the first edit", 11, 16},
        {"at the first edit's end", 14, 16},
        {"between the edits: moved by the first", 18, 20},
        {"at the second edit's start", 22, 24},
        {"inside the second edit", 25, 27},
        {"at the second edit's end", 31, 27},
        {"after both: moved by both", 33, 29},
        {"at an insertion: stays before it", 34, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionAfterEdits(c.before, kEdits), c.after) << c.what;
    EXPECT_EQ(positionAfterEdits(7, {}), 7u) << "no edit, no move";
}

TEST(TextEdits, EditsThatDoNotFitTheTextAreRefused)
{
    // 13 bytes, with the é at 3 and 4: offset 4 is inside a character, and 13 is the end.
    const std::string text = "caf\xC3\xA9 au lait";
    struct Case {
        const char* what;
        std::vector<fp::TextEdit> edits;
    };
    const Case cases[] = {
        {"out of order", {{6, 8, "x"}, {0, 2, "y"}}},
        {"overlapping", {{0, 4, "x"}, {3, 6, "y"}}},
        {"end before start", {{4, 2, "x"}}},
        {"past the end", {{10, 14, "x"}}},
        {"starting inside a character", {{4, 5, "x"}}},
        {"ending inside a character", {{0, 4, "x"}}},
    };
    // Only the type is compared; it is the same for each of the messages checkEdits can give.
    for (const auto& c : cases)
        EXPECT_THROW(checkEdits(text, c.edits), fp::HostError) << c.what;
    // An edit may start where the last one ended, and an empty one may stand at the very end of
    // the text.
    EXPECT_NO_THROW(checkEdits(text, {{0, 3, "x"}, {3, 5, "e"}, {13, 13, "!"}})) << "adjacent, whole characters";
}

TEST(TextEdits, TheEditBetweenTwoTextsIsTheirDifferingMiddleInWholeCharacters)
{
    struct Case {
        const char* what;
        std::string before, after;
        fp::TextEdit edit;
    };
    // In the first case 5 bytes are shared at the start and 6 at the end of 17, which gives 5..11.
    // The two cases with shared bytes of a character must widen the edit to all of it, once to the
    // left and once to the right.
    const Case cases[] = {
        {"a part removed", "<p>a marker b</p>", "<p>a  b</p>", {5, 11, ""}},
        {"a part inserted", "<p>ab</p>", "<p>aXYb</p>", {4, 4, "XY"}},
        {"a run of the same letter grown: the first place it differs", "aaa", "aaaa", {3, 3, "a"}},
        {"at the very start", "abc", "Xbc", {0, 1, "X"}},
        {"at the very end", "abc", "abX", {2, 3, "X"}},
        {"characters sharing their lead byte: \xC3\xA9 for \xC3\xA8", "caf\xC3\xA9!", "caf\xC3\xA8!",
         {3, 5, "\xC3\xA8"}},
        {"characters sharing their last byte: \xC3\xA9 for \xC2\xA9", "x\xC3\xA9", "x\xC2\xA9", {1, 3, "\xC2\xA9"}},
        {"a whole text replaced", "old", "new!", {0, 3, "new!"}},
    };
    for (const auto& c : cases) {
        const auto edit = editBetween(c.before, c.after);
        // Fatal, because the comparisons below read the edit.
        ASSERT_TRUE(edit) << c.what;
        EXPECT_EQ(edit->start, c.edit.start) << c.what;
        EXPECT_EQ(edit->end, c.edit.end) << c.what;
        EXPECT_EQ(edit->text, c.edit.text) << c.what;
    }
    EXPECT_FALSE(editBetween("same", "same")) << "no change, no edit";
}

} // namespace
} // namespace fphost
