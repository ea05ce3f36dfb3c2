/*
 * Checks that a page document and two editors attached to its shared text act as one: edits, undo
 * and reload made through one are seen through the others. Each test starts from a small file
 * written to the temporary directory and opened from there.
 */
#include "host/page/page_document.h"

#include "platform/qt_test_app.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace fphost {
namespace {

class PageDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = fs::temp_directory_path() / ("fphost-document-" + std::to_string(::getpid()) + ".htm");
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the page opens it.
        std::ofstream(path_, std::ios::binary) << "<p>one</p>";
        page_.open(path_.string(), "page.htm");
        for (auto* view : {&first_, &second_})
            view->setDocument(page_.sharedText());
    }
    void TearDown() override { fs::remove(path_); }

    // Declared first, so that it is constructed before the editors and destroyed after them.
    fp::testing::ApplicationRunning app_;
    fs::path path_;
    PageDocument page_;
    QsciScintilla first_;
    QsciScintilla second_;
};

TEST_F(PageDocumentTest, ItsViewsShareOneTextAndOneUndoHistory)
{
    first_.SendScintilla(QsciScintilla::SCI_GOTOPOS, 3UL);
    first_.insert(QStringLiteral("the "));
    EXPECT_EQ(page_.text(), "<p>the one</p>");
    EXPECT_EQ(second_.text().toStdString(), "<p>the one</p>");
    EXPECT_TRUE(page_.isModified());

    page_.replaceBytes(0, 3, "<b>");
    EXPECT_EQ(first_.text().toStdString(), "<b>the one</p>") << "the page's own edits reach the views";

    // The first undo takes back the page's "<b>", the second the "the " typed in the first view,
    // which returns the text to its unmodified state.
    second_.undo();
    second_.undo();
    EXPECT_EQ(first_.text().toStdString(), "<p>one</p>") << "an undo in one view takes back the other's edit";
    EXPECT_FALSE(page_.isModified());
}

TEST_F(PageDocumentTest, ReloadingDropsTheEditsAndTheirHistoryInEveryView)
{
    first_.insert(QStringLiteral("x"));
    unsigned replacedTimes = 0;
    QObject::connect(&page_, &PageDocument::replaced, [&] { ++replacedTimes; });
    const auto generation = page_.generation();
    page_.reload();
    EXPECT_EQ(replacedTimes, 1u);
    EXPECT_NE(page_.generation(), generation);
    EXPECT_EQ(second_.text().toStdString(), "<p>one</p>");
    EXPECT_FALSE(page_.isModified());
    second_.undo();
    EXPECT_EQ(page_.text(), "<p>one</p>") << "nothing left to undo";
}

} // namespace
} // namespace fphost
