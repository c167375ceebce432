/*
 * Checks how a missing image is found again from its stored path. The search takes the bare file
 * name, tries the folder of the last image the user located, then the environments and maps
 * folders beside the module, and asks the user only when these fail. The remembered folder is
 * state shared between searches, so the order of calls within a test matters. The last test runs
 * the same search through the loading of a whole project.
 */
#include "scene/camera/CameraX.h"
#include "scene/material/ImageFile.h"
#include "tests/scene/project/ProjectFixture.h"

#include <filesystem>

namespace qx::test {
namespace {

class ImageSearchTest : public ProjectTest {
protected:
    // Returns the full path, which is what a successful search must report.
    std::string put(const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(dir.file(folder));
        return dir.write(folder + "/" + name, "image");
    }
    // Clears both outputs first, so a result left by an earlier search cannot pass for a new one.
    int32_t search(const char* missing) {
        found[0] = '\0';
        picture.reset();
        return QuendSceneManager::relinkImage(missing, found, picture);
    }
    char found[PathName::kSize] = {};
    std::unique_ptr<ktPicture> picture;
};

TEST_F(ImageSearchTest, FolderBesideTheModuleIsSearchedWithoutAsking) {
    const struct {
        const char* missing;
        const char* folder;
        const char* onDisk;
    } cases[] = {
        {"C:\\maps\\wood.tga", "Brinmoor Maps", "wood.tga"},
        {"wood.tga", "Brinmoor Maps", "wood.tga"},
        {"/old/sky.tga", "Brinmoor Environments", "sky.tga"},
        // Stored names written on systems that ignore case.
        {"D:\\Stone.TGA", "Brinmoor Maps", "stone.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string expected = put(c.folder, c.onDisk);
        EXPECT_EQ(search(c.missing), 0);
        EXPECT_EQ(std::string(found), expected);
        ASSERT_NE(picture, nullptr);
        // The files hold only the word "image", so this size cannot come from their contents.
        EXPECT_EQ(picture->width(), 37);
        EXPECT_EQ(picture->height(), 32);
        // Only a file picked in the dialog sets the remembered path; a hit in a standard folder
        // leaves it empty.
        EXPECT_TRUE(lastLocatedImagePath().isEmpty());
    }
    EXPECT_TRUE(ui.dialogs.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ImageSearchTest, EnvironmentsFolderComesBeforeMapsFolder) {
    const std::string environments = put("Brinmoor Environments", "sky.tga");
    // The same name lies in both folders, so only the search order decides which path comes back.
    put("Brinmoor Maps", "sky.tga");
    EXPECT_EQ(search("C:\\old\\sky.tga"), 0);
    EXPECT_EQ(std::string(found), environments);
    EXPECT_TRUE(ui.dialogs.empty());
}

TEST_F(ImageSearchTest, FolderOfTheLastLocatedImageIsTriedFirst) {
    // NEW is not one of the standard folders, so the first search has to reach the dialog.
    const std::string wood = put("NEW", "wood.tga");
    ui.answers.push_back(wood);
    EXPECT_EQ(search("C:\\old\\wood.tga"), 0);
    EXPECT_EQ(ui.dialogs, std::vector<std::string>{"1 Please locate image: wood.tga"});
    EXPECT_EQ(std::string(found), wood);
    EXPECT_STREQ(lastLocatedImagePath().c_str(), wood.c_str());

    // Missing in NEW: the search goes on and the user gives up; the folder is kept for the next image.
    ui.answers.push_back(std::nullopt);
    EXPECT_EQ(search("E:\\other\\stone.tga"), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to open image: stone.tga"});
    // The remembered path takes the new file name even though no such file exists; what counts is
    // its folder, which the next search reuses.
    EXPECT_EQ(std::string(lastLocatedImagePath().c_str()), dir.file("NEW/stone.tga"));
    EXPECT_EQ(picture, nullptr);

    const std::string rock = put("NEW", "rock.tga");
    EXPECT_EQ(search("rock.tga"), 0);
    EXPECT_EQ(std::string(found), rock);
    // Still the two dialogs from before: rock.tga was found in NEW without asking.
    EXPECT_EQ(ui.dialogs.size(), 2u);
}

TEST_F(ImageSearchTest, LoadingAProjectRelinksItsMissingImages) {
    const std::string maps = put("Brinmoor Maps", "marble.tga");
    const std::string text = "begin SceneX\n name \"s\"\n begin CameraX\n  name \"dflt_cam\"\n end CameraX\n"
                             " begin ImageFile\n  name \"a\"\n  image \"C:\\\\gone\\\\marble.tga\"\n end ImageFile\n"
                             " begin ImageFile\n  name \"b\"\n  image \"C:\\\\gone\\\\lost.tga\"\n end ImageFile\n"
                             " begin ImageFile\n  name \"c\"\n  image \"|ExtMap3\"\n end ImageFile\n"
                             "end SceneX\n";
    // One answer is enough: image a is found in the maps folder, and c, whose path starts with a
    // bar, is not searched for. Only b asks, and its path is emptied when the user cancels.
    ui.answers.push_back(std::nullopt);
    HostHandle h = handles.make(text);
    ASSERT_EQ(doc.loadFromHandle(handles, h, false, 0, true), 0);
    SceneX& scene = *doc.scene();
    EXPECT_EQ(std::string(scene.findImageFile("a")->path()), maps);
    EXPECT_NE(scene.findImageFile("a")->thumbnail(), nullptr);
    EXPECT_STREQ(scene.findImageFile("b")->path(), "");
    EXPECT_STREQ(scene.findImageFile("c")->path(), "|ExtMap3");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to open image: lost.tga"});
}

} // namespace
} // namespace qx::test
