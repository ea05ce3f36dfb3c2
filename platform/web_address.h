#pragma once
// Where an address written in a page leads inside its web.
#include <optional>
#include <string>
#include <string_view>

namespace fp {

// What an address in a page names.
struct WebTarget {
    enum class Kind {
        Outside,   // another site, mail, a script: not the web's business
        Here,      // a place in the page itself ("#top", "?q=1", "")
        InWeb,     // `path` below the web's root ("" is the root folder)
        AboveRoot, // climbs out of the web's root folder
    };
    Kind kind = Kind::Outside;
    std::string path;
    // The address ended with "/": it names a folder.
    bool folder = false;
};

// Resolves `address` (as the page holds it, entities decoded) written in the page at
// `pagePath` below the web's root: a root-relative address starts at the web's root, a
// relative one at the page's folder; "%" escapes are decoded, the "#fragment" and the "?query"
// dropped. An address with a scheme (http:, mailto:, javascript:) or a host ("//x") is Outside.
WebTarget resolveWebAddress(std::string_view pagePath, std::string_view address);

} // namespace fp
