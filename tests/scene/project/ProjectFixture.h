// A project document served by the fakes: the application, scripted dialogs and a module folder in a fresh
// temporary folder. Process-wide state goes back to its start values around every test.
#pragma once

#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/MappedObject.h"
#include "scene/member/MemberClassTable.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/io/TempDir.h"
#include "tests/scene/project/ProjectFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::test {

class ProjectTest : public testing::Test {
protected:
    void SetUp() override {
        resetMemberClasses();
        resetProjectState();
        MappedObject::setDefaultHardShadingAngle(20.0);
        app.doc = &doc;
        setCurrentApplication(&app);
        setUiServices(&ui);
        setPluginLocation(&location);
    }
    void TearDown() override {
        setCurrentApplication(nullptr);
        setUiServices(nullptr);
        setPluginLocation(nullptr);
        resetProjectState();
        MappedObject::setDefaultHardShadingAngle(20.0);
    }

    // The text from byte offset of a handle up to its end.
    static std::string handleText(HostHandle h, size_t offset = 0) {
        std::string all = FakeHostHandles::text(h);
        return all.substr(offset);
    }
    std::string flatten(int32_t offset = 0, bool includeObjects = true) {
        // The host hands over a handle with room to spare; the stream trims it to the text.
        std::string start(static_cast<size_t>(offset), 'F');
        start.resize(start.size() + 1000, '\0');
        HostHandle h = handles.make(start);
        EXPECT_EQ(doc.writeToHandle(handles, h, offset, true, includeObjects), 0);
        return handleText(h, static_cast<size_t>(offset));
    }
    // Reads text as sequence data (no image search, no refresh).
    int32_t readText(const std::string& text) {
        HostHandle h = handles.make(text);
        return doc.loadFromHandle(handles, h, false, 0, false);
    }
    // Reads text from a project file into target (which, unlike a handle read, leaves the viewers alone).
    int32_t readFile(QuendSceneManager& target, const std::string& text) {
        const std::string path = dir.write("read.ktp", text);
        DiskFile file(path.c_str());
        if (file.openRead() != 0) return -100;
        return target.loadFile(file, false);
    }
    std::string startupPath() const { return dir.file(QuendSceneManager::kStartupFileName); }

    TempDir dir;
    FolderLocation location{dir.path()};
    FakeApplication app;
    ScriptedUi ui;
    FakeHostHandles handles;
    QuendSceneManager doc;
};

} // namespace qx::test
