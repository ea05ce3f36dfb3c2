/*
 * Checks MerchantIdRewrite by comparing whole pages: the same page is built once with the old ID
 * and once with the new, and the rewritten text must equal the second. Both ways of changing a
 * page, the edits for an editor and the rewritten file, are held to that result. The Windows-1252
 * test spells out its bytes by hand instead, since there the encoding itself is under test.
 */
#include "snippets/merchant_id_rewrite.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace tolvari {
namespace {

const std::string kBase = "https://store.example.test";

SnippetValues cartLink(const std::string& merchantId, const std::string& linkText)
{
    SnippetValues v;
    v.merchantId = merchantId;
    v.text = linkText;
    return v;
}

SnippetValues orderForm(const std::string& merchantId)
{
    SnippetValues v;
    v.imageForm = true;
    v.merchantId = merchantId;
    v.productCode = "A100";
    v.text = "Add To Cart";
    v.images.image = "images/add.gif";
    return v;
}

// Edit offsets refer to the unchanged text, so the edits are applied from the last to the first: a
// replacement of another length then shifts nothing that is still to be replaced. This needs edits
// in ascending order that do not overlap.
std::string applied(std::string text, const std::vector<fp::TextEdit>& edits)
{
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        text.replace(edit->start, edit->end - edit->start, edit->text);
    return text;
}

// A page of mixed line ends with snippets of the old ID, of another ID and of another store.
std::string page(const std::string& id)
{
    // The snippet of the other store carries demo123 whatever ID is passed. A count of 0 on
    // page("shop42") therefore shows that the base address has to match as well as the ID.
    return "<html>\n<body>\r\n<p>caf\xC3\xA9</p>\n" + BuildSnippet(SnippetKind::ViewCart, kBase, cartLink(id, "Cart")) +
           "<p>\n" + BuildSnippet(SnippetKind::AddToCart, kBase, orderForm(id)) +
           BuildSnippet(SnippetKind::ViewCart, kBase, cartLink("other", "Cart")) +
           BuildSnippet(SnippetKind::ViewCart, "https://elsewhere.test", cartLink("demo123", "Cart")) +
           "</body>\n</html>";
}

TEST(MerchantIdRewrite, ChangesOnlyTheSnippetsThatCarryTheOldId)
{
    const MerchantIdRewrite rewrite(kBase, "demo123", "shop42");
    const std::string before = page("demo123");
    EXPECT_EQ(rewrite.countInText(before), 2u);
    EXPECT_EQ(applied(before, rewrite.editsInText(before)), page("shop42"));
    EXPECT_EQ(rewrite.rewriteFile(before), page("shop42"));
    EXPECT_EQ(rewrite.countInText(page("shop42")), 0u);
    EXPECT_TRUE(rewrite.editsInText(page("shop42")).empty());
}

TEST(MerchantIdRewrite, TheEditsOfAPageReplaceOnlyTheCharactersThatDiffer)
{
    struct Case {
        const char* what;
        std::string oldId, newId, oldPart, newPart;
    };
    // In the second case "shop-" and "-eu" are common, which leaves "1" to become "22". In the
    // third, the two letters share their first UTF-8 byte, C3; comparing bytes alone would replace
    // just BC by B6 and cut a character in half.
    const Case cases[] = {
        {"nothing in common", "demo123", "shop42", "demo123", "shop42"},
        {"a common head and tail stay", "shop-1-eu", "shop-22-eu", "1", "22"},
        {"an accent changed whole", "M\xC3\xBCller", "M\xC3\xB6ller", "\xC3\xBC", "\xC3\xB6"},
    };
    for (const auto& c : cases) {
        const MerchantIdRewrite rewrite(kBase, c.oldId, c.newId);
        const std::string before = page(c.oldId);
        const auto edits = rewrite.editsInText(before);
        ASSERT_EQ(edits.size(), 2u) << c.what;
        for (const auto& edit : edits) {
            EXPECT_EQ(before.substr(edit.start, edit.end - edit.start), c.oldPart) << c.what;
            EXPECT_EQ(edit.text, c.newPart) << c.what;
        }
        // Strictly apart and in page order, which is what applied() relies on.
        EXPECT_LT(edits[0].end, edits[1].start) << c.what;
        EXPECT_EQ(applied(before, edits), page(c.newId)) << c.what;
    }
}

TEST(MerchantIdRewrite, AWindows1252PageStaysWindows1252)
{
    // "Caf\xE9" is é in Windows-1252, and so is the é of the link text and the ü of the ID.
    const std::string before = "<p>Caf\xE9</p>\r\n<a href=\"" + kBase + "/dwos-bin/gen-m2o.pl?-mM\xFCller+-t\">Caf\xE9</a>\r\n";
    const std::string after = "<p>Caf\xE9</p>\r\n<a href=\"" + kBase + "/dwos-bin/gen-m2o.pl?-mJ\xE9r\xF4me+-t\">Caf\xE9</a>\r\n";
    const MerchantIdRewrite rewrite(kBase, "M\xC3\xBCller", "J\xC3\xA9r\xC3\xB4me");
    EXPECT_EQ(rewrite.countInFile(before), 1u);
    EXPECT_EQ(rewrite.rewriteFile(before), after);

    // The snowman U+2603 has no place in Windows-1252. The old ID still has one, so counting works
    // and the refusal comes when a snippet must be written.
    const MerchantIdRewrite beyondAnsi(kBase, "M\xC3\xBCller", "\xE2\x98\x83");
    EXPECT_EQ(beyondAnsi.countInFile(before), 1u);
    EXPECT_THROW(beyondAnsi.rewriteFile(before), fp::EncodingError);
    EXPECT_EQ(beyondAnsi.rewriteFile("<p>Caf\xE9</p>"), "<p>Caf\xE9</p>") << "nothing to change, nothing refused";
}

TEST(MerchantIdRewrite, AnEmptyIdIsAnIdLikeAnyOther)
{
    // An empty old ID matches the two snippets whose ID is empty, not the ones that carry "other"
    // or demo123.
    const MerchantIdRewrite rewrite(kBase, "", "demo123");
    EXPECT_EQ(rewrite.countInText(page("")), 2u);
    EXPECT_EQ(applied(page(""), rewrite.editsInText(page(""))), page("demo123"));
}

} // namespace
} // namespace tolvari
