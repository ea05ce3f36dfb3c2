#include "catalogue/item_file.h"

#include "platform/ansi.h"
#include "platform/fd_io.h"
#include "store/store_properties.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvari {

using fp::FileDescriptor;

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kLargePage = 2u << 20;

bool isBlankOnly(std::string_view text)
{
    return text.find_first_not_of(kBlank) == std::string_view::npos;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// The item file's bytes, as many at a time as there is room for.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    // The most bytes it gives.
    virtual std::size_t size() const = 0;
    // Fills `into` with up to `room` bytes; 0 at the end.
    virtual std::size_t read(char* into, std::size_t room) = 0;
};

namespace {

class TextSource : public ItemSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    std::size_t size() const override { return text_.size(); }
    std::size_t read(char* into, std::size_t room) override
    {
        const auto piece = text_.substr(given_, room);
        if (!piece.empty())
            std::memcpy(into, piece.data(), piece.size());
        given_ += piece.size();
        return piece.size();
    }

private:
    const std::string_view text_;
    std::size_t given_ = 0;
};

// A file that shrinks meanwhile gives what it still holds; one that grows, its first bytes.
class FileSource : public ItemSource {
public:
    explicit FileSource(const std::string& path)
        // Not blocking on a pipe; only a plain file is an item file (a folder opens like one).
        : path_(path), in_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat info {};
        if (in_.get() < 0 || ::fstat(in_.get(), &info) != 0 || !S_ISREG(info.st_mode))
            throw ItemFileUnreadable(path_);
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ > kMaxItemFileBytes)
            throw ItemFileTooLarge(path_);
    }

    std::size_t size() const override { return size_; }

    std::size_t read(char* into, std::size_t room) override
    {
        room = std::min(room, size_ - given_);
        if (room == 0)
            return 0;
        for (;;) {
            const auto got = ::read(in_.get(), into, room);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw ItemFileUnreadable(path_);
            given_ += static_cast<std::size_t>(got);
            return static_cast<std::size_t>(got);
        }
    }

private:
    const std::string path_;
    FileDescriptor in_;
    std::size_t size_ = 0;
    std::size_t given_ = 0;
};

// Writes the scratch file: small pieces gathered into one buffer, large ones written as they
// come, so that a run of unchanged lines costs one write. The text of the last opening is
// written over and what is left of it cut off at the end: its pages and blocks serve again,
// where emptying it first would free them all only to take as many anew.
class ScratchFile : public ScratchSink {
public:
    explicit ScratchFile(const std::string& path)
        : path_(path), out_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)),
          pending_(std::make_unique_for_overwrite<char[]>(kPendingSize))
    {
        if (out_.get() < 0)
            throw ScratchFileUnwritable(path_);
    }

    void write(std::string_view piece) override
    {
        if (pendingSize_ + piece.size() > kPendingSize || piece.size() >= kDirectSize)
            flush();
        if (piece.size() >= kDirectSize) {
            writeAll(piece);
            return;
        }
        std::memcpy(pending_.get() + pendingSize_, piece.data(), piece.size());
        pendingSize_ += piece.size();
    }

    void close()
    {
        flush();
        if (::ftruncate(out_.get(), static_cast<off_t>(written_)) != 0 || !out_.close())
            throw ScratchFileUnwritable(path_);
    }

private:
    static constexpr std::size_t kPendingSize = 256 * 1024;
    static constexpr std::size_t kDirectSize = 64 * 1024;

    void flush()
    {
        writeAll({pending_.get(), pendingSize_});
        pendingSize_ = 0;
    }

    void writeAll(std::string_view bytes)
    {
        if (!fp::writeAll(out_.get(), bytes))
            throw ScratchFileUnwritable(path_);
        written_ += bytes.size();
    }

    const std::string path_;
    FileDescriptor out_;
    std::unique_ptr<char[]> pending_;
    std::size_t pendingSize_ = 0;
    std::size_t written_ = 0;
};

class DiscardedText : public ScratchSink {
public:
    void write(std::string_view) override {}
};

} // namespace

// One pass over the item file's bytes, a window at a time: finds each line, sends the cleaned
// text to the scratch sink and copies each code out. Lines that the cleaning leaves as they
// are (CR LF ended, no quote to remove) go to the sink as one run.
class ItemTextCleaner {
public:
    ItemTextCleaner(ItemSource& source, const ItemFileOptions& options, ScratchSink& scratch,
                    std::size_t windowBytes)
        : source_(source), options_(options), scratch_(scratch),
          capacity_(std::max<std::size_t>(1, std::min(windowBytes, source.size()))),
          window_(std::make_unique_for_overwrite<char[]>(capacity_)),
          codes_(CodeBytes(source.size()), options.separator.value_or('\0'))
    {
    }

    ProductCodes run() &&
    {
        if (options_.removeHeader)
            if (const auto header = nextLine())
                pos_ = header->next;
        runStart_ = pos_;
        while (const auto line = nextLine()) {
            const bool quoted = options_.removeQuotes && holdsQuote(line->end);
            if (!line->crLf || quoted) {
                flushRun();
                writeCleaned(line->end, quoted);
            }
            if (options_.separator)
                noteCode(line->end, quoted);
            pos_ = line->next;
            if (!line->crLf || quoted)
                runStart_ = pos_;
        }
        flushRun();
        scratch_.write(kLineEnd);
        return std::move(codes_);
    }

private:
    struct Line {
        std::size_t end;  // first byte after the line's text
        std::size_t next; // first byte of the next line
        bool crLf;        // ended by CR LF, as the scratch file ends it
    };

    // The line at the current place, the window moved on as far as it needs; none at the end.
    std::optional<Line> nextLine()
    {
        for (;;) {
            if (const auto line = lineInWindow())
                return line;
            if (!moveWindowOn())
                return std::nullopt;
        }
    }

    // The line at the current place when the window holds all of it, its line end too.
    std::optional<Line> lineInWindow()
    {
        const std::size_t end = std::min(nextOf('\r', nextCr_), nextOf('\n', nextLf_));
        if (end == end_) {
            if (!atEnd_ || pos_ == end_)
                return std::nullopt;
            return Line{end, end, false};
        }
        if (window_[end] == '\r') {
            if (end + 1 == end_ && !atEnd_)
                return std::nullopt; // its LF may come with the next bytes
            if (end + 1 < end_ && window_[end + 1] == '\n')
                return Line{end, end + 2, true};
        }
        return Line{end, end + 1, false};
    }

    // Sends on the run so far, keeps the unfinished line at the window's start and fills the
    // rest; false when the file has no more.
    bool moveWindowOn()
    {
        if (atEnd_)
            return false;
        flushRun();
        const std::size_t kept = end_ - pos_;
        if (kept == capacity_ && capacity_ >= source_.size()) {
            atEnd_ = true; // the whole file is in the window
            return true;
        }
        if (kept == capacity_)
            widen(std::min(2 * capacity_, source_.size()));
        std::memmove(window_.get(), window_.get() + pos_, kept);
        end_ = kept;
        pos_ = runStart_ = 0;
        nextCr_ = nextLf_ = nextQuote_ = kUnknown;
        const std::size_t got = source_.read(window_.get() + end_, capacity_ - end_);
        end_ += got;
        atEnd_ = got == 0;
        return true;
    }

    void widen(std::size_t capacity)
    {
        auto wider = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(wider.get(), window_.get(), end_);
        window_ = std::move(wider);
        capacity_ = capacity;
    }

    // The next `wanted` at or after the current line, found again only once passed; the end
    // of the window when it holds none.
    std::size_t nextOf(char wanted, std::size_t& cached) const
    {
        if (cached < pos_ || cached == kUnknown) {
            const auto* found = static_cast<const char*>(std::memchr(window_.get() + pos_, wanted, end_ - pos_));
            cached = found ? static_cast<std::size_t>(found - window_.get()) : end_;
        }
        return cached;
    }

    bool holdsQuote(std::size_t lineEnd) { return nextOf(kQuote, nextQuote_) < lineEnd; }

    void flushRun()
    {
        if (pos_ > runStart_)
            scratch_.write({window_.get() + runStart_, pos_ - runStart_});
    }

    void writeCleaned(std::size_t lineEnd, bool quoted)
    {
        std::string_view text(window_.get() + pos_, lineEnd - pos_);
        if (quoted)
            for (auto quote = text.find(kQuote); quote != std::string_view::npos; quote = text.find(kQuote)) {
                scratch_.write(text.substr(0, quote));
                text.remove_prefix(quote + 1);
            }
        scratch_.write(text);
        scratch_.write(kLineEnd);
    }

    // The code is the text before the line's first separator, without its quotes when they
    // are removed.
    void noteCode(std::size_t lineEnd, bool quoted)
    {
        const char separator = *options_.separator;
        const char* const start = window_.get() + pos_;
        const auto* cut = static_cast<const char*>(std::memchr(start, separator, lineEnd - pos_));
        if (!cut)
            return;
        char* const code = codes_.next();
        char* const end = quoted ? std::remove_copy(start, cut, code, kQuote) : std::copy(start, cut, code);
        if (!isBlankOnly({code, static_cast<std::size_t>(end - code)}))
            codes_.keep(end);
    }

    static constexpr std::size_t kUnknown = SIZE_MAX;

    ItemSource& source_;
    const ItemFileOptions& options_;
    ScratchSink& scratch_;
    std::size_t capacity_;
    std::unique_ptr<char[]> window_;
    ProductCodes codes_;
    std::size_t end_ = 0; // bytes in the window
    bool atEnd_ = false;  // no more bytes after the window's
    std::size_t pos_ = 0;
    std::size_t runStart_ = 0;
    std::size_t nextCr_ = kUnknown;
    std::size_t nextLf_ = kUnknown;
    std::size_t nextQuote_ = kUnknown;
};

namespace {

std::size_t roundUp(std::size_t size, std::size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

// The first large page's worth stays in small pages: the codes of most item files fit in it,
// and the kernel may compact memory for milliseconds to find a large page, far longer than
// the small page faults it would spare.
void askForLargePagesAfterTheFirst(char* data, std::size_t capacity)
{
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const auto from = roundUp(first + kLargePage, kLargePage);
    if (from < first + capacity)
        ::madvise(reinterpret_cast<void*>(from), first + capacity - from, MADV_HUGEPAGE);
}

} // namespace

CodeBytes::CodeBytes(std::size_t capacity)
    : capacity_(roundUp(capacity, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))))
{
    if (capacity_ == 0)
        return;
    void* memory = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char*>(memory);
    askForLargePagesAfterTheFirst(data_, capacity_);
}

CodeBytes::~CodeBytes()
{
    if (data_)
        ::munmap(data_, capacity_);
}

void ProductCodes::keep(char* end)
{
    *end = separator_;
    const auto start = static_cast<std::uint32_t>(next() - bytes_.data());
    bytes_.resize(static_cast<std::size_t>(end + 1 - bytes_.data()));
    add(start);
}

void ProductCodes::add(std::uint32_t start)
{
    if (size_ % kCheckpointEvery == 0) {
        checkpoints_.push_back({start, static_cast<std::uint32_t>(steps_.size())});
    } else {
        // Seven bits a byte, the high bit set on every byte but the last.
        for (std::uint32_t step = start - lastStart_;; step >>= 7) {
            const auto low = static_cast<std::uint8_t>(step & 0x7F);
            if (step < 0x80) {
                steps_.push_back(low);
                break;
            }
            steps_.push_back(low | 0x80);
        }
    }
    lastStart_ = start;
    ++size_;
}

std::uint32_t ProductCodes::start(std::size_t index) const
{
    const Checkpoint& checkpoint = checkpoints_[index / kCheckpointEvery];
    std::uint32_t start = checkpoint.start;
    std::size_t at = checkpoint.stepsAt;
    for (std::size_t i = 0; i < index % kCheckpointEvery; ++i) {
        std::uint32_t step = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = steps_[at++];
            step |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (byte < 0x80)
                break;
        }
        start += step;
    }
    return start;
}

std::string_view ProductCodes::operator[](std::size_t index) const
{
    const std::uint32_t offset = start(index);
    const char* code = bytes_.data() + offset;
    const auto* end = static_cast<const char*>(std::memchr(code, separator_, bytes_.size() - offset));
    return {code, static_cast<std::size_t>(end - code)};
}

std::string ProductCodes::text(std::size_t index) const
{
    const std::string_view code = (*this)[index];
    return isAscii(code) ? std::string(code) : fp::ansiToUtf8(code);
}

std::optional<char> ItemSeparator(std::string_view typeName)
{
    if (typeName == store::kTypeTab)
        return '\t';
    if (typeName == store::kTypeSemicolon)
        return ';';
    if (typeName == store::kTypeComma)
        return ',';
    return std::nullopt;
}

ProductCodes CleanItemText(std::string_view itemBytes, const ItemFileOptions& options,
                           ScratchSink& scratch, std::size_t windowBytes)
{
    TextSource source(itemBytes);
    return ItemTextCleaner(source, options, scratch, windowBytes).run();
}

ProductCodes LoadProductCodes(const std::string& itemFile, const ItemFileOptions& options,
                              const std::string& scratchFile)
{
    FileSource source(itemFile);
    ScratchFile scratch(scratchFile);
    try {
        auto codes = ItemTextCleaner(source, options, scratch, kItemWindowBytes).run();
        scratch.close();
        return codes;
    } catch (const std::bad_alloc&) {
        throw ItemFileTooLarge(itemFile);
    }
}

ProductCodes ReadProductCodes(const std::string& itemFile, const ItemFileOptions& options)
{
    FileSource source(itemFile);
    DiscardedText discarded;
    try {
        return ItemTextCleaner(source, options, discarded, kItemWindowBytes).run();
    } catch (const std::bad_alloc&) {
        throw ItemFileTooLarge(itemFile);
    }
}

} // namespace tolvari
