/*
 * Reads, writes, copies and queries the surface settings of a material. Reading goes through
 * keyword handlers: each takes the numbers or name on its line, calls a setter and usually
 * switches on the matching component bit. Writing puts out the same keywords, values first and
 * flag lines last, an order the reader depends on. Image maps are held as name handles and
 * resolved at each use, so a named map may be missing. The copying constructors and the two assign
 * methods share one routine for the plain settings and differ in how they carry the handles.
 */
#include "scene/material/MaterialX.h"

#include "scene/io/SceneStream.h"
#include "scene/material/ImageMap.h"
#include "scene/material/ReferenceCarry.h"
#include "scene/member/KeywordRows.h"
#include "scene/member/SceneInterface.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace qx {

namespace {

// The cast is unchecked; it holds because these handlers are registered only by
// MaterialX::declareKeywords.
MaterialX& material(Serializable& object) {
    return static_cast<MaterialX&>(object);
}

// "ambient" and "diffuse": three numbers into a colour that starts at zero, alpha included, so a line with fewer
// numbers keeps 0 for those not read.
template <void (MaterialX::*Set)(const ColorRGBA&), int32_t Bit>
int32_t readColour(SceneStream& stream, Serializable& object) {
    float v[4] = {0, 0, 0, 0};
    (void)stream.readFloats(v, 3); // the numbers not read stay 0
    (material(object).*Set)(ColorRGBA(v[0], v[1], v[2], 0));
    // A value line switches its component on by itself. The writer puts out "ambient" even when
    // that bit is clear, so it is the later "ambientFlag 0" that clears the bit again on reading.
    material(object).setFieldBits(Bit, true);
    return 0;
}

// Starts from the current pair, so a partial line changes only what it holds: "specular 40" on a
// fresh material gives exponent 40 and leaves strength at 0.2.
int32_t readSpecular(SceneStream& stream, Serializable& object) {
    MaterialX& m = material(object);
    double exponent = 0;
    double strength = 0;
    m.specular(exponent, strength);
    if (stream.readDouble(exponent) == 0) (void)stream.readDouble(strength); // no strength keeps the old one
    m.setSpecular(exponent, strength);
    m.setFieldBits(MaterialX::kSpecular, true);
    return 0;
}

// The bit is set even when no number could be read; the old transparency then stays in force.
int32_t readTransparency(SceneStream& stream, Serializable& object) {
    double v = 0;
    if (stream.readDouble(v) == 0) material(object).setTransparency(v);
    material(object).setFieldBits(MaterialX::kTransparency, true);
    return 0;
}

// Sets no bit, since reflectivity has no component of its own; kReflectionMap comes from the
// "reflectionMap" and "reflectionMapFlag" lines.
int32_t readReflectivity(SceneStream& stream, Serializable& object) {
    double v = 0;
    if (stream.readDouble(v) == 0) material(object).setReflectivity(v);
    return 0;
}

// Setter and bit are template arguments, so one body yields a separate plain handler for each map
// keyword. A line without a name returns 0 and leaves both handle and bit as they were.
template <void (MaterialX::*Set)(const char*), int32_t Bit>
int32_t readMap(SceneStream& stream, Serializable& object) {
    char token[Registry::kMaxNameLength + 1];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    (material(object).*Set)(token);
    material(object).setFieldBits(Bit, true);
    return 0;
}

// Has its own handler because the amount follows the name on the same line. The amount is
// optional: without it the previous one is kept, and the bit is still set.
int32_t readBumpMap(SceneStream& stream, Serializable& object) {
    char token[Registry::kMaxNameLength + 1];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    MaterialX& m = material(object);
    m.setBumpMap(token);
    double amount = 0;
    if (stream.readDouble(amount) == 0) m.setBumpAmount(amount);
    m.setFieldBits(MaterialX::kBumpMap, true);
    return 0;
}

// An unreadable value leaves the bit alone instead of clearing it.
template <int32_t Bit>
int32_t readFlag(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    if (stream.readBool(on) == 0) material(object).setFieldBits(Bit, on != 0);
    return 0;
}

struct FlagLine {
    const char* keyword;
    int32_t bit;
};

// In the order the writer puts them and the keywords are registered.
constexpr FlagLine kFlagLines[] = {
    {"ambientFlag", MaterialX::kAmbient},
    {"diffuseFlag", MaterialX::kDiffuse},
    {"specularFlag", MaterialX::kSpecular},
    {"transparencyFlag", MaterialX::kTransparency},
    {"colorMapFlag", MaterialX::kColorMap},
    {"reflectionMapFlag", MaterialX::kReflectionMap},
    {"transparencyMapFlag", MaterialX::kTransparencyMap},
    {"bumpMapFlag", MaterialX::kBumpMap},
};

// Parallel to kFlagLines: declareKeywords pairs the two by index and takes the count from
// kFlagLines. Adding or moving a row in one table needs the same change in the other, or a keyword
// would switch another component's bit.
constexpr KeywordHandler kFlagReaders[] = {
    readFlag<MaterialX::kAmbient>,         readFlag<MaterialX::kDiffuse>,  readFlag<MaterialX::kSpecular>,
    readFlag<MaterialX::kTransparency>,    readFlag<MaterialX::kColorMap>, readFlag<MaterialX::kReflectionMap>,
    readFlag<MaterialX::kTransparencyMap>, readFlag<MaterialX::kBumpMap>,
};

// The value lines of a material are formatted without a line feed, so no empty line follows them.
int32_t writeNumbers(SceneStream& stream, const char* keyword, std::initializer_list<double> values) {
    return stream.writeNumbersLine(keyword, values, "");
}

// Only prepares the line; the caller must still call writeLine. That lets the bump map append its
// amount first. Quotes are escaped in a local copy, so the map's own name is untouched.
void writeMapName(SceneStream& stream, const char* keyword, const ImageMap& map) {
    char text[SceneInterface::kNameBufferSize];
    std::snprintf(text, sizeof text, "%s", map.name());
    escapeQuotes(text);
    stream.setLine("%s \"%s\"", keyword, text);
}

} // namespace

// One table for the whole class, created on the first call.
Registry& MaterialX::classKeywordTable() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

// Called by the plain constructor only. The copying constructors can skip it, because any chain of
// copies begins with a material made by the plain one, which has declared the keywords by then.
void MaterialX::declareKeywords() {
    declareMemberKeywords(*this, {{"ambient", readColour<&MaterialX::setAmbient, kAmbient>},
                                  {"diffuse", readColour<&MaterialX::setDiffuse, kDiffuse>},
                                  {"specular", readSpecular},
                                  {"transparency", readTransparency},
                                  {"reflectivity", readReflectivity},
                                  {"colorMap", readMap<&MaterialX::setColorMap, kColorMap>},
                                  {"transparencyMap", readMap<&MaterialX::setTransparencyMap, kTransparencyMap>},
                                  {"reflectionMap", readMap<&MaterialX::setReflectionMap, kReflectionMap>},
                                  {"bumpMap", readBumpMap}});
    for (size_t i = 0; i < sizeof kFlagLines / sizeof kFlagLines[0]; ++i)
        registerKeyword(kFlagLines[i].keyword, kFlagReaders[i]);
    registerKeyword("end", Serializable::endHandler);
}

MaterialX::MaterialX(SceneInterface* owner, const char* name) : MaterialBase(owner, kMaterial, name) {
    declareKeywords();
    resetDefaults();
}

MaterialX::MaterialX(SceneInterface* owner, const char* name, const MaterialX& source)
    : MaterialBase(owner, kMaterial, name) {
    copySettings(source);
    colorMap_ = source.colorMap_;
    reflectionMap_ = source.reflectionMap_;
    transparencyMap_ = source.transparencyMap_;
    bumpMap_ = source.bumpMap_;
}

MaterialX::MaterialX(SceneInterface* owner, const MaterialX& source, CopyMode mode)
    : MaterialBase(owner, source, mode) {
    copySettings(source);
    // Here the handles are taken over unchanged and still refer to the source's name table. The
    // null test also protects the code below, which dereferences owner.
    if (mode == CopyMode::kSnapshot || owner == nullptr) {
        colorMap_ = source.colorMap_;
        reflectionMap_ = source.reflectionMap_;
        transparencyMap_ = source.transparencyMap_;
        bumpMap_ = source.bumpMap_;
        return;
    }
    const bool sameScene = owner == source.owner();
    const NameRef none;
    // Picks the carrying step by mode; modes other than kCopyAnew and kOverwrite go to
    // referByName, which receives the mode itself. Each handle is carried separately, so a map
    // named by two handles passes through twice.
    auto carryMap = [&](const NameRef& from) {
        if (mode == CopyMode::kCopyAnew) return carry::copyAnew<ImageMap>(*owner, from, none);
        if (mode == CopyMode::kOverwrite) return carry::overwriteOrCopy<ImageMap>(*owner, from, sameScene, none);
        return carry::referByName<ImageMap>(*owner, from, mode, none);
    };
    colorMap_ = carryMap(source.colorMap_);
    reflectionMap_ = carryMap(source.reflectionMap_);
    transparencyMap_ = carryMap(source.transparencyMap_);
    bumpMap_ = carryMap(source.bumpMap_);
}

// Copies everything except the four map handles, whose treatment depends on scene and mode. Both
// copying constructors and both assign methods rely on it, so a new plain setting must be added
// here to survive copying.
void MaterialX::copySettings(const MaterialX& source) {
    componentFlags_ = source.componentFlags_;
    ambient_ = source.ambient_;
    diffuse_ = source.diffuse_;
    specularExponent_ = source.specularExponent_;
    specularStrength_ = source.specularStrength_;
    transparency_ = source.transparency_;
    bumpAmount_ = source.bumpAmount_;
    reflectivity_ = source.reflectivity_;
}

void MaterialX::resetDefaults() {
    // 0x02 | 0x04 | 0x08 = 0x0E. The ambient colour gets a value below, but its bit starts clear.
    // The transparency bit starts set with a value of 0, and isOpaque looks at the bit, not the
    // value.
    componentFlags_ = kDiffuse | kSpecular | kTransparency;
    ambient_ = ColorRGBA(0.15f, 0.15f, 0.15f, 1);
    diffuse_ = ColorRGBA(0.9f, 0.9f, 0.9f, 1);
    specularExponent_ = 80;
    specularStrength_ = 0.2;
    transparency_ = 0;
    bumpAmount_ = 0;
    reflectivity_ = 0;
    // Without an owner there is no name table to take "unnamed" from, so the handles stay as they
    // are.
    if (owner() == nullptr) return;
    Registry& names = owner()->nameRegistry();
    colorMap_ = NameRef(names, "unnamed");
    reflectionMap_ = NameRef(names, "unnamed");
    transparencyMap_ = NameRef(names, "unnamed");
    bumpMap_ = NameRef(names, "unnamed");
}

void MaterialX::assign(const MaterialX& source) {
    // Leaves before copySettings, so a material without an owner keeps its old settings too, not
    // just its old maps.
    if (&source == this || owner() == nullptr) return;
    copySettings(source);
    const bool sameScene = owner() == source.owner();
    const NameRef none(owner()->nameRegistry(), "unnamed");
    colorMap_ = carry::overwriteOrCopy<ImageMap>(*owner(), source.colorMap_, sameScene, none);
    reflectionMap_ = carry::overwriteOrCopy<ImageMap>(*owner(), source.reflectionMap_, sameScene, none);
    transparencyMap_ = carry::overwriteOrCopy<ImageMap>(*owner(), source.transparencyMap_, sameScene, none);
    bumpMap_ = carry::overwriteOrCopy<ImageMap>(*owner(), source.bumpMap_, sameScene, none);
}

// The class table calls this for CopyMode::kRestore, yet the carrying step is given kReuse.
void MaterialX::assignByName(const MaterialX& source) {
    if (&source == this || owner() == nullptr) return;
    copySettings(source);
    const NameRef none(owner()->nameRegistry(), "unnamed");
    colorMap_ = carry::referByName<ImageMap>(*owner(), source.colorMap_, CopyMode::kReuse, none);
    reflectionMap_ = carry::referByName<ImageMap>(*owner(), source.reflectionMap_, CopyMode::kReuse, none);
    transparencyMap_ = carry::referByName<ImageMap>(*owner(), source.transparencyMap_, CopyMode::kReuse, none);
    bumpMap_ = carry::referByName<ImageMap>(*owner(), source.bumpMap_, CopyMode::kReuse, none);
}

// Passes the change on to the maps that resolve; a map named by two handles is marked twice.
void MaterialX::markChanged() {
    setChanged(true);
    for (ImageMap* map : {colorMap(), reflectionMap(), transparencyMap(), bumpMap()})
        if (map != nullptr) map->markChanged();
}

// Goes by the bits alone, so a set bit whose map is missing still asks for its data. Colour map
// only: 1. Reflection map only: 4, without texture coordinates. Bump and reflection maps together:
// 1 | 2 | 4 = 7.
int32_t MaterialX::shadingNeeds() const {
    int32_t needs = 0;
    if (componentFlags_ & (kColorMap | kTransparencyMap | kBumpMap)) needs = kNeedsTextureCoordinates;
    if (componentFlags_ & kBumpMap) needs |= kNeedsTangents;
    if (componentFlags_ & kReflectionMap) needs |= kNeedsCorners;
    return needs;
}

// Takes several bits at once and keeps the others: clearing 0x08 in 0x0E leaves 0x06.
void MaterialX::setFieldBits(int32_t bits, bool on) {
    if (on)
        componentFlags_ |= bits;
    else
        componentFlags_ &= ~bits;
}

MaterialX* MaterialX::resolve(const NameRef& name) {
    auto* member = static_cast<SceneMember*>(name.object());
    // Names are shared by every kind of member: only a material may be used as one.
    if (member == nullptr || member->kind() != kMaterial) return nullptr;
    // The kind alone does not prove the type, since MaterialBase answers kMaterial as well; the
    // class name makes the downcast below valid.
    if (std::strcmp(member->className(), "MaterialX") != 0) return nullptr;
    return static_cast<MaterialX*>(member);
}

// Resolved afresh on every call and not cached, so the answer can change between calls and callers
// must check for null each time.
ImageMap* MaterialX::colorMap() const {
    return ImageMap::resolve(colorMap_);
}
ImageMap* MaterialX::reflectionMap() const {
    return ImageMap::resolve(reflectionMap_);
}
ImageMap* MaterialX::transparencyMap() const {
    return ImageMap::resolve(transparencyMap_);
}
ImageMap* MaterialX::bumpMap() const {
    return ImageMap::resolve(bumpMap_);
}

void MaterialX::setMap(NameRef& handle, const char* name, int32_t bit) {
    if (name == nullptr || owner() == nullptr) {
        // The global name table serves here because a material without an owner has none of its
        // own.
        handle = NameRef(globalNameRegistry(), "unnamed");
        // The branch is also reached with a real name but no owner; the name is then dropped while
        // the bit stays as it was.
        if (name == nullptr) setFieldBits(bit, false);
        return;
    }
    handle = NameRef(owner()->nameRegistry(), name);
}

void MaterialX::setColorMap(const char* name) {
    setMap(colorMap_, name, kColorMap);
}
void MaterialX::setReflectionMap(const char* name) {
    setMap(reflectionMap_, name, kReflectionMap);
}
void MaterialX::setTransparencyMap(const char* name) {
    setMap(transparencyMap_, name, kTransparencyMap);
}
void MaterialX::setBumpMap(const char* name) {
    setMap(bumpMap_, name, kBumpMap);
}

// Compares the handles' names without resolving them and ignores the component bits. The whole
// text must match, so n = 1 does not match "|ExtMap12". The longest text is 7 + 11 characters and
// the terminator, which fits the 32 bytes.
bool MaterialX::usesExternalMap(int32_t n) const {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", "|ExtMap", n);
    for (const NameRef* handle : {&colorMap_, &reflectionMap_, &transparencyMap_, &bumpMap_})
        if (std::strcmp(handle->name(), name) == 0) return true;
    return false;
}

// Stops at the first non-zero result and returns it. The four number lines are written whatever
// the flags say, while a map line appears only when its handle resolves to an image map.
int32_t MaterialX::write(SceneStream& stream) {
    if (int32_t r = SceneMember::write(stream)) return r;
    if (int32_t r = writeNumbers(stream, "ambient", {ambient_.r, ambient_.g, ambient_.b})) return r;
    if (int32_t r = writeNumbers(stream, "diffuse", {diffuse_.r, diffuse_.g, diffuse_.b})) return r;
    if (int32_t r = writeNumbers(stream, "specular", {specularExponent_, specularStrength_})) return r;
    if (int32_t r = writeNumbers(stream, "transparency", {transparency_})) return r;
    if (ImageMap* map = colorMap()) {
        writeMapName(stream, "colorMap", *map);
        if (int32_t r = stream.writeLine()) return r;
    }
    if (ImageMap* map = transparencyMap()) {
        writeMapName(stream, "transparencyMap", *map);
        if (int32_t r = stream.writeLine()) return r;
    }
    if (ImageMap* map = reflectionMap()) {
        writeMapName(stream, "reflectionMap", *map);
        if (int32_t r = stream.writeLine()) return r;
        // Written only together with a reflection map; without one the value is left out, and a
        // fresh material reading the text keeps reflectivity 0.
        if (int32_t r = writeNumbers(stream, "reflectivity", {reflectivity_})) return r;
    }
    if (ImageMap* map = bumpMap()) {
        writeMapName(stream, "bumpMap", *map);
        // The space separates the name from the amount, which readBumpMap expects on the same
        // line.
        stream.appendToLine(" ");
        stream.appendFixed(bumpAmount_, 6);
        if (int32_t r = stream.writeLine()) return r;
    }
    // Must come after the value and map lines, because reading those sets their bits; the flag
    // lines then restore the real state, including a map that is named but switched off.
    for (const FlagLine& line : kFlagLines) {
        stream.setLine("%s %d", line.keyword, (componentFlags_ & line.bit) != 0 ? 1 : 0);
        if (int32_t r = stream.writeLine()) return r;
    }
    return 0;
}

} // namespace qx
