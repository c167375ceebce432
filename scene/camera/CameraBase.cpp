/*
 * Holds a camera's optics and placement and derives its local matrix, projection matrices and pick
 * rays from them. In orbit, handheld and look-at mode the fields are the source and the node's
 * transform is a result, rebuilt whenever transform() is called; in transform mode the node's own
 * transform stands. Matrices act on row vectors, so products read from left to right, and the
 * camera looks along its negative z axis. The fit methods collect nodes, turn their bounds into
 * world points and let fitBox change the placement fields and the orthographic width. A saved
 * camera is a series of keyword lines from write(), and declareKeywords() ties those keywords to
 * the readers that put the values back through the setters.
 */
#include "scene/camera/CameraBase.h"

#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/SceneMember.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qx {

namespace {

// Indexed by mode_ when a camera is written, so the order must follow the values of the mode
// constants. The spelling must match the words in readMode, or a written scene would not read
// back; kProjectionNames and readProjection are tied in the same way.
const char* const kModeNames[] = {"ORBIT", "HANDHELD", "LOOKAT", "TRANSFORM"};
const char* const kProjectionNames[] = {"PERSPECTIVE", "ORTHOGRAPHIC"};

// The cast is unchecked. It holds because declareKeywords() registers these readers for cameras,
// so they must not be registered for another kind of object.
CameraBase& cameraOf(Serializable& object) {
    return static_cast<CameraBase&>(object);
}

// The numeric readers keep the old value when the number cannot be read, and never fail the command: a damaged
// number costs that one value, not the rest of the scene.
template <class Apply>
int32_t readNumber(SceneStream& stream, Serializable& object, Apply apply) {
    // The setter's result is dropped, so a number that reads well but is refused, such as a lens
    // of 0, also leaves the old value and does not fail the command.
    double v = 0;
    if (stream.readDouble(v) == 0) apply(cameraOf(object), v);
    return 0;
}

// Stricter than the numeric readers: a missing or unknown word returns -1 and leaves the mode as
// it was.
int32_t readMode(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    // Checked in this order, exactly, case included.
    static const struct {
        const char* word;
        int32_t mode;
    } words[] = {{"TRANSFORM", CameraBase::kTransform},
                 {"HANDHELD", CameraBase::kHandheld},
                 {"LOOKAT", CameraBase::kLookAt},
                 {"ORBIT", CameraBase::kOrbit}};
    for (const auto& w : words) {
        if (std::strcmp(token, w.word) == 0) {
            cameraOf(object).setMode(w.mode);
            return 0;
        }
    }
    return -1;
}

int32_t readProjection(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "ORTHOGRAPHIC") == 0) {
        cameraOf(object).setProjection(CameraBase::kOrthographic);
        return 0;
    }
    if (std::strcmp(token, "PERSPECTIVE") == 0) {
        cameraOf(object).setProjection(CameraBase::kPerspective);
        return 0;
    }
    return -1;
}

// Unlike the mode and projection readers, a label that cannot be read keeps the old one and
// reports success.
int32_t readLensType(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return 0;
    cameraOf(object).setLensType(token);
    return 0;
}

// The two distances are set as a pair: if either cannot be read, both old values stay.
int32_t readClip(SceneStream& stream, Serializable& object) {
    double n = 0, f = 0;
    if (stream.readDouble(n) == 0 && stream.readDouble(f) == 0) cameraOf(object).setClip(n, f);
    return 0;
}

int32_t readEye(SceneStream& stream, Serializable& object) {
    Vector3 v;
    if (stream.readVector3(v) == 0) cameraOf(object).setEye(v);
    return 0;
}

int32_t readTarget(SceneStream& stream, Serializable& object) {
    Vector3 v;
    if (stream.readVector3(v) == 0) cameraOf(object).setTarget(v);
    return 0;
}

int32_t readScaleVertically(SceneStream& stream, Serializable& object) {
    int32_t on = 0;
    if (stream.readBool(on) == 0) cameraOf(object).setScaleVertically(on != 0);
    return 0;
}

// R(roll): a turn about the viewing axis.
Matrix4 rollMatrix(double roll) {
    return Matrix4::eulerRotation(0, 0, roll, "xyz");
}

} // namespace

CameraBase::CameraBase(SceneInterface* owner, int32_t kind, const char* name) : TransformNode(owner, kind, name) {
    resetDefaults();
}

// Neither copy constructor runs resetDefaults(), so a new field must also be added to
// copyCameraFields, or the copy will not take over its value.
CameraBase::CameraBase(SceneInterface* owner, int32_t kind, const char* name, CameraBase& source)
    : TransformNode(owner, kind, name, source) {
    copyCameraFields(source);
}

CameraBase::CameraBase(SceneInterface* owner, int32_t kind, CameraBase& source, CopyMode copyMode)
    : TransformNode(owner, kind, source, copyMode) {
    copyCameraFields(source);
}

CameraBase::~CameraBase() = default;

// Assigns the fields directly, without the setters' range checks, as the source's values have
// already been through them or the defaults.
void CameraBase::copyCameraFields(const CameraBase& source) {
    mode_ = source.mode_;
    projection_ = source.projection_;
    std::memcpy(lensType_, source.lensType_, sizeof lensType_);
    lens_ = source.lens_;
    aperture_ = source.aperture_;
    aspect_ = source.aspect_;
    nearClip_ = source.nearClip_;
    farClip_ = source.farClip_;
    orthoWidth_ = source.orthoWidth_;
    eye_ = source.eye_;
    target_ = source.target_;
    distance_ = source.distance_;
    tumbleLeftRight_ = source.tumbleLeftRight_;
    tumbleUpDown_ = source.tumbleUpDown_;
    roll_ = source.roll_;
    underScan_ = source.underScan_;
    scaleVertically_ = source.scaleVertically_;
}

// The placement defaults agree with one another: distance 100 from the origin at zero angles, eye
// (0, 0, 100) and target (0, 0, 0) all give an unturned camera at z 100. Switching among orbit,
// handheld and look-at on a fresh camera therefore leaves the view where it is.
void CameraBase::resetDefaults() {
    setAperture(35);
    setLens(50);
    setAspect(1);
    setOrthoWidth(400);
    setEye(Vector3(0, 0, 100));
    setTarget(Vector3(0, 0, 0));
    distance_ = 100; // the camera record's own distance, also for a light
    setTumbleLeftRight(0);
    setTumbleUpDown(0);
    setRoll(0);
    setClip(1, 10000);
    setMode(kTransform);
    setProjection(kPerspective);
    setLensType("3");
    setUnderScan(0);
    setScaleVertically(false);
    // The qualified call reaches the node's stored transform directly, past the override that
    // rebuilds it from the fields.
    Transform& t = TransformNode::transform();
    t.setOrder("trs");
    t.setRotationOrder("zyx");
}

// Takes over everything copyCameraFields covers except the lens label, which is saved around the
// copy and put back. The focal length does come from the source.
void CameraBase::assign(CameraBase& source) {
    copyFrom(source);
    char keep[sizeof lensType_];
    std::memcpy(keep, lensType_, sizeof keep);
    copyCameraFields(source);
    std::memcpy(lensType_, keep, sizeof keep);
}

void CameraBase::setLensType(const char* label) {
    // The label is a short preset number or "#" and a focal length; anything longer is cut to fit.
    std::strncpy(lensType_, label != nullptr ? label : "", kLensTypeMax);
    // strncpy adds no terminator when the label has kLensTypeMax or more characters, so it is set
    // here.
    lensType_[kLensTypeMax] = '\0';
}

// Cuts the label to size - 1 characters and ends it with a zero. strncpy also fills the rest with
// zeros, so the buffer must really have size bytes; a size of 0 or less leaves it untouched.
void CameraBase::lensType(char* buffer, int32_t size) const {
    if (size <= 0) return;
    std::strncpy(buffer, lensType_, static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
}

int32_t CameraBase::setLens(double lens) {
    // Written as a negated test so that NaN is refused too; lens <= 0 would let it through.
    // halfWidth and pickRay divide by the lens.
    if (!(lens > 0)) return -1;
    lens_ = lens;
    return 0;
}

int32_t CameraBase::setAperture(double aperture) {
    if (!(aperture > 0)) return -1;
    aperture_ = aperture;
    return 0;
}

// No angle is stored: it becomes a focal length for the present aperture. A later setAperture()
// therefore changes the field of view, so set the aperture first.
int32_t CameraBase::setFieldOfView(double degrees) {
    if (!(degrees > 0)) return -1;
    lens_ = lensForFieldOfView(aperture_, degrees);
    return 0;
}

double CameraBase::fieldOfView() const {
    return fieldOfViewOf(lens_, aperture_);
}

// The width is the stored size and the height follows from the aspect: width 400 at aspect 2 gives
// -200 to 200 across and -100 to 100 up. Under-scan is left out.
void CameraBase::orthoExtents(double& left, double& right, double& bottom, double& top) const {
    left = -orthoWidth_ / 2;
    right = orthoWidth_ / 2;
    bottom = left / aspect_;
    top = -bottom;
}

// The leftmost factor acts first. Orbit rolls, backs away along z by the distance, tumbles about
// the origin and then moves to the target; with distance 100, zero angles and target (5, 0, 0) the
// camera stands at (5, 0, 100). Handheld turns in place and then moves to the eye, so the distance
// has no part in it.
Matrix4 CameraBase::buildLocalMatrix() const {
    switch (mode_) {
    case kOrbit:
        return Matrix4::multiply(
            Matrix4::multiply(Matrix4::multiply(rollMatrix(roll_), Matrix4::translationMatrix(0, 0, distance_)),
                              Matrix4::eulerRotation(tumbleUpDown_, tumbleLeftRight_, 0, "zyx")),
            Matrix4::translationMatrix(target_));
    case kHandheld:
        return Matrix4::multiply(
            Matrix4::multiply(rollMatrix(roll_), Matrix4::eulerRotation(tumbleUpDown_, tumbleLeftRight_, 0, "zyx")),
            Matrix4::translationMatrix(eye_));
    case kLookAt: {
        // The z axis points from the target back to the eye because the camera looks along
        // negative z. The fallback covers an eye that lies on the target and leaves no direction.
        Vector3 z = (eye_ - target_).normalized();
        if (z.lengthSquared() < 1e-5) z = Vector3(0, 0, 1);
        Vector3 x = Vector3(0, 1, 0).cross(z).normalized();
        // Looking straight up or down makes z parallel to (0, 1, 0), so the cross product
        // vanishes. With the eye at (0, 100, 0) above the origin, x becomes (1, 0, 0) and y
        // becomes (0, 0, -1).
        if (x.lengthSquared() < 1e-5) x = Vector3(1, 0, 0);
        Vector3 y = z.cross(x).normalized();
        Matrix4 m = Matrix4::fromAxes(eye_, x, y, z);
        // Roll stands on the left, so it turns the camera about its own z axis and leaves the eye
        // in place.
        if (roll_ != 0) m = Matrix4::multiply(rollMatrix(roll_), m);
        return m;
    }
    default:
        return Matrix4::identity();
    }
}

// In the three computed modes this overwrites the node's transform on each call, so a change made
// straight to the transform is lost; change the fields instead.
Transform& CameraBase::transform() {
    Transform& t = TransformNode::transform();
    if (mode_ != kTransform) t.setMatrix(buildLocalMatrix());
    return t;
}

// Half the width of the view window, scaled by s. In perspective it is measured on the near plane
// by similar triangles: aperture 35, lens 50 and near 1 give 0.35. In orthographic projection a
// width of 400 gives 200 at any depth.
double CameraBase::halfWidth(double s) const {
    if (projection_ == kOrthographic) return s * orthoWidth_ / 2;
    return s * aperture_ * nearClip_ / (2 * lens_);
}

// The bounds lie on the near plane in perspective. They must not coincide, nor may the near and
// far distances, since their differences are divisors.
Matrix4 CameraBase::projectionFromBounds(double l, double r, double b, double t) const {
    const double n = nearClip_, f = farClip_;
    Matrix4 m = Matrix4::zero();
    if (projection_ == kOrthographic) {
        m.m[0][0] = 2 / (r - l);
        m.m[1][1] = 2 / (t - b);
        m.m[2][2] = -2 / (f - n);
        m.m[3][0] = -(r + l) / (r - l);
        m.m[3][1] = -(t + b) / (t - b);
        m.m[3][2] = -(f + n) / (f - n);
        m.m[3][3] = 1;
    } else {
        // Depth -1 in place of -(f + n) / (f - n): nothing beyond the far plane is clipped.
        m.m[0][0] = 2 * n / (r - l);
        m.m[1][1] = 2 * n / (t - b);
        m.m[2][0] = (r + l) / (r - l);
        m.m[2][1] = (t + b) / (t - b);
        m.m[2][2] = -1;
        m.m[2][3] = -1;
        // With -1 in the z column, depth comes out as 1 - 2fn / ((f - n)d) at distance d: it nears
        // 1 far away without reaching it. For near 1 and far 10000 it is -1 at d = 1.0001, so near
        // clipping starts a trace beyond the near distance.
        m.m[3][2] = -2 * f * n / (f - n);
        m.m[3][3] = 0;
    }
    return m;
}

Matrix4 CameraBase::frameProjection(double pixelAspect) const {
    const double h = halfWidth(1 + underScan_);
    // The product is rounded to float before it divides. viewportProjection keeps double
    // precision, so the two can differ in the last digits.
    const double k = static_cast<float>(pixelAspect * aspect_);
    return projectionFromBounds(-h, h, -h / k, h / k);
}

// Uses the caller's aspect in place of the camera's and leaves out under-scan.
Matrix4 CameraBase::aspectProjection(double aspect) const {
    const double h = halfWidth(1);
    return projectionFromBounds(-h, h, -h / aspect, h / aspect);
}

// Normally the frame's width fills the viewport and the height follows from the viewport's shape.
// An orthographic viewport narrower than the frame is fitted by height instead, which crops the
// sides: with h = 200, frame aspect 2, square pixels and viewport aspect 1, it shows -100 to 100
// both ways, where perspective would keep the full width.
Matrix4 CameraBase::viewportProjection(double pixelAspect, double viewportAspect, double offsetX,
                                       double offsetY) const {
    const double h = halfWidth(1 + underScan_);
    double l, r, b, t;
    if (projection_ == kOrthographic && viewportAspect < aspect_) {
        // The frame's full height fills the viewport.
        b = -h / (pixelAspect * aspect_);
        t = -b;
        l = b * pixelAspect * viewportAspect;
        r = -l;
    } else {
        l = -h;
        r = h;
        b = -h / (pixelAspect * viewportAspect);
        t = -b;
    }
    // Offsets are fractions of the window, so 0.5 shifts the view by half its width or height.
    // Both ends move alike, which keeps the size.
    const double dx = (r - l) * offsetX, dy = (t - b) * offsetY;
    return projectionFromBounds(l + dx, r + dx, b + dy, t + dy);
}

ViewRect CameraBase::frameRect(const ViewRect& viewer, double frameAspect) const {
    return frameRectIn(viewer, frameAspect, underScan_);
}

// Gives a ray in camera space from the near to the far plane; u runs from 0 at the left to 1 at
// the right, v from 0 at the bottom to 1 at the top. With aperture 35, lens 50 and clip 1 to
// 10000, u = 1 and v = 0.5 give (0.35, 0, -1) and (3500, 0, -10000).
PickRay CameraBase::pickRay(double u, double v) const {
    const double n = nearClip_, f = farClip_;
    if (projection_ == kOrthographic) {
        double left, right, bottom, top;
        orthoExtents(left, right, bottom, top);
        const double x = (1 - u) * left + u * right;
        const double y = (1 - v) * bottom + v * top;
        return {Vector3(x, y, -n), Vector3(x, y, -f)};
    }
    const double a = aperture_ / (2 * lens_);
    return {Vector3(a * n * (2 * u - 1), a * n * (2 * v - 1) / aspect_, -n),
            Vector3(a * f * (2 * u - 1), a * f * (2 * v - 1) / aspect_, -f)};
}

PickRay CameraBase::worldPickRay(double u, double v) {
    PickRay ray = pickRay(u, v);
    const Matrix4 world = worldMatrix();
    return {Matrix4::transformPoint(world, ray.nearPoint), Matrix4::transformPoint(world, ray.farPoint)};
}

void CameraBase::fitAll(double margin) {
    SceneInterface* scene = owner();
    if (scene == nullptr) return;
    PtrArrayOf<TransformNode> list(0, 10);
    for (int32_t i = 0; i < scene->objectCount(); ++i) {
        SceneMember* m = scene->memberAt(SceneMember::kObject, i);
        if (m == nullptr) continue;
        // The cast relies on members of the kObject list being transform nodes. Disabled nodes are
        // left out here, whereas the two selection fits do not test for that.
        auto* node = static_cast<TransformNode*>(m);
        if (node->isEnabled()) list.push(node);
    }
    fitMembers(list, margin);
}

// Fits the selected node itself, where fitSelected would put its children in its place.
void CameraBase::fitFirstSelected(double margin) {
    SceneInterface* scene = owner();
    if (scene == nullptr) return;
    SceneMember* first = scene->firstSelected();
    if (first == nullptr || !first->isHierarchyKind()) return;
    PtrArrayOf<TransformNode> list(0, 10);
    list.push(static_cast<TransformNode*>(first));
    fitMembers(list, margin);
}

// A selected node with children is replaced by its direct children; one whose children are all
// unsuitable adds nothing. A node may enter the list twice, which is harmless, as repeated points
// change neither the box nor the largest distance.
void CameraBase::fitSelected(double margin) {
    SceneInterface* scene = owner();
    if (scene == nullptr) return;
    PtrArrayOf<TransformNode> list(0, 10);
    for (int32_t i = 0; i < scene->selectionCount(); ++i) {
        SceneMember* m = scene->selected(i);
        if (m == nullptr || !m->isHierarchyKind()) continue;
        TransformNode* node = static_cast<TransformNode*>(m);
        if (node->childCount() == 0) {
            list.push(node);
            continue;
        }
        for (int32_t c = 0; c < node->childCount(); ++c) {
            TransformNode* child = node->child(c);
            if (child != nullptr && child->isHierarchyKind()) list.push(child);
        }
    }
    fitMembers(list, margin);
}

void CameraBase::fitMembers(const PtrArrayOf<TransformNode>& members, double margin) {
    if (members.count() == 0) return;
    Box3 box;
    Array<Vector3> points(0, 64);
    for (int32_t i = 0; i < members.count(); ++i) {
        TransformNode* node = members.at(i);
        Box3 local;
        node->localBounds(local, 0);
        // A member without geometry has an empty box, whose corners are the +-1e20 markers of an empty range: as
        // points they would move the camera 1e20 away. It has nothing to show, so it takes no part.
        if (local.x.isEmpty() || local.y.isEmpty() || local.z.isEmpty()) continue;
        const Matrix4 world = node->worldMatrix();
        Vector3 corners[8];
        local.corners(corners);
        // The corners are moved one by one and kept beside the joint box. The box supplies the
        // centre to aim at, while the points give a closer fit than the corners of the joint box
        // would.
        for (const Vector3& c : corners) {
            Vector3 p = Matrix4::transformPoint(world, c);
            box.extend(p);
            points.append(p);
        }
    }
    fitBox(box, points, margin);
}

// Works in two steps: first aim the camera at the centre without turning it, then measure the
// points from there and back away or close in. In transform mode the placement stays and just the
// orthographic width changes. No points means no change.
void CameraBase::fitBox(const Box3& box, const Array<Vector3>& points, double margin) {
    if (points.count() == 0) return;
    const Vector3 c = box.center();
    Matrix4 m = worldMatrix();
    switch (mode_) {
    case kOrbit:
        target_ = c;
        break;
    case kHandheld: {
        // The eye slides along the camera's own x and y until the centre lies on the viewing axis.
        // An unturned camera at the origin with the centre at (3, 4, -50) moves to (3, 4, 0); the
        // depth is settled further down.
        const Vector3 d = c - m.translation();
        const Vector3 x = m.row(0).normalized(), y = m.row(1).normalized();
        eye_ = eye_ + x.scaled(x.dot(d)) + y.scaled(y.dot(d));
        break;
    }
    case kLookAt:
        target_ = c;
        // Puts the eye a short step from the centre along the old z axis, so the viewing direction
        // survives; the real distance is added below.
        eye_ = c + m.row(2);
        break;
    default:
        break;
    }

    // Fetched again because the fields have just changed; the points must be measured from the new
    // position.
    m = worldMatrix();
    const Matrix4 mi = m.inverse();
    Box3 b;
    double best = -1e20;
    // The distance needed for each unit of half width: lens 50 and aperture 35 give about 2.857.
    const double k = 2 * lens_ / aperture_;
    const double s = 1 + margin;
    for (int32_t i = 0; i < points.count(); ++i) {
        const Vector3 q = Matrix4::transformPoint(mi, points[i]);
        b.extend(q);
        // The half size the view needs to hold this point, counted in widths, or in heights when
        // scaleVertically_ is set. At aspect 2 the point (10, 8) needs max(10, 16) = 16 by width,
        // or max(8, 5) = 8 by height.
        const double e = scaleVertically_ ? std::max(std::fabs(q.y), std::fabs(q.x) / aspect_)
                                          : std::max(std::fabs(q.x), std::fabs(q.y) * aspect_);
        // The required distance plus the point's own z is how far the camera must back away for
        // this point. With e = 10, no margin, k = 2.857 and z = -5 that is about 23.57. The
        // largest value wins, and a negative one moves the camera closer.
        best = std::max(best, e * s * k + q.z);
    }

    switch (mode_) {
    case kOrbit:
        distance_ += best;
        break;
    case kHandheld:
    case kLookAt:
        eye_ = eye_ + m.row(2).scaled(best);
        break;
    default:
        break;
    }
    // Moving along z leaves x and y unchanged, so the box measured before the move still serves.
    // The width is symmetric about the axis: x from -30 to 10 and y from -20 to 20 at aspect 2,
    // without margin, need a half width of 40 and so a width of 80.
    orthoWidth_ =
        2 * s *
        std::max({std::fabs(b.x.min), std::fabs(b.x.max), std::fabs(b.y.min) * aspect_, std::fabs(b.y.max) * aspect_});
}

// The node's part goes first and its failure ends the write with its own code. After that the
// lines are all attempted and any failure turns the result into -1. The fields are written
// whatever the mode, so a later change of mode finds its values.
int32_t CameraBase::write(SceneStream& stream) {
    transform(); // the written components are those of the matrix the fields build now
    int32_t rc = TransformNode::write(stream);
    if (rc != 0) return rc;
    int32_t failed = 0;
    stream.setLine("mode %s\n", kModeNames[mode_]);
    failed |= stream.writeLine();
    // A focal-length label ("#35") read bare would start a comment and swallow the next keyword; such labels, and
    // any that would not read back as one token, go between quotes.
    if (lensType_[0] != '\0' && std::strpbrk(lensType_, "#\" \t\r\n") == nullptr) {
        stream.setLine("lens-type %s\n", lensType_);
    } else {
        // escapeQuotes changes its buffer, so it gets a copy and the camera's label stays as it
        // is.
        char quoted[Registry::kMaxNameLength + 1];
        std::snprintf(quoted, sizeof quoted, "%s", lensType_);
        escapeQuotes(quoted);
        stream.setLine("lens-type \"%s\"\n", quoted);
    }
    failed |= stream.writeLine();
    stream.setLine("projection %s\n", kProjectionNames[projection_]);
    failed |= stream.writeLine();
    failed |= stream.writeNumbersLine("aspect", {aspect_});
    failed |= stream.writeNumbersLine("lens", {lens_});
    failed |= stream.writeNumbersLine("aperture", {aperture_});
    failed |= stream.writeNumbersLine("clip", {nearClip_, farClip_});
    failed |= stream.writeNumbersLine("eye", {eye_.x, eye_.y, eye_.z});
    failed |= stream.writeNumbersLine("target", {target_.x, target_.y, target_.z});
    failed |= stream.writeNumbersLine("distance", {distance_});
    failed |= stream.writeNumbersLine("tumble-left-right", {tumbleLeftRight_});
    failed |= stream.writeNumbersLine("tumble-up-down", {tumbleUpDown_});
    failed |= stream.writeNumbersLine("roll", {roll_});
    failed |= stream.writeNumbersLine("ortho-width", {orthoWidth_});
    failed |= stream.writeNumbersLine("under-scan", {underScan_});
    stream.setLine("scale-vertically %i\n", scaleVertically_ ? 1 : 0);
    failed |= stream.writeLine();
    return failed != 0 ? -1 : 0;
}

// The base class's keywords come first, then one for each line that write() adds. A keyword
// renamed in one place must be renamed in the other, or its value is lost on reading.
void CameraBase::declareKeywords() {
    TransformNode::declareKeywords();
    Registry& table = keywordTable();
    Serializable::registerKeyword(table, "mode", readMode);
    Serializable::registerKeyword(table, "lens-type", readLensType);
    Serializable::registerKeyword(table, "projection", readProjection);
    Serializable::registerKeyword(table, "aspect", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setAspect(v); });
    });
    Serializable::registerKeyword(table, "lens", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setLens(v); });
    });
    Serializable::registerKeyword(table, "aperture", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setAperture(v); });
    });
    Serializable::registerKeyword(table, "clip", readClip);
    Serializable::registerKeyword(table, "eye", readEye);
    Serializable::registerKeyword(table, "target", readTarget);
    Serializable::registerKeyword(table, "distance", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setDistance(v); });
    });
    Serializable::registerKeyword(table, "tumble-left-right", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setTumbleLeftRight(v); });
    });
    Serializable::registerKeyword(table, "tumble-up-down", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setTumbleUpDown(v); });
    });
    Serializable::registerKeyword(table, "roll", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setRoll(v); });
    });
    Serializable::registerKeyword(table, "ortho-width", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setOrthoWidth(v); });
    });
    Serializable::registerKeyword(table, "under-scan", [](SceneStream& s, Serializable& o) {
        return readNumber(s, o, [](CameraBase& c, double v) { c.setUnderScan(v); });
    });
    Serializable::registerKeyword(table, "scale-vertically", readScaleVertically);
    Serializable::registerKeyword(table, "end", Serializable::endHandler);
}

} // namespace qx
