// Registry: a hashed, reference-counted table from a name to an untyped value.
//
// It is each scene class's keyword table (keyword -> handler), each scene's name table (member name -> member) and
// the global table of placeholder names. Scene members never point at one another: they hold NameRef handles into
// a name table, so a rename is seen by every holder and a deleted member leaves a name bound to nothing.
#pragma once

#include "scene/core/Array.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qx {

class Registry {
public:
    static constexpr int32_t kMaxNameLength = 255;
    static constexpr int32_t kDefaultBuckets = 4093;

    struct Entry {
        char name[kMaxNameLength + 1];
        void* value;
        int32_t refCount;
        Entry* next;
        Entry* forward; // the entry that took this one's place after a rename; set only once out of every chain
    };

    explicit Registry(int32_t bucketCount = kDefaultBuckets);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Names longer than 255 characters are cut to 255.
    Entry* acquire(const char* name, void* value);
    void release(Entry* entry);
    void rename(Entry* entry, const char* newName);
    void addRef(Entry* entry) { ++entry->refCount; }

    Entry* find(const char* name) const;
    int32_t contains(const char* name) const { return find(name) != nullptr ? 1 : 0; }

    // Positional iteration in bucket order; adding or removing entries meanwhile moves the positions.
    Entry* first();
    Entry* next();

    int32_t bucketCount() const { return bucketCount_; }
    static int32_t hash(const char* name);
    int32_t bucketOf(const char* name) const;

private:
    // The buckets are kept in pages of 32, made when a name first lands in one of them and held together in one
    // block. A scene's table holds a few dozen names in its 4,093 buckets: a whole table zeroed when every scene is
    // made and walked when it goes cost more than reading the scene. What a table holds and the order it is walked
    // in do not depend on the pages.
    static constexpr int32_t kPageBuckets = 32;
    using Page = std::array<Entry*, kPageBuckets>;

    Entry* head(int32_t bucket) const;
    Entry*& headSlot(int32_t bucket);
    int32_t firstUsedBucket(int32_t from) const;
    Entry* entryAt(int32_t bucket, int32_t pos) const;
    bool unlink(Entry* entry);

    int32_t bucketCount_;
    // For each run of kPageBuckets buckets, its page's number in pages_ plus one; 0 while none of them was used.
    std::vector<int32_t> pageOf_;
    std::vector<Page> pages_;
    int32_t iterBucket_ = -1;
    int32_t iterPos_ = -1;
};

// The table of placeholder names that are bound to nothing, chiefly "unnamed".
Registry& globalNameRegistry();

// A counted handle to one Registry entry; it follows the forward links a rename leaves behind.
class NameRef {
public:
    NameRef();
    NameRef(Registry& registry, const char* name, void* value = nullptr);
    NameRef(const char* name, void* value = nullptr);
    NameRef(const NameRef& other);
    NameRef& operator=(const NameRef& other);
    ~NameRef();

    void resolve() const;
    void* object() const {
        resolve();
        return entry_->value;
    }
    template <class T>
    T* objectAs() const {
        return static_cast<T*>(object());
    }
    Registry::Entry* entry() const {
        resolve();
        return entry_;
    }
    const char* name() const { return entry()->name; }
    Registry* registry() const { return registry_; }
    bool sameEntry(const NameRef& other) const;

private:
    Registry* registry_;
    mutable Registry::Entry* entry_;
};

// Arrays of handles give their block back on clear, releasing every reference.
template <>
struct ArrayClearFreesBlock<NameRef> : std::true_type {};

} // namespace qx
