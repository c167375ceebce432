/*
 * Runs the open and save dialogs on a temporary folder and checks the returned path, the caller's
 * structure and what the hook was told. Each test queues its script first, then calls
 * GetOpenFileNameA or GetSaveFileNameA, which blocks while the script clicks, types or answers.
 * Input queued by a script is handled by the dialog's loop after the script returns, so steps that
 * depend on its result go into whenIdle or a further expectModal. The recording hook writes
 * through a global pointer to a log in the fixture, which the test reads after the call. Filter
 * parsing is tested without a window, and the last test compares a drawing with a stored picture.
 */
#include "DesktopFixture.h"

#include "platform/win32/FileDialogs.h"
#include "platform/win32/Menus.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace win32::testing {
namespace {

constexpr int kScaleId = 1017;

// What the hook saw, for the test to check.
struct HookLog {
    std::vector<UINT> messages;
    std::vector<UINT> notifications;
    std::vector<std::string> selectedPaths; // CDM_GETFILEPATH at each CDN_SELCHANGE
    std::vector<std::string> scaleTexts;    // the scale field at each EN_CHANGE
    LPARAM initParam = 0;
    HWND hookDialog = nullptr;
};
// The hook has no other way to reach the test's log. While this is null the hook records nothing.
HookLog* gLog = nullptr;

// Returns 0 throughout, so the dialog carries on with its own handling; for CDN_FILEOK that means
// the chosen file is accepted.
UINT_PTR recordingHook(HWND hdlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!gLog) return 0;
    // Other messages are left out, which lets the tests name the first and the last entry exactly.
    if (msg == WM_INITDIALOG || msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_DESTROY) {
        gLog->messages.push_back(msg);
    }
    if (msg == WM_INITDIALOG) {
        gLog->initParam = lParam;
        gLog->hookDialog = hdlg;
    }
    if (msg == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
        gLog->notifications.push_back(n->hdr.code);
        if (n->hdr.code == CDN_SELCHANGE) {
            char path[260] = {};
            // The hook's window is a child of the file dialog, and the CDM messages are answered
            // by the dialog, so the question goes to the parent. A result of 0 or less is logged
            // as an empty path.
            LRESULT len = SendMessageA(GetParent(hdlg), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
            gLog->selectedPaths.push_back(len > 0 ? path : "");
        }
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == kScaleId && HIWORD(wParam) == EN_CHANGE) {
        char text[32] = {};
        GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof text);
        gLog->scaleTexts.emplace_back(text);
    }
    return 0;
}

class FileDialogsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char dirTemplate[] = "/tmp/qx-filedlg-XXXXXX";
        ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        for (const char* name : {"a.ai", "b.ai", "c.txt"}) touch(name);
        ASSERT_EQ(::mkdir((dir_ + "/sub").c_str(), 0755), 0);
        touch("sub/inner.ai");
        owner_ = topLevel("Owner", 50, 50, 600, 500);
        gLog = &log_;
        // An empty buffer means that no starting name is proposed.
        file_[0] = '\0';
        ofn_.lStructSize = sizeof ofn_;
        ofn_.hwndOwner = owner_;
        // Names and patterns alternate, each ended by a zero. The literal's own terminator
        // supplies the second zero that closes the list.
        ofn_.lpstrFilter = "Illustrator (*.ai)\0*.ai\0All files\0*.*\0";
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        ofn_.lpstrFileTitle = title_;
        ofn_.nMaxFileTitle = sizeof title_;
        ofn_.lpstrInitialDir = dir_.c_str();
        ofn_.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
        ofn_.lpfnHook = recordingHook;
    }
    void TearDown() override {
        // Cleared before the windows are torn down, so that messages sent by their destruction no
        // longer reach the log.
        gLog = nullptr;
        // A builder set by a test refers to that test's local variables and must not outlive it.
        setChildTemplateBuilder(nullptr);
        DesktopTest::TearDown();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // The name is relative to the temporary folder; a subfolder in it has to exist already.
    void touch(const std::string& name) const { std::ofstream(dir_ + "/" + name) << "x"; }
    // Clicks the list row of an entry of the dialog.
    static void clickRow(HWND dialog, int row, bool twice = false) {
        HWND list = GetDlgItem(dialog, kFileListId);
        ASSERT_NE(list, nullptr);
        // Rows are 16 pixels high below a one-pixel edge, and the click goes to a row's middle:
        // row 3 gives 1 + 48 + 8 = 57. This counts from the top of an unscrolled list.
        driver::clickClient(list, 20, 1 + row * 16 + 8);
        if (twice) driver::clickClient(list, 20, 1 + row * 16 + 8);
    }
    static void clickButton(HWND dialog, int id) {
        HWND b = GetDlgItem(dialog, id);
        ASSERT_NE(b, nullptr);
        driver::clickClient(b, 10, 10);
    }
    // Selects the old name so that the typed one replaces it. A \r at the end of the text presses
    // Enter. The text is only queued here, so a caller that needs it in the field at once has to
    // pump.
    static void typeName(HWND dialog, const char* text) {
        HWND name = GetDlgItem(dialog, kFileNameId);
        ASSERT_NE(name, nullptr);
        SetFocus(name);
        SendMessageA(name, EM_SETSEL, 0, -1);
        driver::typeText(text);
    }
    std::string dir_;
    HWND owner_ = nullptr;
    HookLog log_;
    // ofn_ holds pointers to these two buffers, so results appear here directly and have to be
    // cleared between calls in one test.
    char file_[260];
    char title_[260] = {};
    OPENFILENAMEA ofn_{};
};

TEST(FileFilterTest, ParsesPairsAndMatchesPatternLists) {
    // "Lonely" has no pattern after it and is dropped, leaving two filters.
    std::vector<FileFilter> f = parseFileFilter("OBJ (*.obj)\0*.obj\0Fonts\0*.ttf;*.pfb;*.pfa\0Lonely\0");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].name, "OBJ (*.obj)");
    EXPECT_EQ(f[0].pattern, "*.obj");
    EXPECT_EQ(f[1].pattern, "*.ttf;*.pfb;*.pfa");
    EXPECT_TRUE(parseFileFilter(nullptr).empty());
    EXPECT_TRUE(parseFileFilter("\0").empty());
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Matching ignores case, *.* accepts a name without a dot, and a blank after a semicolon does
    // not belong to the pattern.
    const Case cases[] = {
        {"*.ttf;*.pfb;*.pfa", "a.PFB", true},
        {"*.ttf;*.pfb;*.pfa", "a.otf", false},
        {"*.*", "noext", true},
        {"*.kdi", "x.kti", false},
        {"*.obj; *.dxf", "m.dxf", true},
        {"", "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matchesFilterPattern(c.pattern, c.name), c.match) << c.pattern;
}

TEST_F(FileDialogsTest, PickingAFileTellsTheHookAndReturnsItsPath) {
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        EXPECT_EQ(e.name, "Open");
        EXPECT_FALSE(IsWindowEnabled(GetWindow(e.window, GW_OWNER)));
        // c.txt is not listed, because the first filter shows *.ai files; folders appear whatever
        // the filter.
        clickRow(e.window, 3); // [..], [sub], a.ai, b.ai
        clickButton(e.window, IDOK);
        return LONG_PTR{0};
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    std::string expected = dir_ + "/b.ai";
    EXPECT_EQ(std::string(file_), expected);
    EXPECT_EQ(std::string(title_), "b.ai");
    // Both offsets count from the start of the path. The name begins after the folder and its
    // slash, and the extension two characters later, after "b.".
    EXPECT_EQ(ofn_.nFileOffset, dir_.size() + 1);
    EXPECT_EQ(ofn_.nFileExtension, dir_.size() + 3);
    // The index was 0 on entry and comes back as the filter in use.
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    EXPECT_EQ(log_.initParam, reinterpret_cast<LPARAM>(&ofn_));
    EXPECT_EQ(log_.notifications, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_FILEOK}));
    EXPECT_EQ(log_.selectedPaths, (std::vector<std::string>{expected}));
    EXPECT_EQ(log_.messages.front(), WM_INITDIALOG);
    EXPECT_EQ(log_.messages.back(), WM_DESTROY);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(liveWindowCount(), 1); // only the owner is left
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogsTest, FilterIndexAndFolders) {
    ofn_.nFilterIndex = 2; // 1-based: "All files"
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        clickRow(e.window, 1, true); // into [sub]
        return LONG_PTR{0};
    });
    // Runs when the dialog has worked off its input, that is, after the double click has opened
    // the folder. The first script could not look at it, since its clicks are handled after it
    // returns.
    driver::whenIdle([this] {
        HWND dialog = GetActiveWindow();
        char folder[260] = {};
        SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
        EXPECT_EQ(std::string(folder), dir_ + "/sub");
        HWND types = GetDlgItem(dialog, kFileTypesId);
        // Queued before the click that drops the list, because the menu's loop starts inside the
        // handling of that click. The answer 1 picks the first filter.
        driver::expectModal(driver::ModalKind::Menu, [](const driver::ModalEntry&) { return LONG_PTR{1}; });
        driver::clickClient(types, 10, 10); // the list drops; its first filter is chosen
        clickRow(dialog, 1);                // [..], inner.ai
        driver::keyPress(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(std::string(file_), dir_ + "/sub/inner.ai");
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
    // The first half of the double click selects the folder, hence a CDN_SELCHANGE before the
    // second CDN_FOLDERCHANGE.
    EXPECT_EQ(log_.notifications, (std::vector<UINT>{CDN_INITDONE, CDN_FOLDERCHANGE, CDN_SELCHANGE, CDN_FOLDERCHANGE,
                                                     CDN_TYPECHANGE, CDN_SELCHANGE, CDN_FILEOK}));
    EXPECT_EQ(log_.selectedPaths.front(), dir_ + "/sub"); // a selected folder is the path
}

TEST_F(FileDialogsTest, TypedNamesGetTheDefaultExtension) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The extension is added where the name has none; "model.old" keeps its own. A folder in the
    // typed name is taken relative to the one shown.
    const Case cases[] = {{"model", "model.obj"}, {"model.old", "model.old"}, {"sub/deep", "sub/deep.obj"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        log_ = HookLog();
        // The path returned by the previous case would otherwise be the starting name of this one.
        file_[0] = '\0';
        ofn_.lpstrDefExt = "obj";
        driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
            EXPECT_EQ(e.name, "Save As");
            typeName(e.window, c.typed);
            driver::keyPress(VK_RETURN);
            return LONG_PTR{0};
        });
        ASSERT_TRUE(GetSaveFileNameA(&ofn_));
        EXPECT_EQ(std::string(file_), dir_ + "/" + c.stored);
    }
}

TEST_F(FileDialogsTest, TheTypesDropTheirListBelowAndTheNameTakesWhatIsTypedNext) {
    struct Case {
        LONG_PTR answer; // the item chosen from the dropped list, 0 when it is closed without a choice
        DWORD filterIndex;
    };
    // The middle case chooses the filter already in use; the last closes the list without a choice
    // and must leave the index at 1.
    const Case cases[] = {{2, 2}, {1, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        file_[0] = '\0';
        ofn_.nFilterIndex = 1;
        int items = 0;
        bool below = false;
        driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
            HWND types = GetDlgItem(e.window, kFileTypesId);
            // The click is taken by the dialog's own loop, after this answer has returned: the box by value.
            driver::expectModal(driver::ModalKind::Menu, [&items, &below, &c, types](const driver::ModalEntry& m) {
                items = GetMenuItemCount(static_cast<HMENU>(m.data));
                // The list's client area starts at the box's lower left corner.
                POINT listCorner{0, 0};
                // A null target means the screen, which puts the corner in the same coordinates as
                // GetWindowRect.
                MapWindowPoints(m.window, nullptr, &listCorner, 1);
                RECT box{};
                GetWindowRect(types, &box);
                below = listCorner.y == box.bottom && listCorner.x == box.left;
                return c.answer;
            });
            driver::clickClient(types, 10, 10);
            driver::typeText("typed.ai"); // no click into the name field first
            driver::keyPress(VK_RETURN);
            return LONG_PTR{0};
        });
        ASSERT_TRUE(GetSaveFileNameA(&ofn_));
        EXPECT_EQ(std::string(file_), dir_ + "/typed.ai");
        EXPECT_EQ(ofn_.nFilterIndex, c.filterIndex);
        EXPECT_EQ(items, 2);
        EXPECT_TRUE(below);
    }
}

TEST_F(FileDialogsTest, OverwritePromptAsksBeforeReplacing) {
    ofn_.Flags |= OFN_OVERWRITEPROMPT;
    ofn_.lpstrTitle = "Save Materials Library";
    std::string asked;
    // The steps are used in the order queued. Enter on the existing name raises the first
    // question, No returns to the dialog, the idle step presses Enter again, and Yes to the second
    // question ends the call.
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        typeName(e.window, "c.txt\r");
        return LONG_PTR{0};
    });
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) {
        asked = e.name;
        return LONG_PTR{IDNO};
    });
    driver::whenIdle([] { driver::keyPress(VK_RETURN); });
    driver::expectModal(driver::ModalKind::MessageBox, [](const driver::ModalEntry&) { return LONG_PTR{IDYES}; });
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(asked, dir_ + "/c.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::string(file_), dir_ + "/c.txt");
    // Shows that the second question was really asked, since an unused answer would still be
    // waiting.
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

TEST_F(FileDialogsTest, CancelAndFailures) {
    // A cancelled dialog must leave the caller's buffer as it was.
    std::strcpy(file_, "keep");
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry&) { return LONG_PTR{IDCANCEL}; });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    // Cancelling is not an error, so the code is 0 although the call returned false.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file_, "keep");
    EXPECT_EQ(liveWindowCount(), 1);

    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        clickButton(e.window, IDCANCEL);
        return LONG_PTR{0};
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    // A buffer too small for the path: its first two bytes give the size needed.
    char small[8] = {};
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        typeName(e.window, "a.ai");
        driver::pumpMessages(); // the name is in the field before the answer confirms it
        return LONG_PTR{IDOK};
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    // Copied and not read through a WORD pointer, because a char array need not be aligned for
    // one.
    std::memcpy(&needed, small, sizeof needed);
    // The folder, a slash, the four characters of "a.ai" and the closing zero.
    EXPECT_EQ(needed, dir_.size() + 6);

    // These calls are refused before a dialog opens, so no script is queued. Each starts from a
    // new copy of ofn_, so that a single field is wrong at a time.
    OPENFILENAMEA bad = ofn_;
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    bad = ofn_;
    // The hook flag is still set in the copy, and without a function it cannot be honoured.
    bad.lpfnHook = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    bad = ofn_;
    bad.Flags |= OFN_ENABLETEMPLATE; // no builder knows a template
    bad.lpTemplateName = MAKEINTRESOURCEA(300);
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_NOTEMPLATE);
    EXPECT_EQ(liveWindowCount(), 1);
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(FileDialogsTest, MissingFileIsRefusedWhenItMustExist) {
    ofn_.Flags |= OFN_FILEMUSTEXIST;
    std::string said;
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        typeName(e.window, "none.ai\r");
        return LONG_PTR{0};
    });
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) {
        said = e.name;
        return LONG_PTR{IDOK};
    });
    // After the message is answered the dialog is still open, so Escape is needed to end the call.
    driver::whenIdle([] { driver::keyPress(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(said, "none.ai\nFile not found.\nPlease verify the correct file name was given.");
}

TEST_F(FileDialogsTest, ChildTemplateControlsTalkToTheHook) {
    HWND builtChild = nullptr;
    HFONT offeredFont = nullptr;
    setChildTemplateBuilder([&](HINSTANCE, LPCSTR name, HWND child, SIZE* size) {
        // The template name is an integer made by MAKEINTRESOURCEA, so it is compared as a number
        // and must not be read as text. False tells the dialog that this builder does not know the
        // template.
        if (reinterpret_cast<uintptr_t>(name) != 302) return false;
        builtChild = child;
        // Asked inside the builder, because the font has to be in place before the controls are
        // made.
        offeredFont = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
        auto item = [&](const char* cls, int id, int x, int y, int w, int h) {
            return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | WS_BORDER, x, y, w, h, child,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), testInstance(), nullptr);
        };
        item("plain", kPlaceholderId, 0, 24, 300, 4);
        item("EDIT", kScaleId, 60, 40, 60, 20);
        *size = SIZE{320, 80};
        return true;
    });
    ofn_.Flags |= OFN_ENABLETEMPLATE;
    ofn_.hInstance = testInstance();
    ofn_.lpTemplateName = MAKEINTRESOURCEA(302);
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        // The hook received WM_INITDIALOG before this script runs, so the log already names its
        // window.
        HWND scale = GetDlgItem(log_.hookDialog, kScaleId);
        EXPECT_EQ(log_.hookDialog, builtChild);
        EXPECT_EQ(GetParent(log_.hookDialog), e.window);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(log_.hookDialog, kPlaceholderId)));
        // The template's controls are offered the dialog's face, the one its own fields use: without it they fell
        // back to the wider system face and their texts were cut.
        EXPECT_NE(offeredFont, nullptr);
        EXPECT_EQ(offeredFont, reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(e.window, kFileNameId), WM_GETFONT, 0, 0)));
        // The dialog's own controls take the placeholder's place; the field below it moves down to make room.
        RECT list{};
        GetWindowRect(GetDlgItem(e.window, kFileListId), &list);
        RECT field{};
        GetWindowRect(scale, &field);
        POINT origin{0, 0};
        ClientToScreen(e.window, &origin);
        EXPECT_EQ(list.top - origin.y, 24 + 26);
        // The field was built at 40. The placeholder's 4 pixels give way to 236, so it moves down
        // by 232 to 272.
        EXPECT_EQ(field.top - origin.y, 40 + 236 - 4);
        driver::clickClient(scale, 5, 5);
        driver::pumpMessages(); // keys go to the focus of the moment they are queued
        driver::typeText("25");
        clickRow(e.window, 2);
        clickButton(e.window, IDOK);
        return LONG_PTR{0};
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(std::string(file_), dir_ + "/a.ai");
    // One EN_CHANGE for each typed character, with the text already updated when the hook reads
    // it.
    EXPECT_EQ(log_.scaleTexts, (std::vector<std::string>{"2", "25"}));
}

TEST_F(FileDialogsTest, AStartingPathInTheBufferChoosesFolderAndName) {
    std::string start = dir_ + "\\sub\\inner.ai"; // backslashes separate too
    std::strcpy(file_, start.c_str());
    // Without an initial folder, the folder has to come from the path in the buffer.
    ofn_.lpstrInitialDir = nullptr;
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry&) { return LONG_PTR{IDOK}; });
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(std::string(file_), dir_ + "/sub/inner.ai");
}

TEST_F(FileDialogsTest, DialogDrawsItsFolderListNameAndFilter) {
    // A folder kept with the test data gives the same rows on every run, unlike the temporary one
    // with its random name.
    const std::string folder = std::string(QX_TEST_DATA) + "/win32/filedialog";
    ofn_.lpstrInitialDir = folder.c_str();
    ofn_.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    ofn_.lpfnHook = nullptr;
    Image image;
    RECT label{};
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        clickRow(e.window, 3); // [..], [art], alpha.ai, beta.ai
        driver::pumpMessages();
        image = snapshot(e.window);
        // The folder's path depends on where the tree lies: its line is left out of the comparison.
        HWND folder = GetDlgItem(e.window, kFolderLabelId);
        GetWindowRect(folder, &label);
        RECT outer{};
        GetWindowRect(e.window, &outer);
        // Turns screen coordinates into positions in the snapshot, which starts at the window's
        // outer corner. It is done here because the window is gone after the call.
        OffsetRect(&label, -outer.left, -outer.top);
        return LONG_PTR{IDCANCEL};
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    // The loops below index the pixels, so the test stops if no picture was taken.
    ASSERT_GT(image.width, 0);
    // The stored picture has to hold the same zeros in this area, since not one pixel may differ.
    // The file written on a failure is already blanked this way.
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x) image.pixels[static_cast<size_t>(y) * image.width + x] = 0;
    }
    std::string error;
    Image golden;
    bool read = readPng(std::string(QX_TEST_DATA) + "/win32/file-dialog.png", golden, error);
    ImageDifference d = compareImages(image, golden);
    if (!read || !d.sameSize || d.differingPixels) {
        EXPECT_TRUE(writePng("file-dialog-actual.png", image));
    }
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(d.sameSize);
    EXPECT_EQ(d.differingPixels, 0);
}

} // namespace
} // namespace win32::testing
