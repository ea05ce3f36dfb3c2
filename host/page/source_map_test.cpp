/*
 * Checks that a map built from a page's text carries places between the page's bytes and the
 * UTF-16 offsets of its texts, in both directions. The mapping tests pick a text by what it shows,
 * turn an offset into a byte and compare the page from that byte on, so that what they expect
 * reads as page text and not as numbers. Others cover element ranges, paths that leave the tree
 * and the escaping of typed text. The last test edits a map and its page side by side and holds
 * the map against one built afresh from the edited page.
 */
#include "host/page/source_map.h"

#include "host/page/page_text.h"

#include <gtest/gtest.h>

#include <random>

namespace fphost {
namespace {

// The first text node whose data holds `shown`.
std::size_t textShowing(const SourceMap& map, const std::string& shown)
{
    // The search goes in document order and accepts a part of the data, so `shown` must not occur
    // in a text earlier than the one meant.
    for (std::size_t i = 0; i < map.nodes().size(); ++i)
        if (map.nodes()[i].kind == SourceMap::Kind::Text && map.nodes()[i].data.find(shown) != std::string::npos)
            return i;
    return SourceMap::kNone;
}

std::string names(const std::vector<SourceMap::Step>& path)
{
    // The steps' indexes are dropped: two siblings of the same name give the same string, which is
    // why the click test also takes the path back through `nodeAt`.
    std::string joined;
    for (const auto& step : path)
        joined += (joined.empty() ? "" : "/") + step.name;
    return joined;
}

// The bytes E9 and E8 are not valid UTF-8 here, so the page is decoded first and its case counts
// in the decoded text. The constant has to stand above `kClickCases`, which copies it: objects
// like these are initialized in the order of their definitions within a file.
const std::string kWindows1252 = decodePage("<p>Caf\xE9 cr\xE8me &amp; tea</p>").text;

// A click at UTF-16 unit `offset` of the rendered text run that shows `run` lands in the page's
// text just before `before` (its first occurrence at or after `from` in the page); the run is
// reached by a path of these names, as the engine builds the tree.
struct ClickCase {
    const char* what;
    std::string page;
    std::string run;
    std::size_t offset;
    std::string before;
    std::string path;
};

// In "<p>a&amp;b&nbsp;c</p>" the data is five units long, so offset 3 is the no-break space,
// written from byte 10, and offset 4 is "c" at byte 16. The emoji takes four bytes but two units,
// which puts "z" at offset 2 and byte 7. A CR LF is one unit, so "three" begins at offset 8 though
// ten bytes of its text precede it.
const ClickCase kClickCases[] = {
    {"nested inline tags", "<p>one <b>two <i>three</i> four</b></p>", "three", 2, "ree</i>",
     "html/body/p/b/i/#text"},
    {"after the inner tags", "<p>one <b>two <i>three</i> four</b></p>", " four", 1, "four</b>", "html/body/p/b/#text"},
    {"an entity is one character", "<p>a&amp;b&nbsp;c</p>", "a&b", 3, "&nbsp;c", "html/body/p/#text"},
    {"a character after entities", "<p>a&amp;b&nbsp;c</p>", "a&b", 4, "c</p>", "html/body/p/#text"},
    {"a numeric entity", "<p>x&#233;&#x41;y</p>", "x", 3, "y</p>", "html/body/p/#text"},
    {"an entity without its semicolon", "<p>&copy 2024 &notit; q</p>", " 2024", 8, "it; q", "html/body/p/#text"},
    {"a character outside the BMP counts two units", "<p>\xF0\x9F\x98\x80z</p>", "z", 2, "z</p>",
     "html/body/p/#text"},
    {"text after a comment", "<p>a<!-- <b>not</b> -->bc</p>", "bc", 1, "c</p>", "html/body/p/#text"},
    {"text after a script and a style", "<head><style>p{}</style></head><body><script>var a='<p>';</script><p>hi</p>",
     "hi", 1, "i</p>", "html/body/p/#text"},
    {"inside a title", "<title>A &amp; B</title><p>x</p>", "A & B", 4, "B</title>", "html/head/title/#text"},
    {"inside a textarea", "<textarea>a&lt;b</textarea>", "a<b", 2, "b</textarea>", "html/body/textarea/#text"},
    {"a table's implied tbody", "<table><tr><td>cell</td></tr></table>", "cell", 2, "ll</td>",
     "html/body/table/tbody/tr/td/#text"},
    {"CR LF line ends", "<p>one\r\ntwo\r\nthree</p>", "one", 8, "three", "html/body/p/#text"},
    {"a lone CR", "<p>one\rtwo</p>", "one", 4, "two", "html/body/p/#text"},
    {"a Windows-1252 page", kWindows1252, "Caf", 8, "me &amp;", "html/body/p/#text"},
    {"misnested tags", "<p><b>1<i>2</b>3</i>4</p>", "3", 0, "3</i>", "html/body/p/i/#text"},
    {"an unclosed paragraph", "<p>first<p>second<div>x</div>", "second", 3, "ond<div>", "html/body/p/#text"},
    {"the first line end of a pre", "<pre>\nab</pre>", "ab", 1, "b</pre>", "html/body/pre/#text"},
};

TEST(SourceMap, AClickInARenderedTextLandsOnTheCharacterItShows)
{
    for (const auto& c : kClickCases) {
        const SourceMap map(c.page);
        const std::size_t run = textShowing(map, c.run);
        // An ASSERT leaves the test at once, which keeps `kNone` from being used as a node index
        // in the lines below.
        ASSERT_NE(run, SourceMap::kNone) << c.what;
        EXPECT_EQ(names(map.pathOf(run)), c.path) << c.what;
        EXPECT_EQ(map.nodeAt(map.pathOf(run)), run) << c.what;
        const std::size_t byte = map.byteOfTextOffset(run, c.offset);
        EXPECT_EQ(c.page.substr(byte, c.before.size()), c.before) << c.what;
        // The way back gives the same number because the table's offsets all lie between whole
        // characters; unit 1 of the emoji, for one, has no byte where a character starts.
        EXPECT_EQ(map.textOffsetOfByte(run, byte), c.offset) << c.what << ": back from the byte";
    }
}

// The parser runs the line end inside the form and the text after its end tag on as one text;
// the engine holds the part after the tag as a text of its own.
TEST(SourceMap, ATextTheParserRanOnOverATagMapsTheEnginesLastPiece)
{
    const std::string page = "<p>a<form><input>\r\n</form>x&amp;y</p>";
    const SourceMap map(page);
    const std::size_t run = textShowing(map, "x&y");
    ASSERT_NE(run, SourceMap::kNone);
    EXPECT_TRUE(map.spansTags(run));
    // The data of this text holds "<b>", but the page writes it with entities, so decoded data
    // alone cannot tell whether a text runs across a tag.
    const SourceMap escaped("<p>a &lt;b&gt;</p>");
    EXPECT_FALSE(escaped.spansTags(textShowing(escaped, "a <b>")));
    // The node's data is the line end followed by "x&y", so offset 2 in the engine's piece is
    // offset 3 in the data, the "y" after the entity.
    const std::size_t byte = map.byteOfTextOffset(run, map.dataOffsetOf(run, "x&y", 2));
    EXPECT_EQ(page.substr(byte), "y</p>");
    const auto before = map.unitBefore(run, byte);
    ASSERT_TRUE(before);
    EXPECT_EQ(page.substr(before->start, before->end - before->start), "&amp;");
}

TEST(SourceMap, ElementsSpanTheirTagsAndImpliedOnesTheirContent)
{
    const std::string page = "<!DOCTYPE html>\r\n<table id=t><tr><td><img src=a.gif></td></tr></table><p>open";
    const SourceMap map(page);
    // Ranges are half open, so end minus start is the length. The first node of the name is taken,
    // and "(none)" equals no expected span, so a missing element fails the comparison.
    const auto spanOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < map.nodes().size(); ++i)
            if (map.nodes()[i].name == name)
                return page.substr(map.start(i), map.end(i) - map.start(i));
        return std::string("(none)");
    };
    EXPECT_EQ(spanOf("table"), "<table id=t><tr><td><img src=a.gif></td></tr></table>");
    // No <tbody> is written in the page; its range comes from the row it was put around.
    EXPECT_EQ(spanOf("tbody"), "<tr><td><img src=a.gif></td></tr>");
    EXPECT_EQ(spanOf("img"), "<img src=a.gif>");
    EXPECT_EQ(spanOf("p"), "<p>open");

    // Attributes are no nodes of their own, so a byte inside the tag belongs to the element.
    const std::size_t img = map.nodeAtByte(page.find("src"));
    EXPECT_EQ(map.nodes()[img].name, "img");
    std::string around;
    for (const auto element : map.elementsAround(img))
        around += "<" + map.nodes()[element].name + ">";
    EXPECT_EQ(around, "<html><body><table><tbody><tr><td><img>");
}

TEST(SourceMap, APathTheTreeDoesNotHaveEndsAtTheDeepestNodeItReached)
{
    const SourceMap map("<div><p>a</p></div>");
    // The body has index 1 because the parser puts an implied head before it, at index 0.
    const std::size_t p = map.nodeAt({{0, "html"}, {1, "body"}, {0, "div"}, {0, "p"}});
    ASSERT_NE(p, SourceMap::kNone);
    EXPECT_EQ(map.nodes()[p].name, "p");
    EXPECT_EQ(map.nodeAt({{0, "html"}, {1, "body"}, {0, "div"}, {0, "p"}, {5, "#text"}}), p) << "no such child";
    // The index fits but the name does not, so the walk stops one level higher, at the div.
    EXPECT_EQ(map.nodeAt({{0, "html"}, {1, "body"}, {0, "div"}, {0, "span"}}), map.nodes()[p].parent)
        << "another element there";
    EXPECT_EQ(map.nodeAt({{1, "html"}}), SourceMap::kNone);
}

TEST(SourceMap, WholeCharactersAroundAPlaceInAText)
{
    const std::string page = "<p>a&amp;\r\nb</p>";
    const SourceMap map(page);
    const std::size_t run = textShowing(map, "a&");
    const auto before = map.unitBefore(run, page.find("\r\n"));
    ASSERT_TRUE(before);
    EXPECT_EQ(page.substr(before->start, before->end - before->start), "&amp;");
    const auto after = map.unitAfter(run, page.find("\r\n"));
    ASSERT_TRUE(after);
    EXPECT_EQ(page.substr(after->start, after->end - after->start), "\r\n");
    // At the text's own edges there is no character on that side, and the result is empty instead
    // of one from a neighbouring node.
    EXPECT_FALSE(map.unitBefore(run, map.start(run)));
    EXPECT_FALSE(map.unitAfter(run, map.end(run)));
}

TEST(SourceMap, TypedTextIsWrittenSoThatThePageShowsIt)
{
    struct Case {
        const char* typed;
        bool afterSpace, beforeSpace;
        const char* written;
        const char* shown;
    };
    // A space becomes "&nbsp;" where the page would collapse it. Of three spaces between letters
    // only the middle one changes, as the last then follows a no-break space; with a space after
    // the place the last changes too. The literal before "b" is split because "b" is a hex digit
    // and would be read into the escape.
    const Case cases[] = {
        {"a<b>&c", false, false, "a&lt;b&gt;&amp;c", "a<b>&c"},
        {" ", false, false, " ", " "},
        {" ", true, false, "&nbsp;", "\xC2\xA0"},
        {" ", false, true, "&nbsp;", "\xC2\xA0"},
        {"a  b", false, false, "a &nbsp;b", "a \xC2\xA0" "b"},
        {"   ", false, true, " &nbsp;&nbsp;", " \xC2\xA0\xC2\xA0"},
        {"   ", false, false, " &nbsp; ", " \xC2\xA0 "},
        {"caf\xC3\xA9", false, false, "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        const auto html = typedAsHtml(c.typed, c.afterSpace, c.beforeSpace);
        EXPECT_EQ(html.written, c.written) << c.typed;
        EXPECT_EQ(html.shown, c.shown) << c.typed;
    }
}

// The map after edits inside texts is the map a new reading of the edited text gives.
TEST(SourceMap, FollowsEditsInTextsAsANewReadingWould)
{
    std::string page = "<html><head><title>T &amp; U</title></head><body>\r\n<p>one <b>two</b> thr&eacute;e</p>\r\n"
                       "<table><tr><td>c&lt;d</td><td>e</td></tr></table><!-- note --><p>last</p></body></html>";
    SourceMap map(page);
    // The fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    const std::pair<std::string, std::string> typed[] = {{"x", "x"}, {"&lt;", "<"}, {"&amp;", "&"}, {"&nbsp;", "\xC2\xA0"}};
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> texts;
        for (std::size_t i = 0; i < map.nodes().size(); ++i)
            if (map.nodes()[i].kind == SourceMap::Kind::Text && !map.nodes()[i].data.empty())
                texts.push_back(i);
        const std::size_t run = texts[random() % texts.size()];
        // This copy is taken before the edit, so `unit` still holds the old offsets when the page
        // string is changed after the map.
        const auto units = map.unitsOf(run);
        const auto& unit = units[random() % units.size()];
        const std::size_t shownAt = map.textOffsetOfByte(run, unit.start);
        // The last character of a text is never erased: a new reading would then have no node for
        // it, and the node counts below would differ.
        if (random() % 2 == 0 && units.size() > 1) {
            map.followTextEdit(run, unit.start, unit.end, "", shownAt, shownAt + unit.units, "");
            page.erase(unit.start, unit.end - unit.start);
        } else {
            const auto& [written, shown] = typed[random() % std::size(typed)];
            // An insertion is a replacement of an empty range, so start and end are equal in both
            // the bytes and the units.
            map.followTextEdit(run, unit.start, unit.start, written, shownAt, shownAt, shown);
            page.insert(unit.start, written);
        }
        const SourceMap fresh(page);
        ASSERT_EQ(map.nodes().size(), fresh.nodes().size()) << page;
        for (std::size_t i = 0; i < fresh.nodes().size(); ++i) {
            ASSERT_EQ(map.start(i), fresh.start(i)) << "round " << round << " node " << i << " in " << page;
            ASSERT_EQ(map.end(i), fresh.end(i)) << "round " << round << " node " << i << " in " << page;
            ASSERT_EQ(map.nodes()[i].data, fresh.nodes()[i].data) << "round " << round << " node " << i;
        }
    }
}

} // namespace
} // namespace fphost
