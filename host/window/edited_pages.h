#pragma once
// The pages changed in the window's editors and not saved, as a check of the web and its fixes
// read and write them: a fix's new bytes become one undoable edit of the page in its editor, and
// nothing is written under it that a later save would undo.
#include "host/webs/web_writes.h"

namespace fphost {

class PageEditor;
class PageTabs;

class ChangedPagesInEditors final : public EditedPages {
public:
    explicit ChangedPagesInEditors(const PageTabs& tabs) : tabs_(tabs) {}

    std::optional<std::string> read(const std::string& relative) const override;
    bool write(const std::string& relative, const std::string& bytes) override;

private:
    PageEditor* changedEditorOf(const std::string& relative) const;

    const PageTabs& tabs_;
};

} // namespace fphost
