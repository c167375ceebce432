/*
 * Supplies small members and a class table for the scene tests. TestMember plays any plain class
 * under the name and kind it is given, and TestObject is a placed node with one style. Both refer
 * to other members by name through the owner's registry and pass a change mark along those
 * references. registerTestClasses has to run before a text that names these classes is read; it
 * enters the plain rows first and then adds hooks to copies of them.
 */
#include "tests/scene/doc/TestMembers.h"

#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneInterface.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace qx::test {

namespace {

// The cast holds because this handler is registered only by TestMember's constructor. A missing
// name gives -1 and adds no reference.
int32_t readRefers(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    static_cast<TestMember&>(object).refer(token);
    return 0;
}

// A name without a member is passed over. So is a member already marked, which ends the walk when
// references form a ring.
void markNamed(const NameRef& ref) {
    auto* m = static_cast<SceneMember*>(ref.object());
    if (m != nullptr && !m->isChanged()) m->markChanged();
}

} // namespace

// One table serves all TestMembers, whatever class name they carry. TestObject has its own, so
// "refers" is not among the keywords it registers.
Registry& TestMember::keywords() {
    static Registry table;
    return table;
}

TestMember::TestMember(SceneInterface* owner, const char* className, int32_t kind, const char* name)
    : SceneMember(owner, kind, name), className_(className), kind_(kind), refs_(0, 10) {
    declareNameKeyword();
    registerKeyword("refers", readRefers);
    registerKeyword("end", Serializable::endHandler);
}

void TestMember::markChanged() {
    // Marks itself before following the references: if two members refer to each other, the second
    // finds the first already marked and stops.
    setChanged(true);
    for (const NameRef& r : refs_) markNamed(r);
}

// Writes one line per reference, in the order they were added and in the form readRefers takes
// back. The first nonzero status ends the writing and is handed on.
int32_t TestMember::write(SceneStream& stream) {
    if (int32_t r = SceneMember::write(stream)) return r;
    for (const NameRef& ref : refs_) {
        stream.setLine("refers \"%s\"\n", ref.name());
        if (int32_t r = stream.writeLine()) return r;
    }
    return 0;
}

void TestMember::refer(const char* name) {
    refs_.append(NameRef(owner()->nameRegistry(), name));
}

Registry& TestObject::keywords() {
    static Registry table;
    return table;
}

TestObject::TestObject(SceneInterface* owner, const char* name) : TransformNode(owner, 0, name) {
    declareKeywords();
    registerKeyword("end", Serializable::endHandler);
}

void TestObject::markChanged() {
    setChanged(true);
    markNamed(style_);
}

void TestObject::localBounds(Box3& out, int32_t) {
    out = box;
}

void TestObject::setStyle(const char* name) {
    style_ = NameRef(owner()->nameRegistry(), name);
}

// Gives null while no member carries the name. The kind is not checked.
SceneMember* TestObject::style() const {
    return static_cast<SceneMember*>(style_.object());
}

namespace {

struct Plain {
    const char* name;
    int32_t kind;
    const char* format;
};

// The format makes the name for a "begin" line: "material%d" with number 3 gives "material3".
const Plain kPlain[] = {
    {"ObjectP", 0, "object%d"},    {"ObjectXStyle", 1, "objectstyle%d"}, {"MaterialX", 7, "material%d"},
    {"ImageMap", 5, "imagemap%d"}, {"ImageFile", 6, "imagefile%d"},      {"ProfileI", 8, "profile%d"},
    {"ProfileM", 8, "profile%d"},  {"ProfileL", 8, "profile%d"},         {"ProfileT", 8, "profile%d"},
};

// A create function is handed only the scene and the name, so the row is fixed as a template
// argument, giving one function per row.
template <size_t I>
SceneMember* createPlain(SceneX& scene, const char* name) {
    return new TestMember(&scene, kPlain[I].name, kPlain[I].kind, name);
}

// The fold over the comma registers the rows one by one, from index 0 up.
template <size_t... I>
void registerPlain(std::index_sequence<I...>) {
    (registerMemberClass(MemberClass{kPlain[I].name, kPlain[I].kind, kPlain[I].format, createPlain<I>}), ...);
}

} // namespace

void registerTestClasses() {
    registerPlain(std::make_index_sequence<sizeof kPlain / sizeof kPlain[0]>());

    MemberClass object{"ObjectX", 0, "object%d",
                       [](SceneX& scene, const char* name) -> SceneMember* { return new TestObject(&scene, name); }};
    object.objectStyle = [](SceneMember& m) { return static_cast<TestObject&>(m).style(); };
    registerMemberClass(object);

    // Takes a copy of the entry, adds the hook and registers it again under the same name. The
    // plain row must already be in the table, because the lookup result is dereferenced at once.
    MemberClass material = *findMemberClass("MaterialX");
    material.usesExternalMap = [](SceneMember& m, int32_t n) {
        char name[32];
        std::snprintf(name, sizeof name, "|ExtMap%d", n);
        for (const NameRef& r : static_cast<TestMember&>(m).references()) {
            // Compares whole names, so that asking for map 2 does not match "|ExtMap21".
            if (std::strcmp(r.name(), name) == 0) return true;
        }
        return false;
    };
    registerMemberClass(material);

    // An image map names the scene's image file of that path, or a new one.
    MemberClass map = *findMemberClass("ImageMap");
    map.setImageFile = [](SceneMember& m, const char* path) {
        auto* scene = static_cast<SceneX*>(m.owner());
        for (int32_t i = 0; i < scene->imageFileCount(); ++i) {
            auto* f = static_cast<TestMember*>(scene->memberAt(6, i));
            if (f->path == path) {
                static_cast<TestMember&>(m).refer(f->name());
                return;
            }
        }
        char name[64];
        // nextFreeNumber answers the largest number in use, hence the + 1: a scene without such
        // files gives 0 and the name "ImageFile1".
        std::snprintf(name, sizeof name, "ImageFile%d", scene->nextFreeNumber("ImageFile") + 1);
        auto* f = new TestMember(scene, "ImageFile", 6, name);
        f->path = path;
        static_cast<TestMember&>(m).refer(name);
    };
    registerMemberClass(map);

    MemberClass file = *findMemberClass("ImageFile");
    file.relink = [](SceneMember& m, void* search) {
        // Counts every visit, with or without a search, so that tests can see which files were
        // reached.
        ++static_cast<TestMember&>(m).touches;
        return search != nullptr && static_cast<TestMember&>(m).path == "missing" ? 1 : 0;
    };
    registerMemberClass(file);

    for (const char* name : {"ProfileI", "ProfileM", "ProfileL", "ProfileT"}) {
        MemberClass profile = *findMemberClass(name);
        profile.touch = [](SceneMember& m) { ++static_cast<TestMember&>(m).touches; };
        registerMemberClass(profile);
    }
}

} // namespace qx::test
