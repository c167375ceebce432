// The picture chooser: selection, maps from paths and pictures, the empty slot, and the open dialog of a double
// click with its prompt and command 9000.
#include "../window/Recorder.h"
#include "kt/controls/ktPictureChooser.h"
#include "platform/win32/FileDialogs.h"
#include "platform/win32/Snapshot.h"
#include "platform/win32/Win32.h"
#include "scene/ports/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

using namespace win32;
using testing::Recorder;
using testing::seen;

// Checks how the picture chooser keeps a map path, a thumbnail and a selection flag, how it paints
// them, and how a double click replaces them through the open dialog. A fake reader stands in for
// picture decoding: it notes the path in gAsked and fills the picture with one colour, so tests
// can count reads and recognise the pixels. What the parent hears is taken from seen(), and the
// painting from a snapshot.
constexpr int32_t kChooserId = 3;
// The prompt's control in the open dialog's own part.
constexpr int kPromptControl = 1004;

// Pictures of files: a solid colour, and the paths asked for.
std::vector<std::string> gAsked;

// The picture arrives already sized and is filled as it is, so the size checks test the chooser's
// choice and not this function.
void fakeReader(const char* path, ktPicture& p) {
    gAsked.push_back(path);
    for (int32_t y = 0; y < p.height(); ++y) {
        for (int32_t x = 0; x < p.width(); ++x) {
            uint8_t* px = p.pixel(x, y);
            px[0] = 200; // blue
            px[1] = 100;
            px[2] = 50;
        }
    }
}

// The reader is a plain function without a context argument, so it records in a global. This
// reference gives the tests access to that list through the fixture.
struct FakePictures {
    std::vector<std::string>& asked = gAsked;
};

class PictureChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        gAsked.clear();
        setPictureFileReader(fakeReader);
        seen().clear();
        top = std::make_unique<Recorder>("editor", ktRect(0, 0, 300, 200), nullptr);
        // From 10 to 74 makes the control 64 pixels each way, the size the thumbnail and snapshot
        // checks expect.
        chooser = std::make_unique<ktPictureChooser>(ktRect(10, 10, 74, 74), top.get(), kChooserId);
        driver::pumpMessages();
        seen().clear();
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qxchooserXXXXXX";
        dir = mkdtemp(pattern);
        image = dir + "/wood.tga";
        std::FILE* f = std::fopen(image.c_str(), "wb");
        std::fputs("not read by the fake", f);
        std::fclose(f);
    }
    void TearDown() override {
        chooser.reset();
        top.reset();
        // The reader is a global hook, so it is taken out again once the chooser that could call
        // it is gone.
        setPictureFileReader(nullptr);
        resetDesktop();
        // The file goes first, because rmdir removes only an empty directory.
        std::remove(image.c_str());
        ::rmdir(dir.c_str());
    }
    // Answers the next open dialog with the file (or cancels), keeping the prompt it shows.
    void answer(const std::string& file, std::string* title) {
        // The file name is copied into the lambda, but title is a pointer, so the caller's string
        // must live until the dialog has run.
        driver::expectModal(driver::ModalKind::FileDialog, [=](const driver::ModalEntry& e) -> LONG_PTR {
            struct Search {
                HWND found = nullptr;
            } search;
            // EnumChildWindows also visits nested children, so it finds a prompt that sits inside
            // the dialog's own part, where GetDlgItem would look only at direct children.
            // Returning FALSE ends the search at the first match.
            EnumChildWindows(
                e.window,
                [](HWND w, LPARAM p) -> BOOL {
                    if (GetDlgCtrlID(w) != kPromptControl) return TRUE;
                    reinterpret_cast<Search*>(p)->found = w;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            char text[300] = "";
            if (search.found) GetWindowTextA(search.found, text, sizeof text);
            *title = text;
            // An empty file name stands for cancel. The prompt has been stored by then, so it can
            // be checked in both cases.
            if (file.empty()) return IDCANCEL;
            SetWindowTextA(GetDlgItem(e.window, kFileNameId), file.c_str());
            return IDOK;
        });
    }
    // Each pair is the command's id and then its value, in the order received.
    std::vector<std::pair<int32_t, int32_t>> commands() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& s : seen()) {
            if (s.handler == "command") out.emplace_back(s.id, s.value);
        }
        return out;
    }
    FakePictures pictures;
    std::unique_ptr<Recorder> top;
    std::unique_ptr<ktPictureChooser> chooser;
    std::string dir, image;
};

TEST_F(PictureChooserTest, SelectionNeedsAThumbnailButClearingAlwaysWorks) {
    chooser->setSelected(true);
    EXPECT_FALSE(chooser->isSelected());
    ktPicture picture(64, 64, 24);
    // A picture without a path is enough to give a thumbnail, and with it the right to be
    // selected.
    chooser->setMap(nullptr, &picture);
    chooser->setSelected(true);
    EXPECT_TRUE(chooser->isSelected());
    chooser->setMap(nullptr, nullptr); // emptied; the flag stays until cleared
    EXPECT_EQ(chooser->thumbnail(), nullptr);
    EXPECT_EQ(chooser->mapPath(), nullptr);
    chooser->setSelected(false);
    EXPECT_FALSE(chooser->isSelected());
}

TEST_F(PictureChooserTest, HostLayerNamesKeepThePathAndShowTheEmptySlot) {
    chooser->setMap("|ExtMap1", nullptr);
    ASSERT_NE(chooser->mapPath(), nullptr);
    EXPECT_STREQ(chooser->mapPath()->c_str(), "|ExtMap1");
    EXPECT_EQ(chooser->thumbnail(), nullptr);
    // A name that starts with a bar is kept as the path but never passed to the file reader, so
    // there is no thumbnail.
    EXPECT_TRUE(pictures.asked.empty());
    driver::pumpMessages();
    Image shot = snapshot(chooser->handle());
    ASSERT_EQ(shot.width, 64);
    EXPECT_EQ(shot.at(0, 0), 0x000000u); // the border
    // The control is 64 wide and high, so 63 is its last column and row.
    EXPECT_EQ(shot.at(63, 63), 0x000000u);
    EXPECT_EQ(shot.at(1, 1), 0x6D6D6Du); // standard colour 17
    EXPECT_EQ(shot.at(32, 40), 0x6D6D6Du);
}

TEST_F(PictureChooserTest, AFilePathIsReadAtTheControlsSizeAndAPictureIsCopied) {
    chooser->setMap(image.c_str(), nullptr);
    ASSERT_EQ(pictures.asked, (std::vector<std::string>{image}));
    ASSERT_NE(chooser->thumbnail(), nullptr);
    EXPECT_EQ(chooser->thumbnail()->width(), 64);
    EXPECT_EQ(chooser->thumbnail()->height(), 64);
    // A size unlike the control's 64 by 64 shows that a given picture keeps its own dimensions,
    // while a file is read at the control's size.
    ktPicture given(8, 4, 24);
    // One marked byte lets the check below tell copied pixels from an empty picture of the same
    // size.
    given.pixel(1, 1)[2] = 77;
    chooser->setMap("ignored.tga", &given);
    // The count stays at 1: when a picture is given, the path beside it is not read.
    EXPECT_EQ(pictures.asked.size(), 1u);
    ASSERT_NE(chooser->thumbnail(), &given);
    EXPECT_EQ(chooser->thumbnail()->width(), 8);
    EXPECT_EQ(chooser->thumbnail()->pixel(1, 1)[2], 77);
    chooser->setMap("", nullptr); // an empty path reads nothing
    EXPECT_EQ(chooser->thumbnail(), nullptr);
    EXPECT_EQ(pictures.asked.size(), 1u);
}

TEST_F(PictureChooserTest, TheSelectionFrameIsTwoRedPixelsInsideTheBorder) {
    chooser->setMap(image.c_str(), nullptr);
    chooser->setSelected(true);
    driver::pumpMessages();
    Image shot = snapshot(chooser->handle());
    EXPECT_EQ(shot.at(0, 30), 0x000000u);
    EXPECT_EQ(shot.at(1, 30), 0xFC0000u);
    EXPECT_EQ(shot.at(2, 30), 0xFC0000u);
    EXPECT_EQ(shot.at(3, 30), 0x3264C8u); // the thumbnail (red 50, green 100, blue 200)
    EXPECT_EQ(shot.at(62, 62), 0xFC0000u);
    EXPECT_EQ(shot.at(63, 62), 0x000000u);
    // Clearing the flag must repaint the control, so that column 1 shows the thumbnail again where
    // the frame was.
    chooser->setSelected(false);
    driver::pumpMessages();
    EXPECT_EQ(snapshot(chooser->handle()).at(1, 30), 0x3264C8u);
}

TEST_F(PictureChooserTest, ASingleClickIsTheOrdinaryControlClick) {
    driver::clickClient(chooser->handle(), 20, 20);
    driver::pumpMessages();
    EXPECT_EQ(commands(), (std::vector<std::pair<int32_t, int32_t>>{{kChooserId, 0}}));
}

TEST_F(PictureChooserTest, DoubleClickPromptsChoosesAndSendsCommand9000) {
    std::string title;
    answer(image, &title);
    ktEvent e(chooser.get());
    // The handler is called directly, so no single click comes first and the command list holds
    // only what the double click sends.
    EXPECT_TRUE(chooser->onDoubleClick(e));
    EXPECT_EQ(title, "Texture Map Selected: ");
    ASSERT_NE(chooser->mapPath(), nullptr);
    EXPECT_EQ(std::string(chooser->mapPath()->c_str()), image);
    ASSERT_NE(chooser->thumbnail(), nullptr);
    EXPECT_EQ(chooser->thumbnail()->width(), 64);
    // Here 9000 is the id and the chooser's own id is the value, the reverse of the ordinary
    // click, which sends the chooser's id with value 0.
    EXPECT_EQ(commands(), (std::vector<std::pair<int32_t, int32_t>>{{9000, kChooserId}}));

    // The next prompt names the chosen file; cancelling keeps map, thumbnail and selection and sends nothing.
    chooser->setSelected(true);
    // The pointer itself is compared later, so even rebuilding an equal thumbnail on cancel would
    // fail.
    ktPicture* before = chooser->thumbnail();
    seen().clear();
    answer("", &title);
    EXPECT_FALSE(chooser->onDoubleClick(e));
    // The prompt shows only the file's name, without its directory.
    EXPECT_EQ(title, "Texture Map Selected: wood.tga");
    EXPECT_EQ(std::string(chooser->mapPath()->c_str()), image);
    EXPECT_EQ(chooser->thumbnail(), before);
    EXPECT_TRUE(chooser->isSelected());
    EXPECT_TRUE(commands().empty());
}

TEST_F(PictureChooserTest, ARealDoubleClickOpensTheDialog) {
    std::string title;
    answer("", &title);
    // Two clicks at the same point go through the normal message path, unlike the direct call
    // above. The dialog is cancelled, so the empty map stays.
    driver::clickClient(chooser->handle(), 20, 20);
    driver::clickClient(chooser->handle(), 20, 20);
    driver::pumpMessages();
    EXPECT_EQ(title, "Texture Map Selected: ");
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

} // namespace
} // namespace qx
