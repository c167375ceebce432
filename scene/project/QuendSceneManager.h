// QuendSceneManager: the project document of one effect instance. It owns the main scene, the light-bin scene and
// the render view, and it is the one place where whole projects are made, read and written: project files, the
// start-up file of preferences beside the module, the effect's sequence data and the Set-Up window's Cancel backup
// (both in host memory handles) all hold the same text:
//
//    Version "Quendrix WIN32-Pro Scene Format 3.0"      24 header lines, applied straight to the live preferences,
//    ViewerMode "OBJECT"                                viewer and render view when read
//    ...
//    begin SceneX ... end SceneX                         the main scene
//    begin QuendCameraView ... / placed swatches         camera views, material and object-style swatches
//    begin SceneX ... end SceneX                         the light-bin scene, then light and lighting-style swatches
//
// The header reaches the application through ApplicationPort, dialogs and message boxes go through UiServices.
#pragma once

#include "scene/io/HostHandles.h"
#include "scene/io/PathName.h"
#include "scene/io/Serializable.h"
#include "scene/material/ImageFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qx {

class DiskFile;
class RenderViewPort;
class SceneX;

class QuendSceneManager : public Serializable {
public:
    static constexpr const char* kWrittenVersion = "Quendrix WIN32-Pro Scene Format 3.0";
    static constexpr const char* kStartupFileName = "Brinmoor Quendrix Startup";
    static constexpr const char* kLightBinSceneName = "##Quendrix Light Bin Scene##";
    // Bounds on header values that size memory: an undo level and a shadow map are made for each, and a render
    // buffer is made of the render size.
    static constexpr int32_t kMaxUndoLevels = 1000;
    static constexpr int32_t kMinShadowQuality = 16;
    static constexpr int32_t kMaxShadowQuality = 8192;
    static constexpr double kMaxRenderSide = 30000.0;

    QuendSceneManager();
    ~QuendSceneManager() override;
    QuendSceneManager(const QuendSceneManager&) = delete;
    QuendSceneManager& operator=(const QuendSceneManager&) = delete;

    // The header and the blocks; the document writes no begin and end lines of its own.
    int32_t write(SceneStream& stream) override;
    Registry& keywordTable() override { return classKeywords(); }
    const char* className() const override { return "QuendSceneManager"; }
    static Registry& classKeywords();

    SceneX* scene() const { return scene_.get(); }
    SceneX* lightBinScene() const { return lightBinScene_.get(); }
    RenderViewPort& renderView() const { return *renderView_; }

    // A new scene from the project at path, or (path null) from the start-up file when it holds the camera
    // "dflt_cam", else the default scene with the fall-back render settings. 0, or -1 when path does not open
    // (the document then holds no scene).
    [[nodiscard]] int32_t newScene(const char* path, bool refreshUI);
    // Deletes both scenes, the swatches of every bin and the camera views; nothing without a main scene.
    void clear();
    void setUndoLevels(int32_t levels);
    void applySceneToUI(bool refreshSetup);
    // The open dialog for project files; true when a project was chosen and a scene now exists.
    bool openDialog();
    // Reads a project from an open file; 0 or the failing command's result.
    int32_t loadFile(DiskFile& file, bool searchImages);
    [[nodiscard]] int32_t loadFromHandle(HostHandles& handles, HostHandle handle, bool refreshUI, int32_t offset,
                                         bool searchImages);
    // Saves to path (may be empty or null); asks for a file when forced or when there is no path. 0, -1 when the
    // dialog was cancelled, 1 when the file cannot be written. A failed save leaves the previous file as it was.
    [[nodiscard]] int32_t saveProject(const char* path, bool forceDialog);
    [[nodiscard]] int32_t writeToHandle(HostHandles& handles, HostHandle handle, int32_t offset, bool wholeProject,
                                        bool includeObjects);
    // Writes the start-up file beside the module, without objects: 0, -1 without a module path, 1 when it cannot
    // be written.
    [[nodiscard]] int32_t saveStartupScene();
    void clearObjects();
    void refreshAllBins();

    // The search for missing images handed to the image relink pass: the folder of the image located last, then
    // "Brinmoor Environments" and "Brinmoor Maps" beside the module, then the user. 0 with the path and a 37 x 32
    // thumbnail (null when no picture could be made), or -1 when the user gave up.
    [[nodiscard]] static int32_t relinkImage(const char* missingPath, char* outPath,
                                             std::unique_ptr<ktPicture>& outPicture);
    [[nodiscard]] static bool tryImagePath(const char* candidate, char* outPath,
                                           std::unique_ptr<ktPicture>& outPicture);

    // What was wrong with the text the last load read, in the reader's words ("" when nothing was): a command that
    // failed, text that was passed over, or text that ends inside an object. A load that passed text over or ended
    // early still keeps what it read.
    const std::string& loadProblem() const { return loadProblem_; }

private:
    friend struct ProjectText;

    // Runs the reading loop over stream, whose initial top is the main scene.
    int32_t readProject(SceneStream& stream, bool searchImages);
    void startEmptyScenes();
    void makeDefaultScene();
    void untitledName(char* name, int32_t size);
    // Writes the whole project into a file at path through a temporary file beside it, so that a failed write never
    // destroys what was there. 0, or 1 when anything could not be written.
    int32_t writeProjectFile(const char* path);

    int32_t untitledCounter_ = 0;
    std::string loadProblem_;
    std::unique_ptr<SceneX> scene_;
    std::unique_ptr<SceneX> lightBinScene_;
    std::unique_ptr<RenderViewPort> renderView_;
};

// The folder of the image the user located last (a full path whose file part is replaced on each search); one for
// the process.
PathName& lastLocatedImagePath();

// The search for missing images as the image relink pass takes it.
class ProjectImageSearch : public ImageFileSearch {
public:
    std::optional<std::unique_ptr<ktPicture>> find(const char* fileName, char* path) override;
};

// For tests: save mode and Mac-file flag cleared, no image located yet.
void resetProjectState();

} // namespace qx
