/*
 * Searches and replaces across the open web, supplying the text of pages open in an editor from
 * that editor. A replace runs in a fixed order: plan, ask, edit the open pages, then rewrite the
 * closed ones. Errors are raised to the caller, while a plan without matches or a declined
 * question returns an empty result.
 */
#include "host/window/find_in_web.h"

#include "host/window/main_window.h"
#include "platform/errors.h"
#include "platform/services.h"

#include <algorithm>

namespace fphost {

namespace {

constexpr const char* kReplaceTitle = "Replace in Web";
constexpr std::size_t kPagesNamedAtMost = 20;
constexpr const char* kNothingFound = "No page of the web holds ";

std::string plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

OpenPageText editorTexts(MainWindow& window)
{
    // The list of editors is taken once, as bare pointers, so the function returned is for use at
    // once, while those tabs stay open. No value means that the page has no editor.
    return [editors = window.tabs().openPages()](const std::string& path) -> std::optional<std::string> {
        for (auto* editor : editors)
            if (editor->page().relativePath() == path)
                return editor->page().text();
        return std::nullopt;
    };
}

const fp::Web& openWeb(MainWindow& window)
{
    const auto web = window.app().ActiveWeb();
    if (!web)
        throw fp::HostError(fp::kNoWebOpen);
    return *web;
}

std::string confirmation(const ReplacePlan& plan, const SearchOptions& options, const std::string& with)
{
    std::string text = "Replace " + plural(plan.count, "match", "matches") + " of \"" + options.text + "\" with \"" +
                       with + "\" in " + plural(plan.pages.size(), "page", "pages") + "?\n";
    // With 23 pages, 20 are named and the list ends with "... and 3 more pages".
    const std::size_t named = std::min(plan.pages.size(), kPagesNamedAtMost);
    for (std::size_t i = 0; i < named; ++i)
        text += "\n" + plan.pages[i];
    if (plan.pages.size() > named)
        text += "\n... and " + plural(plan.pages.size() - named, "more page", "more pages");
    return text + "\n\nOpen pages change in their editors; the others are saved at once.";
}

void replaceInEditor(PageEditor& editor, const std::vector<TextMatch>& matches, const std::string& with)
{
    // The positions all refer to the text before any replacement, so the edits go to the editor in
    // one call. Applied one at a time, a longer or shorter replacement would shift the matches
    // after it.
    std::vector<fp::TextEdit> edits;
    edits.reserve(matches.size());
    for (const auto& match : matches)
        edits.push_back({match.start, match.end, with});
    editor.replaceParts(edits);
}

} // namespace

std::vector<PageMatches> findInOpenWeb(MainWindow& window, const SearchOptions& options)
{
    const TextSearch search(options);
    return findInWeb(openWeb(window), search, editorTexts(window));
}

WebReplaced replaceInOpenWeb(MainWindow& window, const SearchOptions& options, const std::string& with)
{
    const TextSearch search(options);
    const ReplacePlan plan = planReplaceInWeb(openWeb(window), search, with, editorTexts(window));
    if (plan.count == 0) {
        window.showStatus(kNothingFound + ("\"" + options.text + "\"."));
        return {};
    }
    if (fp::MsgBox(confirmation(plan, options, with), fp::MsgButtons::YesNo, fp::MsgIcon::Question, kReplaceTitle) !=
        fp::MsgAnswer::Yes)
        return {};
    for (const auto& page : plan.openPages)
        if (auto* editor = window.tabs().editorOf(page.path))
            replaceInEditor(*editor, page.matches, with);
    rewriteClosedPages(plan);
    window.showStatus("Replaced " + plural(plan.count, "match", "matches") + " in " +
                      plural(plan.pages.size(), "page", "pages") + ".");
    return {plan.pages, plan.count};
}

void showMatch(MainWindow& window, const std::string& path, const TextMatch& match)
{
    window.openPage(path);
    auto* editor = window.tabs().editorOf(path);
    if (!editor)
        return;
    editor->setView(PageView::Normal);
    const std::string text = editor->page().text();
    // The page may have changed since the search; when the line is no longer there, the page stays
    // open with nothing selected.
    const auto lineStart = lineStartOf(text, match.line);
    if (!lineStart)
        return;
    // The line start is a byte offset while the selection counts characters, and columns start at
    // 1: for a line that begins at character 120, a match at column 5 with length 3 selects 124 to
    // 127.
    const std::size_t start = charIndexOfByte(text, *lineStart) + match.column - 1;
    editor->selectChars(start, start + match.length);
}

} // namespace fphost
