/*
 * Keeps texts in a linked list of fixed-size entries: both setters append through Add, and both
 * getters scan from the front through Find, so a lookup takes longer as the table grows.
 */
#include "kt/window/ktStringTable.h"

#include <cstring>

namespace qx {

ktStringTable::ktStringTable() {
    init();
}

ktStringTable::~ktStringTable() = default;

void ktStringTable::setString(int32_t id, const char* text) {
    Add(id, text);
}

void ktStringTable::addString(int32_t id, const char* text) {
    Add(id, text);
}

const char* ktStringTable::getString(int32_t id, char* out) {
    return Find(id, out);
}

const char* ktStringTable::findString(int32_t id, char* out) {
    return Find(id, out);
}

void ktStringTable::init() {}

void ktStringTable::Add(int32_t id, const char* text) {
    Entry& entry = entries_.emplace_back();
    entry.id = id;
    // Texts longer than the entry are cut rather than written past it; a null text is an empty one.
    size_t length = text ? strnlen(text, kMaxText) : 0;
    if (length) std::memcpy(entry.text, text, length);
    entry.text[length] = '\0';
}

const char* ktStringTable::Find(int32_t id, char* out) {
    if (out) out[0] = '\0';
    for (const Entry& entry : entries_) {
        if (entry.id != id) continue;
        if (out) std::memcpy(out, entry.text, std::strlen(entry.text) + 1);
        // The pointer leads into a list node, which appending never moves, so it stays valid until
        // the table is destroyed.
        return entry.text;
    }
    return nullptr;
}

} // namespace qx
