// Stand-ins for what the project document reaches of the application: a viewer, bins of swatches that read and
// write their own small blocks, pages that log what they were asked, scripted dialogs, and a module folder.
#pragma once

#include "scene/io/SceneStream.h"
#include "scene/io/Serializable.h"
#include "scene/platform/PluginLocation.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/UiServices.h"
#include "scene/ports/ktPicture.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

// Each setter stores its argument unchanged and the getters hand it back, so a test can seed or
// read the fields directly. Assigning a fresh FakeViewer() puts every field back to its start
// value.
class FakeViewer : public ViewerPort {
public:
    int32_t mode() const override { return mode_; }
    int32_t tool() const override { return tool_; }
    bool objectAxisMode() const override { return axis_; }
    void setMode(int32_t m) override { mode_ = m; }
    void setTool(int32_t t) override { tool_ = t; }
    void setObjectAxisMode(bool on) override { axis_ = on; }
    void attachScene(SceneX* scene) override { attached = scene; }
    void setViewKind(int32_t kind) override { viewKind = kind; }

    int32_t mode_ = 0;
    int32_t tool_ = 0;
    bool axis_ = false;
    // Stored as given and not owned; nothing here follows or deletes it.
    SceneX* attached = nullptr;
    // Stays at -1 until the first setViewKind call.
    int32_t viewKind = -1;
};

// A swatch or camera view: its name and place in the bin, in scene text of its own class.
class FakeSwatch : public Serializable {
public:
    FakeSwatch(const char* className, std::string name = "swatch", int32_t row = 0, int32_t column = 0)
        : className_(className), name(std::move(name)), row(row), column(column) {
        // The initializer of a static local runs once per process, at the first swatch built, so
        // later swatches do not register the keywords again. The handlers cast to FakeSwatch
        // without a check, so this table may serve FakeSwatch objects alone.
        static const bool declared = [] {
            Registry& t = table();
            registerKeyword(t, "name", [](SceneStream& s, Serializable& o) {
                char token[SceneStream::kTokenSize];
                if (s.readToken(token, sizeof token) != 0) return -1;
                static_cast<FakeSwatch&>(o).name = token;
                return 0;
            });
            registerKeyword(t, "place", [](SceneStream& s, Serializable& o) {
                // The && stops at a failed row and leaves column unread; a failed column leaves
                // the new row in place. Despite its name, readBool has to keep numbers above 1
                // here: "place 0 2" must come back with column 2.
                auto& w = static_cast<FakeSwatch&>(o);
                return s.readBool(w.row) == 0 && s.readBool(w.column) == 0 ? 0 : -1;
            });
            registerKeyword(t, "end", Serializable::endHandler);
            return true;
        }();
        (void)declared;
    }
    // One table serves all swatches, whatever class name they carry, since the name is plain data
    // of the object.
    static Registry& table() {
        static Registry t;
        return t;
    }
    Registry& keywordTable() override { return table(); }
    const char* className() const override { return className_; }
    int32_t write(SceneStream& s) override {
        s.setLine("name \"%s\"\n", name.c_str());
        // A nonzero result ends the write at once and goes to the caller, so no place line follows
        // a failed name line.
        if (int32_t r = s.writeLine()) return r;
        s.setLine("place %d %d\n", row, column);
        return s.writeLine();
    }

    // The pointer is kept, not the text, so the string must outlive the swatch; the literals from
    // binClassName do.
    const char* className_;
    std::string name;
    int32_t row;
    int32_t column;
};

inline const char* binClassName(BinKind kind) {
    // Indexed by the value of BinKind, so the order must follow that enum and the value must lie
    // from 0 to 4.
    static const char* const names[] = {"QuendCameraView", "QuendMaterialStyle", "QuendObjectStyle", "QuendLightStyle",
                                        "QuendLightingStyle"};
    return names[static_cast<int32_t>(kind)];
}

// Stands in for the running application: it owns the preferences, viewers and bins that a document
// reads and fills, and keeps logs of the calls that a test may want to check.
class FakeApplication : public ApplicationPort {
public:
    PreferenceValues& preferences() override { return prefs; }
    ViewerPort* setupViewer() override { return &viewer; }
    ViewerPort* panelViewer() override { return hasPanel ? &panel : nullptr; }
    QuendSceneManager* document() override { return doc; }

    int32_t binEntryCount(BinKind kind) override { return static_cast<int32_t>(bin(kind).size()); }
    BinEntry binEntry(BinKind kind, int32_t i) override {
        // The index is not checked, so i must be below binEntryCount. The entry returned points at
        // a swatch the bin still owns, so it is good until that bin is cleared.
        FakeSwatch& w = *bin(kind)[static_cast<size_t>(i)];
        return {&w, w.row, w.column};
    }
    Serializable* makeBinBlock(BinKind kind, SceneX* owner) override {
        // Owners are kept in call order, so entry n belongs to the n-th block made. The swatch
        // starts unplaced at -1, -1 and gets its place when its own text is read.
        owners.push_back(owner);
        return add(kind, "", -1, -1);
    }
    void clearBin(BinKind kind) override {
        log.push_back(std::string("clearBin ") + binClassName(kind));
        // Destroys the swatches, so pointers from add or binEntry end here.
        bin(kind).clear();
    }
    void request(SetupRequest what, SceneX* scene, int32_t argument) override {
        // Logged as numbers before the base class handles the request: value 2 with argument 0
        // becomes "request 2 0". The scene is left out of the entry.
        log.push_back("request " + std::to_string(static_cast<int32_t>(what)) + " " + std::to_string(argument));
        ApplicationPort::request(what, scene, argument);
    }

    FakeSwatch* add(BinKind kind, const std::string& name, int32_t row, int32_t column) {
        bin(kind).push_back(std::make_unique<FakeSwatch>(binClassName(kind), name, row, column));
        // The pointer stays good while the vector grows, because the vector moves the unique_ptr
        // and not the swatch.
        return bin(kind).back().get();
    }
    std::vector<std::unique_ptr<FakeSwatch>>& bin(BinKind kind) { return bins[static_cast<int32_t>(kind)]; }

    PreferenceValues prefs;
    FakeViewer viewer;
    FakeViewer panel;
    bool hasPanel = false;
    QuendSceneManager* doc = nullptr;
    std::vector<std::unique_ptr<FakeSwatch>> bins[5];
    std::vector<SceneX*> owners;
    std::vector<std::string> log;
};

// Dialog answers are queued; an empty answer cancels. Every dialog and message box is recorded.
class ScriptedUi : public UiServices {
public:
    void showMessageBox(const char* text) override { messages.push_back(text); }
    bool openDialog(int32_t fileType, const char* title, char* path) override { return answer(fileType, title, path); }
    // Shares one queue with openDialog, so answers must be queued in the order the dialogs open.
    // The unnamed argument is ignored.
    bool saveDialog(int32_t fileType, const char* title, const char*, char* path) override {
        return answer(fileType, title, path);
    }
    ktPicture* pictureFromFile(const char* path, int32_t width, int32_t height) override {
        pictures.push_back(path);
        // No file is opened: the path is recorded and a picture of the requested size returned. It
        // is not kept here, so releasing it falls to the caller.
        return new ktPicture(width, height, 24);
    }

    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> dialogs;
    std::vector<std::string> messages;
    std::vector<std::string> pictures;

private:
    bool answer(int32_t fileType, const char* title, char* path) {
        dialogs.push_back(std::to_string(fileType) + " " + title);
        // An empty queue cancels too, so a dialog nobody scripted ends as a cancel; the inner test
        // keeps pop_front off an empty queue.
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        // Copied before pop_front destroys the string. The caller's buffer must hold kPathSize
        // bytes, and a longer answer is cut to fit.
        std::snprintf(path, kPathSize, "%s", answers.front()->c_str());
        answers.pop_front();
        return true;
    }
};

// The module lives in folder (which may not exist).
class FolderLocation : public PluginLocation {
public:
    explicit FolderLocation(std::string folder) : module(std::move(folder) + "/QuendAEPro.aex") {}
    int32_t modulePath(char* out, int32_t size) override {
        // The terminator counts: a path of 20 characters needs a size of 21. On -1 the buffer is
        // left untouched.
        if (module.size() + 1 > static_cast<size_t>(size)) return -1;
        std::memcpy(out, module.c_str(), module.size() + 1);
        return 0;
    }
    std::string module;
};

} // namespace qx::test
