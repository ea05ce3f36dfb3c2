/*
 * Stands between a caller that works on page bytes and the editors: changedEditorOf picks the
 * editor with unsaved changes, and read and write both go through it. For a page that is closed or
 * unmodified they answer with no value or false, and touch nothing.
 */
#include "host/window/edited_pages.h"

#include "host/page/page_text.h"
#include "host/page/text_edits.h"
#include "host/window/page_tabs.h"
#include "platform/errors.h"

namespace fphost {

namespace {

constexpr const char* kNotItsText = " is changed in its editor, and the bytes written for it are not text in "
                                    "its encoding: it is left as it is.";

} // namespace

PageEditor* ChangedPagesInEditors::changedEditorOf(const std::string& relative) const
{
    auto* editor = tabs_.editorOf(relative);
    return editor && editor->page().isModified() ? editor : nullptr;
}

std::optional<std::string> ChangedPagesInEditors::read(const std::string& relative) const
{
    const auto* editor = changedEditorOf(relative);
    if (!editor)
        return std::nullopt;
    return editor->page().encodedText();
}

bool ChangedPagesInEditors::write(const std::string& relative, const std::string& bytes)
{
    auto* editor = changedEditorOf(relative);
    if (!editor)
        return false;
    const auto text = decodePageAs(bytes, editor->page().encoding());
    if (!text)
        throw fp::HostError("The page " + relative + kNotItsText);
    // When the text is already the same there is no edit to make; the write still counts as done,
    // and the editor is left alone.
    if (const auto edit = editBetween(editor->page().textView(), *text))
        editor->replaceParts({*edit});
    return true;
}

} // namespace fphost
