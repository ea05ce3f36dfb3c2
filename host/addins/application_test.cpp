/*
 * Checks how HostApplication runs its web-check handlers, using a stub web and a report that
 * collects rows in a vector. Two handlers are connected under different calling add-ins, then one
 * check is raised and the rows are compared in order.
 */
#include "host/addins/application.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

// RootFolder gives null, so handlers used with this stub can read the address but must not walk
// the web.
class WebStub final : public fp::Web {
public:
    std::string Url() const override { return "file:///webs/shop"; }
    std::shared_ptr<fp::WebFolder> RootFolder() const override { return nullptr; }
};

struct Row {
    std::string source;
    std::string url;
    std::string text;
};

// Holds a reference to the test's vector, which must outlive the report. The source is fixed at
// construction, so a handler cannot choose the name its rows appear under.
class RowsReport final : public fp::Report {
public:
    RowsReport(std::vector<Row>& rows, std::string source) : rows_(rows), source_(std::move(source)) {}
    void Add(const std::string& url, std::size_t, std::size_t, fp::CheckSeverity, const std::string& text,
             std::optional<fp::CheckFix>) override
    {
        rows_.push_back({source_, url, text});
    }

private:
    std::vector<Row>& rows_;
    std::string source_;
};

TEST(WebCheckEvent, EachSinkWritesUnderTheAddinThatConnectedItAndAFailingOneSaysSoInTheReport)
{
    HostApplication app("1.0", std::make_shared<HostCommandBars>());
    app.setCallingAddin("Store");
    auto store = app.connectOnWebCheck([](std::shared_ptr<fp::Web> web, std::shared_ptr<fp::Report> report) {
        report->Add(web->Url() + "/index.htm", 0, 0, fp::CheckSeverity::Error, "store row");
    });
    // The name set here applies to the next connection; the first handler keeps "Store".
    app.setCallingAddin("Broken");
    auto broken = app.connectOnWebCheck([](std::shared_ptr<fp::Web>, std::shared_ptr<fp::Report> report) {
        report->Add("file:///webs/shop/a.htm", 0, 0, fp::CheckSeverity::Warning, "before the failure");
        throw fp::HostError("no item file");
    });
    app.setCallingAddin({});

    std::vector<Row> rows;
    app.raiseWebCheck(std::make_shared<WebStub>(),
                      [&rows](const std::string& source) { return std::make_shared<RowsReport>(rows, source); });
    // The throwing handler keeps its earlier row and gains one for the failure, placed at the
    // web's own address.
    const std::vector<std::tuple<std::string, std::string, std::string>> wanted = {
        {"Store", "file:///webs/shop/index.htm", "store row"},
        {"Broken", "file:///webs/shop/a.htm", "before the failure"},
        {"Broken", "file:///webs/shop", std::string(kAddinCheckFailed) + "no item file"},
    };
    // Stops the test here on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(rows.size(), wanted.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::tie(rows[i].source, rows[i].url, rows[i].text),
                  std::tie(std::get<0>(wanted[i]), std::get<1>(wanted[i]), std::get<2>(wanted[i])));
}

} // namespace
} // namespace fphost
