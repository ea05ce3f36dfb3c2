#pragma once
// Changing the merchant ID that the snippets of a page carry, and nothing else of the page.
// A page file is read as its host reads it: UTF-8 when its bytes are valid UTF-8, Windows-1252
// otherwise; it is written back in the same encoding, its line ends untouched.
#include "platform/objectmodel.h"
#include "snippets/snippet_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvari {

class MerchantIdRewrite {
public:
    MerchantIdRewrite(const std::string& base, const std::string& oldId, const std::string& newId);

    // How many snippets of the page carry the old merchant ID.
    std::size_t countInText(std::string_view utf8) const;
    std::size_t countInFile(std::string_view bytes) const;

    // The page file with each of those snippets built again with the new merchant ID. A
    // Windows-1252 page that cannot hold the new ID raises fp::EncodingError.
    std::string rewriteFile(std::string_view bytes) const;

    // The same change to a page's text as the parts it replaces, in order: of each snippet only
    // the characters that differ from its new text, so that the rest of the page, and of the
    // snippet, stays as it is in an editor.
    std::vector<fp::TextEdit> editsInText(std::string_view utf8) const;

private:
    // The reader and the two IDs in one encoding; an ID the encoding cannot hold is absent.
    struct Encoded {
        SnippetReader reader;
        std::optional<std::string> oldId;
        std::optional<std::string> newId;
    };

    const Encoded& encodedFor(std::string_view bytes) const;
    static std::size_t count(const Encoded& encoded, std::string_view page);
    static std::vector<fp::TextEdit> edits(const Encoded& encoded, std::string_view page);
    static std::string rewrite(const Encoded& encoded, std::string_view page);

    Encoded utf8_;
    std::optional<Encoded> ansi_; // absent when Windows-1252 cannot hold the base address
};

} // namespace tolvari
