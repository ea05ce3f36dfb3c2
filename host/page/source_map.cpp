/*
 * Ties byte positions in HTML source to places in the tree Gumbo parses from it, and back. The
 * constructor has Builder flatten that tree into nodes_ and ranges_, parents before children, so
 * an index also tells document order. Offsets within a text count UTF-16 units of what is shown,
 * and unitsOf pairs these with source bytes for the lookups both ways. followTextEdit patches one
 * text and its surroundings without parsing again; the moves it leaves pending are added by start,
 * end and contentStart, so lookups must go through those.
 */
#include "host/page/source_map.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace fphost {

namespace {

// How far past an entity the written and the shown text are compared to find where it ends (a
// name without its `;` may end before the letters that follow it).
constexpr std::size_t kAlignWindow = 16;

// Judged by the lead byte alone: 0xC3 gives 2, 0xF0 gives 4. A stray continuation byte counts as
// 1, so a walk over bad UTF-8 still moves on.
std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

std::size_t utf16UnitsOf(std::size_t utf8Bytes)
{
    return utf8Bytes == 4 ? 2 : 1;
}

// Where an entity starting at `at` (an `&`) could end: `&name;`, `&#123;`, `&#x1F;`, with or
// without the `;`. `at + 1` when what follows cannot be one.
std::size_t entityCandidateEnd(std::string_view written, std::size_t at)
{
    std::size_t end = at + 1;
    if (end < written.size() && written[end] == '#') {
        ++end;
        const bool hex = end < written.size() && (written[end] == 'x' || written[end] == 'X');
        if (hex)
            ++end;
        const std::size_t digits = end;
        while (end < written.size() && (hex ? std::isxdigit(static_cast<unsigned char>(written[end]))
                                            : std::isdigit(static_cast<unsigned char>(written[end]))))
            ++end;
        if (end == digits)
            return at + 1;
    } else {
        // Takes all letters and digits, which can be too many for a name without its `;`; unitsOf
        // can then shorten the result.
        while (end < written.size() && std::isalnum(static_cast<unsigned char>(written[end])))
            ++end;
        if (end == at + 1)
            return at + 1;
    }
    if (end < written.size() && written[end] == ';')
        ++end;
    return end;
}

// Whether the written bytes from `from` read as the shown ones from `shownAt`, up to the next
// character that is written otherwise than shown.
bool alignsAfter(std::string_view written, std::size_t from, std::string_view shown, std::size_t shownAt)
{
    for (std::size_t i = 0; i < kAlignWindow && from + i < written.size(); ++i) {
        const char w = written[from + i];
        if (w == '&' || w == '\r')
            return true;
        if (shownAt + i >= shown.size() || shown[shownAt + i] != w)
            return false;
    }
    return true;
}

bool startsTag(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == '!' || c == '?';
}

// Walks the tree in pre-order and grows nodes_ and ranges_ in step, one entry each per node. A
// range triple is start, end and content start, in that order.
class Builder {
public:
    Builder(std::string_view text, std::vector<SourceMap::Node>& nodes, std::vector<std::size_t>& roots,
            std::vector<std::array<std::size_t, 3>>& ranges)
        : text_(text), nodes_(nodes), roots_(roots), ranges_(ranges)
    {
    }

    void add(const GumboVector& children, std::size_t parent)
    {
        for (unsigned i = 0; i < children.length; ++i)
            addNode(*static_cast<const GumboNode*>(children.data[i]), parent);
    }

private:
    void addNode(const GumboNode& node, std::size_t parent)
    {
        // An index, not a reference, is passed on because a later emplace_back may move the nodes.
        const std::size_t index = nodes_.size();
        nodes_.emplace_back();
        ranges_.push_back({cursor_, cursor_, cursor_});
        nodes_[index].parent = parent;
        (parent == SourceMap::kNone ? roots_ : nodes_[parent].children).push_back(index);
        if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
            addElement(node, index);
        else
            addText(node, index);
    }

    void addElement(const GumboNode& node, std::size_t index)
    {
        const GumboElement& element = node.v.element;
        auto& mapped = nodes_[index];
        mapped.kind = SourceMap::Kind::Element;
        mapped.name = gumbo_normalized_tagname(element.tag);
        // Gumbo has no normalized name for a tag it does not know, so the name is cut from the
        // source: `<My-Tag a=1>` gives `my-tag`.
        if (element.tag == GUMBO_TAG_UNKNOWN && element.original_tag.length > 0) {
            GumboStringPiece name = element.original_tag;
            gumbo_tag_from_original_text(&name);
            mapped.name.assign(name.data, name.length);
            std::transform(mapped.name.begin(), mapped.name.end(), mapped.name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        // A cloned or reconstructed element can carry the tag text of its original, so the flags
        // must be checked besides the length. An omitted end tag is not among them, as the start
        // tag is still written.
        constexpr unsigned kNotWritten = GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED |
                                         GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                         GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;
        // Taken before the children are added: they move the nodes in memory.
        const bool implied = element.original_tag.length == 0 || (node.parse_flags & kNotWritten) != 0;
        mapped.implied = implied;
        std::size_t start = cursor_;
        if (!implied) {
            // The maximum below keeps the cursor from moving back when the parser has placed a
            // node elsewhere in the tree than in the source.
            start = element.start_pos.offset;
            cursor_ = std::max(cursor_, start + element.original_tag.length);
        }
        const std::size_t content = cursor_;
        // May reallocate nodes_, so `mapped` must not be used below this call.
        add(element.children, index);
        std::size_t end = cursor_;
        // `<p>ab</p>` at byte 0 gets start 0, content 3 and end 9; without a written end tag it
        // would end with its last child at 5.
        if (!implied && element.original_end_tag.length > 0)
            end = std::max(end, element.end_pos.offset + element.original_end_tag.length);
        // An element the parser made up begins where its first child does; with no child it is
        // empty at the cursor.
        if (implied && !nodes_[index].children.empty())
            start = ranges_[nodes_[index].children.front()][0];
        cursor_ = std::max(cursor_, end);
        ranges_[index] = {std::min(start, end), end, std::min(content, end)};
    }

    void addText(const GumboNode& node, std::size_t index)
    {
        const GumboText& text = node.v.text;
        auto& mapped = nodes_[index];
        const bool comment = node.type == GUMBO_NODE_COMMENT;
        mapped.kind = comment ? SourceMap::Kind::Comment : SourceMap::Kind::Text;
        mapped.name = comment ? "#comment" : "#text";
        mapped.data = text.text;
        std::size_t start = text.start_pos.offset;
        // A text that begins with a CR LF is placed at its LF: the CR is the text's too.
        if (start > 0 && start < text_.size() && text_[start - 1] == '\r' && text_[start] == '\n')
            --start;
        const std::size_t end = std::min(text_.size(), text.start_pos.offset + text.original_text.length);
        if (!comment)
            mapped.written = std::string(text_.substr(start, end - start));
        ranges_[index] = {start, end, start};
        cursor_ = std::max(cursor_, end);
    }

    std::string_view text_;
    std::vector<SourceMap::Node>& nodes_;
    std::vector<std::size_t>& roots_;
    std::vector<std::array<std::size_t, 3>>& ranges_;
    std::size_t cursor_ = 0;
};

struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

} // namespace

TypedText typedAsHtml(std::string_view typed, bool afterSpace, bool beforeSpace)
{
    TypedText html;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == ' ') {
            // HTML folds a run of spaces into one, so a space next to another is written as a
            // no-break space. The loop alternates: three spaces after a letter, with none
            // following, become a plain one, `&nbsp;`, and a plain one. `beforeSpace` matters only
            // for the last character typed.
            const bool collapses = afterSpace || (i + 1 == typed.size() && beforeSpace);
            html.written += collapses ? "&nbsp;" : " ";
            html.shown += collapses ? "\xC2\xA0" : " ";
            afterSpace = !collapses;
            continue;
        }
        afterSpace = false;
        html.written += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        html.shown += c;
    }
    return html;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(utf8[at]));
        units += utf16UnitsOf(length);
        at += length;
    }
    return units;
}

std::size_t utf8BytesOfUtf16(std::string_view utf8, std::size_t units)
{
    std::size_t at = 0;
    while (at < utf8.size() && units > 0) {
        const std::size_t length = utf8Length(static_cast<unsigned char>(utf8[at]));
        // An offset that falls inside a surrogate pair takes the whole character: one unit into a
        // four-byte character gives 4.
        units -= std::min(units, utf16UnitsOf(length));
        at = std::min(utf8.size(), at + length);
    }
    return at;
}

SourceMap::SourceMap(std::string_view text)
{
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size()));
    std::vector<std::array<std::size_t, 3>> ranges;
    Builder(text, nodes_, roots_, ranges).add(output->document->v.document.children, kNone);
    ranges_.reserve(ranges.size());
    for (const auto& [start, end, content] : ranges)
        ranges_.push_back({start, end, content});
}

std::size_t SourceMap::start(std::size_t node) const
{
    // Nodes from pendingFrom_ on are stored without the pending shift. A negative one still comes
    // out right, by unsigned wrap-around.
    return ranges_[node].start + (node >= pendingFrom_ ? pendingDelta_ : 0);
}

std::size_t SourceMap::end(std::size_t node) const
{
    return ranges_[node].end + (node >= pendingFrom_ ? pendingDelta_ : 0);
}

std::size_t SourceMap::contentStart(std::size_t node) const
{
    return ranges_[node].content + (node >= pendingFrom_ ? pendingDelta_ : 0);
}

std::size_t SourceMap::nodeAt(const std::vector<Step>& path) const
{
    // Follows the steps as far as index and name both agree and returns the deepest match, so a
    // path whose tail no longer fits gives the node above; kNone when the first step fails or the
    // path is empty.
    std::size_t found = kNone;
    const std::vector<std::size_t>* children = &roots_;
    for (const auto& step : path) {
        if (step.index >= children->size() || nodes_[(*children)[step.index]].name != step.name)
            break;
        found = (*children)[step.index];
        children = &nodes_[found].children;
    }
    return found;
}

std::vector<SourceMap::Step> SourceMap::pathOf(std::size_t node) const
{
    std::vector<Step> path;
    for (std::size_t at = node; at != kNone; at = nodes_[at].parent) {
        const auto& siblings = nodes_[at].parent == kNone ? roots_ : nodes_[nodes_[at].parent].children;
        const auto index = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin());
        path.push_back({index, nodes_[at].name});
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::size_t SourceMap::nodeAtByte(std::size_t offset) const
{
    // The last node starting at or before the offset: the innermost one holding it is that
    // node or one around it.
    std::size_t low = 0, high = nodes_.size();
    // Needs starts that do not decrease with the index. `low` ends as the number of nodes that
    // start at or before the offset.
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (start(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    for (std::size_t at = low == 0 ? kNone : low - 1; at != kNone; at = nodes_[at].parent) {
        // A text also holds the offset just past its end, an element does not: in `<p>ab</p>`
        // offset 5 gives the text and 6 the `p`.
        const bool holds = nodes_[at].kind == Kind::Element ? offset < end(at) : offset <= end(at);
        if (start(at) <= offset && holds)
            return at;
    }
    return kNone;
}

std::vector<std::size_t> SourceMap::elementsAround(std::size_t node) const
{
    std::vector<std::size_t> around;
    for (std::size_t at = node; at != kNone; at = nodes_[at].parent)
        if (nodes_[at].kind == Kind::Element)
            around.push_back(at);
    std::reverse(around.begin(), around.end());
    return around;
}

// A tag the parser ignored can lie inside one text node, in `written` but not in `data`. In the
// raw text elements a `<` is content, so they are excluded.
bool SourceMap::spansTags(std::size_t text) const
{
    if (nodes_[text].kind != Kind::Text)
        return false;
    const std::string_view written = nodes_[text].written;
    static const std::vector<std::string> rawText = {"script", "style", "textarea", "title", "xmp", "iframe",
                                                     "noembed", "noframes", "plaintext", "noscript"};
    const std::size_t parent = nodes_[text].parent;
    if (parent != kNone && std::find(rawText.begin(), rawText.end(), nodes_[parent].name) != rawText.end())
        return false;
    for (std::size_t at = written.find('<'); at != std::string_view::npos; at = written.find('<', at + 1))
        if (at + 1 < written.size() && startsTag(written[at + 1]))
            return true;
    return false;
}

std::size_t SourceMap::dataOffsetOf(std::size_t text, std::string_view shown, std::size_t offset) const
{
    const std::string_view data = nodes_[text].data;
    // When `shown` is only the tail of the data, the offset is moved by the part missing in front:
    // data of two line feeds and `ab`, shown as `ab`, turns 1 into 3.
    if (shown.size() < data.size() && data.substr(data.size() - shown.size()) == shown)
        return utf16Length(data.substr(0, data.size() - shown.size())) + offset;
    return offset;
}

// Splits the written text into adjoining units, each with its byte range and the UTF-16 units it
// shows; `w` walks the written bytes, `s` the shown ones. `a&amp;b` at byte 10 gives 10-11, 11-16
// and 16-17, one unit each.
std::vector<SourceMap::Unit> SourceMap::unitsOf(std::size_t text) const
{
    const bool skipsTags = spansTags(text);
    const std::string_view written = nodes_[text].written;
    const std::string_view shown = nodes_[text].data;
    const std::size_t base = start(text);
    std::vector<Unit> units;
    std::size_t w = 0, s = 0;
    while (w < written.size()) {
        const char c = written[w];
        if (skipsTags && c == '<' && w + 1 < written.size() && startsTag(written[w + 1])) {
            const std::size_t close = written.find('>', w);
            const std::size_t end = close == std::string_view::npos ? written.size() : close + 1;
            units.push_back({base + w, base + end, 0});
            w = end;
            continue;
        }
        if (c == '&') {
            const std::size_t candidate = entityCandidateEnd(written, w);
            // The same characters in the shown text mean that the parser left the `&` as it was;
            // it then goes on as a plain character.
            const bool decoded = candidate > w + 1 && shown.compare(s, candidate - w, written.substr(w, candidate - w)) != 0;
            if (decoded && s < shown.size()) {
                const std::size_t length = utf8Length(static_cast<unsigned char>(shown[s]));
                std::size_t end = candidate;
                while (end > w + 2 && !alignsAfter(written, end, shown, s + length))
                    --end;
                units.push_back({base + w, base + end, utf16UnitsOf(length)});
                w = end;
                s += length;
                continue;
            }
        }
        if (c == '\r' || c == '\n') {
            // CR LF and a lone CR read as one LF; the parser drops the first LF after <pre>.
            const std::size_t length = c == '\r' && w + 1 < written.size() && written[w + 1] == '\n' ? 2 : 1;
            const bool shownAsLf = s < shown.size() && shown[s] == '\n';
            units.push_back({base + w, base + w + length, shownAsLf ? 1u : 0u});
            w += length;
            s += shownAsLf ? 1 : 0;
            continue;
        }
        const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(c)), written.size() - w);
        units.push_back({base + w, base + w + length, utf16UnitsOf(length)});
        w += length;
        s += length;
    }
    return units;
}

std::size_t SourceMap::byteOfTextOffset(std::size_t text, std::size_t offset) const
{
    std::size_t shown = 0;
    for (const auto& unit : unitsOf(text)) {
        // Units that show nothing are passed over: in `a</i>b` text offset 1 gives byte 5, the
        // `b`, not the tag. Past the last character the result is the text's end.
        if (shown >= offset && unit.units > 0)
            return unit.start;
        shown += unit.units;
    }
    return end(text);
}

std::size_t SourceMap::textOffsetOfByte(std::size_t text, std::size_t offset) const
{
    std::size_t shown = 0;
    for (const auto& unit : unitsOf(text)) {
        if (unit.start >= offset)
            break;
        shown += unit.units;
    }
    return shown;
}

std::optional<SourceMap::Unit> SourceMap::unitBefore(std::size_t text, std::size_t offset) const
{
    std::optional<Unit> before;
    for (const auto& unit : unitsOf(text)) {
        if (unit.end > offset)
            break;
        // Before byte 5 of `a</i>b` comes the `a`, as the tag between shows nothing.
        if (unit.units > 0)
            before = unit;
    }
    return before;
}

std::optional<SourceMap::Unit> SourceMap::unitAfter(std::size_t text, std::size_t offset) const
{
    for (const auto& unit : unitsOf(text))
        if (unit.start >= offset && unit.units > 0)
            return unit;
    return std::nullopt;
}

// `start` and `end` are source bytes, `shownStart` and `shownEnd` UTF-16 offsets in the node's
// data; both pairs refer to the state before the edit and must lie within this text.
void SourceMap::followTextEdit(std::size_t text, std::size_t start, std::size_t end, std::string_view written,
                               std::size_t shownStart, std::size_t shownEnd, std::string_view shown)
{
    auto& node = nodes_[text];
    const std::size_t from = start - this->start(text);
    node.written.replace(from, end - start, written);
    const std::size_t dataStart = utf8BytesOfUtf16(node.data, shownStart);
    const std::size_t dataEnd = utf8BytesOfUtf16(node.data, shownEnd);
    node.data.replace(dataStart, dataEnd - dataStart, shown);

    const long delta = static_cast<long>(written.size()) - static_cast<long>(end - start);
    const auto grow = [this](std::size_t at, long by) {
        ranges_[at].end = static_cast<std::size_t>(static_cast<long>(ranges_[at].end) + by);
    };
    // The text and all elements around it change length but begin where they did, so only their
    // ends move. The stored end is changed directly, since a pending shift is added on top of it
    // either way.
    for (std::size_t at = text; at != kNone; at = nodes_[at].parent)
        grow(at, delta);
    // A text has no children, so the later indexes belong to nodes that follow it in document
    // order.
    shiftFrom(text + 1, delta);
}

// Moves every node from `first` on by `delta`, by handing over the moves still pending: only the
// nodes between the two edits are touched.
void SourceMap::shiftFrom(std::size_t first, long delta)
{
    const auto move = [this](std::size_t from, std::size_t to, long by) {
        for (std::size_t at = from; at < to && at < ranges_.size(); ++at) {
            ranges_[at].start = static_cast<std::size_t>(static_cast<long>(ranges_[at].start) + by);
            ranges_[at].end = static_cast<std::size_t>(static_cast<long>(ranges_[at].end) + by);
            ranges_[at].content = static_cast<std::size_t>(static_cast<long>(ranges_[at].content) + by);
        }
    };
    if (pendingDelta_ == 0)
        pendingFrom_ = first;
    if (first >= pendingFrom_) {
        // Pending +2 from node 5, then +3 from 8: nodes 5 to 7 take the 2 now, and 5 is pending
        // from 8.
        move(pendingFrom_, first, pendingDelta_);
        pendingFrom_ = first;
    } else {
        // The other way round, +3 from node 3 goes to nodes 3 and 4 at once, and the boundary
        // stays at 5 with 5 pending.
        move(first, pendingFrom_, delta);
    }
    pendingDelta_ += delta;
}

} // namespace fphost
