#pragma once
// A folder object of either kind of web: what both do alike is written here once (its Url and
// Name from the web's address and the folder's path, its Folders and Files collections, the telling
// of the host's own writes); each kind lists the folder and changes it in its own way.
#include "host/webs/web_writes.h"
#include "platform/errors.h"
#include "platform/objectmodel.h"

#include <memory>
#include <string>

namespace fphost {

class HostFolder : public fp::WebFolder, public std::enable_shared_from_this<HostFolder> {
public:
    // `relative`: the folder's path below the web's root, "" for the root.
    HostFolder(std::string webUrl, std::string relative, std::shared_ptr<WebWrites> writes)
        : webUrl_(std::move(webUrl)), relative_(std::move(relative)), writes_(std::move(writes))
    {
    }

    std::string Url() const final;
    std::string Name() const final;
    std::shared_ptr<fp::WebFolders> Folders() const final;
    std::shared_ptr<fp::WebFiles> Files() const final;

    const std::string& relative() const { return relative_; }
    void tellWritten() const { writes_->folderWritten(relative_); }
    const WebWrites& writes() const { return *writes_; }

    // The subfolder and the file of that name, objects of this folder's walk.
    virtual std::shared_ptr<fp::WebFolder> child(const std::string& name) const = 0;
    virtual std::shared_ptr<fp::WebFile> file(const std::string& name) const = 0;
    // Whether the folder lists a subfolder of that name.
    virtual bool holdsFolder(const std::string& name) const = 0;
    // Makes the subfolder (raising fp::HostError for a name the web's rule refuses); false when
    // it is there already.
    virtual bool makeFolder(const std::string& name) const = 0;
    // The one file of that name, looked up alone; nullptr when there is none.
    virtual std::shared_ptr<fp::WebFile> findFile(const std::string& name) const = 0;
    // Writes the local file into the folder as `name`. Raises fp::HostError when a folder has
    // that name, or a file does and `overwrite` is false.
    virtual void putFile(const std::string& localPath, const std::string& name, bool overwrite) const = 0;

private:
    std::string webUrl_;
    std::string relative_;
    std::shared_ptr<WebWrites> writes_;
};

// The refusals of an entry name taken in the folder at `folderUrl`.
fp::HostError folderNameTaken(const std::string& name, const std::string& folderUrl);
fp::HostError fileNameTaken(const std::string& name, const std::string& folderUrl);

} // namespace fphost
