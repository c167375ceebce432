// The fixture of the object creation and model command tests: the default scene behind a selection state, a fresh
// headless desktop for the file dialogs, a camera port that records the presets applied, and the module-wide model
// options back at their defaults before and after.
#pragma once

#include "kt/window/ModalLoop.h"
#include "modelio/ModelFormats.h"
#include "platform/win32/Desktop.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/objects/ObjectCreation.h"
#include "setup/selection/SelectionPages.h"
#include "setup/selection/SelectionState.h"
#include "shapes/ShapeClasses.h"
#include "tests/scene/doc/TextStream.h"
#include "tests/setup/kit/KitModalScript.h"
#include "tests/setup/kit/KitPluginFolder.h"
#include "tests/setup/kit/KitScenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qx::test {

class RecordingCamera : public CameraPresetPort {
public:
    void applyLensPreset(int32_t preset) override { calls.push_back("lens " + std::to_string(preset)); }
    void applyViewPreset(int32_t preset) override { calls.push_back("view " + std::to_string(preset)); }
    void requestRedraw() override { ++redraws; }

    std::vector<std::string> calls;
    int32_t redraws = 0;
};

class CountingPages : public SelectionPages {
public:
    void objectTabFillSelectionMenu() override { ++menuFills; }
    int32_t menuFills = 0;
};

class ObjectFixture : public ::testing::Test {
protected:
    ObjectFixture() {
        win32::resetDesktop();
        resetModalState();
        resetModelOptions();
        resetHeadlessApplication();
        registerShapeClasses();
        scene = kit::defaultScene();
        kit::addSets(*scene, 8);
        state.setScene(scene.get());
        state.setPages(&pages);
        state.setCameraPresets(&camera);
    }
    ~ObjectFixture() override {
        resetModelOptions();
        win32::resetDesktop();
        resetModalState();
    }

    int32_t undoCount() {
        int32_t u = 0, r = 0;
        getUndoState(*scene, u, r);
        return u;
    }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < scene->selectionCount(); ++i) names.emplace_back(scene->selected(i)->name());
        return names;
    }
    std::string sceneText() {
        TextStream stream;
        scene->writeObject(stream);
        return stream.text();
    }

    std::unique_ptr<SceneX> scene;
    SelectionState state;
    CountingPages pages;
    RecordingCamera camera;
    kit::KitPluginFolder folder;
    // The readers' and the mesh build's diagnostics stay out of the test's output.
    DiagnosticsCapture diagnostics;
};

} // namespace qx::test
