/*
 * Drives the report dock through its public table and button: rows go in with showRows, selecting
 * a row sets the Fix button, and clicking the button sends fixRequested with that row's index. A
 * second set of rows replaces the first.
 */
#include "host/window/check_report.h"

#include "platform/qt_test_app.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace fphost {
namespace {

CheckRow row(std::string page, std::size_t line, std::string text, std::optional<fp::CheckFix> fix = {})
{
    return {std::move(page), line, 0, 0, fp::CheckSeverity::Warning, std::move(text), "Store", std::move(fix)};
}

TEST(CheckReport, ShowsEachRowAndOffersTheFixOfTheSelectedRowByItsCaption)
{
    // Widgets need an application object, so this comes before the report is made.
    fp::testing::testApplication();
    CheckReport report;
    report.showRows({row("index.htm", 3, "no fix"), row("shop/a.htm", 7, "with fix", fp::CheckFix{"Use it", [] {}}),
                     row("", 0, "of the web")});
    auto& table = report.table();
    ASSERT_EQ(table.rowCount(), 3);
    const QStringList first{table.item(1, 0)->text(), table.item(1, 1)->text(), table.item(1, 2)->text(),
                            table.item(1, 3)->text(), table.item(1, 4)->text()};
    EXPECT_EQ(first, (QStringList{"shop/a.htm", "7", "with fix", "warning", "Store"}));
    EXPECT_EQ(table.item(2, 0)->text(), "(the web)");
    EXPECT_EQ(table.item(2, 1)->text(), "");

    std::vector<int> fixes;
    QObject::connect(&report, &CheckReport::fixRequested, [&fixes](int asked) { fixes.push_back(asked); });
    auto& fix = report.fixButton();
    const std::tuple<int, bool, QString> cases[] = {{0, false, "&Fix"}, {1, true, "Use it"}, {2, false, "&Fix"}};
    for (const auto& [selected, offered, caption] : cases) {
        table.selectRow(selected);
        EXPECT_EQ(fix.isEnabled(), offered) << selected;
        EXPECT_EQ(fix.text(), caption) << selected;
    }
    table.selectRow(1);
    fix.click();
    EXPECT_EQ(fixes, std::vector<int>{1});

    // Row 1, which has a fix, is still selected here; the new set has one row without a fix, so
    // the button must end up disabled.
    report.showRows({row("index.htm", 1, "rebuilt")});
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_FALSE(fix.isEnabled());
}

} // namespace
} // namespace fphost
