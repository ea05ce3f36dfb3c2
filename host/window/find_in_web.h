#pragma once
// Find in Web and Replace All in the web, on the window's open web and the pages open in its
// editor: each raises fp::Error on failure.
#include "host/search/web_search.h"

#include <optional>
#include <string>
#include <vector>

namespace fphost {

class MainWindow;

std::vector<PageMatches> findInOpenWeb(MainWindow& window, const SearchOptions& options);

struct WebReplaced {
    std::vector<std::string> pages;
    std::size_t count = 0;
};

// Asks to go on, naming the pages and the count; then the open pages change in their editors
// (one undoable edit each) and the closed ones are rewritten. Nothing changed (an empty
// result) when nothing matches or the user declines.
WebReplaced replaceInOpenWeb(MainWindow& window, const SearchOptions& options, const std::string& with);

// Opens the page of a match in the editor, the match selected.
void showMatch(MainWindow& window, const std::string& path, const TextMatch& match);

} // namespace fphost
