/*
 * Recognises built HTML snippets by running their builders backwards. For each kind, patternsOf
 * calls BuildSnippet with markers in place of values, and piecesOf cuts the result into literals
 * and value places. A Matcher fits a text to such a pattern by backtracking and accepts a reading
 * only if the dialog could give it and it builds the same text again. SnippetReader prepares the
 * patterns once in its constructor; read tries them in stored order, and find uses their first and
 * last literals to pick ranges of a page to hand to read.
 */
#include "snippets/snippet_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace tolvari {

namespace {

// The values a snippet is built from, as places in its text.
enum Slot : int {
    // The numbers index Matcher's bound_ array and become letters in the markers, so they start at
    // 0 without gaps and kSlotCount stays last.
    kId,
    kText,
    kCode,
    kImage,
    kRollOver,
    kClick,
    kName,
    kField,
    kValue,
    kSort,
    kLimit,
    kSize,
    kSlotCount
};

// piecesOf takes this byte for the edge of a value place wherever it stands, so neither the base
// address nor a builder's own text may hold it.
constexpr char kMarker = '\x1b';
constexpr int kImageNumberLimit = 10000;
// How far one reading may search before it gives up on a text.
constexpr int kMatchSteps = 1 << 16;
// In a page, the end of a snippet is looked for at this many occurrences of its last line,
// and this many bytes from its start.
constexpr int kEndTries = 8;
constexpr std::size_t kMaxSnippetBytes = 64 * 1024;

// Points into the given values, so the pointer lasts only as long as they do. Quick Search and
// Driven Search share kField and kValue, and the kind decides whether the box or the query holds
// them.
std::string* slotField(SnippetKind kind, SnippetValues& values, int slot)
{
    switch (slot) {
    case kId: return &values.merchantId;
    case kText: return &values.text;
    case kCode: return &values.productCode;
    case kImage: return &values.images.image;
    case kRollOver: return &values.images.rollOver;
    case kClick: return &values.images.onClick;
    case kName: return &values.imageName;
    case kField: return kind == SnippetKind::QuickSearch ? &values.box.fieldName : &values.query.field;
    case kValue: return kind == SnippetKind::QuickSearch ? &values.box.defaultValue : &values.query.value;
    case kSort: return &values.query.sortBy;
    case kLimit: return &values.query.limit;
    case kSize: return &values.box.size;
    }
    throw std::logic_error("unknown snippet slot");
}

// The values one form of a dialog uses; the optional ones leave their part out when empty.
struct FormShape {
    std::vector<int> slots;
    // A subset of slots; the position in this list is the bit that patternsOf uses for the slot.
    std::vector<int> optional;
};

FormShape shapeOf(SnippetKind kind, bool imageForm)
{
    switch (kind) {
    case SnippetKind::ViewCart:
    case SnippetKind::Search:
        if (imageForm)
            return {{kId, kImage, kRollOver, kClick, kName}, {kRollOver, kClick}};
        return {{kId, kText}, {}};
    case SnippetKind::DrivenSearch:
        if (imageForm)
            return {{kId, kField, kValue, kSort, kLimit, kImage, kRollOver, kClick, kName},
                    {kSort, kLimit, kRollOver, kClick}};
        return {{kId, kField, kValue, kSort, kLimit, kText}, {kSort, kLimit}};
    case SnippetKind::AddToCart:
        if (imageForm)
            return {{kId, kCode, kText, kImage}, {}};
        return {{kId, kCode, kText}, {}};
    case SnippetKind::QuickSearch:
        if (imageForm)
            return {{kId, kField, kValue, kSize, kImage}, {}};
        return {{kId, kField, kValue, kSize}, {}};
    case SnippetKind::QuickForm:
        if (imageForm)
            return {{kId, kImage}, {}};
        return {{kId, kText}, {}};
    }
    throw std::logic_error("unknown snippet kind");
}

// Three characters, the slot letter between two marker bytes: kCode is 2, so its letter is 'C'.
// piecesOf relies on that length.
std::string markerOf(int slot)
{
    return {kMarker, static_cast<char>('A' + slot), kMarker};
}

// A pattern is the built text split into literal pieces and value places.
struct Piece {
    std::string literal;
    int slot = -1;
};

struct Pattern {
    bool imageForm = false;
    std::vector<int> slots;
    std::vector<Piece> pieces;
};

// Walks from marker to marker: ab, the marker of kText and cd give the literal ab, slot 1 and the
// literal cd. Empty literals are not stored, so two markers in a row give two value places side by
// side.
std::vector<Piece> piecesOf(const std::string& built)
{
    std::vector<Piece> pieces;
    std::size_t at = 0;
    while (at < built.size()) {
        const auto marker = built.find(kMarker, at);
        const auto literalEnd = marker == std::string::npos ? built.size() : marker;
        if (literalEnd > at)
            pieces.push_back({built.substr(at, literalEnd - at), -1});
        if (marker == std::string::npos)
            break;
        pieces.push_back({"", built[marker + 1] - 'A'});
        at = marker + 3;
    }
    return pieces;
}

// One pattern for each choice of optional parts, those with every optional part first.
std::vector<Pattern> patternsOf(SnippetKind kind, const std::string& base, bool imageForm)
{
    const FormShape shape = shapeOf(kind, imageForm);
    // Each bit of left drops one optional part. A driven search link with a picture has four of
    // them, so 16 patterns; in its text form left = 2 drops kLimit and keeps kSort.
    const std::size_t choices = std::size_t{1} << shape.optional.size();
    std::vector<Pattern> patterns;
    for (std::size_t left = 0; left < choices; ++left) {
        SnippetValues values;
        values.imageForm = imageForm;
        std::vector<int> slots;
        for (int slot : shape.slots) {
            const auto optional = std::find(shape.optional.begin(), shape.optional.end(), slot);
            const bool absent = optional != shape.optional.end() &&
                                (left >> (optional - shape.optional.begin())) & 1;
            if (absent)
                continue;
            *slotField(kind, values, slot) = markerOf(slot);
            slots.push_back(slot);
        }
        patterns.push_back({imageForm, slots, piecesOf(BuildSnippet(kind, base, values))});
    }
    return patterns;
}

// Accepts 0 and 427 but not 0427 or 10000. Length and digits are checked before the conversion, so
// stoi gets one to four digits and cannot throw.
bool isImageNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0'))
        return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoi(std::string(digits)) < kImageNumberLimit;
}

// What a dialog's one-line text boxes can hold.
bool isOneLineEach(const SnippetValues& values)
{
    // A field added to SnippetValues has to be listed here too, or a line break in it would pass.
    const std::string* fields[] = {&values.merchantId,      &values.productCode,     &values.text,
                                   &values.images.image,    &values.images.rollOver, &values.images.onClick,
                                   &values.imageName,       &values.box.fieldName,   &values.box.defaultValue,
                                   &values.box.size,        &values.query.field,     &values.query.value,
                                   &values.query.sortBy,    &values.query.limit};
    return std::none_of(std::begin(fields), std::end(fields),
                        [](const std::string* field) { return field->find_first_of("\r\n") != std::string::npos; });
}

// What the dialog's own checks let through to its builder.
bool dialogCanBuild(SnippetKind kind, const SnippetValues& values)
{
    if (!isOneLineEach(values))
        return false;
    if (kind == SnippetKind::AddToCart && values.productCode.empty())
        return false;
    if (!values.imageForm)
        return true;
    if (values.images.image.empty())
        return false;
    // Kinds without a prefix skip the name check. For a driven search SearchImage427 fails,
    // because the name must begin with DsearchImage.
    if (const char* prefix = ImagePrefixOf(kind)) {
        const std::string_view name = values.imageName;
        return name.rfind(prefix, 0) == 0 && isImageNumber(name.substr(std::strlen(prefix)));
    }
    return true;
}

// Tries every split of the text into the pattern's pieces, in order, until one is accepted.
class Matcher {
public:
    // Keeps references and a view, so the base, the pattern and the text must outlive the matcher.
    // It serves for one run, as steps_ and bound_ are not set back at the start.
    Matcher(SnippetKind kind, const std::string& base, const Pattern& pattern, std::string_view text)
        : kind_(kind), base_(base), pattern_(pattern), text_(text)
    {
    }

    std::optional<SnippetValues> run()
    {
        if (match(0, 0))
            return accepted_;
        return std::nullopt;
    }

private:
    // The literal text a piece stands for, when it is known here: a literal, or a value
    // already read (an image name or picture that the snippet repeats).
    std::optional<std::string_view> fixedText(const Piece& piece) const
    {
        if (piece.slot < 0)
            return std::string_view(piece.literal);
        return bound_[piece.slot];
    }

    // Matches the pieces from index on against the text from at on. True means accept has stored
    // the values; false leaves the bindings as they were on entry.
    bool match(std::size_t index, std::size_t at)
    {
        // The count covers the whole search over one pattern. Once it is used up, each further
        // call fails and the pattern counts as not matching.
        if (++steps_ > kMatchSteps)
            return false;
        const auto& pieces = pattern_.pieces;
        if (index == pieces.size())
            return at == text_.size() && accept();
        const Piece& piece = pieces[index];
        if (auto fixed = fixedText(piece))
            return text_.substr(at).starts_with(*fixed) && match(index + 1, at + fixed->size());
        if (index + 1 == pieces.size())
            return bindAndMatch(piece.slot, at, text_.size(), index + 1);
        // A value can end only where the next piece begins, so that piece must be known by now: a
        // literal, or a slot bound earlier.
        const auto next = fixedText(pieces[index + 1]);
        if (!next)
            throw std::logic_error("two snippet values side by side");
        // Ends are tried from the nearest on, which is why shorter values win. With a literal &
        // after the value, the text a&b&c offers a first and then a&b.
        for (auto end = text_.find(*next, at); end != std::string_view::npos; end = text_.find(*next, end + 1))
            if (bindAndMatch(piece.slot, at, end, index + 1))
                return true;
        return false;
    }

    bool bindAndMatch(int slot, std::size_t from, std::size_t to, std::size_t next)
    {
        bound_[slot] = text_.substr(from, to - from);
        if (match(next, to))
            return true;
        // The slot must be free again before an earlier value is tried longer; left bound,
        // fixedText would hold this place to the failed reading.
        bound_[slot].reset();
        return false;
    }

    bool accept()
    {
        SnippetValues values;
        values.imageForm = pattern_.imageForm;
        for (int slot : pattern_.slots)
            *slotField(kind_, values, slot) = std::string(*bound_[slot]);
        // Rebuilding catches readings that the pieces allow but the builder would not write. An
        // optional value read as empty is one: its part stands in the text, yet the builder leaves
        // that part out.
        if (!dialogCanBuild(kind_, values) || BuildSnippet(kind_, base_, values) != text_)
            return false;
        accepted_ = std::move(values);
        return true;
    }

    SnippetKind kind_;
    const std::string& base_;
    const Pattern& pattern_;
    std::string_view text_;
    std::array<std::optional<std::string_view>, kSlotCount> bound_{};
    int steps_ = 0;
    SnippetValues accepted_;
};

constexpr std::size_t kindIndex(SnippetKind kind)
{
    return static_cast<std::size_t>(kind);
}

} // namespace

const char* ImagePrefixOf(SnippetKind kind)
{
    switch (kind) {
    case SnippetKind::ViewCart: return "ViewCartImage";
    case SnippetKind::Search: return "SearchImage";
    case SnippetKind::DrivenSearch: return "DsearchImage";
    case SnippetKind::AddToCart:
    case SnippetKind::QuickSearch:
    case SnippetKind::QuickForm: break;
    }
    return nullptr;
}

std::string BuildSnippet(SnippetKind kind, const std::string& base, const SnippetValues& v)
{
    const bool image = v.imageForm;
    switch (kind) {
    case SnippetKind::ViewCart:
        return image ? ViewCartImageLink(base, v.merchantId, v.images, v.imageName)
                     : ViewCartTextLink(base, v.merchantId, v.text);
    case SnippetKind::AddToCart:
        return image ? AddToCartImageForm(base, v.merchantId, v.productCode, v.text, v.images.image)
                     : AddToCartTextForm(base, v.merchantId, v.productCode, v.text);
    case SnippetKind::Search:
        return image ? SearchImageLink(base, v.merchantId, v.images, v.imageName)
                     : SearchTextLink(base, v.merchantId, v.text);
    case SnippetKind::QuickSearch:
        return image ? QuickSearchImageForm(base, v.merchantId, v.box, v.images.image)
                     : QuickSearchTextForm(base, v.merchantId, v.box);
    case SnippetKind::QuickForm:
        return image ? QuickFormImageForm(base, v.merchantId, v.images.image)
                     : QuickFormTextForm(base, v.merchantId, v.text);
    case SnippetKind::DrivenSearch:
        return image ? DrivenSearchImageLink(base, v.merchantId, v.query, v.images, v.imageName)
                     : DrivenSearchTextLink(base, v.merchantId, v.query, v.text);
    }
    throw std::logic_error("unknown snippet kind");
}

// One way a snippet can open, with where the base address stands in it, and the kinds that
// open so with the last lines they can end with.
struct Opening {
    std::string text;
    std::size_t anchorOffset = 0;
    std::vector<std::pair<SnippetKind, std::string>> ends;
};

struct SnippetReader::Patterns {
    std::array<std::vector<Pattern>, std::size(kSnippetKinds)> byKind;
    std::string anchor; // what a page is searched for first
    std::vector<Opening> openings;

    void addOpening(SnippetKind kind, const Pattern& pattern)
    {
        const std::string& text = pattern.pieces.front().literal;
        const auto offset = text.find(anchor);
        if (offset == std::string::npos)
            return;
        auto opening = std::find_if(openings.begin(), openings.end(), [&](const Opening& o) { return o.text == text; });
        if (opening == openings.end())
            opening = openings.insert(openings.end(), Opening{text, offset, {}});
        const std::pair<SnippetKind, std::string> end{kind, pattern.pieces.back().literal};
        if (std::find(opening->ends.begin(), opening->ends.end(), end) == opening->ends.end())
            opening->ends.push_back(end);
    }
};

SnippetReader::SnippetReader(std::string base) : base_(std::move(base)), patterns_(std::make_unique<Patterns>())
{
    // Every pattern opens with a literal that holds the base address.
    patterns_->anchor = base_.empty() ? "<" : base_;
    for (SnippetKind kind : kSnippetKinds) {
        auto& patterns = patterns_->byKind[kindIndex(kind)];
        for (bool imageForm : {false, true})
            for (auto& pattern : patternsOf(kind, base_, imageForm))
                patterns.push_back(std::move(pattern));
        for (const auto& pattern : patterns)
            patterns_->addOpening(kind, pattern);
    }
}

// Defaulted here, where Patterns is a complete type, as unique_ptr needs for deleting it.
SnippetReader::~SnippetReader() = default;
// The source is left without patterns, so read and find must not be called on it afterwards.
SnippetReader::SnippetReader(SnippetReader&&) noexcept = default;

// The first pattern that yields a reading wins, so the order set in the constructor decides
// between several possible readings.
std::optional<SnippetValues> SnippetReader::read(SnippetKind kind, std::string_view html) const
{
    for (const auto& pattern : patterns_->byKind[kindIndex(kind)])
        if (auto values = Matcher(kind, base_, pattern, html).run())
            return values;
    return std::nullopt;
}

std::vector<FoundSnippet> SnippetReader::find(std::string_view page) const
{
    const std::string& anchor = patterns_->anchor;
    struct Candidate {
        // The declared order of the members is the sort order: nearest end first, then earliest
        // start, then kind.
        std::size_t end;
        std::size_t start;
        SnippetKind kind;
        auto operator<=>(const Candidate&) const = default;
    };
    std::vector<Candidate> candidates;
    std::vector<FoundSnippet> found;
    std::size_t from = 0;
    while (from < page.size()) {
        // The anchor is never empty, because the constructor puts a single character in place of
        // an empty base address; an empty one would hit at each byte.
        const void* hit = memmem(page.data() + from, page.size() - from, anchor.data(), anchor.size());
        if (!hit)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - page.data());
        from = at + 1;

        // The kinds whose opening stands here, with the places where their snippet may end.
        candidates.clear();
        for (const auto& opening : patterns_->openings) {
            // The first test keeps the subtraction from wrapping when the hit is too near the
            // page's beginning for this opening.
            if (opening.anchorOffset > at || !page.substr(at - opening.anchorOffset).starts_with(opening.text))
                continue;
            const auto start = at - opening.anchorOffset;
            const auto limit = std::min(page.size(), start + kMaxSnippetBytes);
            for (const auto& [kind, closing] : opening.ends) {
                // Starts behind the opening, so the last line cannot overlap it. Later occurrences
                // are candidates too, because a value may itself contain the closing text and the
                // first one may then be too early.
                auto end = page.find(closing, start + opening.text.size());
                for (int tries = 0; tries < kEndTries && end != std::string_view::npos && end + closing.size() <= limit;
                     ++tries, end = page.find(closing, end + 1))
                    candidates.push_back({end + closing.size(), start, kind});
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const auto& [end, start, kind] : candidates) {
            if (auto values = read(kind, page.substr(start, end - start))) {
                found.push_back({start, end, kind, std::move(*values)});
                // Resuming at the end skips addresses inside the snippet just found, which keeps
                // them from starting another.
                from = end;
                break;
            }
        }
    }
    return found;
}

} // namespace tolvari
