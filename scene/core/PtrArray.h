// PtrArray: an Array of untyped pointers it does not own, the base of the typed lists that the subsystems pass
// between them (members, objects, stream objects). PtrArrayOf<T> is the same array holding only T pointers, with
// the element type in its signatures; it is a PtrArray, so it is passed wherever one is asked for. A list of a derived
// kind is handed to a function that takes its base kind as a converted copy:
//
//   void recordAll(const PtrArrayOf<SceneMember>& members);
//   PtrArrayOf<MappedObject> objects;
//   recordAll(objects);               // a copy holding each object's SceneMember pointer
#pragma once

#include "scene/core/Array.h"

#include <cstdlib>
#include <type_traits>

namespace qx {

template <>
struct ArrayClearFreesBlock<void*> : std::true_type {};

class PtrArray : public Array<void*> {
public:
    using Compare = int (*)(const void*, const void*);

    PtrArray() : Array<void*>(0, 10) {}
    PtrArray(int32_t capacity, int32_t growStep) : Array<void*>(capacity, growStep) {}
    // A copy of a buffer of n pointers: count = capacity = n, grow step 1024.
    PtrArray(void* const* buffer, int32_t n) : Array<void*>(0, 1024) {
        if (n > 0) {
            setCapacity(n);
            appendN(buffer, n);
        }
        growStep_ = 1024;
    }

    int32_t push(void* p) {
        append(p);
        return count_;
    }
    int32_t pop() {
        if (count_ >= 1) --count_;
        return count_;
    }
    void* top() const { return count_ > 0 ? data_[count_ - 1] : nullptr; }

    int32_t appendAll(const PtrArray& other) { return Array<void*>::appendAll(other); }

    PtrArray concat(const PtrArray& other) const {
        PtrArray out(0, 10);
        out.appendN(data_, count_);
        out.appendN(other.data_, other.count_);
        return out;
    }

    PtrArray slice(int32_t first, int32_t last) const {
        PtrArray out(0, 10);
        if (last >= first) out.appendN(data_ + first, last - first + 1);
        return out;
    }

    // compare receives the addresses of two elements, as the C library's sort passes them.
    void sort(Compare compare) {
        if (count_ > 1) std::qsort(data_, static_cast<size_t>(count_), sizeof(void*), compare);
    }

    template <class U>
    U* get(int32_t i) const {
        return static_cast<U*>(data_[i]);
    }
};

template <class T>
class PtrArrayOf : public PtrArray {
public:
    using PtrArray::PtrArray;
    PtrArrayOf() = default;

    // Each pointer is converted on its own: a base need not sit at the start of a derived object (multiple
    // inheritance), so reading the other list's block as T pointers would be wrong. Implicit, so that a list of
    // objects passes where a list of members is asked for.
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>, int> = 0>
    PtrArrayOf(const PtrArrayOf<U>& other) : PtrArray(other.count(), other.growStep()) {
        for (int32_t i = 0; i < other.count(); ++i) push(other.at(i));
    }

    int32_t push(T* p) { return PtrArray::push(p); }
    T* top() const { return static_cast<T*>(PtrArray::top()); }
    // Entry i; callers keep 0 <= i < count().
    T* at(int32_t i) const { return static_cast<T*>(data_[i]); }
};

} // namespace qx
