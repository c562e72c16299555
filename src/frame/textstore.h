#pragma once
// The texts of an object column held compactly, as a text reader makes them: a table of
// UTF-8 texts (blocks of bytes, each text one entry) and one 4-byte code per cell into
// it, -1 for a missing cell (NaN). A text that repeats is held once where its builder
// met it again. A store never changes once made; stores made from it by take, filter
// and slice share its table, so they can be read from any thread.
#include "frame/array.h"
#include "frame/scalar.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::frame {

namespace detail {
// Pages mapped for a block of their own from kMappedBytes on, given back whole when the
// block goes; smaller blocks come from the heap. The blocks of a text column are filled
// on the reader's threads and let go (with the table) on another: from the heap they
// would stay with the allocator's arena of the thread that made them, where the next
// reading's threads, dealt other rows, do not take them up again. The length mapped is
// kept in front of the block, so that trimMapped can give back the pages past what the
// block holds (the block's capacity then says more than there is: nothing writes there).
void *allocateMapped(size_t bytes);
void freeMapped(void *p, size_t bytes) noexcept;
void trimMapped(void *p, size_t used) noexcept;
inline constexpr size_t kMappedBytes = size_t(16) << 10;
template <class T> struct MappedAllocator {
    using value_type = T;
    MappedAllocator() noexcept = default;
    template <class U> MappedAllocator(const MappedAllocator<U> &) noexcept {}
    T *allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        return static_cast<T *>(bytes >= kMappedBytes ? allocateMapped(bytes) : ::operator new(bytes));
    }
    void deallocate(T *p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kMappedBytes)
            freeMapped(p, bytes);
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const MappedAllocator<U> &) const noexcept { return true; }
};
} // namespace detail

class TextStore {
public:
    // Entry e of a block is bytes[ends[e - 1], ends[e]) (from 0 for the first).
    struct Block {
        std::basic_string<char, std::char_traits<char>, detail::MappedAllocator<char>> bytes;
        std::vector<std::uint64_t, detail::MappedAllocator<std::uint64_t>> ends;
    };
    // The blocks one after another: the entries of block b are codes firsts[b] on.
    class Table {
    public:
        explicit Table(std::vector<Block> blocks);
        std::int64_t count() const { return firsts_.back(); }
        std::string_view text(std::int32_t code) const;
        std::int64_t firstOf(size_t block) const { return firsts_[block]; }

    private:
        std::vector<Block> blocks_;
        std::vector<std::int64_t> firsts_;   // one more than the blocks: the end
    };

    // Gives back the pages of a block's mapped storage past what it holds (a block
    // sized for the most its run could take).
    static void trim(Block &block) noexcept;

    // Codes must lie in [-1, table->count()) (ValueError otherwise).
    TextStore(std::shared_ptr<const Table> table, Array<std::int32_t> codes);

    std::int64_t size() const { return std::int64_t(codes_.size()); }
    bool isna(std::int64_t i) const { return codes_[size_t(i)] < 0; }
    bool hasMissing() const;
    // The text of a cell that is not missing.
    std::string_view text(std::int64_t i) const { return table_->text(codes_[size_t(i)]); }
    // The cell as the object column holds it: a text, or NaN.
    Scalar at(std::int64_t i) const;
    // Cells one by one the same (missing where the other is missing, same texts).
    bool sameCells(const TextStore &o) const;

    const Array<std::int32_t> &codes() const { return codes_; }
    const std::shared_ptr<const Table> &table() const { return table_; }
    // A store of other codes into the same table.
    TextStore withCodes(Array<std::int32_t> codes) const { return TextStore(table_, std::move(codes), Trusted{}); }

    // Every cell as a Scalar; the cells of one entry share one QString. Long columns are
    // made on several threads.
    std::vector<Scalar> toScalars() const;

private:
    struct Trusted {};
    TextStore(std::shared_ptr<const Table> table, Array<std::int32_t> codes, Trusted)
        : table_(std::move(table)), codes_(std::move(codes))
    {
    }

    std::shared_ptr<const Table> table_;
    Array<std::int32_t> codes_;
};

// Collects one run of cells' texts into a block of a store's table. A text met again is
// given the entry it had while the look-up pays: after the first 4096 new texts, a
// builder that met fewer repeats than new texts stops looking them up (a column of
// distinct texts costs no table), and the table never grows past 65536 texts.
class TextBlockBuilder {
public:
    TextBlockBuilder();
    // How many texts the block is to take at most (the cells of a run), so that a
    // block of distinct texts is sized once it is known to be one, instead of growing
    // by doubling (each step a copy, and the memory it leaves behind).
    void expect(size_t texts) { expected_ = texts; }
    // Room for a whole run taken now: at most `bytes` of texts and `texts` entries (the
    // thread that sizes the builders is then the one whose memory the blocks are).
    void reserveRun(size_t bytes, size_t texts);
    // The entry of this text in the block (from 0).
    std::int32_t add(std::string_view text);
    std::int64_t count() const { return std::int64_t(block_.ends.size()); }
    // The block, trimmed to its size; the builder is empty afterwards.
    TextStore::Block finish();

private:
    std::string_view entry(std::int32_t e) const;
    std::int32_t append(std::string_view text);
    void grow();

    static constexpr size_t kTrial = 4096;
    static constexpr size_t kSizeFrom = size_t(16) << 10;
    static constexpr size_t kMaxEntries = 65536;
    TextStore::Block block_;
    std::vector<std::int32_t> slots_;   // open addressing, -1 free
    size_t held_ = 0, hits_ = 0, misses_ = 0, expected_ = 0, cells_ = 0;
    bool looking_ = true, sized_ = false;
};

} // namespace velmora::frame
