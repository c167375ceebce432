/*
 * Stores a camera's position, angles and lens as plain values, and carries them through scene
 * text. capture fills the fields from a camera, write puts them out one keyword a line, and a
 * handler for each keyword reads them back. The name line comes first and also puts the view in a
 * camera view list, so the lines after it fill in a view that is already listed.
 */
#include "bins/QuendCameraView.h"

#include "bins/CameraViewList.h"
#include "scene/camera/CameraBase.h"
#include "scene/io/SceneStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace qx {

namespace {

QuendCameraView& viewOf(Serializable& object) {
    return static_cast<QuendCameraView&>(object);
}

// Builds the whole line before writing it once: the keyword, then a space and a number for each
// value, so the eye's three coordinates share one line.
int32_t writeNumbers(SceneStream& stream, const char* keyword, std::initializer_list<double> values) {
    stream.setLine("%s", keyword);
    for (double v : values) {
        stream.appendToLine(" ");
        stream.appendFixed(v, 6);
    }
    stream.appendToLine("\n");
    return stream.writeLine();
}

// A number that cannot be read, or is not finite, leaves the field as it was; the handlers always succeed.
void readInto(SceneStream& stream, double& field) {
    double v = 0;
    if (stream.readDouble(v) == 0 && std::isfinite(v)) field = v;
}

// The vector is taken whole or not at all: if only y is infinite, x and z keep their old values
// too.
void readInto(SceneStream& stream, Vector3& field) {
    Vector3 v;
    if (stream.readVector3(v) == 0 && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) field = v;
}

int32_t readLensType(SceneStream& stream, Serializable& object) {
    char token[SceneStream::kTokenSize] = {};
    // A token longer than the lens field is cut to fit by setLensType.
    if (stream.readToken(token, sizeof token) == 0) viewOf(object).setLensType(token);
    return 0;
}

int32_t readEye(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).eye);
    return 0;
}
int32_t readTarget(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).target);
    return 0;
}
int32_t readDistance(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).distance);
    return 0;
}
int32_t readTumbleLeftRight(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).tumbleLeftRight);
    return 0;
}
int32_t readTumbleUpDown(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).tumbleUpDown);
    return 0;
}
int32_t readRoll(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).roll);
    return 0;
}
int32_t readOrthoWidth(SceneStream& stream, Serializable& object) {
    readInto(stream, viewOf(object).orthoWidth);
    return 0;
}

} // namespace

// One table serves all views; it is made at the first call and lives until the program ends.
Registry& QuendCameraView::classKeywords() {
    static Registry table(Registry::kDefaultBuckets);
    return table;
}

QuendCameraView::QuendCameraView(const char* viewName, CameraBase* camera) {
    // A null name becomes kUnnamed here, whereas setName itself turns null into an empty name.
    setName(viewName != nullptr ? viewName : kUnnamed);
    if (camera != nullptr) capture(*camera);
    declareKeywords();
}

void QuendCameraView::declareKeywords() {
    // Registering a keyword again changes nothing a reader sees, so every view may declare the table.
    registerKeyword("Name", readName);
    // These spellings must match the ones write puts out, or a saved line would find no handler
    // when read back.
    registerKeyword("Lens-type", readLensType);
    registerKeyword("Eye", readEye);
    registerKeyword("Target", readTarget);
    registerKeyword("Distance", readDistance);
    registerKeyword("Tumble-left-right", readTumbleLeftRight);
    registerKeyword("Tumble-up-down", readTumbleUpDown);
    registerKeyword("Roll", readRoll);
    registerKeyword("OrthoWidth", readOrthoWidth);
    registerKeyword("end", Serializable::endHandler);
}

void QuendCameraView::setName(const char* text) {
    // Text too long for the field is cut and still terminated. Passing it through "%s" keeps a
    // percent sign in a name from being taken as a format.
    std::snprintf(name, sizeof name, "%s", text != nullptr ? text : "");
}

void QuendCameraView::setLensType(const char* text) {
    std::snprintf(lensType, sizeof lensType, "%s", text != nullptr ? text : "");
}

// Copies the camera's values but leaves the view's name alone, so a listed view can be captured
// again and still be found under its name.
void QuendCameraView::capture(CameraBase& camera) {
    setLensType(camera.lensType());
    eye = camera.eye();
    target = camera.target();
    distance = camera.distance();
    tumbleLeftRight = camera.tumbleLeftRight();
    tumbleUpDown = camera.tumbleUpDown();
    roll = camera.roll();
    orthoWidth = camera.orthoWidth();
}

int32_t QuendCameraView::readName(SceneStream& stream, Serializable& object) {
    QuendCameraView& view = viewOf(object);
    char token[SceneStream::kTokenSize] = {};
    if (stream.readToken(token, sizeof token) == 0) view.setName(token);
    // A list set on the view wins over the current application's, so the view can join a list
    // other than the current one. With neither, it is named but joins nothing.
    CameraViewList* list = view.joinList_ != nullptr ? view.joinList_ : currentCameraViewList();
    if (list != nullptr) list->join(&view);
    return 0;
}

int32_t QuendCameraView::write(SceneStream& stream) {
    int32_t failed = 0;
    // Quotes are escaped in this copy, so the view's own name and lens type stay as they were. The
    // one buffer serves both in turn.
    char text[kNameSize];
    std::snprintf(text, sizeof text, "%s", name);
    escapeQuotes(text);
    stream.setLine("Name \"%s\"\n", text);
    // A failed line does not stop the rest: the results are gathered in failed, and the remaining
    // lines are still tried.
    failed |= stream.writeLine();
    std::snprintf(text, sizeof text, "%s", lensType);
    escapeQuotes(text);
    stream.setLine("Lens-type \"%s\"\n", text);
    failed |= stream.writeLine();
    failed |= writeNumbers(stream, "Eye", {eye.x, eye.y, eye.z});
    failed |= writeNumbers(stream, "Target", {target.x, target.y, target.z});
    failed |= writeNumbers(stream, "Distance", {distance});
    failed |= writeNumbers(stream, "Tumble-left-right", {tumbleLeftRight});
    failed |= writeNumbers(stream, "Tumble-up-down", {tumbleUpDown});
    failed |= writeNumbers(stream, "Roll", {roll});
    failed |= writeNumbers(stream, "OrthoWidth", {orthoWidth});
    // Any failure comes out as -1, because the combined bits no longer say which code the stream
    // gave.
    return failed != 0 ? -1 : 0;
}

} // namespace qx
