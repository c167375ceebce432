// PageRecord: the light, style and material pages of one application's Set-Up window, kept by the application's bins
// (or by an application port that keeps its own, a stand-in application without bins), so that each window's pages find
// one another and the managers reach the pages of the current application's window.
//
//     if (PageRecord* record = pageRecordOf(&currentApplication())) record->lights.lightsTab = tab;
//
// The record outlives the pages registered in it: the application's Set-Up side goes before its bins.
#pragma once

#include "bins/LightPages.h"
#include "bins/QuendMaterialManager.h"
#include "bins/StylePages.h"

#include <memory>

namespace qx {

class ApplicationPort;

struct PageRecord {
    LightPages lights;
    StylePages styles;
    // The material pages' set (a MaterialPageSet, made by the first material page that asks for it).
    std::unique_ptr<MaterialPages> materials;
};

// What keeps an application's page record: the application's bins, or an application port that keeps its own.
class PageRecordSource {
public:
    virtual ~PageRecordSource() = default;
    virtual PageRecord* pageRecord() = 0;
};

// The application's record: the port's own when it is a PageRecordSource, else its bins', else null (an application
// without bins has no pages to join).
PageRecord* pageRecordOf(const ApplicationPort* application);

} // namespace qx
