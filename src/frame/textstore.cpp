#include "frame/textstore.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <new>

#include <sys/mman.h>

namespace velmora::frame {

namespace detail {

namespace {
constexpr size_t kHead = 64;   // the mapped length, in front of the block
size_t pageBytes()
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}
size_t roundUp(size_t bytes) { return (bytes + pageBytes() - 1) / pageBytes() * pageBytes(); }
} // namespace

void *allocateMapped(size_t bytes)
{
    const size_t length = roundUp(bytes + kHead);
    void *p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    *static_cast<size_t *>(p) = length;
    return static_cast<char *>(p) + kHead;
}

void freeMapped(void *p, size_t) noexcept
{
    char *base = static_cast<char *>(p) - kHead;
    ::munmap(base, *reinterpret_cast<size_t *>(base));
}

void trimMapped(void *p, size_t used) noexcept
{
    char *base = static_cast<char *>(p) - kHead;
    size_t &length = *reinterpret_cast<size_t *>(base);
    const size_t keep = roundUp(used + kHead);
    if (keep < length) {
        ::munmap(base + keep, length - keep);
        length = keep;
    }
}

} // namespace detail

TextStore::Table::Table(std::vector<Block> blocks) : blocks_(std::move(blocks))
{
    firsts_.reserve(blocks_.size() + 1);
    std::int64_t at = 0;
    for (const Block &b : blocks_) {
        firsts_.push_back(at);
        at += std::int64_t(b.ends.size());
    }
    firsts_.push_back(at);
}

std::string_view TextStore::Table::text(std::int32_t code) const
{
    // The block holding the code: the last one starting at or before it (blocks
    // without entries share their start with the next one, and are passed over).
    const auto it = std::upper_bound(firsts_.begin(), firsts_.end() - 1, std::int64_t(code));
    const size_t b = size_t(it - firsts_.begin()) - 1;
    const Block &block = blocks_[b];
    const size_t e = size_t(code - firsts_[b]);
    const size_t begin = e == 0 ? 0 : size_t(block.ends[e - 1]);
    return std::string_view(block.bytes.data() + begin, size_t(block.ends[e]) - begin);
}

TextStore::TextStore(std::shared_ptr<const Table> table, Array<std::int32_t> codes)
    : table_(std::move(table)), codes_(std::move(codes))
{
    if (!table_)
        throw ValueError(QStringLiteral("a text store needs a table of texts"));
    const auto [lo, hi] = std::minmax_element(codes_.begin(), codes_.end());
    if (!codes_.empty() && (*lo < -1 || *hi >= table_->count()))
        throw ValueError(QStringLiteral("a text code lies outside the table of %1 texts").arg(table_->count()));
}

bool TextStore::hasMissing() const
{
    return std::any_of(codes_.begin(), codes_.end(), [](std::int32_t c) { return c < 0; });
}

Scalar TextStore::at(std::int64_t i) const
{
    const std::int32_t c = codes_[size_t(i)];
    if (c < 0)
        return Scalar::nan();
    const std::string_view t = table_->text(c);
    return Scalar(QString::fromUtf8(t.data(), qsizetype(t.size())));
}

bool TextStore::sameCells(const TextStore &o) const
{
    if (size() != o.size())
        return false;
    const bool oneTable = table_ == o.table_;
    for (size_t i = 0; i < codes_.size(); ++i) {
        const std::int32_t a = codes_[i], b = o.codes_[i];
        if (a == b && (oneTable || a < 0))
            continue;
        if (a < 0 || b < 0 || table_->text(a) != o.table_->text(b))
            return false;
    }
    return true;
}

std::vector<Scalar> TextStore::toScalars() const
{
    const size_t n = codes_.size();
    const std::int32_t *codes = codes_.data();
    auto text = [this](std::int32_t c) {
        const std::string_view t = table_->text(c);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    const auto rows = detail::workChunks(std::int64_t(n), detail::kObjectRowsPerThread);
    std::vector<Scalar> out = detail::sizedVector<Scalar>(n, rows);
    Scalar *cells = out.data();
    const std::int64_t count = table_->count();
    if (count > 2 * std::int64_t(n)) {
        // Few of the table's texts are used: each cell gets its own.
        detail::forEachChunk(rows, [&](size_t, std::int64_t b, std::int64_t e) {
            for (std::int64_t i = b; i < e; ++i)
                cells[i] = codes[i] < 0 ? Scalar::nan() : Scalar(text(codes[i]));
        });
        return out;
    }
    std::vector<QString> made(static_cast<size_t>(count));
    detail::forEachChunk(detail::workChunks(count, detail::kObjectRowsPerThread),
                         [&](size_t, std::int64_t b, std::int64_t e) {
                             for (std::int64_t c = b; c < e; ++c)
                                 made[size_t(c)] = text(std::int32_t(c));
                         });
    const Scalar missing = Scalar::nan();
    detail::forEachChunk(rows, [&](size_t, std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i)
            cells[i] = codes[i] < 0 ? missing : Scalar(made[size_t(codes[i])]);
    });
    // The texts no cell took are let go on several threads too.
    detail::forEachChunk(detail::workChunks(count, detail::kObjectRowsPerThread),
                         [&](size_t, std::int64_t b, std::int64_t e) {
                             for (std::int64_t c = b; c < e; ++c)
                                 made[size_t(c)] = QString();
                         });
    return out;
}

// ---- builder -----------------------------------------------------------------------

TextBlockBuilder::TextBlockBuilder() = default;

void TextBlockBuilder::reserveRun(size_t bytes, size_t texts)
{
    block_.bytes.reserve(bytes);
    block_.ends.reserve(texts);
    expected_ = texts;
    sized_ = true;
}

void TextStore::trim(Block &block) noexcept
{
    if (block.bytes.capacity() + 1 >= detail::kMappedBytes)
        detail::trimMapped(block.bytes.data(), block.bytes.size() + 1);
    if (block.ends.capacity() * sizeof(std::uint64_t) >= detail::kMappedBytes)
        detail::trimMapped(block.ends.data(), block.ends.size() * sizeof(std::uint64_t));
}

std::string_view TextBlockBuilder::entry(std::int32_t e) const
{
    const size_t begin = e == 0 ? 0 : size_t(block_.ends[size_t(e) - 1]);
    return std::string_view(block_.bytes.data() + begin, size_t(block_.ends[size_t(e)]) - begin);
}

std::int32_t TextBlockBuilder::append(std::string_view text)
{
    // Once the block passes kSizeFrom bytes it is sized for the rest of its run at the
    // rates so far (an eighth more), so that it does not grow by doubling, each step a
    // copy and a block let go.
    if (!sized_ && expected_ > cells_ && block_.bytes.size() + text.size() >= kSizeFrom) {
        sized_ = true;
        const size_t rest = expected_ - cells_;
        const size_t bytes = block_.bytes.size() + text.size(), entries = block_.ends.size() + 1;
        block_.bytes.reserve(bytes + bytes * rest / cells_ * 9 / 8 + 256);
        block_.ends.reserve(entries + entries * rest / cells_ * 9 / 8 + 16);
    }
    block_.bytes.append(text);
    block_.ends.push_back(block_.bytes.size());
    return std::int32_t(block_.ends.size() - 1);
}

void TextBlockBuilder::grow()
{
    std::vector<std::int32_t> wider(slots_.size() * 2, -1);
    const size_t mask = wider.size() - 1;
    for (const std::int32_t e : slots_) {
        if (e < 0)
            continue;
        size_t p = std::hash<std::string_view>()(entry(e)) & mask;
        while (wider[p] >= 0)
            p = (p + 1) & mask;
        wider[p] = e;
    }
    slots_.swap(wider);
}

std::int32_t TextBlockBuilder::add(std::string_view text)
{
    ++cells_;
    if (!looking_)
        return append(text);
    // The look-up table is made by the first text (a builder may take none).
    if (slots_.empty())
        slots_.assign(1024, -1);
    const size_t mask = slots_.size() - 1;
    size_t p = std::hash<std::string_view>()(text) & mask;
    for (; slots_[p] >= 0; p = (p + 1) & mask) {
        if (entry(slots_[p]) == text) {
            ++hits_;
            return slots_[p];
        }
    }
    const std::int32_t e = append(text);
    if (++misses_ >= kTrial && hits_ < misses_) {
        looking_ = false;
        std::vector<std::int32_t>().swap(slots_);
        // Mostly distinct texts from here on: room for the rest of the run at the mean
        // length so far (and a sixteenth more), taken once.
        const size_t seen = hits_ + misses_;
        if (expected_ > seen) {
            const size_t rest = expected_ - seen;
            block_.ends.reserve(block_.ends.size() + rest);
            const size_t mean = (block_.bytes.size() + misses_ - 1) / misses_;
            block_.bytes.reserve(block_.bytes.size() + rest * mean + rest * mean / 16 + 64);
        }
        return e;
    }
    if (held_ < kMaxEntries) {
        slots_[p] = e;
        if (++held_ * 2 > slots_.size())
            grow();
    }
    return e;
}

TextStore::Block TextBlockBuilder::finish()
{
    TextStore::Block b = std::move(block_);
    // Trimmed when more than an eighth is spare (a copy); the spare pages of a block
    // sized for its run were never written, and mapped storage is trimmed in place
    // (TextStore::trim).
    if (b.bytes.capacity() + 1 < detail::kMappedBytes && b.bytes.capacity() - b.bytes.size() > b.bytes.size() / 8 + 4096)
        b.bytes.shrink_to_fit();
    if (b.ends.capacity() * sizeof(std::uint64_t) < detail::kMappedBytes
        && b.ends.capacity() - b.ends.size() > b.ends.size() / 8 + 512)
        b.ends.shrink_to_fit();
    block_ = {};
    std::vector<std::int32_t>().swap(slots_);
    held_ = hits_ = misses_ = expected_ = cells_ = 0;
    sized_ = false;
    looking_ = true;
    return b;
}

} // namespace velmora::frame
