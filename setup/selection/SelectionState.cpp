#include "setup/selection/SelectionState.h"

#include "host/Application.h"
#include "host/ApplicationParts.h"
#include "scene/core/SystemErrors.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/MappedObject.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/profile/ProfileM.h"
#include "scene/profile/ProfileProperty.h"
#include "scene/project/QuendSceneManager.h"
#include "scene/style/ObjectXStyle.h"
#include "setup/selection/SelectionPages.h"
#include "setup/viewer/ProfileEditor.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Differences below this are the rounding of the statistics window's text fields, not edits.
constexpr double kValueTolerance = 1e-6;

bool isObject(const SceneMember* m) {
    return m != nullptr && m->kindId() == SceneMember::kObject;
}

ObjectX* asObjectX(SceneMember* m) {
    return isObject(m) && std::strcmp(m->className(), "ObjectX") == 0 ? static_cast<ObjectX*>(m) : nullptr;
}

ObjectXStyle* styleOf(ObjectX& object) {
    return static_cast<ObjectXStyle*>(object.style());
}

bool differs(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) >= kValueTolerance || std::fabs(a.y - b.y) >= kValueTolerance ||
           std::fabs(a.z - b.z) >= kValueTolerance;
}

Group* setGroup(SceneX& scene, int32_t n) {
    char name[32];
    makeGroupName(n, name, sizeof name);
    return scene.findGroup(name);
}

// Appends text to the name in out, cutting it at the name buffer's size.
void appendName(char* out, const char* text) {
    size_t n = std::strlen(out);
    while (*text != '\0' && n + 1 < static_cast<size_t>(SceneInterface::kNameBufferSize)) out[n++] = *text++;
    out[n] = '\0';
}

void copyName(char* out, const char* name) {
    out[0] = '\0';
    appendName(out, name);
}

} // namespace

SelectionState::SelectionState() = default;

SelectionState::~SelectionState() = default;

SceneX* SelectionState::scene() const {
    if (scene_ != nullptr) return scene_;
    QuendSceneManager* document = currentApplication().document();
    return document != nullptr ? document->scene() : nullptr;
}

void SelectionState::setPages(SelectionPages* pages) {
    pages_ = pages != nullptr ? pages : &standInPages_;
}

void SelectionState::selectedObjects(PtrArrayOf<MappedObject>& out) const {
    out.setCount(0);
    SceneX* s = scene();
    if (s == nullptr) return;
    for (int32_t i = 0; i < s->selectionCount(); ++i) {
        SceneMember* m = s->selected(i);
        if (m == nullptr) break;
        if (isObject(m)) out.push(static_cast<MappedObject*>(m));
    }
}

void SelectionState::selectedStyles(PtrArrayOf<SceneMember>& out) const {
    out.setCount(0);
    SceneX* s = scene();
    if (s == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    s->collectStyles(objects, out);
}

void SelectionState::markStyle(ObjectXStyle* style) {
    if (style != nullptr) pages_->objectStyleManagerMarkNeedsUpdate(style->name());
}

void SelectionState::update() {
    currentStyle_ = nullptr;
    currentObject_ = firstSelected();
    if (ObjectX* x = asObjectX(currentObject_)) currentStyle_ = styleOf(*x);
    if (currentStyle_ != nullptr) {
        if (ProfileEditor* editor = pages_->currentProfileEditor()) editor->setStyle(currentStyle_);
    }
    pages_->objectTabShowCurrent(currentObject_, currentSet());
    pages_->shapeTabLoadFromObject(currentObject_);
    pages_->materialPaletteRefresh();

    bool enable = currentStyle_ != nullptr;
    if (enable) {
        int32_t index = 0;
        ObjectXStyle* first = nextSelectedStyle(index);
        while (ObjectXStyle* other = nextSelectedStyle(index)) {
            for (int32_t aspect = 0; aspect <= 3 && enable; ++aspect) enable = first->sameAs(aspect, other) != 0;
            if (!enable) break;
        }
    }
    if (pages_->materialSetupEnabled() != enable) pages_->setMaterialSetupEnabled(enable);
}

void SelectionState::saveSelection() {
    saved_.setCount(0);
    saved_.setCapacity(0);
    SceneX* s = scene();
    if (s == nullptr) return;
    for (int32_t i = 0; i < s->selectionCount(); ++i) {
        SceneMember* m = s->selected(i);
        if (m == nullptr) break;
        if (isObject(m)) saved_.push(m);
    }
}

void SelectionState::restoreSelection() {
    SceneX* s = scene();
    if (s != nullptr && saved_.count() > 0) {
        // An object deleted since the save (an undo in the panel, say) would be a dangling entry: only objects the
        // scene still holds are selected, and the addresses are compared, never followed.
        bool first = true;
        for (int32_t i = 0; i < saved_.count(); ++i) {
            void* entry = saved_[i];
            bool live = false;
            for (int32_t k = 0; k < s->objectCount() && !live; ++k) live = s->object(k) == entry;
            if (!live) continue;
            if (first)
                s->select(saved_.at(i));
            else
                s->addToSelection(saved_.at(i));
            first = false;
        }
    }
    update();
}

void SelectionState::clearSaved() {
    saved_.setCount(0);
    saved_.setCapacity(0);
    pages_->objectTabFillSelectionMenu();
    update();
}

bool SelectionState::request(SetupRequest what) {
    switch (what) {
    case SetupRequest::kDeselectAll:
        deselectAll();
        return true;
    case SetupRequest::kSelectAllVisible:
        selectAll(true);
        return true;
    case SetupRequest::kUpdateSelection:
        update();
        return true;
    case SetupRequest::kDeleteSelected:
        deleteSelected();
        return true;
    case SetupRequest::kClearSavedSelection:
        clearSaved();
        return true;
    default:
        return false;
    }
}

// ---- sets

bool selectSet(SceneX& scene, SelectionPages& pages, int32_t n) {
    Group* group = setGroup(scene, n);
    if (group != nullptr && n > 0) {
        scene.select(group);
    } else {
        scene.clearSelection();
        n = 0;
    }
    (void)pages.effectControlsPanelSelectSet(n); // the answer is whether a panel was there to show the set
    return n > 0;
}

int32_t SelectionState::currentSet() const {
    if (currentObject_ == nullptr) return 0;
    TransformNode* parent = static_cast<TransformNode*>(currentObject_)->parent();
    return parent != nullptr ? groupNumberFromName(parent->name()) : 0;
}

void SelectionState::assignToSet(int32_t n, SceneMember* object, bool recordUndo) {
    SceneX* s = scene();
    if (s == nullptr || (currentObject_ == nullptr && object == nullptr)) return;
    char name[32];
    makeGroupName(n, name, sizeof name);
    if (!sceneHasName(*s, name)) return;
    SceneMember* member = s->findMember(name);
    if (member == nullptr || member->kindId() != SceneMember::kGroup) throw eQuendError{kErrorSetNameNotGroup};
    auto* group = static_cast<Group*>(member);
    const bool wasEmpty = group->childCount() == 0;
    if (recordUndo) {
        PtrArrayOf<SceneMember> selection;
        for (int32_t i = 0; i < s->selectionCount(); ++i) selection.push(s->selected(i));
        saveUndoGroupChange(selection);
    }
    Box3 box;
    auto put = [&](SceneMember* m) {
        auto* node = static_cast<TransformNode*>(m);
        if (node->setParent(group->nameRef()) != 0) return;
        Box3 b;
        node->worldBounds(b);
        box.extendByBox(b);
    };
    if (object != nullptr) {
        put(object);
    } else {
        PtrArrayOf<MappedObject> objects;
        selectedObjects(objects);
        for (int32_t i = 0; i < objects.count(); ++i) put(objects.at(i));
    }
    if (wasEmpty) group->transform().setOrigin(box.center());
}

void getSetTransform(SceneX& scene, int32_t n, Transform& out) {
    if (Group* group = setGroup(scene, n)) out = group->transform();
}

void setSetTransform(SceneX& scene, int32_t n, Transform& transform, bool recordUndo) {
    Group* group = setGroup(scene, n);
    if (group == nullptr) return;
    if (recordUndo) saveUndoObject(group, false);
    Transform& t = group->transform();
    t.setTranslate(transform.translate());
    t.setRotate(transform.rotate());
    t.setScale(transform.scale());
    group->markChanged();
}

// ---- queries

SceneMember* SelectionState::firstSelected() const {
    int32_t index = 0;
    return nextSelectedObject(index);
}

SceneMember* SelectionState::nextSelectedObject(int32_t& index) const {
    SceneX* s = scene();
    if (s == nullptr) return nullptr;
    while (index < s->selectionCount()) {
        SceneMember* m = s->selected(index++);
        if (m == nullptr) {
            index = s->selectionCount();
            return nullptr;
        }
        if (isObject(m)) return m;
    }
    return nullptr;
}

ObjectXStyle* SelectionState::nextSelectedStyle(int32_t& index) const {
    while (SceneMember* m = nextSelectedObject(index))
        if (ObjectX* x = asObjectX(m)) return styleOf(*x);
    return nullptr;
}

bool SelectionState::firstSelectedName(char* out) const {
    out[0] = '\0';
    SceneMember* first = firstSelected();
    if (first == nullptr) return false;
    copyName(out, first->name());
    return true;
}

bool SelectionState::objectEntry(int32_t& index, char* nameOut, bool* selectedOut, bool* enabledOut) const {
    SceneX* s = scene();
    if (s == nullptr || index < 0 || index >= s->objectCount()) return false;
    MappedObject* object = s->object(index++);
    if (nameOut != nullptr) copyName(nameOut, object->name());
    if (selectedOut != nullptr) *selectedOut = s->isSelected(object);
    if (enabledOut != nullptr) *enabledOut = object->isEnabled();
    return true;
}

const NameRef* SelectionState::dockMaterial(int32_t dock) const {
    if (currentObject_ == nullptr || dock < 0) return nullptr;
    auto* object = static_cast<MappedObject*>(currentObject_);
    if (ObjectX* x = asObjectX(currentObject_); x != nullptr && styleOf(*x) == nullptr) return nullptr;
    if (dock >= object->materialCount()) return nullptr;
    return object->materialRef(dock);
}

double SelectionState::shapeValue(int32_t code) const {
    if (currentStyle_ == nullptr) return 0.0;
    ObjectX* x = asObjectX(currentObject_);
    switch (code) {
    case kShapeFrontFaceOffset:
        return currentStyle_->frontFaceOffset();
    case kShapePerimScale:
        return currentStyle_->perimXScale();
    case kShapeHoleScale:
        return currentStyle_->holeXScale();
    case kShapeDepth:
        return currentStyle_->depth();
    case kShapeSpikeAngle:
        return currentStyle_->spikeAngle();
    case kShapeDraftFlatness:
        return x != nullptr ? x->flatPreview() : 0.0;
    case kShapeBestFlatness:
        return x != nullptr ? x->flatRender() : 0.0;
    default:
        return 0.0;
    }
}

bool SelectionState::partOn(int32_t bits) const {
    return currentStyle_ != nullptr && (currentStyle_->partMask() & bits) != 0;
}

bool SelectionState::currentTransform(Transform& out) const {
    if (currentObject_ == nullptr) return false;
    out = static_cast<TransformNode*>(currentObject_)->transform();
    return true;
}

bool SelectionState::meshingSettings(bool draft, double tile[2], double& edgeMeshing, bool& meshingOn) const {
    ObjectX* x = asObjectX(currentObject_);
    if (x == nullptr) return false;
    const Point2& t = draft ? x->draftTileResolution() : x->bestTileResolution();
    tile[0] = t.x;
    tile[1] = t.y;
    edgeMeshing = draft ? x->draftEdgeMeshing() : x->bestEdgeMeshing();
    meshingOn = x->meshingOn();
    return true;
}

bool SelectionState::hardShadingAngle(double& out) const {
    if (currentObject_ == nullptr) return false;
    out = static_cast<MappedObject*>(currentObject_)->hardShadingAngle();
    return true;
}

// ---- commands

void SelectionState::deselectAll() {
    if (SceneX* s = scene()) s->select(nullptr);
}

void SelectionState::selectAll(bool visible) {
    SceneX* s = scene();
    if (s == nullptr) return;
    s->select(nullptr);
    for (int32_t i = 0; i < s->objectCount(); ++i) {
        MappedObject* object = s->object(i);
        if (object->isEnabled() == visible) s->toggleSelect(object);
    }
}

bool SelectionState::selectByIndex(const char* name, bool toggle) {
    SceneX* s = scene();
    MappedObject* object = s != nullptr && name != nullptr ? s->findObject(name) : nullptr;
    if (object == nullptr) return false;
    if (toggle)
        s->toggleSelect(object);
    else if (s->isSelected(object))
        s->toggleSelect(object);
    else
        s->select(object);
    return true;
}

void SelectionState::deleteSelected() {
    SceneX* s = scene();
    if (s == nullptr || currentObject_ == nullptr || s->selectionCount() == 0 || !isObject(s->selected(0))) return;
    PtrArrayOf<SceneMember> all;
    for (int32_t i = 0; i < s->selectionCount(); ++i) all.push(s->selected(i));
    saveUndoDeletedList(all);
    s->deleteSelection();
    // The current object was among the deleted: nothing may keep pointing at it.
    currentObject_ = nullptr;
    currentStyle_ = nullptr;
}

void SelectionState::duplicateSelected() {
    SceneX* s = scene();
    if (s == nullptr || currentObject_ == nullptr) return;
    const double* offset = currentApplication().preferences().duplicationOffset;
    const Vector3 shift(offset[0], offset[1], offset[2]);
    PtrArrayOf<MappedObject> sources;
    PtrArrayOf<SceneMember> copies;
    selectedObjects(sources);
    for (int32_t i = 0; i < sources.count(); ++i) {
        MappedObject* source = sources.at(i);
        char name[SceneInterface::kNameBufferSize];
        copyName(name, source->name());
        s->uniqueName(name);
        SceneMember* made = copyObjectIntoScene(*s, *source, CopyMode::kCopy, name);
        if (made == nullptr) throw std::bad_alloc();
        copies.push(made);
        TransformNode* parent = source->parent();
        assignToSet(parent != nullptr ? groupNumberFromName(parent->name()) : 0, made, false);
        Transform& t = static_cast<TransformNode*>(made)->transform();
        t.setTranslate(t.translate() + shift);
        made->markChanged();
    }
    s->select(nullptr);
    for (int32_t i = 0; i < copies.count(); ++i) s->addToSelection(copies.at(i));
    if (copies.count() > 0) saveUndoCreatedList(copies);
}

void SelectionState::moveToCenter(bool keepDepth) {
    SceneX* s = scene();
    if (s == nullptr || currentObject_ == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    if (objects.count() == 0) return;
    centerObjects(reinterpret_cast<MappedObject* const*>(objects.data()), objects.count(), keepDepth);
    if (!keepDepth) return;
    TransformNode* parent = static_cast<TransformNode*>(currentObject_)->parent();
    if (parent == nullptr || parent->kindId() != SceneMember::kGroup || s->findGroup(parent->name()) == nullptr) return;
    if (parent->childCount() == objects.count())
        // The group was found just above, so its pivot moves.
        (void)recenterGroupPivot(*s, groupNumberFromName(parent->name()), keepDepth);
}

void SelectionState::setInvisible(bool invisible) {
    if (currentObject_ == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    for (int32_t i = 0; i < objects.count(); ++i) {
        TransformNode* node = objects.at(i);
        node->setFlags(invisible, TransformNode::kFlagDisabled);
        node->markChanged();
    }
}

void SelectionState::resetTransform() {
    if (currentObject_ == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    for (int32_t i = 0; i < objects.count(); ++i) {
        TransformNode* node = objects.at(i);
        Transform& t = node->transform();
        t.setTranslate(Vector3(0, 0, 0));
        t.setRotate(Vector3(0, 0, 0));
        t.setScale(Vector3(1, 1, 1));
        node->markChanged();
    }
}

void SelectionState::applyTransform(Transform& values, SceneMember* target) {
    SceneMember* compared = target != nullptr ? target : currentObject_;
    if (compared == nullptr) return;
    auto* node = static_cast<TransformNode*>(compared);
    const Vector3 wanted = values.translate(), rotation = values.rotate(), scale = values.scale();
    const bool moved = differs(wanted, pivotInWorld(*node));
    const bool turned = differs(rotation, node->transform().rotate());
    const bool scaled = differs(scale, node->transform().scale());
    if (!moved && !turned && !scaled) return;
    PtrArrayOf<TransformNode> nodes;
    if (target != nullptr) {
        nodes.push(static_cast<TransformNode*>(target));
        saveUndoObject(target, false);
    } else {
        PtrArrayOf<MappedObject> objects;
        selectedObjects(objects);
        saveUndoObjects(objects, false);
        for (int32_t i = 0; i < objects.count(); ++i) nodes.push(objects.at(i));
    }
    for (int32_t i = 0; i < nodes.count(); ++i) {
        TransformNode* each = nodes.at(i);
        if (moved) movePivotToWorldPoint(*each, wanted);
        if (turned) each->transform().setRotate(rotation);
        if (scaled) each->transform().setScale(scale);
        each->markChanged();
    }
}

bool SelectionState::applyStyleToSelected(ObjectXStyle* style) {
    SceneX* s = scene();
    if (s == nullptr || currentObject_ == nullptr || style == nullptr) return false;
    SceneMember* inScene = findOrCopyObject(*s, *style, style->name());
    if (inScene == nullptr) return false;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    bool changed = false;
    for (int32_t i = 0; i < objects.count(); ++i) {
        if (ObjectX* x = asObjectX(objects.at(i))) {
            x->setStyle(inScene->name());
            changed = true;
        }
    }
    if (changed) update();
    return changed;
}

void SelectionState::removeObjectStyle() {
    SceneX* s = scene();
    if (s == nullptr || currentObject_ == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    for (int32_t i = 0; i < objects.count(); ++i) {
        ObjectX* x = asObjectX(objects.at(i));
        ObjectXStyle* style = x != nullptr ? styleOf(*x) : nullptr;
        if (style == nullptr) continue;
        char base[SceneInterface::kNameBufferSize], name[SceneInterface::kNameBufferSize];
        copyName(base, x->name());
        appendName(base, "-style ");
        makeFreeName(*s, base, name);
        SceneMember* copy = findOrCopyObject(*s, *style, name);
        if (copy == nullptr) throw std::bad_alloc();
        x->setStyle(copy->name());
    }
}

bool SelectionState::setDockMaterial(int32_t dock, NameRef& material) {
    constexpr int32_t kDockCount = 6;
    if (dock < 0 || dock >= kDockCount) return false;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    if (objects.count() >= 2) {
        auto* first = objects.at(0);
        bool compatible = true;
        for (int32_t i = 1; i < objects.count() && compatible; ++i)
            compatible = objects.at(i)->sameMaterials(1, *first);
        if (!compatible) {
            char message[128];
            std::snprintf(message, sizeof message, "Replace the material in dock number %d for all selected objects?",
                          dock + 1);
            if (!pages_->alertYesNo(message)) return false;
        }
    }
    saveUndoObjects(objects, false);
    ProfileEditor* editor = pages_->currentProfileEditor();
    ObjectXStyle* remembered = editor != nullptr ? editor->style() : nullptr;
    bool changed = false;
    for (int32_t i = 0; i < objects.count(); ++i) {
        SceneMember* m = objects.at(i);
        if (ObjectX* x = asObjectX(m)) {
            ObjectXStyle* style = styleOf(*x);
            if (style == nullptr) continue;
            if (editor != nullptr) editor->setStyle(style);
            style->setMaterial(dock, material.name());
            markStyle(style);
            changed = true;
        } else if (dock < static_cast<MappedObject*>(m)->materialCount()) {
            static_cast<MappedObject*>(m)->setMaterial(dock, material.name());
            changed = true;
        }
    }
    if (editor != nullptr) editor->setStyle(remembered);
    return changed;
}

void SelectionState::setShapeValue(int32_t code, double value) {
    if (currentStyle_ == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    selectedStyles(styles);
    const bool objectValue = code == kShapeDraftFlatness || code == kShapeBestFlatness;
    // The flattening steps live on the objects, not their styles: the level holds the objects too, so that one
    // undo takes the step back.
    PtrArrayOf<SceneMember> recorded(styles);
    PtrArrayOf<MappedObject> objects;
    if (objectValue) {
        selectedObjects(objects);
        for (int32_t i = 0; i < objects.count(); ++i)
            if (asObjectX(objects.at(i)) != nullptr) recorded.push(objects.at(i));
    }
    saveUndoObjects(recorded, true);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        switch (code) {
        case kShapeFrontFaceOffset:
            style->setFrontFaceOffset(value);
            break;
        case kShapePerimScale:
            style->setPerimXScale(value);
            break;
        case kShapeHoleScale:
            style->setHoleXScale(value);
            break;
        case kShapeDepth:
            style->setDepth(value);
            break;
        case kShapeSpikeAngle:
            style->setSpikeAngle(value);
            break;
        default:
            break;
        }
        markStyle(style);
    }
    for (int32_t i = 0; i < objects.count(); ++i) {
        ObjectX* x = asObjectX(objects.at(i));
        if (x == nullptr) continue;
        if (code == kShapeDraftFlatness)
            x->setFlatPreview(value);
        else
            x->setFlatRender(value);
    }
}

void SelectionState::setPart(int32_t bits, bool on) {
    if (currentStyle_ == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    selectedStyles(styles);
    saveUndoObjects(styles, true);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        style->setPart(on ? 1 : 0, static_cast<uint16_t>(bits));
        markStyle(style);
    }
}

void SelectionState::setMeshing(bool draft, double tileX, double tileY, double edgeMeshing, bool meshingOn) {
    ObjectX* current = asObjectX(currentObject_);
    if (current == nullptr) return;
    const Point2& oldTile = draft ? current->draftTileResolution() : current->bestTileResolution();
    const bool tileChanged =
        std::fabs(oldTile.x - tileX) >= kValueTolerance || std::fabs(oldTile.y - tileY) >= kValueTolerance;
    const bool edgeChanged = (draft ? current->draftEdgeMeshing() : current->bestEdgeMeshing()) != edgeMeshing;
    const bool onChanged = current->meshingOn() != meshingOn;
    if (!tileChanged && !edgeChanged && !onChanged) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    for (int32_t i = 0; i < objects.count(); ++i) {
        ObjectX* x = asObjectX(objects.at(i));
        if (x == nullptr) continue;
        if (tileChanged) {
            if (draft)
                x->setDraftTileResolution(Point2(tileX, tileY));
            else
                x->setBestTileResolution(Point2(tileX, tileY));
        }
        if (edgeChanged) {
            if (draft)
                x->setDraftEdgeMeshing(edgeMeshing);
            else
                x->setBestEdgeMeshing(edgeMeshing);
        }
        if (onChanged) x->setMeshingOn(meshingOn);
        x->addStateFlags(static_cast<int32_t>(ObjectX::kRebuildForced));
    }
}

void SelectionState::setHardShadingAngle(double angle) {
    if (currentObject_ == nullptr) return;
    PtrArrayOf<MappedObject> objects;
    selectedObjects(objects);
    saveUndoObjects(objects, false);
    for (int32_t i = 0; i < objects.count(); ++i) {
        auto* object = objects.at(i);
        // An extruded object keeps its angle rather than take a negative one.
        if (asObjectX(object) != nullptr && angle < 0) continue;
        object->setHardShadingAngle(angle, true);
    }
}

} // namespace qx

namespace qx {

namespace {

const char* lastPathComponent(const char* path) {
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') last = p + 1;
    return last;
}

void distinctStylesOf(const SelectionState& state, PtrArrayOf<SceneMember>& out) {
    out.setCount(0);
    PtrArrayOf<SceneMember> objects;
    int32_t index = 0;
    while (SceneMember* m = state.nextSelectedObject(index)) objects.push(m);
    if (SceneX* s = state.scene()) s->collectStyles(objects, out);
}

} // namespace

void customEdgeName(ProfileI* profile, char* out) {
    out[0] = '\0';
    if (profile == nullptr) return;
    copyName(out, lastPathComponent(profile->filename()));
    appendName(out, ":");
    appendName(out, profile->layerName());
}

bool SelectionState::sourceFileName(char* out) const {
    out[0] = '\0';
    const char* path = nullptr;
    if (ObjectX* x = asObjectX(currentObject_)) {
        Profile* face = x->face();
        if (face != nullptr && std::strcmp(face->className(), "ProfileI") == 0)
            path = static_cast<ProfileI*>(face)->filename();
        else if (face != nullptr && std::strcmp(face->className(), "ProfileM") == 0)
            path = static_cast<ProfileM*>(face)->currentFileName();
    } else if (currentObject_ != nullptr && std::strcmp(currentObject_->className(), "ObjectP") == 0) {
        path = static_cast<ObjectP*>(currentObject_)->fileName();
    }
    if (path == nullptr || path[0] == '\0') return false;
    copyName(out, lastPathComponent(path));
    return true;
}

Profile* SelectionState::edgeProfileFor(SceneX* scene, int32_t index) const {
    if (scene == nullptr) return nullptr;
    SceneX* custom = pages_->userEdgeStyles();
    const int32_t n = custom != nullptr ? custom->profileCount() : 0;
    if (index >= 0 && index < n) {
        Profile* source = custom->profile(index);
        if (source != nullptr && std::strcmp(source->className(), "ProfileI") == 0) {
            char name[SceneInterface::kNameBufferSize];
            customEdgeName(static_cast<ProfileI*>(source), name);
            if (Profile* found = scene->findProfile(name)) return found;
            auto* copy = new ProfileI(scene, name, *static_cast<ProfileI*>(source));
            copy->fixCurveEnds();
            return copy;
        }
    }
    const int32_t library = index - n;
    if (library < 0 || library >= edgeLibraryCount()) return nullptr;
    if (Profile* found = scene->findProfile(edgeLibraryName(library))) return found;
    return createLibraryProfile(scene, library);
}

void SelectionState::clearAllSplits() {
    if (currentStyle_ == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    distinctStylesOf(*this, styles);
    saveUndoObjects(styles, false);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        for (int32_t k = 0; k < style->perimProperties().setCount(); ++k)
            if (MtlIntervalSet* set = style->perimProperty(style->perimProperties().set(k).id())) set->resetIntervals();
        if (style->trackProfile() == 0) {
            for (int32_t k = 0; k < style->holeProperties().setCount(); ++k)
                if (MtlIntervalSet* set = style->holeProperty(style->holeProperties().set(k).id()))
                    set->resetIntervals();
        }
        style->bumpCounter(ObjectXStyle::kEdgeCounter);
        markStyle(style);
    }
}

void SelectionState::propagatePartMaterial(int32_t curve, int32_t part, bool recordUndo) {
    ProfileEditor* editor = pages_->currentProfileEditor();
    if (editor == nullptr || currentObject_ == nullptr || currentStyle_ == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    distinctStylesOf(*this, styles);
    const MtlIntervalSet* source = nullptr;
    if (part == 4 || part == 8) {
        if (curve < 0) return;
        source = editor->edgeCurve(part == 4, curve);
        if (source == nullptr) return;
    } else if (part != 1 && part != 2) {
        return;
    }
    if (recordUndo) saveUndoObjects(styles, false);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        if (part == 1)
            style->setFrontMtlidx(currentStyle_->frontMtlidx());
        else if (part == 2)
            style->setBackMtlidx(currentStyle_->backMtlidx());
        else if (part == 4)
            style->setPerimIntervals(source->id(), source->intervals());
        else
            style->setHoleIntervals(source->id(), source->intervals());
        markStyle(style);
    }
}

bool SelectionState::setDockMaterialOf(SceneMember* object, int32_t dock, NameRef& material) {
    constexpr int32_t kDockCount = 6;
    if (object == nullptr || !isObject(object) || dock < 0 || dock >= kDockCount) return false;
    if (ObjectX* x = asObjectX(object)) {
        ObjectXStyle* style = styleOf(*x);
        if (style == nullptr) return false;
        saveUndoObject(style, true);
        ProfileEditor* editor = pages_->currentProfileEditor();
        ObjectXStyle* remembered = editor != nullptr ? editor->style() : nullptr;
        if (editor != nullptr) editor->setStyle(style);
        style->setMaterial(dock, material.name());
        if (editor != nullptr) editor->setStyle(remembered);
        markStyle(style);
        return true;
    }
    auto* mapped = static_cast<MappedObject*>(object);
    saveUndoObject(mapped, false);
    if (dock < mapped->materialCount()) mapped->setMaterial(dock, material.name());
    return true;
}

void SelectionState::applyEdgeProfile(bool hole, int32_t index) {
    SceneX* s = scene();
    if (s == nullptr || currentStyle_ == nullptr) return;
    Profile* profile = edgeProfileFor(s, index);
    if (profile == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    distinctStylesOf(*this, styles);
    saveUndoObjects(styles, true);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        if (hole) {
            style->setHoleProfile(profile->name());
            style->syncHolePropertySets();
        } else {
            style->setPerimProfile(profile->name());
            style->syncPerimPropertySets();
        }
        markStyle(style);
    }
    if (ProfileEditor* editor = pages_->currentProfileEditor()) editor->setStyle(currentStyle_);
}

void SelectionState::setTrackOption(int32_t which, bool on, bool recordUndo) {
    if (currentStyle_ == nullptr) return;
    PtrArrayOf<SceneMember> styles;
    distinctStylesOf(*this, styles);
    if (recordUndo) saveUndoObjects(styles, true);
    for (int32_t i = 0; i < styles.count(); ++i) {
        auto* style = static_cast<ObjectXStyle*>(styles.at(i));
        if (which == 0) {
            style->setTrackProfile(on ? 1 : 0);
            if (on) style->setHoleProfile(style->perimRef().name());
        } else if (which == 1) {
            style->setTrackProperties(on ? 1 : 0);
        } else if (which == 2) {
            style->setTrackXScale(on ? 1 : 0);
            if (on) style->setHoleXScale(style->perimXScale());
        }
    }
    if (ProfileEditor* editor = pages_->currentProfileEditor()) editor->setStyle(currentStyle_);
}

SelectionState* currentSelectionState() {
    EffectApplication* app = currentEffectApplication();
    auto* owner = app != nullptr ? dynamic_cast<SelectionOwner*>(app->setupSide()) : nullptr;
    return owner != nullptr ? &owner->selection() : nullptr;
}

} // namespace qx
