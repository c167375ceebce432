// Array<T>: the growable sequence every subsystem keeps its data in.
//
//   Array<int32_t> a(0, 10);   // capacity 0, grow step 10
//   a.append(7);               // capacity 10; later growths double the step: 20, 40, 80, ...
//
// Growth is deliberately not geometric on the capacity but on the grow step, and stored files and caches never see
// it; what callers do rely on is that elements between count and capacity stay constructed and keep their last
// value, and that index access is unchecked.
#pragma once

#include "scene/core/LargeBlock.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qx {

// Element kinds whose clear() gives the block back instead of only resetting the count (handles that hold
// references must let them go).
template <class T>
struct ArrayClearFreesBlock : std::false_type {};

template <class T>
class Array {
public:
    Array() : Array(0, 10) {}
    Array(int32_t capacity, int32_t growStep) : growStep_(growStep) {
        if (capacity >= 1) {
            data_ = allocate(capacity);
            capacity_ = capacity;
        }
    }
    Array(const Array& other) : growStep_(other.growStep_) { copyFrom(other); }
    // A copy whose grow step differs from the source's (used by the few owners that ask for one).
    Array(const Array& other, int32_t growStep) : growStep_(growStep) { copyFrom(other); }
    // A move hands the block over (elements beyond the count travel with it); the source is left empty with its
    // grow step, so arrays of glyphs and contours are not copied element by element when their owners move.
    Array(Array&& other) noexcept
        : data_(other.data_), count_(other.count_), capacity_(other.capacity_), growStep_(other.growStep_) {
        other.data_ = nullptr;
        other.count_ = 0;
        other.capacity_ = 0;
    }
    ~Array() { freeBlock(); }

    Array& operator=(Array&& other) noexcept {
        if (this == &other) return *this;
        freeBlock();
        data_ = other.data_;
        count_ = other.count_;
        capacity_ = other.capacity_;
        growStep_ = other.growStep_;
        other.data_ = nullptr;
        other.count_ = 0;
        other.capacity_ = 0;
        return *this;
    }

    Array& operator=(const Array& other) {
        if (data_ == other.data_) return *this;
        if (other.count_ >= capacity_) {
            T* block = other.count_ > 0 ? allocate(other.count_) : nullptr;
            freeBlock();
            data_ = block;
            capacity_ = other.count_;
            growStep_ = other.growStep_;
        }
        count_ = other.count_;
        for (int32_t i = 0; i < count_; ++i) data_[i] = other.data_[i];
        return *this;
    }

    bool operator==(const Array& other) const {
        if (count_ != other.count_) return false;
        for (int32_t i = 0; i < count_; ++i)
            if (!(data_[i] == other.data_[i])) return false;
        return true;
    }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t growStep() const { return growStep_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    bool isEmpty() const { return count_ == 0; }

    T& operator[](int32_t i) { return data_[i]; }
    const T& operator[](int32_t i) const { return data_[i]; }
    T* at(int32_t i) { return data_ + i; }
    const T* at(int32_t i) const { return data_ + i; }
    // Element count - 1 - i; on an empty array the start of the block.
    T* fromEnd(int32_t i) { return count_ == 0 ? data_ : data_ + (count_ - 1 - i); }
    const T* fromEnd(int32_t i) const { return count_ == 0 ? data_ : data_ + (count_ - 1 - i); }

    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    void setCount(int32_t n) {
        if (n > capacity_) {
            int32_t step = growStep_;
            if (capacity_ > 0 && step <= std::numeric_limits<int32_t>::max() / 2) step *= 2;
            // A grow step of 0 (a String made from an empty buffer) still grows one element at a time.
            if (step < 1) step = 1;
            int64_t wanted = (static_cast<int64_t>(n) / step + 1) * step;
            if (wanted > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
            setCapacity(static_cast<int32_t>(wanted));
            growStep_ = step;
        }
        count_ = n;
    }

    void setCapacity(int32_t c) {
        if (c < count_ || c == capacity_) return;
        T* block = c > 0 ? allocate(c) : nullptr;
        try {
            // The old block goes right after: its elements may be moved from (unless a move could throw).
            for (int32_t i = 0; i < count_; ++i) block[i] = std::move_if_noexcept(data_[i]);
        } catch (...) {
            freeBlockOf(block, c);
            throw;
        }
        freeBlock();
        data_ = block;
        capacity_ = c;
    }

    // Room for c elements in all, as setCapacity makes it, but the room past the count is left as the allocator
    // gives it instead of written with values first: for a table of plain values that its owner sized ahead and
    // fills element by element before it reads any (a mesh's tables), which a first build would otherwise write
    // twice, the first time only to set it to zero.
    void setCapacityUnfilled(int32_t c) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if (c < count_ || c == capacity_) return;
        T* block = nullptr;
        if (c > 0) block = inLargeBlock(c) ? static_cast<T*>(allocateLargeBlock(static_cast<size_t>(c) * sizeof(T)))
                                           : new T[static_cast<size_t>(c)];
        if (count_ > 0) std::memcpy(static_cast<void*>(block), data_, static_cast<size_t>(count_) * sizeof(T));
        freeBlock();
        data_ = block;
        capacity_ = c;
    }

    void shrink() { setCapacity(count_); }
    void grow(int32_t n) { setCount(count_ + n); }
    void setGrowStep(int32_t step) { growStep_ = step; }

    void clear() {
        if constexpr (ArrayClearFreesBlock<T>::value) {
            freeAll();
        } else {
            count_ = 0;
        }
    }

    // Gives the block back: count and capacity become 0.
    void freeAll() {
        freeBlock();
        data_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    int32_t append(const T& x) {
        int32_t i = count_;
        if (count_ + 1 > capacity_ && isInside(&x)) {
            T copy = x; // x lives in the block that setCount is about to free
            setCount(count_ + 1);
            data_[i] = copy;
        } else {
            setCount(count_ + 1);
            data_[i] = x;
        }
        return i;
    }

    int32_t appendNew() {
        int32_t i = count_;
        setCount(count_ + 1);
        return i;
    }

    int32_t appendN(const T* buffer, int32_t n) {
        int32_t first = count_;
        if (n <= 0) return first;
        if (isInside(buffer) && count_ + n > capacity_) {
            Array copy(0, n);
            copy.appendN(buffer, n);
            return appendN(copy.data_, n);
        }
        setCount(count_ + n);
        for (int32_t k = 0; k < n; ++k) data_[first + k] = buffer[k];
        return first;
    }
    int32_t appendAll(const Array& other) {
        if (&other == this) {
            Array copy(other);
            return appendN(copy.data_, copy.count_);
        }
        return appendN(other.data_, other.count_);
    }

    void insertAfter(const T& x, int32_t i) {
        T value = x;
        int32_t oldCount = count_;
        setCount(count_ + 1);
        for (int32_t k = oldCount - 1; k >= i + 1; --k) data_[k + 1] = data_[k];
        data_[i + 1] = value;
    }

    // Removed elements are overwritten by the ones above them, not destroyed.
    void removeRange(int32_t i, int32_t n, bool shrinkAfter) {
        count_ -= n;
        for (int32_t k = i; k < count_; ++k) data_[k] = data_[k + n];
        if (shrinkAfter) shrink();
    }

protected:
    // Blocks of elements that need no destructor may come from the large-block store; which allocator a block came
    // from follows from its capacity alone.
    static bool inLargeBlock(int32_t c) {
        return std::is_trivially_destructible_v<T> && isStoredBlock(static_cast<size_t>(c) * sizeof(T));
    }

    static T* allocate(int32_t c) {
        if (inLargeBlock(c)) {
            T* block = static_cast<T*>(allocateLargeBlock(static_cast<size_t>(c) * sizeof(T)));
            try {
                std::uninitialized_value_construct_n(block, c);
            } catch (...) {
                freeLargeBlock(block, static_cast<size_t>(c) * sizeof(T));
                throw;
            }
            return block;
        }
        return new T[c]();
    }

    static void freeBlockOf(T* block, int32_t c) noexcept {
        if (c < 1) return;
        if (inLargeBlock(c))
            freeLargeBlock(block, static_cast<size_t>(c) * sizeof(T));
        else
            delete[] block;
    }

    void freeBlock() { freeBlockOf(data_, capacity_); }

    bool isInside(const T* p) const {
        // Compared as addresses: p may point into another block, where pointer order is unspecified.
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return data_ != nullptr && capacity_ > 0 && reinterpret_cast<std::uintptr_t>(data_) <= at &&
               at < reinterpret_cast<std::uintptr_t>(data_ + capacity_);
    }

    void copyFrom(const Array& other) {
        if (other.count_ <= 0) return;
        T* block = allocate(other.count_);
        try {
            for (int32_t i = 0; i < other.count_; ++i) block[i] = other.data_[i];
        } catch (...) {
            freeBlockOf(block, other.count_);
            throw;
        }
        data_ = block;
        capacity_ = other.count_;
        count_ = other.count_;
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t growStep_ = 0;
};

} // namespace qx
