// The fixture of the bins' page tests: a kit application (interface texts, the project document with the default
// scene and its render view) on a fresh headless desktop, a 300 x 200 Set-Up viewer attached to the document's scene,
// and the application's camera view list, all current. Requests of the document and the pages are logged.
//
//     class MyTest : public test::PageFixture {};
//     TEST_F(MyTest, ...) { CameraPresetsTab tab(ktRect(0, 0, 300, 140), nullptr); ... undoLevels() ... }
#pragma once

#include "bins/CameraViewList.h"
#include "bins/PageRecord.h"
#include "bins/QuendBinItem.h"
#include "bins/QuendLightManager.h"
#include "bins/StyleBin.h"
#include "bins/pages/PageRequests.h"
#include "host/Application.h"
#include "kt/geometry/ktRect.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "setup/viewer/QuendViewerWindow.h"
#include "setup/viewer/ViewerController.h"
#include "tests/setup/kit/KitApplication.h"
#include "tests/setup/kit/SceneFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx::test {

// The kit's application as a Set-Up run sees it: the same preferences and document, with a Set-Up viewer.
class PageApplication : public ApplicationPort, public CameraViewSource, public PageRecordSource {
public:
    explicit PageApplication(kit::KitApplication& kit) : kit_(kit) {}
    PreferenceValues& preferences() override { return kit_.app().preferences(); }
    QuendSceneManager* document() override { return &kit_.document(); }
    ViewerPort* setupViewer() override { return viewer; }
    CameraViewList* cameraViews() override { return views; }
    // The light and style pages the tests make join in the stand-in's own record.
    PageRecord* pageRecord() override { return &pages; }
    // The light bin is the fixture's own; the other bins are the kit application's.
    Serializable* binManager(BinKind kind) override {
        return kind == BinKind::kLights ? lights : kit_.app().binManager(kind);
    }
    // The light bin's project blocks, as the application's bins answer them.
    int32_t binEntryCount(BinKind kind) override {
        return kind == BinKind::kLights ? (lights != nullptr ? lights->bin().count() : 0)
                                        : kit_.app().binEntryCount(kind);
    }
    BinEntry binEntry(BinKind kind, int32_t i) override {
        if (kind != BinKind::kLights) return kit_.app().binEntry(kind, i);
        QuendBinItem* swatch = lights != nullptr ? lights->bin().item(i) : nullptr;
        if (swatch == nullptr || !swatch->writesBlock()) return {};
        return {swatch, swatch->row(), swatch->column()};
    }
    Serializable* makeBinBlock(BinKind kind, SceneX* owner) override {
        if (kind != BinKind::kLights) return kit_.app().makeBinBlock(kind, owner);
        return lights != nullptr ? lights->makeReaderSwatch(owner) : nullptr;
    }
    void clearBin(BinKind kind) override {
        if (kind != BinKind::kLights) return kit_.app().clearBin(kind);
        if (lights != nullptr) lights->clearBin();
    }
    void request(SetupRequest what, SceneX* scene, int32_t argument) override {
        requests.push_back(what);
        if (answerPageRequest(what, argument)) return;
        ApplicationPort::request(what, scene, argument);
    }

    ViewerPort* viewer = nullptr;
    CameraViewList* views = nullptr;
    QuendLightManager* lights = nullptr;
    std::vector<SetupRequest> requests;
    PageRecord pages;

private:
    kit::KitApplication& kit_;
};

// Viewer services that store the viewer camera in the current application's views, as the module's do.
struct CameraStoringServices : ViewerWindowServices {
    void saveCurrentCamera() override { storeInCurrentCameraViews(); }
};

class PageFixture : public ::testing::Test {
protected:
    PageFixture() : kit_(windowsKit()), app_(kit_) {}
    void SetUp() override {
        setCurrentApplication(&app_);
        controller_ =
            std::make_unique<ViewerController>(ktRect(0, 0, kViewWidth, kViewHeight), ktRect(0, 200, 320, 222), nullptr,
                                               false, ViewerPorts{nullptr, &viewerServices_});
        app_.viewer = controller_.get();
        lights_ = std::make_unique<QuendLightManager>();
        app_.lights = lights_.get();
        controller_->attachScene(&scene());
        app_.views = &views_;
    }
    void TearDown() override {
        app_.views = nullptr;
        app_.viewer = nullptr;
        app_.lights = nullptr;
        lights_.reset();
        controller_.reset();
        kit_.makeCurrent();
    }

    SceneX& scene() { return kit_.scene(); }
    QuendSceneManager& document() { return kit_.document(); }
    RenderViewPort& renderView() { return kit_.document().renderView(); }
    ViewerController& controller() { return *controller_; }
    CameraViewList& views() { return views_; }
    QuendLightManager& lights() { return *lights_; }
    SceneX& lightBin() { return *kit_.document().lightBinScene(); }
    PageApplication& app() { return app_; }
    int32_t undoLevels() {
        int32_t undos = 0, redos = 0;
        getUndoState(scene(), undos, redos);
        return undos;
    }

private:
    static kit::KitOptions windowsKit() {
        kit::KitOptions options;
        options.headlessWindows = true;
        return options;
    }

    // The swatch renders report their progress; the pages' tests keep quiet.
    DiagnosticsCapture quiet_;
    kit::KitApplication kit_;
    PageApplication app_;
    CameraStoringServices viewerServices_;
    std::unique_ptr<ViewerController> controller_;
    CameraViewList views_;
    std::unique_ptr<QuendLightManager> lights_;
};

// A command event from a control of the page, as the window library delivers it.
inline ktEvent commandEvent(ktWindow* page, int32_t id, int32_t value) {
    ktEvent e(page);
    e.setType(ktEvent::Command);
    e.id = id;
    e.value = value;
    return e;
}

} // namespace qx::test
