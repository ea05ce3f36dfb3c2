/*
 * Checks the snippet reader against the builders instead of stored HTML. valuesFrom makes values
 * for a kind and form from a source: ValueSource draws them at random from text pieces,
 * ExampleSource gives fixed ones. The tests build HTML from such values with BuildSnippet, alter
 * the values or the text where needed, and look at what read or find makes of the result. Failure
 * messages name the kind, as the same checks run in loops over kinds and forms.
 */
#include "snippets/snippet_reader.h"

#include <gtest/gtest.h>

#include <random>

namespace tolvari {
namespace {

const std::string kBase = "https://store.example.test";

const char* nameOf(SnippetKind kind)
{
    switch (kind) {
    case SnippetKind::ViewCart: return "ViewCart";
    case SnippetKind::AddToCart: return "AddToCart";
    case SnippetKind::Search: return "Search";
    case SnippetKind::QuickSearch: return "QuickSearch";
    case SnippetKind::QuickForm: return "QuickForm";
    case SnippetKind::DrivenSearch: return "DrivenSearch";
    }
    return "?";
}

// The pointers lead into v, which must outlive the list. The test that changes one character
// counts over this list, so with a string field missing here a change in that field would look as
// if it had landed nowhere.
std::vector<const std::string*> fieldsOf(const SnippetValues& v)
{
    return {&v.merchantId,    &v.productCode,      &v.text,          &v.images.image,
            &v.images.rollOver, &v.images.onClick, &v.imageName,     &v.box.fieldName,
            &v.box.defaultValue, &v.box.size,      &v.query.field,   &v.query.value,
            &v.query.sortBy,  &v.query.limit};
}

// Values as a dialog would give them, drawn from pieces of text.
class ValueSource {
public:
    ValueSource(std::vector<std::string> pieces, unsigned seed) : pieces_(std::move(pieces)), random_(seed) {}

    // Joins up to 8 pieces, so the length counts pieces and not bytes: a two-byte character or an
    // entry such as %20 is added whole. Without allowEmpty at least one piece is drawn.
    std::string text(bool allowEmpty = true)
    {
        std::string text;
        const int length = std::uniform_int_distribution<int>(allowEmpty ? 0 : 1, 8)(random_);
        for (int i = 0; i < length; ++i)
            text += pieces_[std::uniform_int_distribution<std::size_t>(0, pieces_.size() - 1)(random_)];
        return text;
    }

    // Empty about half the time, so that patterns with and without each optional part come up.
    std::string maybe() { return coin() ? text(false) : std::string(); }
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(random_) == 1; }
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

private:
    std::vector<std::string> pieces_;
    std::mt19937 random_;
};

// Values as a dialog would give them, each drawn from `typed`; the merchant ID and search
// field of a driven search from `query`.
template <typename Source>
SnippetValues valuesFrom(SnippetKind kind, bool imageForm, Source& typed, Source& query)
{
    // Only fields that the kind and form use are set; read leaves the others empty as well, so
    // whole values can be compared.
    SnippetValues v;
    v.imageForm = imageForm;
    v.merchantId = (kind == SnippetKind::DrivenSearch ? query : typed).text();
    switch (kind) {
    case SnippetKind::AddToCart:
        v.productCode = typed.text(false);
        v.text = typed.text();
        break;
    case SnippetKind::QuickSearch:
        v.box = {typed.text(), typed.text(), typed.text()};
        break;
    case SnippetKind::DrivenSearch:
        v.query = {query.text(), typed.text(), typed.maybe(), typed.maybe()};
        break;
    case SnippetKind::ViewCart:
    case SnippetKind::Search:
    case SnippetKind::QuickForm:
        break;
    }
    if (!imageForm) {
        if (kind != SnippetKind::QuickSearch && kind != SnippetKind::AddToCart)
            v.text = typed.text();
        return v;
    }
    // dialogCanBuild refuses an image form without a picture, so this one is never drawn empty.
    v.images.image = typed.text(false);
    if (const char* prefix = ImagePrefixOf(kind)) {
        v.images.rollOver = typed.maybe();
        v.images.onClick = typed.maybe();
        // number gives 0 to 9999 here, the range that isImageNumber accepts, and to_string writes
        // no leading zeros.
        v.imageName = prefix + std::to_string(typed.number(10000));
    }
    return v;
}

// What an author types: anything but a double quote, which would end the attribute it stands
// in; the merchant ID and search field of a driven search also hold no '&' or '='.
const std::vector<std::string> kTyped = {"a", "Z", "9", " ", "'", "<", ">", "&", "=", ";", "/",
                                         ".", "-", "+", "_", "\xc3\xa9", "\xc3\xbc", "?", "%20"};
const std::vector<std::string> kQueryTyped = {"a", "Z", "9", " ", "'", "<", ">", ";", "/", ".", "-",
                                              "+", "\xc3\xa9"};
// Text that repeats the snippets' own pieces, so that a value can be read more than one way.
const std::vector<std::string> kHostile = {"\"", "&", "=", "'", ";", "</a>", "\">", "&sortby=", "&limit=",
                                           ".src='", "';\"", " onmouseout= \"", "\" value=\"1\">", "+-t",
                                           "</form>", "a", " "};

// Runs 300 rounds for each of the 12 pairs of kind and form. The comparison covers whole values,
// so the sources must give texts with a single reading.
TEST(SnippetReader, BuildThenReadGivesTheSameValues)
{
    const SnippetReader reader(kBase);
    ValueSource typed(kTyped, 12);
    ValueSource query(kQueryTyped, 34);
    for (SnippetKind kind : kSnippetKinds)
        for (bool imageForm : {false, true})
            for (int round = 0; round < 300; ++round) {
                const SnippetValues values = valuesFrom(kind, imageForm, typed, query);
                const std::string html = BuildSnippet(kind, kBase, values);
                const auto read = reader.read(kind, html);
                ASSERT_TRUE(read) << nameOf(kind) << " " << imageForm << ": " << html;
                ASSERT_EQ(*read, values) << nameOf(kind) << " " << imageForm << ": " << html;
            }
}

// The values read may differ from those drawn, so only the rebuilt text is compared. Matcher
// already refuses readings that do not rebuild, so the harder demand is that some reading is found
// at all before the step limit ends the search.
TEST(SnippetReader, TextBuiltFromAnyValuesReadsAndBuildsAgainTheSameText)
{
    const SnippetReader reader(kBase);
    ValueSource hostile(kHostile, 56);
    for (SnippetKind kind : kSnippetKinds)
        for (bool imageForm : {false, true})
            for (int round = 0; round < 300; ++round) {
                const std::string html = BuildSnippet(kind, kBase, valuesFrom(kind, imageForm, hostile, hostile));
                const auto read = reader.read(kind, html);
                ASSERT_TRUE(read) << nameOf(kind) << " " << imageForm << ": " << html;
                ASSERT_EQ(BuildSnippet(kind, kBase, *read), html);
            }
}

// A value that could stand in two places is read with the optional parts present.
TEST(SnippetReader, AnAmbiguousDrivenSearchReadsWithItsOptionalParts)
{
    SnippetValues typed;
    typed.merchantId = "demo123";
    typed.query = {"Category", "shoes&sortby=Price", "", ""};
    typed.text = "Shoes";
    // The text holds a sort part but no limit part. Patterns that ask for a limit fail, and the
    // one with only kSort comes before the one with neither, so the value ends at shoes. Read by
    // the last pattern, it would be the whole shoes&sortby=Price.
    const auto read = SnippetReader(kBase).read(SnippetKind::DrivenSearch,
                                                BuildSnippet(SnippetKind::DrivenSearch, kBase, typed));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->query.value, "shoes");
    EXPECT_EQ(read->query.sortBy, "Price");
}

// The same readable values in every place.
struct ExampleSource {
    std::string text(bool = true) { return "demo123"; }
    // Not empty, so each optional part of an example is present.
    std::string maybe() { return "images/on.gif"; }
    int number(int) { return 427; }
};

SnippetValues example(SnippetKind kind, bool imageForm)
{
    ExampleSource source;
    return valuesFrom(kind, imageForm, source, source);
}

// One character changed either breaks the snippet or lands in one of its values.
TEST(SnippetReader, OneCharacterChangedIsNoSnippetOutsideTheValues)
{
    const SnippetReader reader(kBase);
    for (SnippetKind kind : kSnippetKinds)
        for (bool imageForm : {false, true}) {
            const SnippetValues original = example(kind, imageForm);
            const std::string html = BuildSnippet(kind, kBase, original);
            for (std::size_t i = 0; i < html.size(); ++i) {
                std::string changed = html;
                changed[i] = '#';
                const auto read = reader.read(kind, changed);
                // Expected for literal text, and also for a value that the snippet repeats, since
                // the untouched copy no longer agrees.
                if (!read)
                    continue;
                // Exactly one field may hold the mark. None would mean that altered literal text
                // was accepted, and two that one place of the text was read into two values.
                int holding = 0;
                for (const std::string* field : fieldsOf(*read))
                    holding += field->find('#') != std::string::npos;
                EXPECT_EQ(holding, 1) << nameOf(kind) << " " << imageForm << " at " << i << ": " << changed;
            }
        }
}

TEST(SnippetReader, NearMissesAreNoSnippet)
{
    const SnippetReader reader(kBase);
    for (SnippetKind kind : kSnippetKinds)
        for (bool imageForm : {false, true}) {
            const SnippetValues values = example(kind, imageForm);
            const std::string html = BuildSnippet(kind, kBase, values);
            // Takes one byte out of the first line end and leaves the rest, so only a strict
            // comparison of line ends can refuse it.
            const std::string firstLineEnd = html.substr(0, html.find("\r\n")) + "\n" + html.substr(html.find("\r\n") + 2);
            struct Case {
                const char* what;
                std::string text;
            };
            // Cutting two bytes removes just the final line end. The doubled text fails because a
            // value reaching into the second copy would hold a line break. The upper case entry
            // overwrites the second character; where a snippet opens with another tag, it spoils
            // the name instead.
            const Case cases[] = {
                {"no final line end", html.substr(0, html.size() - 2)},
                {"a bare LF for the final line end", html.substr(0, html.size() - 2) + "\n"},
                {"a bare LF for the first line end", firstLineEnd},
                {"text before it", " " + html},
                {"text after it", html + "<p>"},
                {"twice", html + html},
                {"another base address", BuildSnippet(kind, "https://other.example.test", values)},
                {"upper case tag", std::string("<A") + html.substr(2)},
                {"empty", ""},
            };
            for (const auto& c : cases)
                EXPECT_FALSE(reader.read(kind, c.text)) << nameOf(kind) << " " << imageForm << ": " << c.what;
            // find depends on this: candidates of several kinds can share a range, and the first
            // one that reads decides the kind reported.
            for (SnippetKind other : kSnippetKinds) {
                if (other != kind) {
                    EXPECT_FALSE(reader.read(other, html)) << nameOf(kind) << " read as " << nameOf(other);
                }
            }
        }
}

// What the builder accepts but the dialog never builds.
TEST(SnippetReader, WhatNoDialogBuildsIsNoSnippet)
{
    const SnippetReader reader(kBase);
    struct Case {
        const char* what;
        SnippetKind kind;
        SnippetValues values;
    };
    // Starts from an example that reads well and changes one thing, so a refusal can come only
    // from that change.
    auto with = [](SnippetKind kind, bool imageForm, auto change) {
        SnippetValues v = example(kind, imageForm);
        change(v);
        return v;
    };
    // BuildSnippet turns these values into text like any others, so it is dialogCanBuild that has
    // to refuse them.
    const Case cases[] = {
        {"no product code", SnippetKind::AddToCart,
         with(SnippetKind::AddToCart, false, [](SnippetValues& v) { v.productCode.clear(); })},
        {"image form without picture", SnippetKind::QuickForm,
         with(SnippetKind::QuickForm, true, [](SnippetValues& v) { v.images.image.clear(); })},
        {"image link without picture", SnippetKind::ViewCart,
         with(SnippetKind::ViewCart, true, [](SnippetValues& v) { v.images.image.clear(); })},
        {"image number with a leading zero", SnippetKind::ViewCart,
         with(SnippetKind::ViewCart, true, [](SnippetValues& v) { v.imageName = "ViewCartImage0427"; })},
        {"image number past 9999", SnippetKind::Search,
         with(SnippetKind::Search, true, [](SnippetValues& v) { v.imageName = "SearchImage10000"; })},
        {"another dialog's image prefix", SnippetKind::DrivenSearch,
         with(SnippetKind::DrivenSearch, true, [](SnippetValues& v) { v.imageName = "SearchImage427"; })},
        {"a line break in a value", SnippetKind::ViewCart,
         with(SnippetKind::ViewCart, false, [](SnippetValues& v) { v.text = "View\r\nCart"; })},
        {"no image number", SnippetKind::DrivenSearch,
         with(SnippetKind::DrivenSearch, true, [](SnippetValues& v) { v.imageName = "DsearchImage"; })},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(reader.read(c.kind, BuildSnippet(c.kind, kBase, c.values))) << c.what;
}

TEST(SnippetReader, FindsEverySnippetOfAPageInOrder)
{
    const SnippetReader reader(kBase);
    // The link at the top holds the base address, so it gives an anchor hit that must lead to no
    // snippet.
    std::string page = "<html>\r\n<body>\r\n<a href=\"" + kBase + "/other.htm\">not ours</a>\r\n";
    std::vector<FoundSnippet> expected;
    for (SnippetKind kind : kSnippetKinds)
        for (bool imageForm : {false, true}) {
            page += "<p>";
            const SnippetValues values = example(kind, imageForm);
            const std::string html = BuildSnippet(kind, kBase, values);
            // Recorded before html is appended, while page.size() is still the snippet's begin.
            expected.push_back({page.size(), page.size() + html.size(), kind, values});
            page += html;
        }
    // A snippet whose last line is cut, then one of another store.
    const std::string cut = BuildSnippet(SnippetKind::AddToCart, kBase, example(SnippetKind::AddToCart, false));
    // Cutting two bytes takes the line end off the closing line, so find meets no complete last
    // line there.
    page += cut.substr(0, cut.size() - 2) + "</p>\r\n";
    page += BuildSnippet(SnippetKind::QuickForm, "https://other.example.test", example(SnippetKind::QuickForm, false));
    page += "</body>\r\n</html>\r\n";

    const auto found = reader.find(page);
    // The sizes must agree before the loop indexes both lists, hence ASSERT here and EXPECT below.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].begin, expected[i].begin) << i;
        EXPECT_EQ(found[i].end, expected[i].end) << i;
        EXPECT_EQ(found[i].kind, expected[i].kind) << i;
        EXPECT_EQ(found[i].values, expected[i].values) << i;
    }
}

} // namespace
} // namespace tolvari
