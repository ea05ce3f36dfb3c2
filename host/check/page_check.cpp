/*
 * Checks a web page in two steps. scanPage() decodes and parses the bytes, and PageChecker walks
 * the tree to collect faults of the page itself and the addresses it names; judgePage() then asks
 * the caller's `holds` about those addresses and merges both into one list ordered by position.
 * Positions come out of the parser as offsets into the UTF-8 text and pass through ByteOffsets, so
 * findings count in bytes of the original page.
 */
#include "host/check/page_check.h"

#include "platform/web_address.h"
#include "host/page/page_text.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace fphost {

namespace {

// The bytes Windows-1252 leaves unassigned, and the control characters no text holds.
bool isWindows1252Text(unsigned char byte)
{
    switch (byte) {
    case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D:
        return false;
    case '\t': case '\n': case '\f': case '\r':
        return true;
    default:
        return byte >= 0x20;
    }
}

std::string byteText(unsigned char byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return std::string(text) + ".";
}

// Offsets into the UTF-8 text the parser reads back to offsets into the page's bytes: each
// character of a Windows-1252 page above 0x7F takes one byte there and two or three here.
class ByteOffsets {
public:
    // Records each widened character once. The bytes E9 80 78 ("é€x") become 2, 3 and 1 bytes of
    // UTF-8, which leaves ends_ as {2, 1}, {5, 3}. For a page that isn't Windows-1252 ends_ stays
    // empty and byteOf() returns its argument unchanged.
    ByteOffsets(std::string_view bytes, bool windows1252)
    {
        if (!windows1252)
            return;
        std::size_t utf8End = 0;
        std::size_t extra = 0;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            utf8End += utf8Length(byte);
            if (byte >= 0x80) {
                extra += utf8Length(byte) - 1;
                ends_.push_back({utf8End, extra});
            }
        }
    }

    std::size_t byteOf(std::size_t utf8Offset) const
    {
        // Finds the last widened character that ends at or before the offset. In "é€x" the "x" is
        // at UTF-8 offset 5: the entry {5, 3} applies, and 5 - 3 gives byte 2.
        auto after = std::upper_bound(ends_.begin(), ends_.end(), utf8Offset,
                                      [](std::size_t offset, const End& end) { return offset < end.utf8End; });
        return after == ends_.begin() ? utf8Offset : utf8Offset - std::prev(after)->extra;
    }

private:
    struct End {
        std::size_t utf8End; // where a widened character ends in the UTF-8 text
        std::size_t extra;   // the bytes the widened characters up to it added
    };

    static std::size_t utf8Length(unsigned char byte)
    {
        // Filled on the first call, so that a page costs one lookup per byte and not one string
        // conversion.
        static const std::array<std::size_t, 256> lengths = [] {
            std::array<std::size_t, 256> table{};
            for (int b = 0; b < 256; ++b)
                table[b] = fp::ansiToUtf8(std::string(1, static_cast<char>(b))).size();
            return table;
        }();
        return lengths[byte];
    }

    std::vector<End> ends_;
};

// Where an element keeps its address, and the message that precedes the address when the web lacks
// it.
struct AddressKind {
    const char* attribute;
    const char* missing;
};

// Looks for `value` anywhere in the attribute, whatever the case there, so rel="Alternate
// StyleSheet" matches "stylesheet". `value` itself must be in lower case.
bool attributeIs(const GumboElement& element, const char* name, std::string_view value)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    if (!attribute)
        return false;
    std::string lower(attribute->value);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(value) != std::string::npos;
}

// The address an element names for the web to hold, or nullptr for one that names none.
const AddressKind* addressKind(const GumboElement& element)
{
    static const AddressKind link{"href", kLinkMissing};
    static const AddressKind form{"action", kFormMissing};
    static const AddressKind picture{"src", kPictureMissing};
    static const AddressKind styleSheet{"href", kStyleSheetMissing};
    static const AddressKind script{"src", kScriptMissing};
    switch (element.tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_AREA:
        return &link;
    case GUMBO_TAG_FORM:
        return &form;
    case GUMBO_TAG_IMG:
        return &picture;
    case GUMBO_TAG_INPUT:
        return attributeIs(element, "type", "image") ? &picture : nullptr;
    case GUMBO_TAG_LINK:
        return attributeIs(element, "rel", "stylesheet") ? &styleSheet : nullptr;
    case GUMBO_TAG_SCRIPT:
        return &script;
    default:
        return nullptr;
    }
}

// Elements whose text runs to their end tag whatever it holds: without one, to the page's end.
bool swallowsUntilEndTag(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TITLE: case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES:
        return true;
    default:
        return false;
    }
}

bool commentClosed(std::string_view original)
{
    if (original.rfind("<!--", 0) != 0) // a bogus comment such as "<?x>" ends at its ">"
        return original.ends_with(">");
    // The two short forms are complete comments in HTML. Otherwise 7 is the length of "<!---->",
    // the shortest text whose "-->" shares no dash with the opening; without that bound the dashes
    // of "<!--" could count twice.
    return original == "<!-->" || original == "<!--->" ||
           (original.size() >= 7 && (original.ends_with("-->") || original.ends_with("--!>")));
}

// Good for one run, which moves the collected scan out. It keeps views and a reference, so the
// path, the text and the offsets must outlive it.
class PageChecker {
public:
    PageChecker(std::string_view pagePath, std::string_view text, const ByteOffsets& offsets)
        : pagePath_(pagePath), text_(text), offsets_(offsets)
    {
    }

    PageScan run(const GumboNode* root)
    {
        // A stack of its own instead of recursion, so deeply nested markup can't exhaust the call
        // stack.
        std::vector<const GumboNode*> pending{root};
        while (!pending.empty()) {
            const GumboNode* node = pending.back();
            pending.pop_back();
            if (node->type == GUMBO_NODE_COMMENT) {
                checkComment(node->v.text);
                continue;
            }
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
                node->type != GUMBO_NODE_DOCUMENT)
                continue;
            const GumboVector& children =
                node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
            if (node->type != GUMBO_NODE_DOCUMENT)
                checkElement(node->v.element);
            // Pushed last to first, so the first child is popped next and the page is visited in
            // document order.
            for (unsigned i = children.length; i-- > 0;)
                pending.push_back(static_cast<const GumboNode*>(children.data[i]));
        }
        return std::move(scan_);
    }

private:
    // The bytes of the page's file for characters [textStart, textStart + textLength) of its text.
    std::pair<std::size_t, std::size_t> bytesOf(std::size_t textStart, std::size_t textLength) const
    {
        // Both ends are converted, since the length shrinks too: "é€" at 0 with length 5 in the
        // text becomes 0 and 2 in the bytes.
        const std::size_t start = offsets_.byteOf(textStart);
        return {start, offsets_.byteOf(textStart + textLength) - start};
    }

    void add(std::size_t textStart, std::size_t textLength, fp::CheckSeverity severity, std::string text)
    {
        const auto [start, length] = bytesOf(textStart, textLength);
        scan_.findings.push_back({start, length, severity, std::move(text)});
    }

    // Valid only for the parser's original_* pointers, which point into the text it was given; an
    // attribute's `value` is a separate, decoded copy.
    std::size_t offsetOf(const char* inText) const { return static_cast<std::size_t>(inText - text_.data()); }

    void checkComment(const GumboText& comment)
    {
        const std::string_view original(comment.original_text.data, comment.original_text.length);
        // Marked: its opening, "<!--", or the two characters of a bogus comment's ("<!", "</", "<?").
        const std::size_t opening = original.rfind("<!--", 0) == 0 ? 4 : 2;
        if (!commentClosed(original))
            add(offsetOf(comment.original_text.data), std::min(original.size(), opening), fp::CheckSeverity::Error,
                kOpenComment);
    }

    void checkElement(const GumboElement& element)
    {
        if (element.original_tag.length == 0) // put in by the parser: nothing of the page
            return;
        if (swallowsUntilEndTag(element.tag) && element.original_end_tag.length == 0)
            add(offsetOf(element.original_tag.data), element.original_tag.length, fp::CheckSeverity::Error,
                std::string(kOpenElementStart) + gumbo_normalized_tagname(element.tag) + kOpenElementEnd);
        // An element without the attribute, such as an anchor with only a name, yields no address
        // and no finding.
        if (const AddressKind* kind = addressKind(element))
            if (const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, kind->attribute))
                checkAddress(*attribute, kind->missing);
    }

    void checkAddress(const GumboAttribute& attribute, const char* missing)
    {
        fp::WebTarget target = fp::resolveWebAddress(pagePath_, attribute.value);
        // Neither kind depends on what the web holds. An address above the root is kept, for
        // judgePage() to warn about.
        if (target.kind == fp::WebTarget::Kind::Outside || target.kind == fp::WebTarget::Kind::Here)
            return;
        std::size_t start = offsetOf(attribute.original_value.data);
        std::size_t length = attribute.original_value.length;
        // original_value includes the quotes, which the mark leaves out: "a.htm" in quotes has
        // length 7, and start + 1 with length 5 remains. An unquoted value is marked whole.
        if (length >= 2 && (text_[start] == '"' || text_[start] == '\'')) {
            ++start;
            length -= 2;
        }
        const auto [byteStart, byteLength] = bytesOf(start, length);
        scan_.addresses.push_back({byteStart, byteLength, missing, attribute.value, std::move(target)});
    }

    std::string_view pagePath_;
    std::string_view text_;
    const ByteOffsets& offsets_;
    PageScan scan_;
};

} // namespace

PageScan scanPage(std::string_view pagePath, std::string_view bytes)
{
    const bool utf8 = fp::isValidUtf8(bytes);
    if (!utf8) {
        // The first byte that can't be text ends the scan: it is the sole finding, and nothing is
        // parsed.
        const auto bad = std::find_if(bytes.begin(), bytes.end(),
                                      [](char c) { return !isWindows1252Text(static_cast<unsigned char>(c)); });
        if (bad != bytes.end())
            return {{{static_cast<std::size_t>(bad - bytes.begin()), 1, fp::CheckSeverity::Error,
                      kNotText + byteText(static_cast<unsigned char>(*bad))}},
                    {}};
    }
    // The tree and the checker point into page.text, so it is declared before the parser's output
    // and destroyed after it.
    const DecodedPage page = decodePage(bytes);
    const ByteOffsets offsets(bytes, page.encoding == PageEncoding::Windows1252);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the tree tells what is wrong; the parser's own list is not read
    // Destroying with the default options fits, because `options` differs from them only in
    // max_errors and so has the same allocator.
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
        gumbo_parse_with_options(&options, page.text.data(), page.text.size()),
        [](GumboOutput* out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
    return PageChecker(pagePath, page.text, offsets).run(output->document);
}

// Only reads the scan, so one scan can be judged again against another `holds` without parsing the
// page anew.
std::vector<PageFinding> judgePage(const PageScan& scan, const WebHolds& holds)
{
    std::vector<PageFinding> findings = scan.findings;
    for (const auto& address : scan.addresses) {
        const fp::WebTarget& target = address.target;
        // Decided without asking `holds`, and only a warning. Of the others, a target with an
        // empty path is passed over.
        if (target.kind == fp::WebTarget::Kind::AboveRoot)
            findings.push_back({address.start, address.length, fp::CheckSeverity::Warning, kAboveRoot + address.written});
        else if (!target.path.empty() && !holds(target.path, target.folder))
            findings.push_back({address.start, address.length, fp::CheckSeverity::Error, address.missing + address.written});
    }
    // The address findings were appended behind the scan's own, so the list needs sorting by
    // position; a stable sort keeps the scan's findings first where two start at the same byte.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const PageFinding& a, const PageFinding& b) { return a.start < b.start; });
    return findings;
}

std::vector<PageFinding> checkPage(std::string_view pagePath, std::string_view bytes, const WebHolds& holds)
{
    return judgePage(scanPage(pagePath, bytes), holds);
}

} // namespace fphost
