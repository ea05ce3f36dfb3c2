#pragma once
// The host's own writes into its webs, told by the object model itself: after Files.Add,
// Folders.Add making a folder, WriteBytes or a page save, the folder written into. Whoever shows
// the web (the folder list) reads that folder again, whatever the web's kind: a web on a server
// has no watcher that would see the write.
#include "platform/events.h"
#include "platform/objectmodel.h"

#include <functional>
#include <string>

namespace fphost {

class WebWrites {
public:
    // `relative`: the folder's path below the web's root, "" for the root.
    using Handler = std::function<void(const std::string& relative)>;

    fp::Connection connect(Handler handler) { return written_.connect(std::move(handler)); }
    void folderWritten(const std::string& relative) { written_.raise(relative); }

private:
    fp::Signal<const std::string&> written_;
};

// The writes of a web the host opened (host/webs/host_web.h); nullptr for any other web.
WebWrites* writesOf(const fp::Web& web);

} // namespace fphost
