// Fixtures of the bin tests: a plain swatch kind that counts its renders, scene text through real files (the raw
// thumbnail form needs the file stream's byte reads), and a temporary folder.
#pragma once

#include "bins/QuendBinItem.h"
#include "bins/SwatchDock.h"
#include "kt/geometry/ktPoint.h"
#include "kt/window/ktEvent.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/SceneStream.h"
#include "scene/ports/ktPicture.h"
#include "scene/project/QuendSceneManager.h"
#include "tests/scene/io/FakeHostHandles.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace qx::test {

// A swatch kind that stands for any scene member; its render paints every pixel with its render count.
class CountingSwatch : public QuendBinItem {
public:
    explicit CountingSwatch(SceneX* owner = nullptr, bool missing = false) : QuendBinItem(owner), missing_(missing) {}
    const char* className() const override { return "CountingSwatch"; }
    Registry& keywordTable() override { return table(); }
    static Registry& table() {
        static Registry t;
        static bool made = false;
        if (!made) {
            made = true;
            Serializable::registerKeyword(t, "end", Serializable::endHandler);
            Serializable::registerKeyword(t, "Name", [](SceneStream& s, Serializable& o) {
                char token[SceneStream::kTokenSize];
                if (s.readToken(token, sizeof token) != 0) return -1;
                static_cast<QuendBinItem&>(o).setName(NameRef(globalNameRegistry(), token), nullptr);
                return 0;
            });
            QuendBinItem::defineCommands(t);
        }
        return t;
    }
    ktPicture* renderThumbnail(int32_t width, int32_t height) override {
        ++renders;
        askedWidth = width;
        askedHeight = height;
        if (missing_) {
            setThumbnail(nullptr);
            return nullptr;
        }
        auto p = std::make_unique<ktPicture>(width, height, 24);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                p->pixel(x, y)[0] = static_cast<uint8_t>(x);
                p->pixel(x, y)[1] = static_cast<uint8_t>(y);
                p->pixel(x, y)[2] = static_cast<uint8_t>(renders);
            }
        return storeThumbnail(std::move(p));
    }
    int32_t renders = 0;
    int32_t askedWidth = 0;
    int32_t askedHeight = 0;

private:
    bool missing_;
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qx-bins-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

inline void writeWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A click on the dock (with Alt when alt), pressed and released at one point.
inline void pressDock(SwatchDock* dock, bool alt) {
    ktEvent down(dock);
    down.point = ktPoint(5, 5);
    down.alt = alt;
    dock->onMouseDown(down);
    ktEvent up(dock);
    up.point = ktPoint(5, 5);
    dock->onMouseUp(up);
}

// The project text the document writes into a new host handle.
inline std::string projectText(QuendSceneManager& doc, FakeHostHandles& handles) {
    HostHandle h = handles.make(std::string(2000, '\0'));
    EXPECT_EQ(doc.writeToHandle(handles, h, 0, true, false), 0);
    return FakeHostHandles::text(h);
}

// Loads the library file at path through the manager: its answer, or -2 when the file could not be opened.
template <class Manager>
int32_t loadLibraryFile(Manager& manager, const std::string& path, bool replace) {
    DiskFile file(path.c_str());
    if (file.openRead() != 0) return -2;
    const int32_t r = manager.loadLibrary(file, replace);
    file.close();
    return r;
}

// Writes object as a block into a new file at path (the stream's base object is top); answers the file's text.
// Reads the lines of one block (after its "begin" line) from a file into object; the read's result.
inline int32_t readBlockFromFile(Serializable& object, const std::string& path, const std::string& text) {
    writeWhole(path, text);
    DiskFile file(path.c_str());
    EXPECT_EQ(file.openRead(), 0);
    FileSceneStream stream(nullptr);
    EXPECT_EQ(stream.setInput(&file), 0);
    // Past the "begin" line.
    char token[SceneStream::kTokenSize];
    EXPECT_EQ(stream.readToken(token, sizeof token), 0);
    EXPECT_EQ(stream.readToken(token, sizeof token), 0);
    return stream.runCommandLoop(object);
}

inline std::string writeBlockToFile(Serializable& object, const std::string& path, Serializable* top = nullptr) {
    DiskFile file(path.c_str());
    EXPECT_EQ(file.create(), 0);
    {
        FileSceneStream stream(top);
        EXPECT_EQ(stream.setOutput(&file), 0);
        EXPECT_EQ(object.writeObject(stream), 0);
    }
    file.close();
    return fileText(path);
}

} // namespace qx::test
