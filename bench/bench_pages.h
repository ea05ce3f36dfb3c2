#pragma once
// The webs of store pages the benchmarks share: each page its snippets amid ordinary text.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// Ordinary page text, with links to the store's own address that are no snippets.
inline std::string storeFiller(std::size_t bytes, const std::string& base)
{
    const std::string paragraph = "<p class=\"text\">Our shoes are made by hand in a small workshop; see <a href=\"" +
                                  base + "/about.htm\">about us</a> or call us.</p>\r\n";
    std::string text;
    while (text.size() + paragraph.size() < bytes)
        text += paragraph;
    return text;
}

// `pages` pages of about `pageBytes` each, in `folders` sections below `root`, page n holding
// `snippetsOf(n)` in the middle of its text.
inline void writeSnippetPages(const std::filesystem::path& root, int pages, int folders, std::size_t pageBytes,
                              const std::string& base, const std::function<std::string(int)>& snippetsOf)
{
    for (int page = 0; page < pages; ++page) {
        const auto folder = root / ("section" + std::to_string(page % folders));
        std::filesystem::create_directories(folder);
        const std::string snippets = snippetsOf(page);
        const std::string body = storeFiller(pageBytes - snippets.size() - 64, base);
        std::ofstream(folder / ("page" + std::to_string(page) + ".htm"), std::ios::binary)
            << "<html>\r\n<body>\r\n" << body.substr(0, body.size() / 2) << snippets
            << body.substr(body.size() / 2) << "</body>\r\n</html>\r\n";
    }
}

} // namespace bench
