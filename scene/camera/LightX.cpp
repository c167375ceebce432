/*
 * Holds a light's settings, answers the shading's questions about it and moves it to and from
 * scene text. For each sample, diffuseFactor and specularColor take the light's position, get the
 * arriving intensity from intensityAt and weigh it by the surface angle; neither applies
 * shadowFactor, which is a separate query. Those queries use state prepared beforehand:
 * updateDirection fills the axis, pinPosition may fix the position, and setShadowMap caches the
 * lent map's placement. Reading goes through one keyword table shared by the class, whose handlers
 * call the setters, and write emits the same keywords.
 */
#include "scene/camera/LightX.h"

#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"

#include <cmath>
#include <cstring>

namespace qx {

namespace {

// The cone angles use their own rounding of the degree factors; stored cones depend on them.
constexpr double kConeDegToRad = 0.01745329278;
// Almost the reciprocal of the factor above (their product differs from 1 by about 1e-10), so a
// cone keeps its angles closely when written and read back.
constexpr double kConeRadToDeg = 57.2957786667;

// write indexes this by type_, so the order must follow LightX::Type; setType's range check keeps
// the index inside the table.
const char* const kTypeNames[] = {"POINT", "DIRECTIONAL", "SPOT", "AMBIENT"};
// Indexed by falloff_ in write and paired by position with the values in readFalloff, so a new
// entry must go into both at the same place.
const char* const kFalloffNames[] = {"ABRUPT", "LINEAR", "INVERSE_SQUARE", "NONE"};

// An unchecked downcast: the handlers below may be registered only in a table whose objects are
// LightX.
LightX& lightOf(Serializable& object) {
    return static_cast<LightX&>(object);
}

// Matches one token exactly, case included, against n words whose values stand at the same
// positions. On failure out is left alone.
int32_t readWord(SceneStream& stream, const char* const* words, const int32_t* values, int32_t n, int32_t& out) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    for (int32_t i = 0; i < n; ++i) {
        if (std::strcmp(token, words[i]) == 0) {
            out = values[i];
            return 0;
        }
    }
    return -1;
}

// The words stand in a different order from kTypeNames; the values array beside them carries the
// mapping. An unknown word is an error here, whereas an unreadable number in the handlers below is
// passed over with 0.
int32_t readType(SceneStream& stream, Serializable& object) {
    static const char* const words[] = {"DIRECTIONAL", "POINT", "SPOT", "AMBIENT"};
    static const int32_t values[] = {LightX::kDirectional, LightX::kPoint, LightX::kSpot, LightX::kAmbient};
    int32_t type = 0;
    if (readWord(stream, words, values, 4, type) != 0) return -1;
    lightOf(object).setType(type);
    return 0;
}

int32_t readFalloff(SceneStream& stream, Serializable& object) {
    static const int32_t values[] = {kFalloffAbrupt, kFalloffLinear, kFalloffInverseSquare, kFalloffNone};
    int32_t falloff = 0;
    if (readWord(stream, kFalloffNames, values, 4, falloff) != 0) return -1;
    lightOf(object).setFalloff(falloff);
    return 0;
}

int32_t readColor(SceneStream& stream, Serializable& object) {
    const ColorRGBA& c = lightOf(object).color();
    float v[4] = {c.r, c.g, c.b, c.a};
    if (stream.readFloats(v, 4) == 0) lightOf(object).setColor(ColorRGBA(v[0], v[1], v[2], v[3]));
    return 0;
}

// The object comes in as an argument because the table serves all lights; apply only picks the
// setter. A failed read skips the setter, so the light keeps its earlier value.
template <class Apply>
int32_t readNumber(SceneStream& stream, Serializable& object, Apply apply) {
    double v = 0;
    if (stream.readDouble(v) == 0) apply(lightOf(object), v);
    return 0;
}

template <class Apply>
int32_t readInteger(SceneStream& stream, Serializable& object, Apply apply) {
    int32_t v = 0;
    if (stream.readBool(v) == 0) apply(lightOf(object), v);
    return 0;
}

// Both angles must be read before either is applied, since setAngles fits the outer cone to the
// inner one.
int32_t readAngles(SceneStream& stream, Serializable& object) {
    double inner = 0, outer = 0;
    if (stream.readDouble(inner) == 0 && stream.readDouble(outer) == 0) lightOf(object).setAngles(inner, outer);
    return 0;
}

int32_t writeLine(SceneStream& stream) {
    return stream.writeLine() != 0 ? 1 : 0;
}

int32_t writeFixed(SceneStream& stream, const char* keyword, const double* values, int32_t n) {
    return stream.writeNumbersLine(keyword, values, n) != 0 ? 1 : 0;
}

} // namespace

Registry& LightX::classKeywords() {
    static Registry table;
    return table;
}

// The cosine fields start at 0, which would mean 90 degree cones, so the default cone is set here.
// The copying constructors need not declare keywords: their source already exists, so the shared
// table has been filled.
LightX::LightX(SceneInterface* owner, const char* name) : LightBase(owner, name) {
    declareKeywords();
    setAngles(15, 30);
}

LightX::LightX(SceneInterface* owner, const char* name, LightX& source) : LightBase(owner, name, source) {
    copyLightFields(source);
}

LightX::LightX(SceneInterface* owner, LightX& source, CopyMode copyMode) : LightBase(owner, source, copyMode) {
    copyLightFields(source);
}

LightX::~LightX() = default;

// The shadow map and the pin belong to the source's current render and are not taken over.
// direction_ is not copied either, so updateDirection must run before a copied spot or directional
// light is shaded.
void LightX::copyLightFields(const LightX& source) {
    type_ = source.type_;
    color_ = source.color_;
    intensity_ = source.intensity_;
    falloff_ = source.falloff_;
    reach_ = source.reach_;
    cosInner_ = source.cosInner_;
    cosOuter_ = source.cosOuter_;
    flags_ = source.flags_;
    shadowSoftness_ = source.shadowSoftness_;
    shadowDarkness_ = source.shadowDarkness_;
    shadowMapXRes_ = source.shadowMapXRes_;
    shadowMapYRes_ = source.shadowMapYRes_;
    shadowMap_ = nullptr;
    pinned_ = false;
}

void LightX::assign(LightX& source) {
    CameraBase::assign(source);
    copyLightFields(source);
}

void LightX::setType(int32_t type) {
    if (type >= kPoint && type <= kAmbient) type_ = type;
}

void LightX::setFalloff(int32_t falloff) {
    if (falloff >= kFalloffAbrupt && falloff <= kFalloffNone) falloff_ = falloff;
}

void LightX::setAngles(double innerDegrees, double outerDegrees) {
    if (innerDegrees > 90) innerDegrees = 90;
    if (outerDegrees > 90) outerDegrees = 90;
    cosInner_ = std::cos(innerDegrees * kConeDegToRad);
    cosOuter_ = std::cos(outerDegrees * kConeDegToRad);
    // A wider angle has a smaller cosine, so the outer cosine must not exceed the inner. Angles 40
    // and 30 give 0.766 and 0.866; the outer is lowered to 0.766 and both cones become 40 degrees.
    if (cosOuter_ > cosInner_) cosOuter_ = cosInner_;
}

void LightX::angles(double& innerDegrees, double& outerDegrees) const {
    innerDegrees = std::acos(cosInner_) * kConeRadToDeg;
    outerDegrees = std::acos(cosOuter_) * kConeRadToDeg;
}

void LightX::setFlags(int32_t mask, int32_t on) {
    if (on == 1)
        flags_ |= mask;
    else
        flags_ &= ~mask;
}

void LightX::updateDirection() {
    if (type_ != kSpot && type_ != kDirectional) return;
    const Matrix4 inv = worldMatrix().inverse();
    // For a pure rotation the inverse is the transpose, so its third column is the world matrix's
    // third row.
    direction_ = Vector3(inv.m[0][2], inv.m[1][2], inv.m[2][2]).normalized();
}

void LightX::pinPosition(bool on) {
    // Reads the world matrix instead of position(), so pinning again while pinned takes a fresh
    // position.
    if (on) pinnedPosition_ = worldMatrix().translation();
    pinned_ = on;
}

Vector3 LightX::position() {
    return pinned_ ? pinnedPosition_ : worldMatrix().translation();
}

double LightX::intensityAt(const Vector3& p, const Vector3& position) const {
    const double d = (p - position).length();
    const double i = attenuatedIntensity(falloff_, intensity_, d, reach_);
    // Written as a negation so that NaN also becomes 0, which lets callers test for exactly 0.
    if (!(i > 0)) return 0;
    if (type_ != kSpot) return i;
    // direction_ points back against the beam, hence the minus. With direction_ (0, 0, 1) and a
    // point straight along -z from the light, c is 1, the centre of the cone.
    const double c = (p - position).normalized().dot(-direction_);
    return i * spotConeFactor(c, cosInner_, cosOuter_);
}

// The colour is left out of the result. The normal is used at the length given, so it should be of
// unit length; specularColor normalises its own.
double LightX::diffuseFactor(const Vector3& point, const Vector3& normal) {
    if (type_ == kAmbient) return 0; // the shading lights ambient lights itself
    const Vector3 position = this->position();
    const double i = intensityAt(point, position);
    if (i == 0) return 0;
    const Vector3 l = type_ == kDirectional ? direction_ : (position - point).normalized();
    const double ln = l.dot(normal);
    return ln > 0 ? i * ln : 0;
}

ColorRGBA LightX::specularColor(const Vector3& eye, const Vector3& point, const Vector3& normal, double exponent) {
    if (type_ == kAmbient) return ColorRGBA();
    const Vector3 position = this->position();
    const double i = intensityAt(point, position);
    if (i == 0) return ColorRGBA();
    const Vector3 v = (eye - point).normalized();
    // A spot's highlight follows its axis, not the direction to the point.
    const Vector3 l = type_ == kPoint ? (position - point).normalized() : direction_;
    // The half vector between light and viewer: with l (0, 0, 1), v (1, 0, 0) and a normal along
    // z, c is about 0.707.
    const Vector3 h = (l + v).normalized();
    const double c = h.dot(normal.normalized());
    if (c <= 0) return ColorRGBA();
    return color_.scaled(static_cast<float>(i * schlickPower(c, exponent)));
}

void LightX::setShadowMap(ShadowMap* map) {
    shadowMap_ = map;
    // The cached placement may go stale here, as shadowFactor returns before using it when there
    // is no map.
    if (map == nullptr) return;
    mapTransform_ = map->lightTransform();
    map->bounds(mapBounds_);
    mapWidth_ = map->width();
    mapScale_ = map->projectionScale();
}

double LightX::shadowFactor(const Vector3& point) {
    if (shadowMap_ == nullptr) return 1;
    const Vector3 q = Matrix4::transformPoint(mapTransform_, point);
    const double depth = -q.z;
    const int32_t w = mapWidth_;
    double fi, fj;
    if (type_ == kDirectional) {
        const double* b = mapBounds_;
        // Maps the volume onto the texels: with x from -10 to 10 and 512 texels, q.x = 0 gives
        // 0.5, then 256.5, so column 256.
        const double fx = (q.x - b[0]) / (b[3] - b[0]);
        const double fy = (q.y - b[1]) / (b[4] - b[1]);
        fi = w * fx + 0.5;
        fj = w * fy + 0.5;
    } else {
        double k = mapScale_;
        // The perspective divide, skipped close to or behind the light so that k cannot blow up or
        // change sign. With scale 1, depth 4, q.x = 1 and 512 texels, k is 0.25 and the column is
        // 256 + 128 = 384.
        if (depth > 0.001) k = k / depth;
        fi = (w / 2) + w * k * q.x + 0.5;
        fj = (w / 2) + w * k * q.y + 0.5;
    }
    // Truncated as integers are, but tested before the conversion: a point far outside the map (or a degenerate
    // map) must not overflow the texel index.
    fi = std::trunc(fi);
    fj = std::trunc(fj);
    // The negated test also rejects NaN from a volume of no extent, and a width of -1 rejects
    // everything. A rejected point counts as fully shadowed, without shadowDarkness_.
    if (!(fi >= 0 && fi <= w - 1 && fj >= 0 && fj <= w - 1)) return 0;
    const double f = shadowMap_->shadowFactor(static_cast<int32_t>(fi), static_cast<int32_t>(fj), depth);
    // Darkness scales the shadowed part: a lit fraction of 0.25 at darkness 0.8 gives 1 - 0.75 *
    // 0.8 = 0.4.
    return f < 1 ? 1 - (1 - f) * shadowDarkness_ : f;
}

int32_t LightX::write(SceneStream& stream) {
    int32_t rc = CameraBase::write(stream);
    if (rc != 0) return rc;
    // From here a failed line does not stop the rest; failures gather and are answered as -1 at
    // the end.
    int32_t failed = 0;
    stream.setLine("type %s\n", kTypeNames[type_]);
    failed |= writeLine(stream);
    if (type_ != kAmbient) {
        failed |= writeFixed(stream, "distance", &reach_, 1);
        if (type_ == kSpot) {
            double a[2];
            angles(a[0], a[1]);
            failed |= writeFixed(stream, "angles", a, 2);
        }
        stream.setLine("falloff %s\n", kFalloffNames[falloff_]);
        failed |= writeLine(stream);
    }
    const double c[4] = {color_.r, color_.g, color_.b, color_.a};
    failed |= writeFixed(stream, "color", c, 4);
    failed |= writeFixed(stream, "intensity", &intensity_, 1);
    if (type_ != kAmbient) {
        // kCastsShadow is bit 1, so this prints 0 or 1, and setFlags sets the bit only for 1 on
        // reading.
        stream.setLine("shadow %d\n", flags_ & kCastsShadow);
        failed |= writeLine(stream);
        stream.setLine("shadow-softness %d\n", shadowSoftness_);
        failed |= writeLine(stream);
        failed |= writeFixed(stream, "shadow-darkness", &shadowDarkness_, 1);
        stream.setLine("shadowmap-xres %d\n", shadowMapXRes_);
        failed |= writeLine(stream);
        stream.setLine("shadowmap-yres %d\n", shadowMapYRes_);
        failed |= writeLine(stream);
    }
    return failed != 0 ? -1 : 0;
}

// Each keyword must match the spelling in write. Values pass through the setters, so a
// shadow-softness of 40 in the text is stored as 16.
void LightX::declareKeywords() {
    CameraBase::declareKeywords();
    Registry& table = keywordTable();
    Serializable::registerKeyword(table, "type", readType);
    Serializable::registerKeyword(table, "color", readColor);
    Serializable::registerKeyword(table, "intensity", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](LightX& l, double v) { l.setIntensity(v); });
    });
    Serializable::registerKeyword(table, "falloff", readFalloff);
    Serializable::registerKeyword(table, "distance", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](LightX& l, double v) { l.setDistance(v); });
    });
    Serializable::registerKeyword(table, "angles", readAngles);
    Serializable::registerKeyword(table, "shadow", [](SceneStream& s, Serializable& o) {
        return readInteger(s, o, [](LightX& l, int32_t v) { l.setFlags(kCastsShadow, v); });
    });
    Serializable::registerKeyword(table, "shadow-softness", [](SceneStream& s, Serializable& o) {
        return readInteger(s, o, [](LightX& l, int32_t v) { l.setShadowSoftness(v); });
    });
    Serializable::registerKeyword(table, "shadow-darkness", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](LightX& l, double v) { l.setShadowDarkness(v); });
    });
    Serializable::registerKeyword(table, "shadowmap-xres", [](SceneStream& s, Serializable& o) {
        return readInteger(s, o, [](LightX& l, int32_t v) { l.setShadowMapXRes(v); });
    });
    Serializable::registerKeyword(table, "shadowmap-yres", [](SceneStream& s, Serializable& o) {
        return readInteger(s, o, [](LightX& l, int32_t v) { l.setShadowMapYRes(v); });
    });
    Serializable::registerKeyword(table, "end", Serializable::endHandler);
}

} // namespace qx
