#include "setup/pages/PageSelectionParts.h"

#include "setup/pages/ObjectTab.h"
#include "setup/pages/ShapeTab.h"

namespace qx {

// The pages read the current object and its set from the selection state themselves.
void ObjectTabSelectionPart::objectTabShowCurrent(SceneMember*, int32_t) {
    page_.enableForSelection();
}

void ObjectTabSelectionPart::objectTabFillSelectionMenu() {
    page_.fillSelectionMenu();
}

void ShapeTabSelectionPart::shapeTabLoadFromObject(SceneMember*) {
    page_.loadFromObject();
}

} // namespace qx
