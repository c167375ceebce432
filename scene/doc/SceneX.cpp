/*
 * Keeps a scene's members in one list per kind and reads, writes, selects, purges and deletes
 * them. Reading pushes the scene on the stream's stack, where the keyword handlers turn scene text
 * into calls on it; "begin" makes a member through the class table and pushes that in turn. A
 * deleted member comes back through removeMember, which takes it out of both its list and the
 * selection. purgeUnused and isReferenced use the members' changed flags as marks, so either call
 * wipes the flags that stood before. Work special to a class, such as touching a profile, goes
 * through hooks in the class table.
 */
#include "scene/doc/SceneX.h"

#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/core/Diagnostics.h"
#include "scene/core/NumberText.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/material/ImageFile.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneMember.h"
#include "scene/member/TransformNode.h"
#include "scene/profile/Profile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace qx {

namespace {

// Each number is both an index into lists_ and the value a member's kindId answers, so neither
// side can change alone.
enum : int32_t {
    kObjects = 0,
    kStyles = 1,
    kLights = 2,
    kCameras = 3,
    kGroups = 4,
    kImageMaps = 5,
    kImageFiles = 6,
    kMaterials = 7,
    kProfiles = 8,
};

// Stored scenes list their members in this order: what a member names is read before it where it can be.
const int32_t kWriteOrder[] = {kCameras, kImageFiles, kImageMaps, kMaterials, kStyles,
                               kGroups,  kObjects,    kLights,    kProfiles};
// Materials go before image maps, and image maps before image files, the reverse of the order in
// which they are written.
const int32_t kDestroyOrder[] = {kStyles, kCameras,   kLights,    kObjects,   kProfiles,
                                 kGroups, kMaterials, kImageMaps, kImageFiles};
// Cameras, lights and groups are not listed, so purgeList is never run on them.
const int32_t kPurgeOrder[] = {kObjects, kStyles, kMaterials, kImageFiles, kImageMaps, kProfiles};

// The classes "begin" creates; nothing else is made from scene text, whatever else the class table knows.
const char* const kBeginClasses[] = {"ObjectX",  "ObjectP",   "Group",       "CameraX", "ProfileI",
                                     "ProfileM", "ProfileL",  "ProfileT",    "LightX",  "MaterialX",
                                     "ImageMap", "ImageFile", "ObjectXStyle"};

bool isBeginClass(const char* name) {
    for (const char* c : kBeginClasses) {
        if (std::strcmp(c, name) == 0) return true;
    }
    return false;
}

int32_t indexOf(const PtrArrayOf<SceneMember>& list, const SceneMember* p) {
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.at(i) == p) return i;
    }
    return -1;
}

int32_t lastIndexOf(const PtrArrayOf<SceneMember>& list, const SceneMember* p) {
    for (int32_t i = list.count() - 1; i >= 0; --i) {
        if (list.at(i) == p) return i;
    }
    return -1;
}

// Moves each later entry down one place, so the order of the rest is kept. The index must be
// valid, which is why callers rule out -1 first.
void removeAt(PtrArrayOf<SceneMember>& list, int32_t i) {
    for (int32_t k = i; k + 1 < list.count(); ++k) list[k] = list[k + 1];
    list.setCount(list.count() - 1);
}

// The cast is unchecked. It holds because the handlers that use it are registered by
// declareKeywords, for scenes.
SceneX& sceneOf(Serializable& object) {
    return static_cast<SceneX&>(object);
}

int32_t readName(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    sceneOf(object).setName(token);
    return 0;
}

// A name that no member holds fails the read instead of being passed over. Without toggle, the
// member replaces the whole selection.
int32_t readSelect(SceneStream& stream, Serializable& object, bool toggle) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    SceneX& scene = sceneOf(object);
    SceneMember* member = scene.findMember(token);
    if (member == nullptr) return -1;
    if (toggle)
        scene.toggleSelect(member);
    else
        scene.select(member);
    return 0;
}

// Makes a member under a numbered default name and leaves it on top of the stream's stack, so that
// it takes the text that follows. With the counter at 0, "CameraX" is given the name "camera1".
// The counter belongs to the class table and not to the scene, so numbering does not start again
// for each new scene.
int32_t readBegin(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    if (!isBeginClass(token)) return -1;
    const MemberClass* c = findMemberClass(token);
    if (c == nullptr || c->create == nullptr || c->defaultNameFormat == nullptr) return -1;
    char name[Registry::kMaxNameLength + 1];
    std::snprintf(name, sizeof name, c->defaultNameFormat, nextDefaultNameNumber());
    SceneMember* member = c->create(sceneOf(object), name);
    if (member == nullptr) return -1;
    stream.push(member);
    return 0;
}

// "query", "?" and "dump" echo the scene into the stream being read. A reading stream has nowhere to put it, so a
// write that the stream does not take leaves nothing behind: the stack is cut back to where it was.
int32_t echoScene(SceneStream& stream, Serializable& object, bool whole) {
    const int32_t depth = stream.depth();
    try {
        if (whole)
            object.writeObject(stream);
        else
            object.write(stream);
    } catch (const std::bad_alloc&) {
        // An output that cannot grow is no reason to fail the reading the echo was asked in.
    }
    while (stream.depth() > depth) stream.pop();
    return 0;
}

} // namespace

// One table serves all scenes; it is built at the first call and lives until the program ends.
Registry& SceneX::classKeywords() {
    static Registry table;
    return table;
}

SceneX::SceneX() : SceneX("scene") {}

SceneX::SceneX(const char* name) : selection_(0, 10) {
    setName(name);
    // The root is in none of the lists, so the destructor has to delete it separately.
    root_ = new Root(this);
    declareKeywords();
}

SceneX::~SceneX() {
    // The history goes first: its levels hold names in this scene's table.
    undoHistory_.reset();
    for (int32_t kind : kDestroyOrder) {
        PtrArrayOf<SceneMember>& list = lists_[kind];
        // Each member removes itself from its list as it goes; walking from the end keeps that cheap.
        while (list.count() > 0) {
            // The count from before the delete shows whether the member took itself out. If it did
            // not, the entry is cut by hand, as the next pass would otherwise delete the same
            // pointer again.
            const int32_t before = list.count();
            delete list.at(before - 1);
            if (list.count() == before) list.setCount(before - 1); // a member that did not remove itself
        }
    }
    delete root_;
    root_ = nullptr;
}

// Made at the first request, so a scene that is never asked has no history. The scene stays the
// owner of what it hands out, and the pointer ends with it.
UndoHistory* SceneX::undoHistory() {
    if (undoHistory_ == nullptr) undoHistory_ = std::make_unique<UndoHistory>();
    return undoHistory_.get();
}

// The handlers capture nothing and reach the scene through the object they are called with, so an
// entry is not tied to the scene that registered it.
void SceneX::declareKeywords() {
    Registry& table = keywordTable();
    Serializable::registerKeyword(table, "name", readName);
    Serializable::registerKeyword(table, "select",
                                  [](SceneStream& s, Serializable& o) { return readSelect(s, o, false); });
    Serializable::registerKeyword(table, "selectToggle",
                                  [](SceneStream& s, Serializable& o) { return readSelect(s, o, true); });
    Serializable::registerKeyword(table, "begin", readBegin);
    Serializable::registerKeyword(table, "end", Serializable::endHandler);
    Serializable::registerKeyword(table, "delete", [](SceneStream&, Serializable& o) {
        sceneOf(o).deleteSelection();
        return 0;
    });
    Serializable::registerKeyword(table, "query",
                                  [](SceneStream& s, Serializable& o) { return echoScene(s, o, true); });
    Serializable::registerKeyword(table, "?", [](SceneStream& s, Serializable& o) { return echoScene(s, o, true); });
    Serializable::registerKeyword(table, "dump",
                                  [](SceneStream& s, Serializable& o) { return echoScene(s, o, false); });
}

// A null text gives the empty name, and one too long for name_ is cut, still with its terminating
// zero.
void SceneX::setName(const char* text) {
    std::snprintf(name_, sizeof name_, "%s", text != nullptr ? text : "");
}

int32_t SceneX::write(SceneStream& stream) {
    char text[Registry::kMaxNameLength + 1];
    // Quotes are escaped in a copy, so the scene's own name stays as it was set. The copy takes a
    // fixed number of bytes, so name_ must be at least as large as text.
    std::memcpy(text, name_, sizeof text);
    escapeQuotes(text);
    stream.setLine("name \"%s\"\n", text);
    if (int32_t r = stream.writeLine()) return r;
    for (int32_t kind : kWriteOrder) {
        const PtrArrayOf<SceneMember>& list = lists_[kind];
        for (int32_t i = 0; i < list.count(); ++i) {
            SceneMember* m = list.at(i);
            if (!m->writeFlag()) continue;
            // The first member that fails ends the write, and its code becomes the result.
            if (int32_t r = m->writeObject(stream)) return r;
        }
    }
    return 0;
}

// Marks left from an earlier purge or reference test would keep unused members alive, so both
// start by calling this.
void SceneX::clearAllChanged() {
    for (PtrArrayOf<SceneMember>& list : lists_) {
        for (int32_t i = 0; i < list.count(); ++i) list.at(i)->setChanged(false);
    }
}

bool SceneX::isSelected(const SceneMember* member) const {
    return indexOf(selection_, member) >= 0;
}

// A null member leaves the selection empty.
void SceneX::select(SceneMember* member) {
    selection_.setCount(0);
    if (member != nullptr) selection_.push(member);
}

// A member taken out leaves the order of the others as it was; one newly selected goes to the end.
void SceneX::toggleSelect(SceneMember* member) {
    const int32_t i = indexOf(selection_, member);
    if (i >= 0)
        removeAt(selection_, i);
    else if (member != nullptr)
        selection_.push(member);
}

void SceneX::addToSelection(SceneMember* member) {
    // A member selected twice would be deleted twice by deleteSelection.
    if (member != nullptr && !isSelected(member)) selection_.push(member);
}

// Also selects a member that was not selected yet. With A, B, C selected, moving C first leaves A,
// B; the null pushed below makes room, the shift gives A, A, B, and the last line puts C over the
// first A.
void SceneX::moveToFrontOfSelection(SceneMember* member) {
    if (member == nullptr) return;
    const int32_t i = indexOf(selection_, member);
    if (i == 0) return;
    if (i > 0) removeAt(selection_, i);
    selection_.push(nullptr);
    for (int32_t k = selection_.count() - 1; k > 0; --k) selection_[k] = selection_[k - 1];
    selection_[0] = member;
}

void SceneX::clearSelection() {
    selection_.setCount(0);
}

// Works from a copy, because each member deleted also leaves selection_ through removeMember.
// Kinds that deleteMember does not delete stay in the scene and only lose their selection in the
// final clear.
void SceneX::deleteSelection() {
    const PtrArrayOf<SceneMember> doomed(selection_);
    for (int32_t i = 0; i < doomed.count(); ++i) {
        SceneMember* m = doomed.at(i);
        // Still selected means still in the scene: a member that left the scene left the selection with it.
        if (isSelected(m)) deleteMember(m);
    }
    selection_.clear();
}

void SceneX::forgetSelected(SceneMember* member) {
    const int32_t i = indexOf(selection_, member);
    if (i >= 0) removeAt(selection_, i);
}

// A kind that has no list is passed over silently, and the destructor's walk will not meet such a
// member.
void SceneX::addMember(SceneMember* member, int32_t kind) {
    if (kind >= 0 && kind < kListCount) lists_[kind].push(member);
}

void SceneX::removeMember(SceneMember* member, int32_t kind) {
    if (kind == 9) {
        forgetSelected(member); // the root is in no list, but scene text can select it
        return;
    }
    // A member is listed once, so the search may run from the end, where the destructor and the purge take
    // members away; a whole scene then goes in linear time.
    const int32_t i = kind >= 0 && kind < kListCount ? lastIndexOf(lists_[kind], member) : -1;
    // A member found in no list is reported and the selection is left as it was. Otherwise list
    // and selection are cleared together, so that no selected pointer outlives its member.
    if (i < 0) {
        diagOut("Exception: SceneMember unable to be removed from scene!\n");
        return;
    }
    removeAt(lists_[kind], i);
    forgetSelected(member);
}

int32_t SceneX::memberCount(int32_t kind) const {
    return kind >= 0 && kind < kListCount ? lists_[kind].count() : 0;
}

// Unlike memberCount, this does not check the kind, so the caller must pass one that has a list.
SceneMember* SceneX::memberAt(int32_t kind, int32_t i) const {
    return lists_[kind].at(i);
}

// The name table covers all kinds at once, so the member found can be of any kind.
SceneMember* SceneX::findMember(const char* name) {
    Registry::Entry* e = names_.find(name);
    return e != nullptr ? static_cast<SceneMember*>(e->value) : nullptr;
}

// Answers null when a member of another kind holds the name. The typed finders below rest on this
// test for their unchecked casts.
SceneMember* SceneX::findMemberOfKind(const char* name, int32_t kind) {
    SceneMember* m = findMember(name);
    return m != nullptr && m->kindId() == kind ? m : nullptr;
}

CameraX* SceneX::findCamera(const char* name) {
    return static_cast<CameraX*>(findMemberOfKind(name, kCameras));
}

CameraX* SceneX::camera(int32_t i) {
    return static_cast<CameraX*>(memberAt(kCameras, i));
}

// Every member of kind 0 is a mapped object and every member of kind 8 a profile: the kind is the class's own.
MappedObject* SceneX::findObject(const char* name) {
    return static_cast<MappedObject*>(findMemberOfKind(name, kObjects));
}

MappedObject* SceneX::object(int32_t i) {
    return static_cast<MappedObject*>(memberAt(kObjects, i));
}

Profile* SceneX::findProfile(const char* name) {
    return static_cast<Profile*>(findMemberOfKind(name, kProfiles));
}

Profile* SceneX::profile(int32_t i) {
    return static_cast<Profile*>(memberAt(kProfiles, i));
}

MaterialX* SceneX::findMaterial(const char* name) {
    return static_cast<MaterialX*>(findMemberOfKind(name, kMaterials));
}

MaterialX* SceneX::material(int32_t i) {
    return static_cast<MaterialX*>(memberAt(kMaterials, i));
}

ImageMap* SceneX::findImageMap(const char* name) {
    return static_cast<ImageMap*>(findMemberOfKind(name, kImageMaps));
}

ImageMap* SceneX::imageMap(int32_t i) {
    return static_cast<ImageMap*>(memberAt(kImageMaps, i));
}

ImageFile* SceneX::findImageFile(const char* name) {
    return static_cast<ImageFile*>(findMemberOfKind(name, kImageFiles));
}

ImageFile* SceneX::imageFile(int32_t i) {
    return static_cast<ImageFile*>(memberAt(kImageFiles, i));
}

LightX* SceneX::findLight(const char* name) {
    return static_cast<LightX*>(findMemberOfKind(name, kLights));
}

LightX* SceneX::light(int32_t i) {
    return static_cast<LightX*>(memberAt(kLights, i));
}

Group* SceneX::findGroup(const char* name) {
    return static_cast<Group*>(findMemberOfKind(name, kGroups));
}

Group* SceneX::group(int32_t i) {
    return static_cast<Group*>(memberAt(kGroups, i));
}

// Styles, image maps, image files and materials fall to the default case and stay in the scene;
// they go in purgeUnused once nothing marks them. The root is not deleted here either, though it
// can be selected.
void SceneX::deleteMember(SceneMember* member) {
    if (member == nullptr) return;
    switch (member->kindId()) {
    case kObjects:
    case kLights:
    case kCameras:
    case kGroups:
    case kProfiles:
        delete member;
        break;
    default:
        break;
    }
}

// Joins the world boxes of objects and lights; cameras and groups add nothing. With neither
// objects nor lights the box comes back as it was first made. The cast needs the members of both
// kinds to be transform nodes.
Box3 SceneX::bounds() {
    Box3 box;
    for (int32_t kind : {kObjects, kLights}) {
        for (int32_t i = 0; i < lists_[kind].count(); ++i) {
            Box3 b;
            static_cast<TransformNode*>(lists_[kind].at(i))->worldBounds(b);
            box.extendByBox(b);
        }
    }
    return box;
}

void SceneX::setObjectsWriteFlag(bool on) {
    for (int32_t i = 0; i < lists_[kObjects].count(); ++i) memberAt(kObjects, i)->setWriteFlag(on);
}

// Uses markChanged and not setChanged, because the mark has to reach the members that a default
// object names as well; isReferenced counts on the same spread.
void SceneX::markDefaultObjectsUsed() {
    for (PtrArrayOf<SceneMember>& list : lists_) {
        for (int32_t i = 0; i < list.count(); ++i) {
            SceneMember* m = list.at(i);
            if (m->isDefaultObject()) m->markChanged();
        }
    }
}

void SceneX::markList(int32_t kind) {
    // Marking may not add or remove members, but walk a copy all the same: the list is not ours to trust here.
    const PtrArrayOf<SceneMember> copy(lists_[kind]);
    for (int32_t i = 0; i < copy.count(); ++i) copy.at(i)->markChanged();
}

// Deleting one member may take others with it, so each is looked up in the live list first. That
// test must stay ahead of isChanged, which would otherwise be called on a member already gone.
void SceneX::purgeList(int32_t kind) {
    const PtrArrayOf<SceneMember> copy(lists_[kind]);
    for (int32_t i = copy.count() - 1; i >= 0; --i) {
        SceneMember* m = copy.at(i);
        if (indexOf(lists_[kind], m) >= 0 && !m->isChanged()) delete m;
    }
}

// Marks what is to be kept, then deletes the unmarked members of the purged kinds. The flags
// choose what is kept outright, together with whatever it marks: 1 objects, 2 styles, 4 materials.
// With 5, all objects and materials stay, while a style stays only if it is a default or something
// marked it. With 0, only the defaults and what they mark are left in those kinds.
void SceneX::purgeUnused(int32_t flags) {
    clearAllChanged();
    markDefaultObjectsUsed();
    if (flags & 4) markList(kMaterials);
    if (flags & 2) markList(kStyles);
    if (flags & 1) markList(kObjects);
    for (int32_t kind : kPurgeOrder) purgeList(kind);
}

// Tells the kinds apart by the first letter of the class name, then marks the possible users and
// looks whether the mark reached the member. Default objects are marked first, so a default image,
// material, profile or style counts as referenced even with no user. The changed flags of the
// whole scene are overwritten on the way.
bool SceneX::isReferenced(SceneMember* member) {
    clearAllChanged();
    markDefaultObjectsUsed();
    const char* cls = member->className();
    switch (cls[0]) {
    case 'C':
    case 'G':
    case 'L':
        return true;
    case 'I':
        // All materials are marked, so an image used only by a material that is itself unused
        // still counts as referenced.
        markList(kMaterials);
        return member->isChanged();
    case 'M':
    case 'P':
        markList(kObjects);
        markList(kStyles);
        return member->isChanged();
    case 'O':
        // Among the classes starting with O only the style is put to the test; objects count as
        // referenced without one.
        if (std::strcmp(cls, "ObjectXStyle") != 0) return true;
        markList(kObjects);
        return member->isChanged();
    default:
        return false;
    }
}

// Answers the highest number in use after the prefix, or 0 when there is none, so a caller wanting
// a free one has to go past it. With "light1", "light7" and "light9a" in the table, the prefix
// "light" gives 7, as "9a" is not all digits.
int32_t SceneX::nextFreeNumber(const char* prefix) {
    const size_t n = std::strlen(prefix);
    int32_t best = 0;
    // The table itself keeps the place of the walk between first and next, so nothing in this loop
    // may start another walk over names_.
    for (Registry::Entry* e = names_.first(); e != nullptr; e = names_.next()) {
        if (std::strncmp(e->name, prefix, n) != 0) continue;
        const char* digits = e->name + n;
        size_t len = std::strlen(digits);
        if (len == 0) continue;
        bool allDigits = true;
        for (size_t i = 0; i < len; ++i) allDigits = allDigits && digits[i] >= '0' && digits[i] <= '9';
        if (!allDigits) continue;
        int32_t value = 0;
        parseInt(digits, len, value); // clamped: a run of digits too long for 32 bits reads as the largest number
        if (value > best) best = value;
    }
    return best;
}

// Collects the styles of the "ObjectX" members, each name once and in the order first met. The
// output is emptied before the members are read, so the two lists must not be the same one.
void SceneX::collectStyles(const PtrArrayOf<SceneMember>& members, PtrArrayOf<SceneMember>& out) {
    out.setCount(0);
    for (int32_t i = 0; i < members.count(); ++i) {
        SceneMember* m = members.at(i);
        if (m == nullptr || std::strcmp(m->className(), "ObjectX") != 0) continue;
        // "ObjectX" is not among the built-in classes, so until it is registered there is no hook
        // and nothing is collected.
        const MemberClass* c = findMemberClass("ObjectX");
        SceneMember* style = c != nullptr && c->objectStyle != nullptr ? c->objectStyle(*m) : nullptr;
        if (style == nullptr) continue;
        bool present = false;
        for (int32_t k = 0; k < out.count() && !present; ++k)
            present = std::strcmp(out.at(k)->name(), style->name()) == 0;
        if (!present) out.push(style);
    }
}

// Profiles of class "ProfileM" are passed over, although their class entry has a touch hook too.
void SceneX::touchProfiles() {
    for (int32_t i = 0; i < lists_[kProfiles].count(); ++i) {
        SceneMember* p = memberAt(kProfiles, i);
        const char* cls = p->className();
        if (std::strcmp(cls, "ProfileI") != 0 && std::strcmp(cls, "ProfileL") != 0 && std::strcmp(cls, "ProfileT") != 0)
            continue;
        const MemberClass* c = findMemberClass(cls);
        if (c != nullptr && c->touch != nullptr) c->touch(*p);
    }
}

// Stops at the first material that uses the map; a material whose class has no such hook counts as
// not using it.
bool SceneX::usesExternalMap(int32_t n) {
    for (int32_t i = 0; i < lists_[kMaterials].count(); ++i) {
        SceneMember* m = memberAt(kMaterials, i);
        const MemberClass* c = findMemberClass(m->className());
        if (c != nullptr && c->usesExternalMap != nullptr && c->usesExternalMap(*m, n)) return true;
    }
    return false;
}

// Finds or makes the image map for a number: 2 gives the name "|ExtMap2", and a second call with 2
// finds the map made by the first. Null means that another kind holds the name or that the map
// could not be made.
SceneMember* SceneX::externalImageMap(int32_t n) {
    char name[Registry::kMaxNameLength + 1];
    std::snprintf(name, sizeof name, "%s%d", "|ExtMap", n);
    // A member of another kind holding the name keeps it; it is not an image map to hand out.
    if (SceneMember* existing = findMember(name)) return existing->kindId() == kImageMaps ? existing : nullptr;
    const MemberClass* c = findMemberClass("ImageMap");
    if (c == nullptr || c->create == nullptr) return nullptr;
    SceneMember* map = c->create(*this, name);
    // The map's image file gets the same name as the map itself.
    if (map != nullptr && c->setImageFile != nullptr) c->setImageFile(*map, name);
    return map;
}

// One failure does not stop the walk: the remaining files are still relinked, and -1 at the end
// says that at least one failed. The walk uses a copy, so changes to the list during a relink do
// not disturb it.
int32_t SceneX::relinkImageFiles(void* search) {
    int32_t result = 0;
    const PtrArrayOf<SceneMember> copy(lists_[kImageFiles]);
    for (int32_t i = 0; i < copy.count(); ++i) {
        SceneMember* f = copy.at(i);
        const MemberClass* c = findMemberClass(f->className());
        if (c != nullptr && c->relink != nullptr && c->relink(*f, search) != 0) result = -1;
    }
    return result;
}

namespace {

// made: the scene is the reader's own, which goes when the read fails.
int32_t readSceneBlock(SceneStream& stream, SceneX* scene, bool made) {
    // The depth from before the push marks the end of the block: once the stack is back at it, the
    // scene has been popped. Objects already on the stack below are left alone.
    const int32_t depth = stream.depth();
    stream.push(scene);
    while (stream.depth() > depth) {
        if (!stream.canRead()) break;
        if (stream.processTop() != 0) {
            if (made) {
                // Neither the scene nor any of its members may stay on the stack once it is gone.
                while (stream.depth() > depth) stream.pop();
            }
            // A scene that belongs to the caller keeps the members read so far, and the stack
            // stays as the failing step left it.
            return -1;
        }
    }
    // The input ended inside the block: what was read is the scene, and it no longer waits for its end line.
    if (stream.depth() > depth && stream.top() != nullptr) stream.noteEndedInside(*stream.top());
    while (stream.depth() > depth) stream.pop();
    // The flag is set only after the whole block is read, when the members exist. It makes
    // markDefaultObjectsUsed mark them, which keeps them through a purge. The kind test leaves out
    // a member of another kind that happens to hold the name.
    if (SceneMember* m = scene->findMemberOfKind("defaultMtl", kMaterials)) m->setDefaultFlag(true);
    if (SceneMember* m = scene->findMemberOfKind("defaultObjXStyle", kStyles)) m->setDefaultFlag(true);
    return 0;
}

} // namespace

// On failure the half-read scene is destroyed with everything in it, and the caller gets null.
std::unique_ptr<SceneX> readSceneFromStream(SceneStream& stream) {
    auto scene = std::make_unique<SceneX>();
    if (readSceneBlock(stream, scene.get(), true) != 0) return nullptr;
    return scene;
}

// Reads into a scene the caller already owns, adding to the members it has; a failure does not
// undo what was added.
int32_t readSceneFromStream(SceneStream& stream, SceneX& scene) {
    return readSceneBlock(stream, &scene, false);
}

SceneInterface* memberOwner(SceneX& scene) {
    return &scene;
}

// Answers null when the owner is some other kind of scene interface, so callers have to test the
// result.
SceneX* sceneDocument(SceneInterface& owner) {
    return dynamic_cast<SceneX*>(&owner);
}

} // namespace qx
