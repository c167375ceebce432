// ktPtrArray: a growable array of untyped pointers; it owns the pointer storage, never the objects pointed to.
// A window keeps its windowless children in one (capacity 0, increment 10 at the start).
//
// Growth: when an add needs room, the increment doubles first (unless nothing was allocated yet) and the storage
// becomes the next multiple of the increment above the count, so a child list holds 10, 20, 40, 80 ... pointers.
#pragma once

#include <cstdint>

namespace qx {

class ktPtrArray {
public:
    // Raises the standard allocation exception when memory runs out.
    ktPtrArray(int32_t capacity, int32_t increment);
    ~ktPtrArray();
    ktPtrArray(const ktPtrArray&) = delete;
    ktPtrArray& operator=(const ktPtrArray&) = delete;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t increment() const { return increment_; }
    // The element's address; callers keep 0 <= index < count.
    void** at(int32_t index) { return data_ + index; }
    void* const* at(int32_t index) const { return data_ + index; }
    int32_t add(void* item);
    void setCount(int32_t n);
    // Exactly n slots, keeping the items; nothing when n is below the count or equals the capacity.
    void reserve(int32_t n);
    // Removes n items from index on, keeping the order of the rest; compact shrinks the storage to the count.
    void removeAt(int32_t index, int32_t n, bool compact);
    void compact() { reserve(count_); }

private:
    void** data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t increment_ = 1;
};

} // namespace qx
