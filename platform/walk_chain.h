#pragma once
// The guard of every walk down a web's folders: the folders the walk is inside of, from the
// root down, each named by an identity the walker chooses (a real path on disk, an address
// on a server). A folder already on the chain would make the walk go round in circles, and
// one deeper than kMaxWalkDepth below the root would let a web that makes endless folders
// exhaust the stack: neither is entered.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Walks go at most this many folders below a web's root.
inline constexpr std::size_t kMaxWalkDepth = 64;

class WalkChain {
public:
    explicit WalkChain(std::string root) : chain_{std::move(root)} {}

    // True when a subfolder of the chain's last folder, known by `identity`, may be entered.
    bool mayEnter(std::string_view identity) const
    {
        return !reachedLimit() && std::find(chain_.begin(), chain_.end(), identity) == chain_.end();
    }
    // True when the last folder is as deep as a walk goes: its subfolders are left out.
    bool reachedLimit() const { return depth() >= kMaxWalkDepth; }

    // The chain one folder further down.
    WalkChain entered(std::string identity) const
    {
        WalkChain next = *this;
        next.chain_.push_back(std::move(identity));
        return next;
    }

    // Folders below the root: 0 at the root.
    std::size_t depth() const { return chain_.size() - 1; }
    const std::string& last() const { return chain_.back(); }

private:
    std::vector<std::string> chain_;
};

} // namespace fp
