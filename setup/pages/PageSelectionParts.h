// PageSelectionParts: the parts of the selection state's refreshes (SelectionPages) that the object page and the
// shape page answer, each forwarding to its page, so that the Set-Up window can hand the selection state one part per
// page. Every other refresh keeps the stand-in's answer.
//
//     ObjectTabSelectionPart part(*objectTab);       // objectTabShowCurrent -> enableForSelection,
//                                                    // fill -> fillSelectionMenu
//     ShapeTabSelectionPart shapePart(*shapeTab);    // shapeTabLoadFromObject -> loadFromObject
//
// A part keeps a reference to its page and must not outlive it.
#pragma once

#include "setup/selection/SelectionPages.h"

namespace qx {

class ObjectTab;
class ShapeTab;

class ObjectTabSelectionPart : public SelectionPages {
public:
    explicit ObjectTabSelectionPart(ObjectTab& page) : page_(page) {}
    void objectTabShowCurrent(SceneMember* currentObject, int32_t set) override;
    void objectTabFillSelectionMenu() override;

private:
    ObjectTab& page_;
};

class ShapeTabSelectionPart : public SelectionPages {
public:
    explicit ShapeTabSelectionPart(ShapeTab& page) : page_(page) {}
    void shapeTabLoadFromObject(SceneMember* currentObject) override;

private:
    ShapeTab& page_;
};

} // namespace qx
