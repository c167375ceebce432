// The project document's operations: new scenes from the start-up file or the default scene, reading projects from
// files and host handles, and writing them to files, host handles and the start-up file. The project text itself
// (the header keywords and the blocks written) is in ProjectFormat.cpp, the search for missing images in
// ImageSearch.cpp.
#include "scene/project/QuendSceneManager.h"

#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/HandleSceneStream.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/ports/UiServices.h"
#include "scene/project/ProjectLinks.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace qx {

namespace {

// Forced writes (the sequence data, the Cancel backup, the start-up file) store thumbnails as raw bytes and may
// leave the objects out; whatever happens while writing, the save mode and the objects' write flags are put back.
class ForcedWrite {
public:
    ForcedWrite(SceneX* scene, bool includeObjects)
        : scene_(includeObjects ? nullptr : scene), savedMode_(thumbnailSaveMode()) {
        if (scene_ != nullptr) scene_->setObjectsWriteFlag(false);
        setThumbnailSaveMode(0);
    }
    ~ForcedWrite() {
        setThumbnailSaveMode(savedMode_ != 0 ? 1 : 0);
        if (scene_ != nullptr) scene_->setObjectsWriteFlag(true);
    }
    ForcedWrite(const ForcedWrite&) = delete;
    ForcedWrite& operator=(const ForcedWrite&) = delete;

private:
    SceneX* scene_;
    int32_t savedMode_;
};

// A project file written a megabyte at a time: the stream writes a line at a time, and a project holding a large
// model is millions of lines, each a system call of its own. A write that fails makes every later one fail, and
// finish() says whether everything reached the file.
class BufferedFile : public DiskFile {
public:
    using DiskFile::DiskFile;
    ~BufferedFile() override { (void)finish(); } // no one to tell here: a save that must know asked finish()

    int32_t write(const void* data, int32_t n) override {
        if (failed_ || n < 0) return 0;
        if (buffer_.size() + static_cast<size_t>(n) > kFlushSize && !flush()) return 0;
        buffer_.append(static_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    }
    [[nodiscard]] bool finish() { return flush(); }
    void close() override {
        (void)flush(); // a caller that must know asked finish() first
        DiskFile::close();
    }

private:
    static constexpr size_t kFlushSize = 1 << 20;

    bool flush() {
        if (!failed_ && !buffer_.empty()) {
            const auto n = static_cast<int32_t>(buffer_.size());
            failed_ = DiskFile::write(buffer_.data(), n) != n;
        }
        buffer_.clear();
        return !failed_;
    }

    std::string buffer_;
    bool failed_ = false;
};

void request(SetupRequest what, SceneX* scene, int32_t argument = 0) {
    currentApplication().request(what, scene, argument);
}

} // namespace

void setSceneUndoDepth(SceneX& scene, int32_t levels) {
    setUndoDepth(scene, clampUndoLevels(levels));
}

void clearSceneUndo(SceneX& scene) {
    clearUndoHistory(scene);
}

QuendSceneManager::QuendSceneManager() {
    classKeywords();
    renderView_ = makeRenderView();
}

QuendSceneManager::~QuendSceneManager() {
    if (scene_ != nullptr) {
        clearSceneUndo(*scene_.get());
        renderView_->setScene(nullptr, 0);
        lightBinScene_.reset();
        scene_.reset();
    }
    renderView_.reset();
}

void QuendSceneManager::clear() {
    if (scene_ == nullptr) return;
    ApplicationPort& app = currentApplication();
    clearSceneUndo(*scene_.get());
    app.clearBin(BinKind::kMaterials);
    request(SetupRequest::kMaterialEditRefreshBin, scene_.get(), 0);
    request(SetupRequest::kMaterialEditForgetSwatch, scene_.get());
    app.clearBin(BinKind::kObjectStyles);
    request(SetupRequest::kObjectStylesRefresh, scene_.get(), 0);
    app.clearBin(BinKind::kLights);
    request(SetupRequest::kLightEditRefreshBin, scene_.get(), 0);
    request(SetupRequest::kLightEditDropSwatch, scene_.get());
    app.clearBin(BinKind::kLightingStyles);
    request(SetupRequest::kLightingStylesRefreshBin, scene_.get(), 0);
    request(SetupRequest::kCameraPresetsRefillViews, scene_.get());
    app.clearBin(BinKind::kCameraViews);
    // The renderer must not keep the scene that goes now.
    renderView_->setScene(nullptr, 0);
    lightBinScene_.reset();
    scene_.reset();
}

void QuendSceneManager::startEmptyScenes() {
    scene_ = std::make_unique<SceneX>();
    lightBinScene_ = std::make_unique<SceneX>(kLightBinSceneName);
}

void QuendSceneManager::untitledName(char* name, int32_t size) {
    // The counter never advances, so every new scene is "Untitled"; numbered names stay possible.
    if (untitledCounter_ == 0)
        std::snprintf(name, static_cast<size_t>(size), "Untitled");
    else
        std::snprintf(name, static_cast<size_t>(size), "Untitled %d", ++untitledCounter_);
}

void QuendSceneManager::makeDefaultScene() {
    char name[32];
    untitledName(name, sizeof name);
    scene_ = createDefaultScene(name, true);
    lightBinScene_.reset();
    lightBinScene_ = std::make_unique<SceneX>(kLightBinSceneName);

    const PreferenceValues& p = currentApplication().preferences();
    RenderViewPort& rv = *renderView_;
    rv.setBackgroundColor(0xE500, 0xE500, 0xE500);
    rv.setRenderSize(640.0, 480.0);
    rv.setAntiAliasLevel(7);
    rv.method = RenderViewPort::kSoftware;
    rv.setUseAlphaMask(true);
    rv.drawState.lightingMode = 2;
    rv.settings.flags |= 1;
    rv.settings.shadowMapSize = 512;
    rv.drawState.groundPlane = p.groundPlane != 0 ? 1 : 0;
    rv.drawState.groundHeight = static_cast<float>(p.groundOffset);
    setThumbnailSaveMode(p.saveMode != 0 ? 1 : 0);
}

int32_t QuendSceneManager::newScene(const char* path, bool refreshUI) {
    clear();
    int32_t result = 0;
    if (path != nullptr) {
        DiskFile file(path);
        if (file.openRead() != 0) return -1;
        result = loadFile(file, true);
    } else {
        PathName startup;
        if (pathBesidePlugin(startup, kStartupFileName) != 0) {
            result = -1;
        } else {
            DiskFile file(startup.c_str());
            if (file.openRead() != 0) {
                result = -1;
            } else {
                result = loadFile(file, true);
                if (scene_ != nullptr) {
                    char name[32];
                    untitledName(name, sizeof name);
                    scene_->setName(name);
                }
            }
        }
    }
    // A file without the default camera is no project of ours. Its bins and camera views were made for the scene
    // that goes, so they go with it.
    if (scene_ != nullptr && (result != 0 || scene_->findCamera("dflt_cam") == nullptr)) clear();
    if (scene_ == nullptr) makeDefaultScene();
    applySceneToUI(refreshUI);
    return 0;
}

void QuendSceneManager::setUndoLevels(int32_t levels) {
    if (scene_ != nullptr) setSceneUndoDepth(*scene_.get(), levels);
}

void QuendSceneManager::applySceneToUI(bool refreshSetup) {
    if (scene_ == nullptr) return;
    ApplicationPort& app = currentApplication();
    setSceneUndoDepth(*scene_.get(), app.preferences().numberUndos);
    RenderViewPort& rv = *renderView_;
    // Attaching a viewer resets the background to grey; the scene's own colour is put back each time.
    const ColorRGBA background = rv.drawState.background;
    if (ViewerPort* panel = app.panelViewer()) {
        panel->attachScene(scene_.get());
        request(SetupRequest::kPanelRefillViews, scene_.get());
        rv.setBackgroundColour(background);
    }
    ViewerPort* setup = app.setupViewer();
    if (setup != nullptr) {
        setup->attachScene(scene_.get());
        rv.setBackgroundColour(background);
    }
    if (ViewerPort* current = app.currentViewer()) current->setObjectAxisMode(false);
    request(SetupRequest::kCameraViewsResync, scene_.get());
    request(SetupRequest::kClearSavedSelection, scene_.get());
    rv.setScene(scene_.get(), 0);
    if (!refreshSetup) return;
    request(SetupRequest::kCameraPresetsRefillViews, scene_.get());
    request(SetupRequest::kMaterialEditReset, scene_.get());
    request(SetupRequest::kObjectStylesRefresh, scene_.get(), 1);
    request(SetupRequest::kLightEditRefreshBin, scene_.get(), 1);
    request(SetupRequest::kLightingStylesRefreshBin, scene_.get(), 1);
    request(SetupRequest::kLightsTabFillMenu, scene_.get());
    if (setup != nullptr) setup->setViewKind(0);
    request(SetupRequest::kSetupRedraw, scene_.get());
}

bool QuendSceneManager::openDialog() {
    char path[UiServices::kPathSize] = {};
    if (!uiServices().openDialog(UiServices::kProjectFiles,
                                 "Select 3D Quendrix Scene file or click Cancel to create an Object", path))
        return false;
    path[UiServices::kPathSize - 1] = '\0';
    return newScene(path, true) == 0;
}

int32_t QuendSceneManager::readProject(SceneStream& stream, bool searchImages) {
    const int32_t depth = stream.depth();
    loadProblem_.clear();
    stream.push(this);
    while (stream.depth() > depth && stream.canRead()) {
        const int32_t r = stream.processTop();
        if (stream.readerMessage()[0] != '\0') uiServices().showMessageBox(stream.readerMessage());
        if (r != 0 && r != -3) stream.noteProblem(stream.readerMessage());
        if (r == -3) break;
        if (r != 0) {
            loadProblem_ = stream.problem();
            return r;
        }
    }
    // Text cut off inside an object reads as far as it goes without any command failing; what it held after the cut
    // is missing all the same.
    if (stream.depth() > depth + 1 && stream.top() != nullptr) stream.noteEndedInside(*stream.top());
    loadProblem_ = stream.problem();
    if (searchImages) {
        ProjectImageSearch search;
        // An image found nowhere keeps an empty path (its map shows nothing); the project is read all the same.
        (void)scene_->relinkImageFiles(&search);
    }
    return 0;
}

int32_t QuendSceneManager::loadFile(DiskFile& file, bool searchImages) {
    if (scene_ != nullptr) clear();
    startEmptyScenes();
    FileSceneStream stream(scene_.get());
    (void)stream.setInput(&file); // refused only for a null file
    return readProject(stream, searchImages);
}

int32_t QuendSceneManager::loadFromHandle(HostHandles& handles, HostHandle handle, bool refreshUI, int32_t offset,
                                          bool searchImages) {
    if (scene_ != nullptr) clear();
    startEmptyScenes();
    HandleSceneStream stream(scene_.get(), handles);
    // A handle that cannot be read holds no project: the caller then makes a new scene.
    if (stream.setInput(handle, offset) != 0) return -1;
    if (int32_t r = readProject(stream, searchImages)) return r;
    applySceneToUI(refreshUI);
    return 0;
}

int32_t QuendSceneManager::writeProjectFile(const char* path) {
    // The project goes into a new file beside the old one, which is replaced only once everything was written.
    const std::string temporary = std::string(path) + ".saving";
    BufferedFile file(temporary.c_str());
    if (file.create() != 0) return 1;
    int32_t result = 0;
    try {
        FileSceneStream stream(this);
        (void)stream.setOutput(&file); // refused only for a null file
        result = write(stream);
        if (stream.hasWriteError() || !file.finish()) result = 1;
    } catch (...) {
        file.close();
        (void)deleteFile(temporary.c_str()); // best effort: the failure being raised is the one to report
        throw;
    }
    file.close();
    if (result == 0 && std::rename(temporary.c_str(), path) == 0) return 0;
    (void)deleteFile(temporary.c_str()); // best effort: the old project is untouched, which is what matters
    return 1;
}

int32_t QuendSceneManager::saveProject(const char* path, bool forceDialog) {
    char chosen[UiServices::kPathSize] = {};
    PathName::copyString(chosen, sizeof chosen, path != nullptr ? path : "");
    char name[Registry::kMaxNameLength + 1] = {};
    PathName(chosen).fileName(name, sizeof name);
    if (forceDialog || name[0] == '\0') {
        if (!uiServices().saveDialog(UiServices::kProjectFiles, "Save 3D Quendrix Project", name, chosen)) return -1;
        chosen[UiServices::kPathSize - 1] = '\0';
    }
    if (chosen[0] == '\0') return 1;
    if (scene_ != nullptr) {
        clearSceneUndo(*scene_.get());
        scene_->purgeUnused(1);
    }
    return writeProjectFile(chosen);
}

int32_t QuendSceneManager::writeToHandle(HostHandles& handles, HostHandle handle, int32_t offset, bool wholeProject,
                                         bool includeObjects) {
    HandleSceneStream stream(this, handles);
    if (stream.setOutput(handle, offset) != 0) return -1;
    ForcedWrite forced(scene_.get(), includeObjects);
    int32_t result = 0;
    if (wholeProject)
        result = write(stream);
    else if (scene_ != nullptr)
        result = scene_->write(stream);
    if (result == 0) stream.finish();
    return result;
}

int32_t QuendSceneManager::saveStartupScene() {
    PathName path;
    if (int32_t r = pathBesidePlugin(path, kStartupFileName)) return r;
    // The start-up file holds settings, materials, styles, lights and bins, never objects.
    ForcedWrite forced(scene_.get(), false);
    if (scene_ != nullptr) {
        clearSceneUndo(*scene_.get());
        scene_->purgeUnused(1);
    }
    return writeProjectFile(path.c_str());
}

void QuendSceneManager::clearObjects() {
    if (scene_ == nullptr) return;
    request(SetupRequest::kDeselectAll, scene_.get());
    request(SetupRequest::kSelectAllVisible, scene_.get());
    request(SetupRequest::kUpdateSelection, scene_.get());
    request(SetupRequest::kDeleteSelected, scene_.get());
    request(SetupRequest::kCameraViewsResync, scene_.get());
    request(SetupRequest::kClearSavedSelection, scene_.get());
    request(SetupRequest::kObjectStylesRefresh, scene_.get(), 1);
    request(SetupRequest::kLightingStylesRefreshBin, scene_.get(), 1);
    createDefaultLightRig(scene_.get(), false);
    request(SetupRequest::kLightsTabFillMenu, scene_.get());
    request(SetupRequest::kLightsTabSelectLight, scene_.get(), 1);
    request(SetupRequest::kLightsTabRefreshPreview, scene_.get());
}

void QuendSceneManager::refreshAllBins() {
    request(SetupRequest::kMaterialEditRefreshBin, scene_.get(), 1);
    request(SetupRequest::kObjectStylesRefresh, scene_.get(), 1);
    request(SetupRequest::kLightEditRefreshBin, scene_.get(), 1);
    request(SetupRequest::kLightingStylesRefreshBin, scene_.get(), 1);
}

} // namespace qx
