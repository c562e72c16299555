#pragma once
// An owning array of plain values (numbers, bools, codes), as the plain columns hold them.
// It reads and changes like a std::vector (resize, the sizing constructors and assign
// value-initialise, i.e. write zeros), with two additions:
//  - Array<T>::unwritten(n) makes n entries without writing them, so that the threads
//    that fill a large array also fault its pages in, each on the ranges it writes
//    (large ones go into memory advised to take huge pages);
//  - an Array made from a std::vector<T>&& adopts that vector's buffer as it is (no copy,
//    however long), and hands it back when moved out as a vector (std::move(a).toVector()).
// A copy is always a buffer of its own.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::frame {

namespace detail {
// A block for `bytes` of an array, unwritten: `block` is what freeArrayBlock takes back
// (with the same `bytes`), `data` where the entries go. From kKeptArrayBytes on, the
// block is a mapping of its own, and a block freed is kept for a while to be used again
// (its pages already there; see array.cpp); from kLargeArrayBytes on, `data` starts on
// a 2 MiB boundary and the block spans whole 2 MiB pages advised to take huge pages.
// std::bad_alloc when there is no memory.
inline constexpr size_t kKeptArrayBytes = size_t(128) << 10;
inline constexpr size_t kLargeArrayBytes = size_t(4) << 20;
struct ArrayBlock {
    void *block;
    void *data;
};
ArrayBlock allocateArrayBlock(size_t bytes);
void freeArrayBlock(void *block, size_t bytes) noexcept;
// The bytes of freed large blocks kept for use again, and giving them all back.
size_t keptArrayBytes();
void releaseKeptArrays();
} // namespace detail

template <class T> class Array {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "Array holds plain values only");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using pointer = T *;
    using const_pointer = const T *;
    using iterator = T *;
    using const_iterator = const T *;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    Array() noexcept = default;
    explicit Array(size_t n) { growTo(n, true); }
    Array(size_t n, const T &value)
    {
        growTo(n, false);
        std::fill_n(data_, n, value);
    }
    Array(std::initializer_list<T> values) : Array(values.begin(), values.end()) {}
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    Array(It first, It last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag, typename std::iterator_traits<It>::iterator_category>) {
            const size_t n = size_t(std::distance(first, last));
            growTo(n, false);
            std::copy(first, last, data_);
        } else {
            for (; first != last; ++first) push_back(*first);
        }
    }
    // Adopts the vector's buffer (no copy).
    Array(std::vector<T> &&v) noexcept : adopted_(std::move(v)) { syncAdopted(); }
    // A copy of the vector.
    Array(const std::vector<T> &v) : Array(v.begin(), v.end()) {}

    Array(const Array &o) : Array(o.begin(), o.end()) {}
    Array(Array &&o) noexcept { take(std::move(o)); }
    Array &operator=(const Array &o)
    {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    Array &operator=(Array &&o) noexcept
    {
        if (this != &o) {
            release();
            take(std::move(o));
        }
        return *this;
    }
    Array &operator=(std::vector<T> &&v) noexcept
    {
        release();
        adopted_ = std::move(v);
        syncAdopted();
        return *this;
    }
    Array &operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }
    ~Array() { release(); }

    // n entries left unwritten: whoever makes it writes every entry before reading it.
    static Array unwritten(size_t n)
    {
        Array a;
        a.growTo(n, false);
        return a;
    }

    // The entries' bytes, as they are, as an Array of another plain type of the same
    // size: the storage is handed over (a copy only for an adopted vector); this Array
    // is left empty.
    template <class U> Array<U> recast() &&
    {
        static_assert(sizeof(U) == sizeof(T) && alignof(U) <= alignof(T), "a type of the same size");
        Array<U> out;
        if (isAdopted()) {
            out = Array<U>::unwritten(size_);
            if (size_) std::memcpy(static_cast<void *>(out.data()), data_, size_ * sizeof(T));
            release();
            return out;
        }
        out.block_ = block_;
        out.data_ = reinterpret_cast<U *>(data_);
        out.size_ = size_;
        out.capacity_ = capacity_;
        block_ = nullptr;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

    T *data() noexcept { return data_; }
    const T *data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return isAdopted() ? adopted_.capacity() : capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    T &operator[](size_t i) noexcept { return data_[i]; }
    const T &operator[](size_t i) const noexcept { return data_[i]; }
    T &at(size_t i)
    {
        if (i >= size_) throw std::out_of_range("Array::at");
        return data_[i];
    }
    const T &at(size_t i) const
    {
        if (i >= size_) throw std::out_of_range("Array::at");
        return data_[i];
    }
    T &front() noexcept { return data_[0]; }
    const T &front() const noexcept { return data_[0]; }
    T &back() noexcept { return data_[size_ - 1]; }
    const T &back() const noexcept { return data_[size_ - 1]; }

    iterator begin() noexcept { return data_; }
    iterator end() noexcept { return data_ + size_; }
    const_iterator begin() const noexcept { return data_; }
    const_iterator end() const noexcept { return data_ + size_; }
    const_iterator cbegin() const noexcept { return data_; }
    const_iterator cend() const noexcept { return data_ + size_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    void reserve(size_t n)
    {
        if (isAdopted()) {
            adopted_.reserve(n);
            syncAdopted();
        } else if (n > capacity_) {
            reallocate(n);
        }
    }
    void resize(size_t n) { resizeFilled(n, T{}); }
    void resize(size_t n, const T &value) { resizeFilled(n, value); }
    void push_back(const T &value)
    {
        if (isAdopted()) {
            adopted_.push_back(value);
            syncAdopted();
            return;
        }
        if (size_ == capacity_) {
            const T copy = value;   // value may live in this array
            reallocate(std::max<size_t>(capacity_ * 2, 8));
            data_[size_++] = copy;
        } else {
            data_[size_++] = value;
        }
    }
    void emplace_back(const T &value) { push_back(value); }
    void pop_back() noexcept
    {
        if (isAdopted()) {
            adopted_.pop_back();
            syncAdopted();
        } else {
            --size_;
        }
    }
    void clear() noexcept
    {
        if (isAdopted()) adopted_.clear();
        size_ = 0;
    }
    void assign(size_t n, const T &value)
    {
        clear();
        resizeFilled(n, value);
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>> void assign(It first, It last)
    {
        Array a(first, last);
        *this = std::move(a);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    iterator insert(const_iterator pos, const T &value) { return insert(pos, size_t(1), value); }
    iterator insert(const_iterator pos, size_t count, const T &value)
    {
        const size_t at = size_t(pos - data_);
        const T copy = value;
        const size_t old = size_;
        resizeUnwritten(old + count);
        std::memmove(data_ + at + count, data_ + at, (old - at) * sizeof(T));
        std::fill_n(data_ + at, count, copy);
        return data_ + at;
    }
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator pos, It first, It last)
    {
        const size_t at = size_t(pos - data_);
        const Array values(first, last);
        const size_t old = size_;
        resizeUnwritten(old + values.size());
        std::memmove(data_ + at + values.size(), data_ + at, (old - at) * sizeof(T));
        std::copy(values.begin(), values.end(), data_ + at);
        return data_ + at;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t b = size_t(first - data_), e = size_t(last - data_);
        std::memmove(data_ + b, data_ + e, (size_ - e) * sizeof(T));
        shrinkTo(size_ - (e - b));
        return data_ + b;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    void swap(Array &o) noexcept
    {
        Array t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

    // The entries as a vector: a copy, or, moved out, the adopted vector itself.
    std::vector<T> toVector() const & { return std::vector<T>(begin(), end()); }
    std::vector<T> toVector() &&
    {
        if (isAdopted()) {
            std::vector<T> out = std::move(adopted_);
            adopted_ = std::vector<T>();
            data_ = nullptr;
            size_ = 0;
            return out;
        }
        std::vector<T> out(begin(), end());
        clear();
        return out;
    }

    friend bool operator==(const Array &a, const Array &b) { return equalRange(a.data_, a.size_, b.data(), b.size()); }
    friend bool operator==(const Array &a, const std::vector<T> &b) { return equalRange(a.data_, a.size_, b.data(), b.size()); }
    friend auto operator<=>(const Array &a, const Array &b)
    {
        return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static bool equalRange(const T *a, size_t na, const T *b, size_t nb)
    {
        return na == nb && std::equal(a, a + na, b);   // element ==, as std::vector's (NaN != NaN)
    }
    bool isAdopted() const noexcept { return block_ == nullptr && adopted_.data() != nullptr; }
    void syncAdopted() noexcept
    {
        data_ = adopted_.data();
        size_ = adopted_.size();
        capacity_ = 0;
    }
    void take(Array &&o) noexcept
    {
        if (o.isAdopted()) {
            adopted_ = std::move(o.adopted_);
            o.adopted_ = std::vector<T>();
            syncAdopted();
        } else {
            block_ = o.block_;
            data_ = o.data_;
            size_ = o.size_;
            capacity_ = o.capacity_;
        }
        o.block_ = nullptr;
        o.data_ = nullptr;
        o.size_ = o.capacity_ = 0;
    }
    void release() noexcept
    {
        if (block_) detail::freeArrayBlock(block_, capacity_ * sizeof(T));
        adopted_ = std::vector<T>();
        block_ = nullptr;
        data_ = nullptr;
        size_ = capacity_ = 0;
    }
    // Moves the entries into a block of its own for n entries (n >= size_).
    void reallocate(size_t n)
    {
        const detail::ArrayBlock b = detail::allocateArrayBlock(n * sizeof(T));
        if (size_) std::memcpy(b.data, data_, size_ * sizeof(T));
        const size_t keep = size_;
        release();
        block_ = b.block;
        data_ = static_cast<T *>(b.data);
        size_ = keep;
        capacity_ = n;
    }
    // From empty: n entries, zeroed or left unwritten.
    void growTo(size_t n, bool zero)
    {
        if (n == 0) return;
        reallocate(n);
        size_ = n;
        if (zero) std::memset(static_cast<void *>(data_), 0, n * sizeof(T));
    }
    void resizeUnwritten(size_t n)
    {
        if (isAdopted()) {
            adopted_.resize(n);
            syncAdopted();
            return;
        }
        if (n > capacity_) reallocate(std::max(n, capacity_ * 2));
        size_ = n;
    }
    void shrinkTo(size_t n)
    {
        if (isAdopted()) {
            adopted_.resize(n);
            syncAdopted();
        } else {
            size_ = n;
        }
    }
    void resizeFilled(size_t n, const T &value)
    {
        if (n <= size_) {
            shrinkTo(n);
            return;
        }
        const T copy = value;
        const size_t old = size_;
        resizeUnwritten(n);
        std::fill(data_ + old, data_ + n, copy);
    }

    template <class> friend class Array;

    void *block_ = nullptr;      // a block of our own, or
    std::vector<T> adopted_;     // a vector given up to us
    T *data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;        // of block_
};

template <class T> void swap(Array<T> &a, Array<T> &b) noexcept { a.swap(b); }

// The array type of a column of T: Array for plain values, std::vector for object cells.
template <class T>
using ColumnArray = std::conditional_t<std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                                       Array<T>, std::vector<T>>;

} // namespace velmora::frame
