/*
 * Checks that quietening an editor takes away its edit events and text interface, and that both
 * return once QAccessible becomes active.
 */
#include "host/page/editor_accessibility.h"

#include "platform/qt_test_app.h"

#include <Qsci/qsciscintilla.h>
#include <QAccessible>
#include <gtest/gtest.h>

namespace fphost {
namespace {

bool tellsEdits(QsciScintilla& editor)
{
    return editor.SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK) & QsciScintilla::SC_MOD_INSERTTEXT;
}

// The plain widget interface has no text interface, so a null one here shows that the editor's own
// is not in use.
bool offersItsText(QsciScintilla& editor)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    return accessible && accessible->textInterface();
}

TEST(EditorAccessibility, TheEditorTellsItsTextOnlyWhileAnAssistiveToolListens)
{
    fp::testing::testApplication();
    ASSERT_FALSE(QAccessible::isActive());
    QsciScintilla editor;
    editor.setAccessibleName("Page editor");
    // Has Qt create and cache the editor's own interface first, so the quietening must replace one
    // already taken.
    QAccessible::queryAccessibleInterface(&editor);
    quietenEditorForAssistiveTools(editor);
    EXPECT_FALSE(tellsEdits(editor));
    EXPECT_FALSE(offersItsText(editor));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&editor)->text(QAccessible::Name), "Page editor");
    EXPECT_TRUE(editor.SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK) & QsciScintilla::SC_MOD_BEFOREINSERT);

    QAccessible::setActive(true);
    EXPECT_TRUE(tellsEdits(editor));
    EXPECT_TRUE(offersItsText(editor));
    // The active state belongs to the whole process, so it is put back for tests that run later.
    QAccessible::setActive(false);
}

} // namespace
} // namespace fphost
