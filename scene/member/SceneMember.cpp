#include "scene/member/SceneMember.h"

#include "scene/io/SceneStream.h"
#include "scene/member/SceneInterface.h"

#include <cstdio>
#include <cstring>

namespace qx {

namespace {

void copyName(char* out, const char* name) {
    std::snprintf(out, SceneInterface::kNameBufferSize, "%s", name ? name : "");
}

// Where the counter of a free name goes: the start of the name's trailing digits when a non-digit other than the
// first character precedes them, else the end of the name.
size_t numberPosition(const char* name) {
    size_t n = std::strlen(name);
    size_t run = n;
    while (run > 0 && name[run - 1] >= '0' && name[run - 1] <= '9') --run;
    if (run < n && run >= 2) return run;
    return n;
}

// Free names never outgrow the name buffer: a base this long leaves room for ".%d" with any 32-bit counter.
constexpr size_t kLongestBase = SceneInterface::kNameBufferSize - 1 - 12;

void writeCounter(char* name, size_t at, int32_t counter) {
    std::snprintf(name + at, SceneInterface::kNameBufferSize - at, "%d", counter);
}

} // namespace

int32_t SceneInterface::write(SceneStream&) {
    return 0;
}

bool SceneInterface::isLiveName(const char* name) {
    const Registry::Entry* e = nameRegistry().find(name);
    return e && e->value;
}

SceneMember* SceneInterface::firstSelected() {
    return selectionCount() != 0 ? selected(0) : nullptr;
}

void SceneInterface::uniqueName(char* name) {
    if (std::strlen(name) > kLongestBase) name[kLongestBase] = '\0';
    size_t at = numberPosition(name);
    if (at >= 2 && name[at - 1] != '.') {
        size_t n = std::strlen(name);
        name[n] = '.';
        name[n + 1] = '\0';
        at = n + 1;
    }
    int32_t counter = 1;
    writeCounter(name, at, counter);
    while (isLiveName(name) && counter < INT32_MAX) writeCounter(name, at, ++counter);
}

void SceneInterface::uniqueName2(SceneInterface* other, char* name) {
    if (std::strlen(name) > kLongestBase) name[kLongestBase] = '\0';
    size_t at = numberPosition(name);
    int32_t counter = 1;
    writeCounter(name, at, counter);
    while ((isLiveName(name) || (other && other->isLiveName(name))) && counter < INT32_MAX)
        writeCounter(name, at, ++counter);
}

SceneMember::SceneMember(SceneInterface* owner, int32_t kind, const char* name) : owner_(owner), kind_(kind) {
    if (!owner_) return;
    name_ = NameRef(owner_->nameRegistry(), name, this);
    owner_->addMember(this, kind_);
}

SceneMember::SceneMember(SceneInterface* owner, const SceneMember& source, CopyMode mode)
    : Serializable(source), owner_(owner), kind_(source.kind_), writeFlag_(source.writeFlag_) {
    if (!owner_) return;
    Registry& names = owner_->nameRegistry();
    name_ = NameRef(names, source.name(), nullptr);
    switch (mode) {
    case CopyMode::kOverwrite:
    case CopyMode::kRestore: {
        Registry::Entry* entry = name_.entry();
        // A live member of that name loses its entry to the copy, which then takes its place instead of a new one.
        if (!entry->value) owner_->addMember(this, kind_);
        entry->value = this;
        break;
    }
    case CopyMode::kReuse:
    case CopyMode::kCopyAnew:
    case CopyMode::kCopy:
    case CopyMode::kSnapshot: {
        char free[SceneInterface::kNameBufferSize];
        copyName(free, source.name());
        if (owner_->isLiveName(free)) owner_->uniqueName(free);
        name_ = NameRef(names, free, this);
        owner_->addMember(this, kind_);
        break;
    }
    default:
        break;
    }
}

SceneMember::~SceneMember() {
    if (owner_) owner_->removeMember(this, kind_);
    // Another member may have taken the name since (a rename without clash test, a duplicate name in text); it
    // keeps it.
    Registry::Entry* entry = name_.entry();
    if (entry->value == this) entry->value = nullptr;
}

int32_t SceneMember::write(SceneStream& stream) {
    char text[SceneInterface::kNameBufferSize];
    copyName(text, name());
    escapeQuotes(text);
    stream.setLine("name \"%s\"\n", text);
    return stream.writeLine();
}

void SceneMember::rename(const char* newName) {
    if (std::strncmp(name(), newName, Registry::kMaxNameLength) == 0) return;
    name_.registry()->rename(name_.entry(), newName);
}

void SceneMember::declareNameKeyword() {
    return registerKeyword("name", nameHandler);
}

int32_t SceneMember::nameHandler(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, SceneStream::kTokenSize) != 0) return -1;
    static_cast<SceneMember&>(object).rename(token);
    return 0;
}

void SceneMember::assignFields(const SceneMember& other) {
    name_ = other.name_;
    owner_ = other.owner_;
    kind_ = other.kind_;
    changed_ = other.changed_;
    defaultObject_ = other.defaultObject_;
    writeFlag_ = other.writeFlag_;
}

} // namespace qx
