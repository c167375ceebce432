// The manipulator's camera tools and the zoom click. The press and drag dispatch already reaches them by camera
// mode, tool and Ctrl; until they are written they leave the camera as it is (a camera drag still records its undo
// level on the first move, as the dispatch does that).
#include "setup/viewer/Manipulator.h"

namespace qx {

void Manipulator::startCameraTrack() {}

void Manipulator::cameraTrack(double x, double y, int32_t keyboard) {
    (void)x, (void)y, (void)keyboard;
}

void Manipulator::startCameraDolly() {}

void Manipulator::cameraDolly(double x, double y, int32_t keyboard) {
    (void)x, (void)y, (void)keyboard;
}

void Manipulator::startCameraTumble() {}

void Manipulator::cameraTumble(double x, double y, int32_t keyboard) {
    (void)x, (void)y, (void)keyboard;
}

void Manipulator::startCameraRoll() {}

void Manipulator::cameraRoll(double x, double y, int32_t keyboard) {
    (void)x, (void)y, (void)keyboard;
}

void Manipulator::zoomClick() {}

} // namespace qx
