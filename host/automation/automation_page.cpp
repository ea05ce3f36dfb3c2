// The open page: opening and closing it, its view, its text and selection, saving it.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/main_window.h"
#include "host/window/page_editor.h"
#include "platform/errors.h"

namespace fphost {

namespace {

using nlohmann::json;

// Two names cover every value: Windows1252 reads "windows-1252" and anything else reads "utf-8",
// so a further encoding needs a branch of its own here to be told apart.
const char* encodingName(PageEncoding encoding)
{
    return encoding == PageEncoding::Windows1252 ? "windows-1252" : "utf-8";
}

json pageOpen(RequestContext& context, const json& r)
{
    const std::string path = textArgument(r, "path");
    context.window.openPage(path);
    const auto& page = context.window.page().page();
    // Success is judged by the page the window now holds, not by a result of openPage(): it must
    // be open, and its relative path must equal the requested text character for character.
    if (!page.isOpen() || page.relativePath() != path)
        throw fp::HostError(kPageKeptOpen);
    return {{"path", page.relativePath()}, {"encoding", encodingName(page.encoding())}};
}

json pageClose(RequestContext& context, const json&)
{
    if (!context.window.closePage())
        throw fp::HostError(kPageKeptOpen);
    return json::object();
}

json pageView(RequestContext& context, const json& r)
{
    const std::string mode = textArgument(r, "mode");
    auto& page = context.openPage();
    page.setView(viewNamed(mode));
    return json::object();
}

json pageSelect(RequestContext& context, const json& r)
{
    auto& page = context.openPage();
    if (r.contains("after") || r.contains("before")) {
        // "after" wins when the request has both; "before" is then not read, and neither are
        // "start" and "end".
        const bool after = r.contains("after");
        const std::string needle = textArgument(r, after ? "after" : "before");
        if (!page.placeCaretBy(needle, after))
            throw fp::HostError("The page does not contain \"" + needle + "\".");
        return json::object();
    }
    const auto start = offsetArgument(r, "start");
    const auto end = offsetArgument(r, "end");
    const auto length = page.page().charLength();
    // An offset equal to the length is accepted: it is the place behind the last character.
    if (start > length || end > length)
        throw fp::HostError("The page has only " + std::to_string(length) + " characters.");
    page.selectChars(start, end);
    return json::object();
}

json pageText(RequestContext& context, const json&)
{
    return {{"text", context.openPage().page().text()}};
}

json pageSelection(RequestContext& context, const json&)
{
    const auto& page = context.openPage();
    const auto [start, end] = page.selectionChars();
    return {{"start", start}, {"end", end}, {"firstLine", page.firstLineShown()}};
}

// The misspelt words as character offsets of the text, with each word as it reads.
json pageSpelling(RequestContext& context, const json&)
{
    auto& page = context.openPage().page();
    const auto& misspellings = page.spelling().misspellings();
    const auto text = page.textView();
    json words = json::array();
    // Both counters move forward together, so each stretch of text is counted once instead of from
    // the start for every word. This needs the words in ascending order: word.start - byte is
    // unsigned and would wrap otherwise. In UTF-8 text "é teh", "teh" starts at byte 3 but is
    // reported with start 2 and length 3.
    std::size_t byte = 0;
    std::size_t character = 0;
    for (const auto& word : misspellings) {
        character += charCount(text.substr(byte, word.start - byte));
        byte = word.start;
        words.push_back({{"start", character},
            {"length", charCount(text.substr(word.start, word.end - word.start))}, {"word", word.word}});
    }
    return {{"words", std::move(words)}};
}

json pageSave(RequestContext& context, const json&)
{
    context.window.savePage();
    return json::object();
}

json pageNew(RequestContext& context, const json& r)
{
    // A missing "folder" becomes an empty string, but one that is present must be a text: null or
    // a number is refused.
    const std::string folder = r.contains("folder") ? textArgument(r, "folder") : std::string();
    context.window.newPage(folder, textArgument(r, "name"));
    // Read back from the page now open, so the reply tells the path the page really has, not one
    // pieced together from the arguments.
    const auto& page = context.openPage().page();
    return {{"path", page.relativePath()}, {"encoding", encodingName(page.encoding())}};
}

json pageSaveAs(RequestContext& context, const json& r)
{
    context.window.savePageAs(textArgument(r, "path"));
    return {{"path", context.openPage().page().relativePath()}};
}

} // namespace

const RequestTable& pageRequests()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every caller.
    static const RequestTable table = {
        {"page.open", pageOpen},
        {"page.close", pageClose},
        {"page.view", pageView},
        {"page.select", pageSelect},
        {"page.text", pageText},
        {"page.selection", pageSelection},
        {"page.spelling", pageSpelling},
        {"page.save", pageSave},
        {"page.new", pageNew},
        {"page.saveAs", pageSaveAs},
    };
    return table;
}

} // namespace fphost
