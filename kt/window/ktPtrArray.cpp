#include "kt/window/ktPtrArray.h"

#include <algorithm>
#include <new>

namespace qx {

namespace {
// An increment below 1 would divide by zero in the growth rule; a list asked for one grows one slot at a time.
constexpr int32_t kSmallestIncrement = 1;
// The increment doubles at every reallocation; past this it stays, so the size computation cannot overflow int32
// however many pointers a list is asked to hold.
constexpr int32_t kLargestIncrement = 1 << 24;
} // namespace

ktPtrArray::ktPtrArray(int32_t capacity, int32_t increment) : increment_(std::max(increment, kSmallestIncrement)) {
    if (capacity >= 1) {
        data_ = new void*[static_cast<size_t>(capacity)];
        capacity_ = capacity;
    }
}

ktPtrArray::~ktPtrArray() {
    delete[] data_;
}

int32_t ktPtrArray::add(void* item) {
    int32_t n = count_;
    setCount(n + 1);
    data_[n] = item;
    return n;
}

void ktPtrArray::setCount(int32_t n) {
    if (n < 0) n = 0; // a negative count would make every later index walk outside the storage
    if (n > capacity_) {
        if (capacity_ > 0 && increment_ < kLargestIncrement) increment_ *= 2;
        int64_t wanted = (static_cast<int64_t>(n) / increment_ + 1) * increment_;
        if (wanted > INT32_MAX) throw std::bad_alloc();
        reserve(static_cast<int32_t>(wanted));
    }
    count_ = n;
}

void ktPtrArray::reserve(int32_t n) {
    if (count_ > n || n == capacity_) return;
    void** grown = n > 0 ? new void*[static_cast<size_t>(n)] : nullptr;
    std::copy(data_, data_ + count_, grown);
    delete[] data_;
    data_ = grown;
    capacity_ = n;
}

void ktPtrArray::removeAt(int32_t index, int32_t n, bool compact) {
    // Out-of-range requests are clamped instead of moving memory outside the list.
    if (index < 0 || index >= count_ || n <= 0) return;
    n = std::min(n, count_ - index);
    std::copy(data_ + index + n, data_ + count_, data_ + index);
    count_ -= n;
    if (compact) reserve(count_);
}

} // namespace qx
