// TransformNode: the placed scene member, with a local Transform, a parent and children in the scene's transform
// tree, and an enabled flag. Objects, cameras, lights and groups are nodes; Root is the single top node of a scene.
//
// Nodes name their parent and children through NameRef handles into the owner's name table, never by pointer, so a
// rename is followed and a deleted node simply stops resolving. The tree keeps one invariant: when N's parent handle
// names P, P's children hold N's name exactly once.
//
// The world matrix is rebuilt from the chain of local matrices on every request; nothing is cached between calls.
#pragma once

#include "scene/core/Array.h"
#include "scene/core/Registry.h"
#include "scene/math/Box3.h"
#include "scene/math/Matrix4.h"
#include "scene/math/Transform.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/SceneMember.h"

#include <cstdint>

namespace qx {

class TransformNode : public SceneMember {
public:
    static constexpr int32_t kFlagDisabled = 1;

    TransformNode(SceneInterface* owner, int32_t kind, const char* name);
    // Copies start under the root, not under the source's parent; flags and transform come from the source.
    TransformNode(SceneInterface* owner, int32_t kind, const char* name, const TransformNode& source);
    TransformNode(SceneInterface* owner, int32_t kind, const TransformNode& source, CopyMode mode);
    // Member-wise, tree handles included (the camera copy relies on it).
    TransformNode& operator=(const TransformNode& other);
    // Hands every child to this node's parent, keeping the children's world placement.
    ~TransformNode() override;

    int32_t write(SceneStream& stream) override;
    // Flags and the whole transform, cache and staleness included; never the name, parent or children.
    virtual void copyFrom(const TransformNode& source);
    virtual Transform& transform() { return transform_; }
    virtual Matrix4 worldMatrix();
    // 1 when the world-space segment from start to end passes through the node's local bounds.
    virtual int32_t pick(const Vector3& start, const Vector3& end);
    // The node's box in its own frame; flag is the mesh quality for objects. A bare node is the point (0, 0, 0).
    virtual void localBounds(Box3& out, int32_t flag);
    virtual void worldBounds(Box3& out);
    // Registers the node keywords ("name" first) into the most derived class's keyword table.
    virtual void declareKeywords();
    // Objects keep state flags that the world-matrix update raises by 8; other nodes keep none.
    virtual void addStateFlags(int32_t bits) { (void)bits; }

    TransformNode* parent() const;
    const NameRef& parentRef() const { return parent_; }
    int32_t childCount() const { return children_.count(); }
    // None when the child's name no longer resolves to a node.
    TransformNode* child(int32_t i) const;
    void addChild(const NameRef& name);
    void removeChild(const NameRef& name);
    // Moves the node under the named node, keeping its world placement. -1, changing nothing, when the name does
    // not resolve to a node or names this node or one of its descendants (a cycle would never end a world-matrix
    // walk).
    [[nodiscard]] int32_t setParent(const NameRef& name);
    [[nodiscard]] int32_t setParentByName(const char* name);
    bool isRoot() const { return kindId() == kRoot; }
    bool isEnabled() const { return (flags_ & kFlagDisabled) == 0; }
    int32_t flags() const { return flags_; }
    void setFlags(bool on, int32_t bits);
    bool isSelected();
    bool isFirstSelected();
    // Moves the pivot of a node with children to the centre of their bounds (its z to 0 with zToZero) without
    // moving anything; -1 when no child resolves.
    [[nodiscard]] int32_t recenterPivot(bool zToZero);

    // The node that a handle names, or none when it names nothing or a member that is not a node.
    static TransformNode* resolveNode(const NameRef& name);
    // Slab test of the segment from s to e (parameters 0 to 1) against a box; bounds are inclusive and an empty box
    // is never hit.
    static bool segmentHitsBox(const Vector3& s, const Vector3& e, const Box3& box);

protected:
    bool isAncestorOf(const TransformNode* node) const;

    Transform transform_;
    Matrix4 world_;
    NameRef parent_;
    Array<NameRef> children_;
    int32_t flags_ = 0;

private:
    void attachToRoot(int32_t kind);
    static int32_t readParent(SceneStream& stream, Serializable& object);
};

// A node that holds objects together so that a transform set moves them as one. Named "|QUEND_GROUP" and a number.
class Group : public TransformNode {
public:
    Group(SceneInterface* owner, const char* name);
    Group(SceneInterface* owner, const char* name, const Group& source);
    Group(SceneInterface* owner, const Group& source, CopyMode mode);

    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "Group"; }
    int32_t kindId() const override { return kGroup; }
    void markChanged() override { setChanged(true); }
    void declareKeywords() override;

    static Registry& classKeywordTable();
};

// The single top node of every scene, named "root". Its "name" line names the scene, not the root.
class Root : public TransformNode {
public:
    explicit Root(SceneInterface* owner);

    Registry& keywordTable() override { return classKeywordTable(); }
    const char* className() const override { return "Root"; }
    int32_t kindId() const override { return kRoot; }
    void markChanged() override { setChanged(true); }
    void declareKeywords() override;

    static Registry& classKeywordTable();
};

} // namespace qx
