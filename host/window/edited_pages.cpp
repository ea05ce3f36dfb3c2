#include "host/window/edited_pages.h"

#include "host/page/text_edits.h"
#include "host/window/page_tabs.h"
#include "platform/ansi.h"
#include "platform/errors.h"

namespace fphost {

namespace {

constexpr const char* kNotItsText = " is changed in its editor, and the bytes written for it are not text in "
                                    "its encoding: it is left as it is.";

// The text the bytes are in the page's encoding; nullopt when they are not text in it.
std::optional<std::string> textOfBytes(const std::string& bytes, PageEncoding encoding)
{
    if (encoding == PageEncoding::Utf8)
        return fp::isValidUtf8(bytes) ? std::optional(bytes) : std::nullopt;
    std::string text = fp::ansiToUtf8(bytes);
    if (fp::utf8ToAnsi(text) != bytes)
        return std::nullopt;
    return text;
}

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
    const auto text = textOfBytes(bytes, editor->page().encoding());
    if (!text)
        throw fp::HostError("The page " + relative + kNotItsText);
    if (const auto edit = editBetween(editor->page().textView(), *text))
        editor->replaceParts({*edit});
    return true;
}

} // namespace fphost
