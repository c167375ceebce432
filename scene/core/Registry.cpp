#include "scene/core/Registry.h"

#include "scene/core/Diagnostics.h"

#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

void copyName(char* out, const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    if (n > static_cast<size_t>(Registry::kMaxNameLength)) n = Registry::kMaxNameLength;
    if (n > 0) std::memcpy(out, name, n);
    out[n] = '\0';
}

// Compares a stored name with a looked-up one as it would be stored (cut at 255 characters).
bool sameName(const char* stored, const char* name) {
    return std::strncmp(stored, name ? name : "", Registry::kMaxNameLength) == 0;
}

} // namespace

Registry::Registry(int32_t bucketCount)
    : bucketCount_(bucketCount < 1 ? 1 : bucketCount), pageOf_((bucketCount_ + kPageBuckets - 1) / kPageBuckets, 0) {}

Registry::~Registry() {
    for (const Page& page : pages_) {
        for (Entry* e : page) {
            while (e) {
                Entry* next = e->next;
                delete e;
                e = next;
            }
        }
    }
}

Registry::Entry* Registry::head(int32_t bucket) const {
    const int32_t page = pageOf_[static_cast<size_t>(bucket / kPageBuckets)];
    return page != 0 ? pages_[static_cast<size_t>(page - 1)][static_cast<size_t>(bucket % kPageBuckets)] : nullptr;
}

Registry::Entry*& Registry::headSlot(int32_t bucket) {
    int32_t& page = pageOf_[static_cast<size_t>(bucket / kPageBuckets)];
    if (page == 0) {
        // A few growths of the one block serve a scene's names.
        if (pages_.capacity() == 0) pages_.reserve(8);
        pages_.push_back(Page{});
        page = static_cast<int32_t>(pages_.size());
    }
    return pages_[static_cast<size_t>(page - 1)][static_cast<size_t>(bucket % kPageBuckets)];
}

// The first bucket at or after `from` that holds a name, passing over pages never made; -1 when none does.
int32_t Registry::firstUsedBucket(int32_t from) const {
    for (int32_t b = from; b < bucketCount_;) {
        const int32_t page = pageOf_[static_cast<size_t>(b / kPageBuckets)];
        if (page == 0) {
            b = (b / kPageBuckets + 1) * kPageBuckets;
            continue;
        }
        if (pages_[static_cast<size_t>(page - 1)][static_cast<size_t>(b % kPageBuckets)] != nullptr) return b;
        ++b;
    }
    return -1;
}

int32_t Registry::hash(const char* name) {
    uint32_t h = 0;
    if (!name) return 0;
    // Bytes are taken as signed 8-bit values, so names with accented characters hash as stored files expect.
    for (uint32_t i = 0; name[i] != '\0' && i < static_cast<uint32_t>(kMaxNameLength); ++i) {
        int32_t c = static_cast<int8_t>(name[i]);
        h ^= static_cast<uint32_t>(c) << (i % 32u);
    }
    return static_cast<int32_t>(h);
}

int32_t Registry::bucketOf(const char* name) const {
    int32_t r = hash(name) % bucketCount_;
    return r < 0 ? -r : r;
}

Registry::Entry* Registry::find(const char* name) const {
    for (Entry* e = head(bucketOf(name)); e; e = e->next)
        if (sameName(e->name, name)) return e;
    return nullptr;
}

Registry::Entry* Registry::acquire(const char* name, void* value) {
    if (Entry* e = find(name)) {
        if (value) e->value = value;
        ++e->refCount;
        return e;
    }
    Entry* e = new Entry;
    copyName(e->name, name);
    e->value = value;
    e->refCount = 1;
    e->forward = nullptr;
    Entry*& first = headSlot(bucketOf(e->name));
    e->next = first;
    first = e;
    return e;
}

bool Registry::unlink(Entry* entry) {
    const int32_t bucket = bucketOf(entry->name);
    if (head(bucket) == nullptr) return false;
    Entry** link = &headSlot(bucket);
    for (; *link; link = &(*link)->next) {
        if (*link == entry) {
            *link = entry->next;
            entry->next = nullptr;
            return true;
        }
    }
    return false;
}

void Registry::release(Entry* entry) {
    if (--entry->refCount > 0) return;
    if (unlink(entry)) {
        delete entry;
    } else {
        diagOut("ASSERTION in Registry:  trying to unregister a lost (not in hash) name.\n");
    }
}

void Registry::rename(Entry* entry, const char* newName) {
    while (entry->forward) entry = entry->forward;
    // Renaming an entry to its own name would leave it forwarding to itself.
    if (sameName(entry->name, newName)) return;
    Entry* target = acquire(newName, entry->value);
    unlink(entry);
    entry->forward = target;
}

Registry::Entry* Registry::entryAt(int32_t bucket, int32_t pos) const {
    Entry* e = head(bucket);
    for (int32_t i = 0; e && i < pos; ++i) e = e->next;
    return e;
}

Registry::Entry* Registry::first() {
    iterBucket_ = firstUsedBucket(0);
    iterPos_ = iterBucket_ < 0 ? -1 : 0;
    return iterBucket_ < 0 ? nullptr : head(iterBucket_);
}

Registry::Entry* Registry::next() {
    if (iterBucket_ < 0) return nullptr;
    if (Entry* e = entryAt(iterBucket_, iterPos_ + 1)) {
        ++iterPos_;
        return e;
    }
    iterBucket_ = firstUsedBucket(iterBucket_ + 1);
    iterPos_ = iterBucket_ < 0 ? -1 : 0;
    return iterBucket_ < 0 ? nullptr : head(iterBucket_);
}

Registry& globalNameRegistry() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

NameRef::NameRef() : NameRef(globalNameRegistry(), "unnamed", nullptr) {}

NameRef::NameRef(Registry& registry, const char* name, void* value)
    : registry_(&registry), entry_(registry.acquire(name, value)) {}

NameRef::NameRef(const char* name, void* value) : NameRef(globalNameRegistry(), name, value) {}

NameRef::NameRef(const NameRef& other) : registry_(other.registry_), entry_(nullptr) {
    other.resolve();
    // The source's entry is live (resolved), so acquiring by its name finds that very entry.
    entry_ = registry_->acquire(other.entry_->name, other.entry_->value);
}

NameRef& NameRef::operator=(const NameRef& other) {
    resolve();
    other.resolve();
    Registry::Entry* target = other.entry_;
    other.registry_->addRef(target);
    registry_->release(entry_);
    registry_ = other.registry_;
    entry_ = target;
    return *this;
}

NameRef::~NameRef() {
    resolve();
    registry_->release(entry_);
}

void NameRef::resolve() const {
    while (entry_->forward) {
        Registry::Entry* old = entry_;
        Registry::Entry* target = old->forward;
        // The rename gave the target one reference for all holders of the old entry; the last holder to move
        // over keeps it, every earlier one takes one of its own.
        if (--old->refCount == 0)
            delete old;
        else
            ++target->refCount;
        entry_ = target;
    }
}

bool NameRef::sameEntry(const NameRef& other) const {
    resolve();
    other.resolve();
    return registry_ == other.registry_ && entry_ == other.entry_;
}

} // namespace qx
