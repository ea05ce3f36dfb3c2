#pragma once
// The host's own writes into its webs, told by the object model itself: after Files.Add,
// Folders.Add making a folder, WriteBytes or a page save, the folder written into. Whoever shows
// the web (the folder list) reads that folder again, whatever the web's kind: a web on a server
// has no watcher that would see the write. A check of the web and its fixes read and write the
// pages changed in the editors there, through the same object.
#include "platform/events.h"
#include "platform/objectmodel.h"

#include <functional>
#include <optional>
#include <string>

namespace fphost {

// Pages the author changed in an editor and has not saved: while a web holds them so, their files
// are read and written there, not in the web.
class EditedPages {
public:
    virtual ~EditedPages() = default;
    // The page's bytes as its editor holds them; nullopt for a page no editor holds changed.
    virtual std::optional<std::string> read(const std::string& relative) const = 0;
    // Makes `bytes` the page's text in its editor, as one undoable edit; false for a page no
    // editor holds changed. Raises fp::HostError naming the page when they cannot be its text.
    virtual bool write(const std::string& relative, const std::string& bytes) = 0;
};

class WebWrites {
public:
    // `relative`: the folder's path below the web's root, "" for the root.
    using Handler = std::function<void(const std::string& relative)>;

    fp::Connection connect(Handler handler) { return written_.connect(std::move(handler)); }
    void folderWritten(const std::string& relative) { written_.raise(relative); }

    // The file at `relative` (below the web's root) read or written in its editor while changed
    // pages are held there; nullopt and false otherwise.
    void holdEditedPages(EditedPages* pages) { edited_ = pages; }
    std::optional<std::string> readEdited(const std::string& relative) const
    {
        return edited_ ? edited_->read(relative) : std::nullopt;
    }
    bool writeEdited(const std::string& relative, const std::string& bytes) const
    {
        return edited_ && edited_->write(relative, bytes);
    }

private:
    fp::Signal<const std::string&> written_;
    EditedPages* edited_ = nullptr;
};

// Holds a web's changed pages in their editors for its lifetime.
class EditedPagesHeld {
public:
    EditedPagesHeld(WebWrites& writes, EditedPages& pages) : writes_(writes) { writes_.holdEditedPages(&pages); }
    ~EditedPagesHeld() { writes_.holdEditedPages(nullptr); }
    EditedPagesHeld(const EditedPagesHeld&) = delete;
    EditedPagesHeld& operator=(const EditedPagesHeld&) = delete;

private:
    WebWrites& writes_;
};

// The writes of a web the host opened (host/webs/host_web.h); nullptr for any other web.
WebWrites* writesOf(const fp::Web& web);

} // namespace fphost
