/*
 * Gives a web folder its address, its name and its two collections, leaving the listing and
 * changing of entries to the derived folder's virtual methods. Each collection shares ownership of
 * the folder it came from and keeps no entries itself, so every call goes back to that folder. An
 * Add changes the folder first and tells the web's shared writes afterwards, so a change that
 * throws is never told.
 */
#include "host/webs/web_folder.h"

#include <filesystem>

namespace fphost {

namespace {

class HostFolders final : public fp::WebFolders {
public:
    explicit HostFolders(std::shared_ptr<const HostFolder> folder) : folder_(std::move(folder)) {}

    std::vector<std::shared_ptr<fp::WebFolder>> Items() const override { return folder_->Contents().folders; }

    std::shared_ptr<fp::WebFolder> Item(const std::string& name) const override
    {
        // Checked first because child() may build its object without looking whether the folder
        // exists, as a server's folder does.
        if (!folder_->holdsFolder(name))
            throw fp::HostError("The folder \"" + name + "\" is not in " + folder_->Url() + ".");
        return folder_->child(name);
    }

    std::shared_ptr<fp::WebFolder> Add(const std::string& name) override
    {
        // A subfolder that is already there is no error: it is returned like a new one, but no
        // write is told.
        if (folder_->makeFolder(name))
            folder_->tellWritten();
        return folder_->child(name);
    }

private:
    std::shared_ptr<const HostFolder> folder_;
};

class HostFiles final : public fp::WebFiles {
public:
    explicit HostFiles(std::shared_ptr<const HostFolder> folder) : folder_(std::move(folder)) {}

    std::vector<std::shared_ptr<fp::WebFile>> Items() const override { return folder_->Contents().files; }

    std::shared_ptr<fp::WebFile> Find(const std::string& name) const override { return folder_->findFile(name); }

    std::shared_ptr<fp::WebFile> Add(const std::string& localPath, bool overwrite) override
    {
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as no regular file instead of
        // raising a filesystem error; a directory is refused here too.
        if (!std::filesystem::is_regular_file(localPath, ec))
            throw fp::HostError("The file " + localPath + " does not exist.");
        const std::string name = std::filesystem::path(localPath).filename().string();
        folder_->putFile(localPath, name, overwrite);
        folder_->tellWritten();
        return folder_->file(name);
    }

private:
    std::shared_ptr<const HostFolder> folder_;
};

} // namespace

std::string HostFolder::Url() const
{
    return relative_.empty() ? webUrl_ : webUrl_ + "/" + relative_;
}

// The last part of the folder's path; the root's is the last part of the web's address.
std::string HostFolder::Name() const
{
    const std::string& path = relative_.empty() ? webUrl_ : relative_;
    // For "news/today" rfind gives 4, so the name is "today"; without a slash, npos + 1 wraps to 0
    // and the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::shared_ptr<fp::WebFolders> HostFolder::Folders() const
{
    // shared_from_this() needs the folder to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_shared<HostFolders>(shared_from_this());
}

std::shared_ptr<fp::WebFiles> HostFolder::Files() const
{
    return std::make_shared<HostFiles>(shared_from_this());
}

fp::HostError folderNameTaken(const std::string& name, const std::string& folderUrl)
{
    return fp::HostError("A folder named \"" + name + "\" is already in " + folderUrl + ".");
}

fp::HostError fileNameTaken(const std::string& name, const std::string& folderUrl)
{
    return fp::HostError("A file named \"" + name + "\" is already in " + folderUrl + ".");
}

} // namespace fphost
