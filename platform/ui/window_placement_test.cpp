/*
 * Checks the placement arithmetic on plain rectangles, with no window or real screen involved. One
 * picker size and one screen serve nearly all cases, so the expected corners can be worked out by
 * hand. The tests go from places that fit as they are, through places pushed back onto the screen,
 * to the fallback when nothing keeps the field clear.
 */
#include "platform/ui/window_placement.h"

#include <gtest/gtest.h>

namespace fp::ui {
namespace {

// QRect edges are inclusive: the last column is 999 and the last row 799.
const QRect kScreen(0, 0, 1000, 800);
const QSize kPicker(300, 400);

TEST(PlaceBeside, PrefersRightThenLeftThenBelowThenAboveTheAskingWindow)
{
    struct Case {
        const char* what;
        QRect asking;
        QRect field;
        QPoint expected;
    };
    // Worked corners: the first window covers x 100 to 499, so the picker starts at 500; the
    // second ends at 999, so it goes to 600 - 300 = 300; the fourth starts at y 500, giving 500 -
    // 400 = 100.
    const Case cases[] = {
        {"room on the right", {100, 100, 400, 300}, {150, 150, 200, 20}, {500, 100}},
        {"flush right: left of it", {600, 100, 400, 300}, {650, 150, 200, 20}, {300, 100}},
        {"wide window: below it", {0, 0, 1000, 300}, {50, 50, 200, 20}, {0, 300}},
        {"tall on the bottom: above it", {0, 500, 1000, 300}, {50, 550, 200, 20}, {0, 100}},
    };
    for (const auto& c : cases) {
        const QRect place = placeBeside(c.asking, c.field, kPicker, kScreen);
        EXPECT_EQ(place.topLeft(), c.expected) << c.what;
        EXPECT_EQ(place.size(), kPicker) << c.what;
        EXPECT_TRUE(kScreen.contains(place)) << c.what;
        EXPECT_FALSE(place.intersects(c.field)) << c.what;
    }
}

TEST(PlaceBeside, KeepsTheFieldClearWhenTheWindowFillsTheScreen)
{
    // No side of the asking window has room: pushed onto the screen, the right-hand place
    // leaves a field on the left clear, the left-hand place one on the right.
    const QRect leftField(100, 380, 200, 20);
    // The right-hand place starts at x 1000 and is pushed back to 700, past the field's last
    // column, 299.
    EXPECT_EQ(placeBeside(kScreen, leftField, kPicker, kScreen).topLeft(), QPoint(700, 0));
    // Columns 600 to 949 overlap the pushed right-hand place (700 to 999), so the left-hand one,
    // pushed from -300 to 0, is taken.
    const QRect rightField(600, 100, 350, 700);
    const QRect place = placeBeside(kScreen, rightField, kPicker, kScreen);
    EXPECT_TRUE(kScreen.contains(place));
    EXPECT_FALSE(place.intersects(rightField));
    EXPECT_EQ(place.topLeft(), QPoint(0, 0));
}

TEST(PlaceBeside, StaysOnTheScreenWhenNothingLeavesTheFieldClear)
{
    const QRect field(0, 0, 1000, 800);
    const QRect place = placeBeside(QRect(900, 700, 100, 100), field, kPicker, kScreen);
    EXPECT_TRUE(kScreen.contains(place));
    // The right-hand place at (1000, 700) is pushed to 1000 - 300 and 800 - 400.
    EXPECT_EQ(place.topLeft(), QPoint(700, 400));
}

TEST(PlaceBeside, ALargerWindowStartsAtTheScreensCorner)
{
    // Both limits come out negative (1000 - 2000), and the screen's top left corner wins over
    // them.
    const QRect place = placeBeside(QRect(10, 10, 50, 50), QRect(20, 20, 10, 10), QSize(2000, 2000), kScreen);
    EXPECT_EQ(place.topLeft(), QPoint(0, 0));
}

TEST(CentredOn, CentresOnTheOwnerAndStaysOnTheScreen)
{
    struct Case {
        const char* what;
        QRect owner;
        QPoint expected;
    };
    // In the last case centring gives y 600, which would end at 999; it is capped at 800 - 400 =
    // 400, while x stays at 550.
    const Case cases[] = {
        {"room all round", {100, 100, 600, 600}, {250, 200}},
        {"owner off the left edge", {-500, 100, 600, 600}, {0, 200}},
        {"owner low on the screen", {400, 500, 600, 600}, {550, 400}},
    };
    for (const auto& c : cases) {
        const QRect place = centredOn(c.owner, kPicker, kScreen);
        EXPECT_EQ(place.topLeft(), c.expected) << c.what;
        EXPECT_EQ(place.size(), kPicker) << c.what;
        EXPECT_TRUE(kScreen.contains(place)) << c.what;
    }
}

} // namespace
} // namespace fp::ui
