/*
 * Gives a bin swatch its view of a scene material: the values the editor shows, four image map
 * slots and a rendered thumbnail. The swatch refers to its material by name, so material() looks
 * it up for each use and the accessors cope with its absence. Setters change the scene's material
 * directly, most with an undo record first, and then mark the thumbnail for renewal.
 * copyMaterialInto carries values and maps over to another material, even one in another scene,
 * and serves both applyTo and the manager.
 */
#include "bins/QuendMaterialStyle.h"

#include "bins/QuendMaterialManager.h"
#include "bins/StyleBin.h"
#include "kt/draw/ktColor.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/SceneStream.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/member/SceneCopy.h"
#include "scene/ports/ktPicture.h"
#include "setup/prefs/QuendPreferences.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qx {

namespace {

// Indexed by map slot, so the order here must follow the slot numbers: the slot that mapRef reads
// and the bit switched for it have to belong to the same map.
constexpr int32_t kMaskBits[4] = {MaterialX::kColorMap, MaterialX::kReflectionMap, MaterialX::kTransparencyMap,
                                  MaterialX::kBumpMap};
// The editor shows bumpiness, transparency and reflectivity in hundredths.
constexpr double kPercent = 100.0;

// Any value outside the first three slots is taken as the bump map, here and in setMapName.
const NameRef& mapRef(const MaterialX& m, int32_t slot) {
    switch (slot) {
    case QuendMaterialStyle::kColorMapSlot:
        return m.colorMapRef();
    case QuendMaterialStyle::kReflectionMapSlot:
        return m.reflectionMapRef();
    case QuendMaterialStyle::kTransparencyMapSlot:
        return m.transparencyMapRef();
    default:
        return m.bumpMapRef();
    }
}

void setMapName(MaterialX& m, int32_t slot, const char* name) {
    switch (slot) {
    case QuendMaterialStyle::kColorMapSlot:
        m.setColorMap(name);
        break;
    case QuendMaterialStyle::kReflectionMapSlot:
        m.setReflectionMap(name);
        break;
    case QuendMaterialStyle::kTransparencyMapSlot:
        m.setTransparencyMap(name);
        break;
    default:
        m.setBumpMap(name);
        break;
    }
}

// Clears a slot's map name and leaves its bit as it was (the material's own clear also drops the bit).
void clearMapName(MaterialX& m, int32_t slot) {
    const bool on = m.hasComponent(kMaskBits[slot]);
    setMapName(m, slot, nullptr);
    m.setFieldBits(kMaskBits[slot], on);
}

SceneX* sceneOf(SceneMember& member) {
    return dynamic_cast<SceneX*>(member.owner());
}

// A swatch render covers the backdrop's 50 x 50; pixels beyond it take the backdrop's nearest edge pixel, so a
// larger picture shows the room carried on rather than undefined memory.
void backgroundPixel(int32_t x, int32_t y, uint8_t* out) {
    const Backdrop* backdrop = swatchBackdrop();
    if (backdrop == nullptr) {
        out[0] = out[1] = out[2] = 0x6d;
        return;
    }
    // Example with a backdrop 50 pixels wide: x 70 is held at 49 and x 12 stays 12.
    const int32_t bx = std::clamp(x, 0, Backdrop::kSize - 1);
    const int32_t by = std::clamp(y, 0, Backdrop::kSize - 1);
    out[0] = out[1] = out[2] = backdrop->level(bx, by);
}

} // namespace

Registry& QuendMaterialStyle::classKeywords() {
    return namedBlockKeywords<QuendMaterialStyle>(onName);
}

QuendMaterialStyle::QuendMaterialStyle(SceneX* owner) : QuendBinItem(owner) {
    classKeywords();
    takeFreeName(owner, kDefaultName, "New Material.1");
}

// Needs a source that still has its material and an owner scene; without either it throws, so
// callers check first.
QuendMaterialStyle::QuendMaterialStyle(SceneX* owner, QuendMaterialStyle& source, const char* name, CopyMode copyMode)
    : QuendBinItem(owner) {
    classKeywords();
    MaterialX* from = source.material();
    if (from == nullptr || owner == nullptr) throw std::bad_alloc();
    nameCopyOf(owner, source, *from, name, kDefaultName, copyMode);
}

// Keeps the current manager's bin to one swatch per material name: an existing swatch of that name
// is removed before this one takes the name. The new swatch is not added to the bin here; that is
// left to the caller.
QuendMaterialStyle::QuendMaterialStyle(SceneX* owner, MaterialX* material, CopyMode copyMode) : QuendBinItem(owner) {
    classKeywords();
    if (material == nullptr || owner == nullptr) throw std::bad_alloc();
    if (QuendMaterialManager* manager = currentMaterialManager()) {
        StyleBin& bin = manager->bin();
        if (QuendBinItem* old = bin.findByName(material->name())) bin.removeItem(old);
    }
    nameMemberOf(owner, *material, copyMode);
}

// The protection ends with the swatch, so a material that nothing else uses can be purged
// afterwards. Whoever replaces a swatch but keeps its material must give the old one another name
// first, as the library load does.
QuendMaterialStyle::~QuendMaterialStyle() {
    if (MaterialX* m = material()) m->setDefaultFlag(false);
}

// Null when the name no longer leads to a member, or leads to one of another kind. The result
// should not be kept across calls that can purge or replace materials.
MaterialX* QuendMaterialStyle::material() const {
    auto* member = namedMember();
    if (member == nullptr || member->kind() != SceneMember::kMaterial) return nullptr;
    return dynamic_cast<MaterialX*>(member);
}

// The 0 for a missing material means success with nothing written, so the rest of the library is
// still saved.
int32_t QuendMaterialStyle::write(SceneStream& stream) {
    // No line for a swatch whose material is gone; the writers leave such swatches out altogether.
    if (material() == nullptr) return 0;
    return QuendBinItem::write(stream);
}

// Reads the name of a material that must already be in the owner scene, so the materials have to
// come before the swatches in the stream. An unknown name fails the read with -1. The swatch is
// named before it is filed.
int32_t QuendMaterialStyle::onName(SceneStream& stream, Serializable& object) {
    auto& swatch = static_cast<QuendMaterialStyle&>(object);
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    SceneX* owner = swatch.owner();
    MaterialX* material = owner != nullptr ? owner->findMaterial(token) : nullptr;
    if (material == nullptr) return -1;
    swatch.setName(material->nameRef(), nullptr);
    swatch.fileWithReader();
    return 0;
}

void QuendMaterialStyle::setColor(const ktColor& colour) {
    if (MaterialX* m = material()) {
        saveUndoObject(m, false);
        // Channels run from 0 to 65535, so full intensity becomes exactly 1.0; alpha is set to
        // opaque.
        m->setDiffuse(ColorRGBA(colour.r() / 65535.0f, colour.g() / 65535.0f, colour.b() / 65535.0f, 1.0f));
    }
    markThumbnailDirty();
}

void QuendMaterialStyle::getColor(ktColor& out) const {
    MaterialX* m = material();
    if (m == nullptr) {
        out.SetStandard(kMissingColor);
        return;
    }
    // Scaling by 65536 and cutting off the fraction undoes the division in setColor: 32768 is
    // stored as about 0.5000076, which gives 32768.5 and so 32768 again. A stored 1.0 would give
    // 65536 and is held at 65535.
    auto channel = [](float v) { return static_cast<int32_t>(std::clamp(v * 65536.0f, 0.0f, 65535.0f)); };
    const ColorRGBA& c = m->diffuse();
    out.setRGB(channel(c.r), channel(c.g), channel(c.b));
}

void QuendMaterialStyle::setHighlightSharpness(double value, bool recordUndo) {
    if (MaterialX* m = material()) {
        if (recordUndo) saveUndoObject(m, false);
        // The material takes sharpness and brightness as a pair, so the current pair is read first
        // and the other half is written back unchanged. setHighlightBrightness does the same the
        // other way round.
        double exponent = 0, strength = 0;
        m->specular(exponent, strength);
        m->setSpecular(value, strength);
    }
    markThumbnailDirty();
}

double QuendMaterialStyle::getHighlightSharpness() const {
    MaterialX* m = material();
    // Without a material the editor still gets a usable number, here and in
    // getHighlightBrightness.
    if (m == nullptr) return kDefaultSharpness;
    double exponent = 0, strength = 0;
    m->specular(exponent, strength);
    return exponent;
}

void QuendMaterialStyle::setHighlightBrightness(double value, bool recordUndo) {
    if (MaterialX* m = material()) {
        if (recordUndo) saveUndoObject(m, false);
        double exponent = 0, strength = 0;
        m->specular(exponent, strength);
        m->setSpecular(exponent, value);
    }
    markThumbnailDirty();
}

double QuendMaterialStyle::getHighlightBrightness() const {
    MaterialX* m = material();
    if (m == nullptr) return kDefaultBrightness;
    double exponent = 0, strength = 0;
    m->specular(exponent, strength);
    return strength;
}

void QuendMaterialStyle::setBumpiness(double value, bool recordUndo) {
    if (MaterialX* m = material()) {
        if (recordUndo) saveUndoObject(m, false);
        // An editor value of 35 is stored as 0.35, and getBumpiness turns it back into 35. The
        // value is not limited here.
        m->setBumpAmount(value / kPercent);
    }
    markThumbnailDirty();
}

double QuendMaterialStyle::getBumpiness() const {
    MaterialX* m = material();
    return m != nullptr ? m->bumpAmount() * kPercent : 0.0;
}

void QuendMaterialStyle::setTransparency(double value, bool recordUndo) {
    if (MaterialX* m = material()) {
        if (recordUndo) saveUndoObject(m, false);
        m->setTransparency(value / kPercent);
    }
    markThumbnailDirty();
}

double QuendMaterialStyle::getTransparency() const {
    MaterialX* m = material();
    return m != nullptr ? m->transparency() * kPercent : 0.0;
}

void QuendMaterialStyle::setReflectivity(double value, bool recordUndo) {
    if (MaterialX* m = material()) {
        if (recordUndo) saveUndoObject(m, false);
        m->setReflectivity(value / kPercent);
    }
    markThumbnailDirty();
}

double QuendMaterialStyle::getReflectivity() const {
    MaterialX* m = material();
    return m != nullptr ? m->reflectivity() * kPercent : 0.0;
}

ImageMap* QuendMaterialStyle::slotMap(MapSlot slot) const {
    MaterialX* m = material();
    return m != nullptr ? ImageMap::resolve(mapRef(*m, slot)) : nullptr;
}

// Puts an image into a slot, or empties the slot when path is null. A path that starts with '|'
// names a map shared through the scene; any other path gets a map of its own under a free name.
bool QuendMaterialStyle::setMap(MapSlot slot, const char* path, const ktPicture* picture) {
    MaterialX* m = material();
    SceneX* scene = owner();
    if (m == nullptr || scene == nullptr) {
        markThumbnailDirty();
        return m == nullptr;
    }
    // Saved before the slot is cleared, so that undo brings back the former map name as well.
    saveUndoObject(m, false);
    clearMapName(*m, slot);
    if (path == nullptr) return true;
    ImageMap* map = nullptr;
    if (path[0] == '|') {
        // A host layer's map is shared by name; a member of another kind holding that name is never taken for it.
        if (SceneMember* found = scene->findMember(path)) {
            if (found->kind() != SceneMember::kImageMap) return false;
            map = dynamic_cast<ImageMap*>(found);
            if (map == nullptr) return false;
        } else {
            map = new ImageMap(scene, path);
        }
    } else {
        char name[SceneInterface::kNameBufferSize];
        makeFreeName(*scene, kImageMapBase, name);
        map = new ImageMap(scene, name);
    }
    // Also runs for a shared map that was found by name, so other materials using that map get the
    // new image too.
    map->setImageFile(path);
    map->copyThumbnail(picture);
    setMapName(*m, slot, map->name());
    // Clearing the slot kept its former on or off state, so a newly set image has to be switched
    // on explicitly.
    m->setFieldBits(kMaskBits[slot], true);
    markThumbnailDirty();
    return true;
}

const char* QuendMaterialStyle::mapImage(MapSlot slot) const {
    ImageMap* map = slotMap(slot);
    return map != nullptr ? map->imageFileSpec() : nullptr;
}

ktPicture* QuendMaterialStyle::mapThumbnail(MapSlot slot) const {
    ImageMap* map = slotMap(slot);
    return map != nullptr ? map->thumbnail() : nullptr;
}

// Only the bit changes and the map name stays, so switching the slot on again brings back the same
// image. No undo is recorded here.
void QuendMaterialStyle::setMapEnabled(MapSlot slot, bool on) {
    if (MaterialX* m = material()) m->setFieldBits(kMaskBits[slot], on);
    markThumbnailDirty();
}

bool QuendMaterialStyle::mapEnabled(MapSlot slot) const {
    MaterialX* m = material();
    return m != nullptr && m->hasComponent(kMaskBits[slot]);
}

// Writes this swatch's values into the target's material; the target keeps its own name and stays
// a separate material.
void QuendMaterialStyle::applyTo(QuendMaterialStyle* target) {
    if (target == nullptr) return;
    MaterialX* into = target->material();
    if (into == nullptr) return;
    saveUndoObject(into, false);
    copyMaterialInto(*this, *into);
    ktPicture* picture = thumbnail(-1, -1);
    // The picture is duplicated because each swatch owns its thumbnail. Both materials look alike
    // now, so the target needs no render of its own.
    target->setThumbnail(picture != nullptr ? std::make_unique<ktPicture>(*picture) : nullptr);
}

// Renders the material on the preview scene's "ballMtl" and builds the picture pixel by pixel. The
// old thumbnail is dropped first, so a missing material or an empty size leaves none. If the
// renderer, the preview scene or the render itself fails, the picture still comes out, filled with
// background.
ktPicture* QuendMaterialStyle::renderThumbnail(int32_t width, int32_t height) {
    setThumbnail(nullptr);
    MaterialX* m = material();
    if (m == nullptr || width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_unique<ktPicture>(width, height, 24);
    QuendPreferences* prefs = currentPreferences();
    RenderView* view = prefs != nullptr ? prefs->thumbnailRenderer.get() : nullptr;
    SceneX* preview = prefs != nullptr ? prefs->previewScene.get() : nullptr;
    MaterialX* ball = preview != nullptr ? preview->findMaterial("ballMtl") : nullptr;
    bool rendered = false;
    if (view != nullptr && ball != nullptr) {
        preview->purgeUnused(1);
        // Looked up again because the purge may have removed the material found before, and the
        // old pointer would then be stale.
        ball = preview->findMaterial("ballMtl");
        if (ball != nullptr) {
            ball->assign(*m);
            RenderControl control(windowKeyState());
            rendered = view->renderSoftware(control, true, false, true, true) != nullptr;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* out = picture->pixel(x, y);
            uint8_t r = 0, g = 0, b = 0, a = 0;
            // In a 64 x 64 picture with a 50-pixel backdrop, columns and rows 50 to 63 come from
            // the background, as does any pixel the view cannot supply.
            if (rendered && x < Backdrop::kSize && y < Backdrop::kSize && view->getPixel(x, y, r, g, b, a)) {
                // The picture stores blue first, while getPixel delivers red first.
                out[0] = b;
                out[1] = g;
                out[2] = r;
            } else {
                backgroundPixel(x, y, out);
            }
        }
    }
    // Released only after the loop, since getPixel reads from the view's result image.
    if (view != nullptr) view->freeResultImage();
    return storeThumbnail(std::move(picture));
}

// Does nothing when the source is missing or is the target itself. No undo is recorded here, so a
// caller that wants one saves the target first, as applyTo does.
void copyMaterialInto(QuendMaterialStyle& swatch, MaterialX& target) {
    MaterialX* source = swatch.material();
    if (source == nullptr || source == &target) return;
    target.setAmbient(source->ambient());
    target.setDiffuse(source->diffuse());
    double exponent = 0, strength = 0;
    source->specular(exponent, strength);
    target.setSpecular(exponent, strength);
    target.setTransparency(source->transparency());
    target.setReflectivity(source->reflectivity());
    target.setBumpAmount(source->bumpAmount());
    constexpr int32_t kValueBits =
        MaterialX::kAmbient | MaterialX::kDiffuse | MaterialX::kSpecular | MaterialX::kTransparency;
    // Comes after the setters so that the source's switches have the last word: if only diffuse
    // and specular are on there, ambient and transparency end up off in the target although their
    // values were copied.
    target.setFieldBits(kValueBits, false);
    target.setFieldBits(source->componentFlags() & kValueBits, true);
    SceneX* into = sceneOf(target);
    SceneX* from = swatch.owner();
    const int32_t order[4] = {QuendMaterialStyle::kColorMapSlot, QuendMaterialStyle::kBumpMapSlot,
                              QuendMaterialStyle::kTransparencyMapSlot, QuendMaterialStyle::kReflectionMapSlot};
    for (int32_t slot : order) {
        SceneMember* map = nullptr;
        // The map is looked up by name in the scene of the swatch, because the target may belong
        // to another scene where that name means something else or nothing.
        if (from != nullptr) {
            if (Registry::Entry* entry = from->nameRegistry().find(mapRef(*source, slot).name()))
                map = static_cast<SceneMember*>(entry->value);
        }
        SceneMember* copy = nullptr;
        // Only an image map is carried over, whatever else holds the name.
        if (map != nullptr && map->kind() == SceneMember::kImageMap && into != nullptr)
            copy = copyObjectIntoScene(*into, *map, CopyMode::kOverwrite, nullptr);
        if (copy != nullptr) {
            // The name is taken from the copy and not from the source, so the target refers to the
            // map in its own scene.
            setMapName(target, slot, copy->name());
            // A map that is present but switched off in the source arrives switched off.
            target.setFieldBits(kMaskBits[slot], source->hasComponent(kMaskBits[slot]));
        } else {
            // With no map to carry over, the target must not keep its former one, or it would show
            // an image the source does not have.
            clearMapName(target, slot);
        }
    }
}

} // namespace qx
