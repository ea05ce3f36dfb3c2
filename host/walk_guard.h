#pragma once
// The bound every walk of a web's folders keeps: a folder already on the chain of folders the
// walk came down, or one deeper than kMaxWalkDepth below the web's root, is left out. Without
// it a folder that contains itself (a link, or a server that lists itself) or a server that
// makes up ever deeper folders would make a walk recurse until the host crashes.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace fphost {

inline constexpr std::size_t kMaxWalkDepth = 64;

// `chain` holds the folders from the root down to the one being listed, the root first.
template <typename Folder>
bool mayEnter(const std::vector<Folder>& chain, const Folder& candidate)
{
    return chain.size() <= kMaxWalkDepth && std::find(chain.begin(), chain.end(), candidate) == chain.end();
}

} // namespace fphost
