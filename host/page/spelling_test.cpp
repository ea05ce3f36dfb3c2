/*
 * Tries the spell check on whole pages, loose texts, language tags and edits. The misspellings of
 * a page are compared by the source bytes they cover, so a wrong offset fails a test as surely as
 * a wrong verdict. Tests with a plain Dictionaries read the system's dictionary folder; the
 * language tests build a folder of their own, so that the set of installed languages is known. The
 * edit test takes a full checkPage of the edited page as the truth that recheckEdit has to reach.
 */
#include "host/page/spelling.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fphost {
namespace {

// Cuts each misspelling out of `html` by its offsets, so an entity comes back as it is written in
// the source, not decoded.
std::vector<std::string> misspeltSources(std::string_view html, const PageSpelling& spelling)
{
    std::vector<std::string> sources;
    for (const auto& word : spelling.misspellings)
        sources.emplace_back(html.substr(word.start, word.end - word.start));
    return sources;
}

TEST(Spelling, OnlyTheTextOfThePageIsChecked)
{
    Dictionaries dictionaries;
    // The wrong words missing from the expected list stand where no text is: in a style, a script,
    // attribute values and a comment. The title does count as text, h2o is passed over for its
    // digit, and the stray end tag must not upset the words around it.
    const std::string html = "<html><head><title>Speling</title><style>p { colr: red }</style>"
                             "<script>var misteak;</script></head>\r\n<body class=\"bodie\">"
                             "<p title=\"badd\" data-x=\"wrongg\">Thiss is a <b>tezt</b> of "
                             "cafxe&eacute; that don&rsquo;t<!-- commnt --> h2o</p><img alt=\"misssing\"> a </stray> b</body>\r\n</html>\r\n";
    const auto spelling = checkPage(html, dictionaries);
    EXPECT_EQ(misspeltSources(html, spelling),
        (std::vector<std::string>{"Speling", "Thiss", "tezt", "cafxe&eacute;"}));
    // The same word as the last source above, but decoded: the dictionary is asked about the
    // letter, not about the entity's name.
    EXPECT_EQ(spelling.misspellings.back().word, "cafxe\xC3\xA9");
}

TEST(Spelling, WordsOfAText)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // A digit drops the whole word (h2o, 2nd), quotes around a word are cut off while an
    // apostrophe between letters stays, an unknown entity leaves its name as a word, and a '<'
    // before a space is plain text. The last literals are split before their e because the hex
    // escape would otherwise take that e as one more digit.
    const Case cases[] = {
        {"one, two-three", {"one", "two", "three"}},
        {"'quoted' don't don\xE2\x80\x99t", {"quoted", "don't", "don\xE2\x80\x99t"}},
        {"h2o 2nd 42 x", {"x"}},
        {"na&iuml;ve &amp; &#233;t&#xE9;", {"na\xC3\xAFve", "\xC3\xA9t\xC3\xA9"}},
        {"&nosuch; AT&T", {"nosuch", "AT", "T"}},
        {"a < b <c</html>d", {"a", "b", "d"}},
        {"\xD0\xBC\xD0\xB8\xD1\x80 stra\xC3\x9F" "e", {"\xD0\xBC\xD0\xB8\xD1\x80", "stra\xC3\x9F" "e"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        for (const auto& word : wordsOf(c.text, 0, std::string_view(c.text).size()))
            words.push_back(word.word);
        EXPECT_EQ(words, c.words) << c.text;
    }
}

// A dictionary folder with the system's English one and a small German one.
class SpellingLanguages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running on a folder that does not
        // exist.
        ASSERT_TRUE(folder_.isValid());
        const std::filesystem::path folder = folder_.path().toStdString();
        for (const char* extension : {".aff", ".dic"})
            std::filesystem::copy_file(std::string(kSystemDictionaryFolder) + "/" + kDefaultDictionary + extension,
                folder / (std::string(kDefaultDictionary) + extension));
        // Each stream is a temporary, closed and so written out at the end of its statement,
        // before a test opens the dictionary. The first line of a .dic file is its number of
        // words.
        std::ofstream(folder / "de_DE.aff") << "SET UTF-8\n";
        std::ofstream(folder / "de_DE.dic") << "3\nHaus\nund\nGarten\n";
    }
    std::string folder() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
};

TEST_F(SpellingLanguages, TheLanguageTagChoosesTheDictionary)
{
    // A const object suffices, since nameFor only picks a name and loads nothing.
    const Dictionaries dictionaries(folder());
    // Case and the choice of '-' or '_' make no difference. For de-AT neither de_AT nor de is in
    // the folder, so another region of the language, de_DE, is taken; French has none at all and
    // falls to the default.
    const std::pair<const char*, const char*> cases[] = {
        {"", "en_US"}, {"en", "en_US"}, {"EN-us", "en_US"}, {"de", "de_DE"}, {"de-AT", "de_DE"},
        {"de_DE", "de_DE"}, {"fr", "en_US"}, {"fr-FR", "en_US"},
    };
    for (const auto& [tag, name] : cases)
        EXPECT_EQ(dictionaries.nameFor(tag), name) << tag;
}

TEST_F(SpellingLanguages, EachTextIsCheckedInItsLanguageOrElseInEnglish)
{
    Dictionaries dictionaries(folder());
    // The same word, house, stands in three languages: right in English, wrong in the German div,
    // whose language the nested p and i inherit, and right again under French, which is checked
    // with the English dictionary.
    const std::string html = "<html lang=\"en\"><body><p>house</p><div lang=\"de-DE\"><p>Haus und <i>house</i></p>"
                             "</div><p lang=\"fr\">maison house</p></body></html>";
    const auto spelling = checkPage(html, dictionaries);
    EXPECT_EQ(misspeltSources(html, spelling), (std::vector<std::string>{"house", "maison"}));
    // The tag is given back as the page writes it, not as the name of the dictionary it led to.
    EXPECT_EQ(languageAt(spelling, spelling.misspellings.front().start), "de-DE");
}

TEST(Spelling, NoDefaultDictionaryIsTold)
{
    QTemporaryDir empty;
    // Built outside the try block: an empty folder is no error until a page needs a dictionary.
    Dictionaries dictionaries(empty.path().toStdString());
    try {
        checkPage("<p>word</p>", dictionaries);
        FAIL() << "checked without a dictionary";
    } catch (const fp::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("en_US.dic"), std::string::npos) << error.what();
    }
}

TEST(Spelling, AnEditInsideATextIsCheckedAloneAndAgreesWithTheWholePage)
{
    Dictionaries dictionaries;
    const std::string page = "<html><body><p>Thiss is a tezt</p>\n<p class=\"x\">of wordz</p>"
                             "<script>var x;</script><p>caf&eacute; end</p></body></html>";
    struct Case {
        const char* after;   // the edit is made after the first occurrence of this text
        std::size_t removed; // bytes removed there
        const char* inserted;
        bool inText;
    };
    // For the first case the text "Thi" ends at byte 18 (12 bytes of html and body tags, 3 of the
    // p tag, 3 letters), and removing one byte there leaves "This". The last case removes 5 bytes
    // after "tezt", which are the paragraph's end tag and the line feed, so it leaves the text
    // run.
    const Case cases[] = {
        {"Thi", 1, "", true},           // "This" now right
        {"tezt", 0, " badd", true},     // a new wrong word
        {"is", 1, "", true},            // two words joined: "Thissis"
        {"of ", 5, "words", true},      // the last wrong word of a paragraph replaced
        {"<p>", 0, "Misteak ", true},   // at the start of a text
        {"caf", 2, "xe", true},         // an entity broken into text
        {"tezt", 0, "<b>x</b>", false}, // markup
        {"class=\"", 0, "wrongg", false},
        {"var ", 0, "zzz", false},
        {"tezt", 5, "", false},         // out of the text
    };
    for (const auto& c : cases) {
        // Checked afresh for each case, because recheckEdit changes the object it is given.
        auto spelling = checkPage(page, dictionaries);
        const std::size_t position = page.find(c.after) + std::string_view(c.after).size();
        std::string edited = page;
        edited.replace(position, c.removed, c.inserted);
        const std::size_t inserted = std::string_view(c.inserted).size();
        const auto before = spelling.misspellings;
        const auto rechecked = recheckEdit(spelling, edited, position, c.removed, inserted, dictionaries);
        // Fatal on a mismatch, since the lines below read through `rechecked`.
        ASSERT_EQ(rechecked.has_value(), c.inText) << c.after << " " << c.inserted;
        if (!c.inText) {
            EXPECT_EQ(spelling.misspellings, before) << c.after;
            continue;
        }
        // Equality covers offsets as well as words, so misspellings after the edit must have moved
        // by the difference between inserted and removed bytes.
        const auto whole = checkPage(edited, dictionaries);
        EXPECT_EQ(spelling.misspellings, whole.misspellings) << c.after << " " << c.inserted;
        // The bytes checked again must cover at least what was inserted; they may reach further,
        // to the ends of the words touched.
        EXPECT_LE(rechecked->start, position);
        EXPECT_GE(rechecked->end, position + inserted);
        ASSERT_EQ(spelling.runs.size(), whole.runs.size());
        for (std::size_t i = 0; i < whole.runs.size(); ++i)
            EXPECT_EQ(std::pair(spelling.runs[i].start, spelling.runs[i].end),
                std::pair(whole.runs[i].start, whole.runs[i].end)) << c.after << " run " << i;
    }
}

} // namespace
} // namespace fphost
