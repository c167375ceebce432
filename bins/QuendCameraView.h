// QuendCameraView: one saved camera position (eye, target, distance, turns, roll, ortho width and the lens name),
// as "Save View..." keeps it and as project text carries it between "begin QuendCameraView" and "end
// QuendCameraView". A view read from project text joins its list when its "Name" line is read; one that never gets
// a name stays out of it.
//
//     QuendCameraView view("Close", camera);   // captured from the camera (or all zero without one)
//     view.writeObject(stream);
#pragma once

#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/math/Vector3.h"

#include <cstdint>

namespace qx {

class CameraBase;
class CameraViewList;

class QuendCameraView : public Serializable {
public:
    static constexpr int32_t kNameSize = 256;
    // A lens name holds at most 11 characters: "0" to "6" or "#" and a focal length in millimetres.
    static constexpr int32_t kLensTypeSize = 12;
    static constexpr const char* kUnnamed = "tempname";

    // Named "tempname" when name is null; captured from camera when there is one.
    explicit QuendCameraView(const char* name = nullptr, CameraBase* camera = nullptr);
    ~QuendCameraView() override = default;

    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendCameraView"; }
    static Registry& classKeywords();

    // Copies the camera's lens name (cut to 11 characters), eye, target, distance, turns, roll and ortho width.
    void capture(CameraBase& camera);
    void setName(const char* name);
    void setLensType(const char* lensType);

    // The list the view joins when its name is read (the current one when null).
    void setJoinList(CameraViewList* list) { joinList_ = list; }

    char name[kNameSize] = {};
    char lensType[kLensTypeSize] = {};
    Vector3 eye{0, 0, 0};
    Vector3 target{0, 0, 0};
    double distance = 0;
    double tumbleLeftRight = 0;
    double tumbleUpDown = 0;
    double roll = 0;
    double orthoWidth = 0;

private:
    static int32_t readName(SceneStream& stream, Serializable& object);
    void declareKeywords();

    CameraViewList* joinList_ = nullptr;
};

} // namespace qx
