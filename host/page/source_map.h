#pragma once
// The page's text as an HTML5 parser reads it, each node tied to its byte range in the text: the
// same tree a browser engine builds from the same bytes, so that the engine's nodes are found here
// by their place in the tree, and a place in a rendered text maps to the bytes that show it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fphost {

class SourceMap {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    enum class Kind { Element, Text, Comment };

    struct Node {
        Kind kind = Kind::Element;
        std::string name;           // an element's lower-case name; "#text", "#comment"
        std::size_t parent = kNone; // kNone for the document's own children
        std::vector<std::size_t> children;
        // Put in by the parser, not written in the text (<tbody>, a <body> never opened): its
        // range is the one its children span.
        bool implied = false;
        // A text's or comment's content as the engine holds it (entities decoded), and a text's
        // bytes as the page writes it.
        std::string data;
        std::string written;
    };

    // One step of a path down the tree: the child's index among its parent's children, and its
    // name as the engine gives it (an element's lower-case name, "#text", "#comment").
    struct Step {
        std::size_t index;
        std::string name;
    };

    // One character of a text as it is written: bytes [start, end) of the page (an entity, a CR LF,
    // one UTF-8 character) give `units` UTF-16 units of the text's data.
    struct Unit {
        std::size_t start, end;
        std::size_t units;
    };

    explicit SourceMap(std::string_view text);

    const std::vector<Node>& nodes() const { return nodes_; }
    std::size_t start(std::size_t node) const;
    std::size_t end(std::size_t node) const;
    // Where an element's content begins: after its start tag (its start, when implied).
    std::size_t contentStart(std::size_t node) const;

    // The node at the end of `path` from the document (its doctype not counted); where the path
    // leaves the tree or names another kind of node, the deepest node it reached (kNone for none).
    std::size_t nodeAt(const std::vector<Step>& path) const;
    std::vector<Step> pathOf(std::size_t node) const;

    // The innermost node whose range holds byte `offset` (an element's range holds its tags; a
    // text's holds its end); kNone when none does.
    std::size_t nodeAtByte(std::size_t offset) const;
    // The elements around `node`, outermost first, itself included when it is one.
    std::vector<std::size_t> elementsAround(std::size_t node) const;

    // Whether the parser ran a text on across tags (as it does over an end tag it ignores or that
    // closes a form): the engine holds that text in pieces, the part after the last tag last.
    bool spansTags(std::size_t text) const;
    // The UTF-16 offset in the text node's data of offset `offset` in the engine's text `shown`,
    // which is the whole data or its last piece.
    std::size_t dataOffsetOf(std::size_t text, std::string_view shown, std::size_t offset) const;

    // The characters of a text node as written, in order (tags inside it count as none).
    std::vector<Unit> unitsOf(std::size_t text) const;
    // The byte of the page at UTF-16 offset `offset` of the text node's data (clamped to its end).
    std::size_t byteOfTextOffset(std::size_t text, std::size_t offset) const;
    // The UTF-16 offset in the text node's data of byte `offset` of the page (the character that
    // holds it counts as before it).
    std::size_t textOffsetOfByte(std::size_t text, std::size_t offset) const;
    // The whole character of the text that ends at (before) or starts at (after) byte `offset`.
    std::optional<Unit> unitBefore(std::size_t text, std::size_t offset) const;
    std::optional<Unit> unitAfter(std::size_t text, std::size_t offset) const;

    // Follows an edit inside one text: bytes [start, end) of the page, inside the text's range,
    // were replaced by `written`, which shows as `shown` in place of the data's UTF-16 units
    // [shownStart, shownEnd). Only the text and the nodes after it move; no byte is read again.
    void followTextEdit(std::size_t text, std::size_t start, std::size_t end, std::string_view written,
                        std::size_t shownStart, std::size_t shownEnd, std::string_view shown);

private:
    struct Range {
        std::size_t start = 0, end = 0, content = 0;
    };
    void shiftFrom(std::size_t first, long delta);

    std::vector<Node> nodes_; // in document order
    std::vector<Range> ranges_;
    std::vector<std::size_t> roots_;
    // The nodes from `pendingFrom_` on lie `pendingDelta_` bytes further than `ranges_` says:
    // typing in one place moves the rest of the page at no cost.
    std::size_t pendingFrom_ = 0;
    long pendingDelta_ = 0;
};

// Text typed into a rendered text, as the page writes it (`<`, `>`, `&` escaped; a space the page
// would collapse written as `&nbsp;`) and as it then shows. `afterSpace` and `beforeSpace`: whether
// the shown character before and after the place is a space, or there is none.
struct TypedText {
    std::string written;
    std::string shown;
};
TypedText typedAsHtml(std::string_view typed, bool afterSpace, bool beforeSpace);

// UTF-16 units of UTF-8 text.
std::size_t utf16Length(std::string_view utf8);
// The UTF-8 bytes of the first `units` UTF-16 units of `utf8`.
std::size_t utf8BytesOfUtf16(std::string_view utf8, std::size_t units);

} // namespace fphost
