#pragma once
// Reading a snippet back: whether a text is exactly what one snippet dialog builds, and the
// values that built it. Each dialog's patterns are taken from its own builder, so a reader and
// its builder cannot drift apart; a text reads only when building the values read gives that
// text again, byte for byte.
#include "snippets/snippet_html.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvari {

enum class SnippetKind { ViewCart, AddToCart, Search, QuickSearch, QuickForm, DrivenSearch };

inline constexpr SnippetKind kSnippetKinds[] = {SnippetKind::ViewCart,    SnippetKind::AddToCart,
                                                SnippetKind::Search,      SnippetKind::QuickSearch,
                                                SnippetKind::QuickForm,   SnippetKind::DrivenSearch};

// The values one dialog builds its snippet from; a field the dialog or the form does not use
// stays empty.
struct SnippetValues {
    bool imageForm = false;
    std::string merchantId;
    std::string productCode; // Add To Cart
    std::string text;        // link text, or button text (Add To Cart, text form of Quick Form)
    LinkImages images;       // the forms' one picture is `images.image`
    std::string imageName;   // image form of a link
    SearchBox box;           // Quick Search
    DrivenQuery query;       // Driven Search

    bool operator==(const SnippetValues&) const = default;
};

// The image name prefix of a link dialog; nullptr for a form.
const char* ImagePrefixOf(SnippetKind kind);

// The dialog's text or image form for these values.
std::string BuildSnippet(SnippetKind kind, const std::string& base, const SnippetValues& values);

// A snippet found in a page: bytes [begin, end).
struct FoundSnippet {
    std::size_t begin = 0;
    std::size_t end = 0;
    SnippetKind kind = SnippetKind::ViewCart;
    SnippetValues values;
};

// The readers of the six dialogs for one store service base address.
class SnippetReader {
public:
    explicit SnippetReader(std::string base);
    ~SnippetReader();
    SnippetReader(SnippetReader&&) noexcept;

    const std::string& base() const { return base_; }

    // The values, when `html` is exactly a snippet of that dialog (text or image form) that
    // the dialog can build: every value is one line (the dialogs' text boxes hold no line
    // break), a product code and the picture of an image form are not empty, and a link's
    // image name is its prefix and a number from 0 to 9999. Where a text could
    // have been built from more than one set of values (values are put in unescaped), the
    // reading with the optional parts present and the shortest values first is given.
    std::optional<SnippetValues> read(SnippetKind kind, std::string_view html) const;

    // Every snippet in the page, in order, none overlapping. A snippet is looked for at each
    // occurrence of the base address, and its end at the next few occurrences of its last line.
    std::vector<FoundSnippet> find(std::string_view page) const;

private:
    struct Patterns;
    std::string base_;
    std::unique_ptr<Patterns> patterns_;
};

} // namespace tolvari
