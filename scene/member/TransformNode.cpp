#include "scene/member/TransformNode.h"

#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr int32_t kKindRoot = SceneMember::kRoot;

// "<keyword> x y z\n", each number with six decimals whatever the process locale.
int32_t writeVectorLine(SceneStream& stream, const char* keyword, const Vector3& v) {
    return stream.writeNumbersLine(keyword, {v.x, v.y, v.z});
}

TransformNode& node(Serializable& object) {
    return static_cast<TransformNode&>(object);
}

// Reads three numbers into the component; with fewer than three the component keeps its value.
int32_t readComponent(SceneStream& stream, TransformNode& n, void (Transform::*setter)(const Vector3&)) {
    Vector3 v;
    if (stream.readVector3(v) == 0) (n.transform().*setter)(v);
    return 0;
}

int32_t readTranslate(SceneStream& stream, Serializable& object) {
    return readComponent(stream, node(object), &Transform::setTranslate);
}
int32_t readRotate(SceneStream& stream, Serializable& object) {
    return readComponent(stream, node(object), &Transform::setRotate);
}
int32_t readScale(SceneStream& stream, Serializable& object) {
    return readComponent(stream, node(object), &Transform::setScale);
}
int32_t readOrigin(SceneStream& stream, Serializable& object) {
    return readComponent(stream, node(object), &Transform::setOrigin);
}

} // namespace

// The local transform stays as read: the text already holds it relative to the parent it names.
int32_t TransformNode::readParent(SceneStream& stream, Serializable& object) {
    TransformNode& self = node(object);
    char name[Registry::kMaxNameLength + 1];
    if (stream.readToken(name, sizeof name) != 0 || self.owner() == nullptr) return -1;
    NameRef ref(self.owner()->nameRegistry(), name);
    TransformNode* newParent = TransformNode::resolveNode(ref);
    // A misspelt name, the node itself or one of its descendants is a scene error like any other bad value.
    if (newParent == nullptr || newParent == &self) return -1;
    for (TransformNode* up = newParent->parent(); up != nullptr; up = up->parent())
        if (up == &self) return -1;
    if (TransformNode* old = self.parent()) old->removeChild(self.nameRef());
    newParent->addChild(self.nameRef());
    self.parent_ = ref;
    return 0;
}

namespace {

int32_t readEnabled(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    if (stream.readBool(on) != 0) return -1;
    node(object).setFlags(on == 0, TransformNode::kFlagDisabled);
    return 0;
}

int32_t readSceneName(SceneStream& stream, Serializable& object) {
    char name[Registry::kMaxNameLength + 1];
    if (stream.readToken(name, sizeof name) != 0 || node(object).owner() == nullptr) return -1;
    node(object).owner()->setName(name);
    return 0;
}

} // namespace

TransformNode::TransformNode(SceneInterface* owner, int32_t kind, const char* name)
    : SceneMember(owner, kind, name), transform_("rst", "xyz"), children_(0, 10) {
    attachToRoot(kind);
}

TransformNode::TransformNode(SceneInterface* owner, int32_t kind, const char* name, const TransformNode& source)
    : TransformNode(owner, kind, name) {
    copyFrom(source);
}

TransformNode::TransformNode(SceneInterface* owner, int32_t kind, const TransformNode& source, CopyMode mode)
    : SceneMember(owner, source, mode), transform_("rst", "xyz"), children_(0, 10) {
    attachToRoot(kind);
    copyFrom(source);
}

void TransformNode::attachToRoot(int32_t kind) {
    // The root keeps the default handle, which names no node.
    if (kind == kKindRoot || owner() == nullptr) return;
    NameRef root(owner()->nameRegistry(), "root");
    TransformNode* r = resolveNode(root);
    if (r != nullptr && r != this) r->addChild(nameRef());
    parent_ = root;
}

TransformNode& TransformNode::operator=(const TransformNode& other) {
    if (this == &other) return *this;
    assignFields(other);
    transform_ = other.transform_;
    world_ = other.world_;
    parent_ = other.parent_;
    children_ = other.children_;
    flags_ = other.flags_;
    return *this;
}

TransformNode::~TransformNode() {
    // Nothing may escape a destructor; a child that cannot be handed on keeps a parent name that stops resolving.
    try {
        Array<NameRef> children(children_);
        for (const NameRef& c : children)
            // A child moving up to its grandparent can make no loop, so the move is taken.
            if (TransformNode* n = resolveNode(c)) (void)n->setParent(parent_);
        if (TransformNode* p = parent()) p->removeChild(nameRef());
    } catch (...) {}
}

void TransformNode::copyFrom(const TransformNode& source) {
    flags_ = source.flags_;
    transform_ = source.transform_;
}

TransformNode* TransformNode::resolveNode(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    if (member == nullptr) return nullptr;
    // Names are shared by every kind of member; only the kinds that are nodes may be treated as one.
    // The stored kind, not kindId(): a node being destroyed is still asked while it hands on its children.
    if (!member->isHierarchyKind() && member->kind() != kKindRoot) return nullptr;
    return static_cast<TransformNode*>(member);
}

TransformNode* TransformNode::parent() const {
    // A node whose parent name was rebound to itself (a clashing name) is treated as having none.
    TransformNode* p = resolveNode(parent_);
    return p == this ? nullptr : p;
}

TransformNode* TransformNode::child(int32_t i) const {
    return resolveNode(children_[i]);
}

void TransformNode::addChild(const NameRef& name) {
    children_.append(name);
}

void TransformNode::removeChild(const NameRef& name) {
    for (int32_t i = 0; i < children_.count(); ++i)
        if (children_[i].sameEntry(name)) {
            children_.removeRange(i, 1, false);
            // Removed slots keep their old handle until overwritten; let its reference go now.
            children_.data()[children_.count()] = NameRef();
            return;
        }
}

bool TransformNode::isAncestorOf(const TransformNode* n) const {
    // Bounded, so that a tree damaged by rebinding names can never hold this walk.
    for (int32_t steps = 0; n != nullptr && steps < 100000; ++steps, n = n->parent())
        if (n == this) return true;
    return false;
}

Matrix4 TransformNode::worldMatrix() {
    // Gather the ancestors, stopping at the top or at a node seen before (names rebound into a loop).
    std::vector<TransformNode*> chain{this};
    for (TransformNode* p = parent(); p != nullptr; p = p->parent()) {
        bool seen = false;
        for (TransformNode* c : chain) seen = seen || c == p;
        if (seen) break;
        chain.push_back(p);
    }
    // From the top down: a point goes through its own local matrix first, then its parent's world matrix.
    Matrix4 world;
    for (size_t k = chain.size(); k-- > 0;) {
        TransformNode* n = chain[k];
        n->world_ = k + 1 == chain.size() ? n->transform().matrix() : Matrix4::multiply(n->transform().matrix(), world);
        world = n->world_;
        if (n->kind() == 0) n->addStateFlags(8);
    }
    return world;
}

int32_t TransformNode::setParent(const NameRef& name) {
    TransformNode* newParent = resolveNode(name);
    if (newParent == nullptr || isAncestorOf(newParent)) return -1;
    TransformNode* old = parent();
    if (old == nullptr) {
        newParent->addChild(nameRef());
        parent_ = name;
        return 0;
    }
    Matrix4 W = worldMatrix();
    old->removeChild(nameRef());
    newParent->addChild(nameRef());
    parent_ = name;
    Matrix4 L = Matrix4::multiply(W, newParent->worldMatrix().inverse());
    const Matrix4& current = transform().matrix();
    // Within these tolerances the node keeps its components exactly as the user typed them.
    if (Matrix4::distance3x3(L, current) <= 0.0001 &&
        Vector3::distance(L.translation(), current.translation()) <= 0.001)
        return 0;
    transform().setMatrix(L);
    return 0;
}

int32_t TransformNode::setParentByName(const char* name) {
    if (owner() == nullptr) return -1;
    return setParent(NameRef(owner()->nameRegistry(), name));
}

void TransformNode::setFlags(bool on, int32_t bits) {
    if (on)
        flags_ |= bits;
    else
        flags_ &= ~bits;
}

bool TransformNode::isSelected() {
    SceneInterface* scene = owner();
    if (scene == nullptr) return false;
    for (int32_t i = 0; i < scene->selectionCount(); ++i)
        if (scene->selected(i) == this) return true;
    return false;
}

bool TransformNode::isFirstSelected() {
    return owner() != nullptr && owner()->selectionCount() > 0 && owner()->selected(0) == this;
}

bool TransformNode::segmentHitsBox(const Vector3& s, const Vector3& e, const Box3& box) {
    Range span(0, 1);
    const Range* axes[3] = {&box.x, &box.y, &box.z};
    for (int32_t i = 0; i < 3; ++i) {
        const Range& r = *axes[i];
        if (r.isEmpty()) return false;
        double start = s.component(i), d = e.component(i) - start;
        if (d == 0) {
            if (!r.contains(start)) return false;
            continue;
        }
        double t0 = (r.min - start) / d, t1 = (r.max - start) / d;
        span = span.intersect(t0 < t1 ? Range(t0, t1) : Range(t1, t0));
        if (span.isEmpty()) return false;
    }
    return true;
}

int32_t TransformNode::pick(const Vector3& start, const Vector3& end) {
    Matrix4 toLocal = worldMatrix().inverse();
    Box3 box;
    localBounds(box, 0);
    return segmentHitsBox(Matrix4::transformPoint(toLocal, start), Matrix4::transformPoint(toLocal, end), box) ? 1 : 0;
}

void TransformNode::localBounds(Box3& out, int32_t flag) {
    (void)flag;
    out.set(Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void TransformNode::worldBounds(Box3& out) {
    Box3 local;
    localBounds(local, 0);
    out.reset();
    // An empty box (an object without geometry) stays empty rather than spanning the +-1e20 markers.
    if (local.x.isEmpty() || local.y.isEmpty() || local.z.isEmpty()) return;
    Vector3 corners[8];
    local.corners(corners);
    Matrix4 W = worldMatrix();
    for (const Vector3& c : corners) out.extend(Matrix4::transformPoint(W, c));
}

int32_t TransformNode::recenterPivot(bool zToZero) {
    Box3 bounds;
    bool any = false;
    for (int32_t i = 0; i < childCount(); ++i) {
        if (TransformNode* c = child(i)) {
            Box3 b;
            c->worldBounds(b);
            bounds.extendByBox(b);
            any = true;
        }
    }
    if (!any) return -1;
    Matrix4 M = transform().matrix();
    if (zToZero) bounds.z.set(0, 0);
    Vector3 p = Matrix4::transformPoint(worldMatrix().inverse(), bounds.center());
    transform().setOrigin(p);
    // The matrix, and so every child's placement, stays; the components are derived anew around the new pivot.
    transform().setMatrix(M);
    return 0;
}

int32_t TransformNode::write(SceneStream& stream) {
    int32_t r = SceneMember::write(stream);
    if (r != 0) return r;
    stream.setLine("enabled %d\n", isEnabled() ? 1 : 0);
    if ((r = stream.writeLine()) != 0) return r;
    // A copy, so that writing a node whose components are stale derives them without changing the node.
    Transform t = transform();
    if ((r = writeVectorLine(stream, "translate", t.translate())) != 0) return r;
    if ((r = writeVectorLine(stream, "rotate", t.rotate())) != 0) return r;
    if ((r = writeVectorLine(stream, "scale", t.scale())) != 0) return r;
    if ((r = writeVectorLine(stream, "origin", t.origin())) != 0) return r;
    char name[Registry::kMaxNameLength + 1];
    std::snprintf(name, sizeof name, "%s", parent_.name());
    escapeQuotes(name);
    stream.setLine("parent \"%s\"\n", name);
    return stream.writeLine();
}

void TransformNode::declareKeywords() {
    declareNameKeyword();
    registerKeyword("translate", readTranslate);
    registerKeyword("rotate", readRotate);
    registerKeyword("scale", readScale);
    registerKeyword("origin", readOrigin);
    registerKeyword("parent", readParent);
    registerKeyword("enabled", readEnabled);
}

Group::Group(SceneInterface* owner, const char* name) : TransformNode(owner, kGroup, name) {
    transform_.setOrder("trs");
    declareKeywords();
}

Group::Group(SceneInterface* owner, const char* name, const Group& source)
    : TransformNode(owner, kGroup, name, source) {}

Group::Group(SceneInterface* owner, const Group& source, CopyMode mode) : TransformNode(owner, kGroup, source, mode) {}

Registry& Group::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

void Group::declareKeywords() {
    TransformNode::declareKeywords();
    registerKeyword("end", Serializable::endHandler);
}

Root::Root(SceneInterface* owner) : TransformNode(owner, kKindRoot, "root") {
    declareKeywords();
}

Registry& Root::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

void Root::declareKeywords() {
    TransformNode::declareKeywords();
    registerKeyword("name", readSceneName);
}

} // namespace qx
