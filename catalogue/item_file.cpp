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

// Closes the descriptor when the operation ends, however it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failed close is seen; false when it failed.
    bool close()
    {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The whole item file in one buffer of its size, not filled before the read fills it.
ItemBytes readItemFile(const std::string& path)
{
    // Not blocking on a pipe; only a plain file is an item file (a folder opens like one).
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw ItemFileUnreadable(path);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > kMaxItemFileBytes)
        throw ItemFileTooLarge(path);
    ItemBytes buffer;
    try {
        buffer = ItemBytes(size);
    } catch (const std::bad_alloc&) {
        throw ItemFileTooLarge(path);
    }
    // A file that shrinks meanwhile gives what it still holds; one that grows, its first bytes.
    std::size_t filled = 0;
    while (filled < size) {
        const auto got = ::read(in.get(), buffer.data() + filled, size - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ItemFileUnreadable(path);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    buffer.resize(filled);
    return buffer;
}

// Writes the scratch file: small pieces gathered into one buffer, large ones written as they
// come, so that a run of unchanged lines costs one write.
class ScratchFile : public ScratchSink {
public:
    explicit ScratchFile(const std::string& path)
        : path_(path), out_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)),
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
        if (!out_.close())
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
    }

    const std::string path_;
    FileDescriptor out_;
    std::unique_ptr<char[]> pending_;
    std::size_t pendingSize_ = 0;
};

} // namespace

// One pass over the item file's bytes: finds each line, sends the cleaned text to the scratch
// sink and notes where each code starts. Lines that the cleaning leaves as they are (CR LF
// ended, no quote to remove) go to the sink as one run.
class ItemTextCleaner {
public:
    ItemTextCleaner(ItemBytes bytes, const ItemFileOptions& options, ScratchSink& scratch)
        : data_(bytes.data()), size_(bytes.size()), options_(options), scratch_(scratch),
          codes_(std::move(bytes), options.separator.value_or('\0'))
    {
    }

    ProductCodes run() &&
    {
        if (options_.removeHeader && pos_ < size_)
            pos_ = nextLine().next;
        runStart_ = pos_;
        while (pos_ < size_) {
            const Line line = nextLine();
            const bool quoted = options_.removeQuotes && holdsQuote(line.end);
            if (!line.crLf || quoted) {
                flushRun();
                writeCleaned(line.end, quoted);
            }
            if (options_.separator)
                noteCode(line.end, quoted);
            pos_ = line.next;
            if (!line.crLf || quoted)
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

    // The next `wanted` at or after the current line, found again only once passed; the end
    // of the text when there is none.
    std::size_t nextOf(char wanted, std::size_t& cached) const
    {
        if (cached < pos_ || cached == kUnknown) {
            const auto* found = static_cast<const char*>(std::memchr(data_ + pos_, wanted, size_ - pos_));
            cached = found ? static_cast<std::size_t>(found - data_) : size_;
        }
        return cached;
    }

    Line nextLine()
    {
        const std::size_t end = std::min(nextOf('\r', nextCr_), nextOf('\n', nextLf_));
        if (end == size_)
            return {end, end, false};
        if (data_[end] == '\r' && end + 1 < size_ && data_[end + 1] == '\n')
            return {end, end + 2, true};
        return {end, end + 1, false};
    }

    bool holdsQuote(std::size_t lineEnd) { return nextOf(kQuote, nextQuote_) < lineEnd; }

    void flushRun()
    {
        if (pos_ > runStart_)
            scratch_.write({data_ + runStart_, pos_ - runStart_});
    }

    void writeCleaned(std::size_t lineEnd, bool quoted)
    {
        std::string_view text(data_ + pos_, lineEnd - pos_);
        if (quoted)
            for (auto quote = text.find(kQuote); quote != std::string_view::npos; quote = text.find(kQuote)) {
                scratch_.write(text.substr(0, quote));
                text.remove_prefix(quote + 1);
            }
        scratch_.write(text);
        scratch_.write(kLineEnd);
    }

    // The code is the text before the line's first separator. Without its quotes it is moved
    // to the line's start and followed by the separator again, so that it still ends there.
    void noteCode(std::size_t lineEnd, bool quoted)
    {
        const char separator = *options_.separator;
        auto* cut = static_cast<char*>(std::memchr(data_ + pos_, separator, lineEnd - pos_));
        if (!cut)
            return;
        char* const start = data_ + pos_;
        char* end = cut;
        if (quoted) {
            end = std::remove(start, cut, kQuote);
            *end = separator;
        }
        if (!isBlankOnly({start, static_cast<std::size_t>(end - start)}))
            codes_.add(static_cast<std::uint32_t>(pos_));
    }

    static constexpr std::size_t kUnknown = SIZE_MAX;

    char* const data_;
    const std::size_t size_;
    const ItemFileOptions& options_;
    ScratchSink& scratch_;
    ProductCodes codes_;
    std::size_t pos_ = 0;
    std::size_t runStart_ = 0;
    std::size_t nextCr_ = kUnknown;
    std::size_t nextLf_ = kUnknown;
    std::size_t nextQuote_ = kUnknown;
};

namespace {

// A buffer smaller than a large page asks for none: the kernel may compact memory for
// milliseconds to find one, far longer than the few small page faults it would spare.
std::size_t bufferCapacity(std::size_t size)
{
    const auto unit = size < kLargePage ? static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : kLargePage;
    return (size + unit - 1) / unit * unit;
}

} // namespace

ItemBytes::ItemBytes(std::size_t size) : capacity_(bufferCapacity(size)), size_(size)
{
    if (capacity_ == 0)
        return;
    void* memory = ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Only a hint: without large pages the memory is the same, in small pages.
    if (capacity_ >= kLargePage)
        ::madvise(memory, capacity_, MADV_HUGEPAGE);
    data_ = static_cast<char*>(memory);
}

ItemBytes::~ItemBytes()
{
    if (data_)
        ::munmap(data_, capacity_);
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
                           ScratchSink& scratch)
{
    ItemBytes bytes(itemBytes.size());
    if (!itemBytes.empty())
        std::memcpy(bytes.data(), itemBytes.data(), itemBytes.size());
    return ItemTextCleaner(std::move(bytes), options, scratch).run();
}

ProductCodes LoadProductCodes(const std::string& itemFile, const ItemFileOptions& options,
                              const std::string& scratchFile)
{
    ItemBytes bytes = readItemFile(itemFile);
    ScratchFile scratch(scratchFile);
    auto codes = ItemTextCleaner(std::move(bytes), options, scratch).run();
    scratch.close();
    return codes;
}

} // namespace tolvari
