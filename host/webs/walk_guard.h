#pragma once
// The bounds every walk of a web's folders keeps. On the chain of folders a walk came down, a
// folder already on it, or one deeper than kMaxWalkDepth below the web's root, is left out:
// without it a folder that contains itself (a link, or a server that lists itself) or a server
// that makes up ever deeper folders would make a walk recurse until the host crashes. Across
// the whole walk (platform/objectmodel.h) a folder is given once, and the walk stops after
// fp::kMaxWalkFolders folders or fp::kMaxWalkEntries entries: without that, folders that each
// hold two ways to the next, or a server whose every folder holds two more, make the walk
// grow twice as large at each level.
#include "platform/objectmodel.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fphost {

inline constexpr std::size_t kMaxWalkDepth = 64;

// `chain` holds the folders from the root down to the one being listed, the root first.
template <typename Folder>
bool mayEnter(const std::vector<Folder>& chain, const Folder& candidate)
{
    return chain.size() <= kMaxWalkDepth && std::find(chain.begin(), chain.end(), candidate) == chain.end();
}

// A listing cut to what a walk gives: the first `allowed` entries, subfolders first.
template <typename Folders, typename Files>
bool cutTo(std::size_t allowed, Folders& folders, Files& files)
{
    if (allowed >= folders.size() + files.size())
        return false;
    if (allowed <= folders.size()) {
        folders.resize(allowed);
        files.clear();
    } else {
        files.resize(allowed - folders.size());
    }
    return true;
}

// What one walk has given so far, shared by every folder object of the walk. A folder is known
// by its identity (what it is however it is reached).
template <typename Identity, typename Hash = std::hash<Identity>>
class Walk {
public:
    explicit Walk(const Identity& root) { places_.try_emplace(root, Place{root, {}, {}}); }

    // Whether the folder `child`, found as `name` in `parent`, is given: a folder is given only
    // at the first place the walk found it.
    bool admits(const Identity& parent, const std::string& name, const Identity& child)
    {
        const auto [at, first] = places_.try_emplace(child, Place{parent, name, {}});
        return first || (at->second.parent == parent && at->second.name == name);
    }

    // The listing of `folder` as the walk gives it, and in `cut` whether the walk's bound cut it:
    // `read()` gives its folders and files, and is not called when the walk gives the folder
    // nothing; a subfolder `admitted(name)` refuses is left out.
    template <typename Listing, typename Read, typename Admitted>
    Listing give(const Identity& folder, Read read, Admitted admitted, bool& cut)
    {
        if (givesNothingTo(folder)) {
            cut = true;
            return {};
        }
        Listing listing = read();
        std::erase_if(listing.folders, [&](const std::string& name) { return !admitted(name); });
        cut = cutTo(allowance(folder, listing.folders.size() + listing.files.size()), listing.folders, listing.files);
        return listing;
    }

private:
    static constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

    struct Place {
        Identity parent;
        std::string name;
        std::optional<std::size_t> allowed;
    };

    // Whether a folder not listed yet in this walk would be given nothing: it need not be read.
    bool givesNothingTo(const Identity& folder) const
    {
        if (!exhausted_)
            return false;
        const auto at = places_.find(folder);
        return at == places_.end() || !at->second.allowed;
    }

    // How many of the `entries` a listing of the folder holds it gives (its subfolders first,
    // then its files): settled when the folder is first listed, so that a listing of it again
    // gives the same.
    std::size_t allowance(const Identity& folder, std::size_t entries)
    {
        auto& place = places_[folder];
        if (!place.allowed)
            place.allowed = firstAllowance(entries);
        return std::min(entries, *place.allowed);
    }

    std::size_t firstAllowance(std::size_t entries)
    {
        if (exhausted_ || folders_ == fp::kMaxWalkFolders) {
            exhausted_ = true;
            return 0;
        }
        ++folders_;
        const std::size_t room = fp::kMaxWalkEntries - entries_;
        if (entries <= room) {
            entries_ += entries;
            return kWhole;
        }
        entries_ = fp::kMaxWalkEntries;
        exhausted_ = true;
        return room;
    }

    std::unordered_map<Identity, Place, Hash> places_;
    std::size_t folders_ = 0;
    std::size_t entries_ = 0;
    bool exhausted_ = false;
};

} // namespace fphost
