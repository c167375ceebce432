/*
 * Runs the open, save, import, export and Illustrator dialogs with scripted user input and checks
 * what the callers get back. Steps are queued with driver::expectModal ahead of the call or click
 * that opens a dialog, because that call does not return until the dialog is answered. A step runs
 * inside its dialog, where it clicks and types through the fixture's helpers, and its return value
 * or a click on OK ends the dialog. The fixture supplies the owner window and a temporary current
 * directory, from which the expected paths are built.
 */
#include "kt/files/WindowLibraryUi.h"
#include "kt/files/ktFileSpec.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx {
namespace {

using namespace win32;

// Searches depth first: a child is compared, then its whole subtree, before the next sibling.
// GetDlgItem looks at direct children only, and the template's controls sit deeper than the
// dialog's own, so ids such as 1005 or 1017 need this search. Null means that no descendant has
// the id.
HWND findControl(HWND root, int id) {
    for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id) return c;
        if (HWND below = findControl(c, id)) return below;
    }
    return nullptr;
}

std::string textOf(HWND h) {
    char buf[260] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

bool isChecked(HWND root, int id) {
    return SendMessageA(findControl(root, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

LRESULT ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives a test a reset desktop, one foreground window and a fresh folder. A fatal assertion in
// pick or clickControl leaves the helper but not the handler that called it, so the handler goes
// on and still answers its dialog.
class ktFileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "testOwner";
        ASSERT_NE(RegisterClassA(&wc), 0);
        owner_ = CreateWindowExA(0, "testOwner", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 640, 560, nullptr,
                                 nullptr, nullptr, nullptr);
        // The dialog calls take no owner argument; they use the foreground window, which a later
        // test compares with owner_.
        SetForegroundWindow(owner_);
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a literal.
        char dirTemplate[] = "/tmp/qx-ktdialogs-XXXXXX";
        ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(::chdir(dir_.c_str()), 0); // the dialogs start in the current directory
        // The names suit three different filters, and one byte of content means that art.ai holds
        // no thumbnail. An export to model.obj meets an existing file.
        for (const char* n : {"art.ai", "lib.ktm", "model.obj"}) std::ofstream(dir_ + "/" + n) << "x";
    }
    void TearDown() override {
        // Leaves the folder before it is deleted, so that the process is not left in a directory
        // that no longer exists.
        EXPECT_EQ(::chdir(oldCwd_.c_str()), 0);
        resetDesktop();
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // Clicks the row of a name in the dialog's list.
    static void pick(HWND dialog, const char* name) {
        HWND list = GetDlgItem(dialog, kFileListId);
        ASSERT_NE(list, nullptr);
        // Rows: [..], then sub folders, then the files the filter matches, in name order; tests name the row's text.
        for (int row = 0; row < 20; ++row) {
            // Rows are taken as 16 pixels high below a 1 pixel edge, and the click lands in the
            // middle: row 0 at y = 9, row 2 at y = 41.
            driver::clickClient(list, 20, 1 + row * 16 + 8);
            driver::pumpMessages();
            // Selecting a row puts its text in the name field, which tells the helper what it has
            // hit. The row stays selected on return.
            if (textOf(GetDlgItem(dialog, kFileNameId)) == name) return;
        }
        FAIL() << "no row " << name;
    }
    static void typeInto(HWND field, const char* text) {
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        driver::typeText(text);
        driver::pumpMessages();
    }
    static void press(HWND dialog, int id) {
        driver::clickClient(GetDlgItem(dialog, id), 10, 10);
        driver::pumpMessages();
    }
    static void clickControl(HWND dialog, int id) {
        HWND c = findControl(dialog, id);
        ASSERT_NE(c, nullptr) << id;
        // BM_CLICK is sent, not posted, so the click has been handled when this returns and a test
        // may check the boxes at once.
        SendMessageA(c, BM_CLICK, 0, 0);
    }
    HWND owner_ = nullptr;
    std::string dir_;
    std::string oldCwd_;
};

// The document's dialogs answered by the window library: the library row asked for (the typed name gets its
// extension), the chosen path handed over,
// a cancel and a row no table has are no path; its message box is the window layer's, with the text asked for.
TEST_F(ktFileDialogsTest, TheWindowLibrarysUiShowsTheDocumentsDialogsAndMessages) {
    WindowLibraryUi ui;
    char path[UiServices::kPathSize] = {};
    // The click on OK ends the dialog, so the step returns 0; steps without that click return the
    // button id that should end it.
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        pick(e.window, "lib.ktm");
        press(e.window, IDOK);
        return LONG_PTR{0};
    });
    ASSERT_TRUE(ui.openDialog(5, "Select Material Library", path));
    EXPECT_EQ(std::string(path), dir_ + "/lib.ktm");

    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        typeInto(GetDlgItem(e.window, kFileNameId), "saved");
        press(e.window, IDOK);
        return LONG_PTR{0};
    });
    ASSERT_TRUE(ui.saveDialog(5, "Save Material Library", nullptr, path));
    EXPECT_EQ(std::string(path), dir_ + "/saved.ktm");

    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry&) { return LONG_PTR{IDCANCEL}; });
    EXPECT_FALSE(ui.saveDialog(5, "Save Material Library", nullptr, path));
    // kFileTypeCount is one past the last row and -1 lies before the first. No step is queued for
    // either call, so both have to fail without opening a dialog.
    EXPECT_FALSE(ui.openDialog(kFileTypeCount, "No such row", path));
    EXPECT_FALSE(ui.saveDialog(-1, "No such row", nullptr, path));

    std::string told;
    driver::expectModal(driver::ModalKind::MessageBox, [&](const driver::ModalEntry& e) {
        told = e.name;
        return LONG_PTR{IDOK};
    });
    ui.showMessageBox("The library could not be saved.");
    EXPECT_NE(told.find("The library could not be saved."), std::string::npos) << told;
    EXPECT_EQ(driver::scriptStepsLeft(), 0);
}

// Three modals nest here: the file dialog's step triggers the type menu and then the overwrite
// question. The steps are queued up front in that order, and the inner two are used while the
// first is still running.
TEST_F(ktFileDialogsTest, ExportReplacesTheExtensionByTheChosenFormatAndReadsTheOptions) {
    std::string shownScale;
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        EXPECT_EQ(textOf(findControl(e.window, 1004)), "Export object(s) to:");
        // The boxes mirror the values passed in: 1011 goes with scope 0, 1014 with quality 0 and
        // 1016 with bake being true.
        EXPECT_TRUE(isChecked(e.window, 1011));
        EXPECT_TRUE(isChecked(e.window, 1014));
        EXPECT_TRUE(isChecked(e.window, 1016));
        EXPECT_EQ(textOf(GetDlgItem(e.window, kFileNameId)), "Untitled");
        shownScale = textOf(findControl(e.window, 1017));
        HWND types = GetDlgItem(e.window, kFileTypesId);
        driver::clickClient(types, 10, 10); // the list drops: .fac, .c4d, .obj, ...; the third is chosen
        driver::pumpMessages();
        typeInto(findControl(e.window, 1017), "250");
        clickControl(e.window, 1015); // Draft
        clickControl(e.window, 1013); // Visible Objects
        // The typed .old gives way to the chosen format's extension, so the path becomes model.obj
        // and not model.old.obj. SetUp created that file, which is why OK raises the overwrite
        // question.
        typeInto(GetDlgItem(e.window, kFileNameId), "model.old");
        press(e.window, IDOK);
        return LONG_PTR{0};
    });
    // Menu entries count from 1, so 3 picks .obj after .fac and .c4d.
    driver::expectModal(driver::ModalKind::Menu, [](const driver::ModalEntry&) { return LONG_PTR{3}; });
    driver::expectModal(driver::ModalKind::MessageBox, [](const driver::ModalEntry&) { return LONG_PTR{IDYES}; });
    ktFileSpec spec;
    int32_t scope = 0;
    int32_t quality = 0;
    bool bake = true;
    float scale = 1.0f;
    ASSERT_TRUE(spec.saveModelDialog("Export object(s) to:", &scope, &quality, &bake, &scale));
    EXPECT_EQ(shownScale, "100.000");
    EXPECT_EQ(std::string(spec.path()), dir_ + "/model.obj");
    EXPECT_STREQ(spec.name(), "model.obj");
    EXPECT_EQ(std::string(spec.directory()), dir_ + "/");
    EXPECT_EQ(scope, 2);
    EXPECT_EQ(quality, 1);
    EXPECT_TRUE(bake);
    EXPECT_FLOAT_EQ(scale, 2.5f);
}

// One spec serves three runs, so a path, scale or centre flag left from an earlier run would show.
// The scale field holds a percentage: 1.0 is shown as 100.000, and 250 comes back as 250 / 100 =
// 2.5.
TEST_F(ktFileDialogsTest, ImportShowsTheScaleAndCancelKeepsTheOutputs) {
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        EXPECT_EQ(textOf(findControl(e.window, 1017)), "100.000");
        EXPECT_FALSE(isChecked(e.window, 1018));
        typeInto(findControl(e.window, 1017), "250");
        clickControl(e.window, 1018);
        pick(e.window, "model.obj");
        press(e.window, IDOK);
        return LONG_PTR{0};
    });
    ktFileSpec spec;
    float scale = 1.0f;
    bool center = false;
    ASSERT_TRUE(spec.openModelDialog("Select File to Import", nullptr, &scale, &center));
    EXPECT_EQ(std::string(spec.path()), dir_ + "/model.obj");
    EXPECT_FLOAT_EQ(scale, 2.5f);
    EXPECT_TRUE(center);

    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        typeInto(findControl(e.window, 1017), "big");
        return LONG_PTR{IDCANCEL};
    });
    ASSERT_FALSE(spec.openModelDialog("Select File to Import", nullptr, &scale, &center));
    EXPECT_STREQ(spec.path(), ""); // cleared
    EXPECT_FLOAT_EQ(scale, 2.5f);  // kept
    EXPECT_TRUE(center);

    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        typeInto(findControl(e.window, 1017), "no number");
        // The unreadable scale does not stop the dialog from being accepted, so a caller has to be
        // ready for a scale of 0.
        pick(e.window, "model.obj");
        return LONG_PTR{IDOK};
    });
    ASSERT_TRUE(spec.openModelDialog("Select File to Import", nullptr, &scale, &center));
    EXPECT_FLOAT_EQ(scale, 0.0f); // text that is no number gives 0, passed on
}

// The first two runs share their outputs, so the second starts with the boxes the first left.
// Before it opens, the dialog sets colors and dismantle to false and center to true, whatever the
// caller passed; layers and cycle keep the caller's values.
TEST_F(ktFileDialogsTest, IllustratorOptionsFollowTheirRules) {
    struct Outputs {
        bool layers, cycle, colors, dismantle, center;
    };
    // Checking the layer cycle checks the layers; unchecking the layers clears the cycle again.
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        EXPECT_TRUE(isChecked(e.window, 1018));
        clickControl(e.window, 1008);
        EXPECT_TRUE(isChecked(e.window, 1005));
        EXPECT_TRUE(isChecked(e.window, 1008));
        // Colors came in as true and were preset to false, so this click is what makes the output
        // true. 1007 is left alone, and dismantle stays false.
        clickControl(e.window, 1006);
        pick(e.window, "art.ai");
        return LONG_PTR{IDOK};
    });
    ktFileSpec spec;
    Outputs o{false, false, true, true, false};
    ASSERT_TRUE(
        spec.openIllustratorDialog("", false, true, &o.layers, &o.cycle, &o.colors, &o.dismantle, &o.center, 0));
    EXPECT_EQ(std::string(spec.path()), dir_ + "/art.ai");
    EXPECT_TRUE(o.layers);
    EXPECT_TRUE(o.cycle);
    EXPECT_TRUE(o.colors);
    EXPECT_FALSE(o.dismantle);
    EXPECT_TRUE(o.center);

    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        EXPECT_TRUE(isChecked(e.window, 1005));
        EXPECT_TRUE(isChecked(e.window, 1008));
        clickControl(e.window, 1005);
        EXPECT_FALSE(isChecked(e.window, 1008));
        pick(e.window, "art.ai");
        return LONG_PTR{IDOK};
    });
    ASSERT_TRUE(
        spec.openIllustratorDialog("", false, true, &o.layers, &o.cycle, &o.colors, &o.dismantle, &o.center, 0));
    EXPECT_FALSE(o.layers);
    EXPECT_FALSE(o.cycle);

    // Disabled options: five boxes greyed, the centre box checked, and the outputs the dialog set beforehand.
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        for (int id : {1005, 1006, 1007, 1008, 1018}) EXPECT_FALSE(IsWindowEnabled(findControl(e.window, id))) << id;
        EXPECT_TRUE(isChecked(e.window, 1018));
        EXPECT_FALSE(IsWindowVisible(findControl(e.window, 1008))); // not offered
        pick(e.window, "art.ai");
        return LONG_PTR{IDOK};
    });
    // Both flags differ from the earlier calls. With the boxes disabled, layers and cycle come
    // back as passed in, true and false, while colors drops from true to false through the preset.
    o = Outputs{true, false, true, true, false};
    ASSERT_TRUE(
        spec.openIllustratorDialog("", true, false, &o.layers, &o.cycle, &o.colors, &o.dismantle, &o.center, 0));
    EXPECT_TRUE(o.layers);
    EXPECT_FALSE(o.cycle);
    EXPECT_FALSE(o.colors);
    EXPECT_FALSE(o.dismantle);
    EXPECT_TRUE(o.center);

    // A cancel still leaves what the dialog set before it opened.
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry&) { return LONG_PTR{IDCANCEL}; });
    o = Outputs{true, true, true, true, false};
    EXPECT_FALSE(
        spec.openIllustratorDialog("", false, true, &o.layers, &o.cycle, &o.colors, &o.dismantle, &o.center, 0));
    EXPECT_FALSE(o.colors);
    EXPECT_FALSE(o.dismantle);
    EXPECT_TRUE(o.center);
    EXPECT_STREQ(spec.path(), "");
}

// Plain dialogs take a list of table rows: 5 is the .ktm row and 17 the *.* row. The chosen type
// comes back as a table row, so picking the second entry of {5, 17} gives 17 and not a position in
// the list.
TEST_F(ktFileDialogsTest, PlainOpenAndSave) {
    ktFileSpec spec("/keep/me.ktm");
    // A count of 0 answers true and leaves the path as it was, so true alone does not prove that
    // the user picked a file.
    EXPECT_TRUE(spec.openDialog(0, nullptr, "Select Material Library")); // nothing offered: no dialog
    EXPECT_STREQ(spec.path(), "/keep/me.ktm");

    const int32_t libraries[] = {5};
    driver::expectModal(driver::ModalKind::FileDialog, [](const driver::ModalEntry& e) {
        EXPECT_EQ(textOf(findControl(e.window, 1004)), "Select Material Library");
        pick(e.window, "lib.ktm");
        return LONG_PTR{IDOK};
    });
    ASSERT_TRUE(spec.openDialog(1, libraries, "Select Material Library"));
    EXPECT_EQ(std::string(spec.path()), dir_ + "/lib.ktm");
    EXPECT_STREQ(spec.name(), "lib.ktm");
    EXPECT_EQ(std::string(spec.directory()) + spec.name(), spec.path());

    const int32_t two[] = {5, 17};
    std::string startName;
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        startName = textOf(GetDlgItem(e.window, kFileNameId));
        // The menu step has to be queued before the click below drops the list, and its answer 2
        // selects the second row offered.
        driver::expectModal(driver::ModalKind::Menu, [](const driver::ModalEntry&) { return LONG_PTR{2}; });
        driver::clickClient(GetDlgItem(e.window, kFileTypesId), 10, 10); // "All files" from the list
        typeInto(GetDlgItem(e.window, kFileNameId), "fresh");
        return LONG_PTR{IDOK};
    });
    int32_t chosen = -1;
    ASSERT_TRUE(spec.saveDialog(2, two, "Save Materials Library", nullptr, &chosen));
    EXPECT_EQ(startName, ".ktm");
    EXPECT_EQ(chosen, 17);
    EXPECT_EQ(std::string(spec.path()), dir_ + "/fresh.*"); // the last row's extension completes the name

    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        startName = textOf(GetDlgItem(e.window, kFileNameId));
        return LONG_PTR{IDOK};
    });
    ASSERT_TRUE(spec.saveDialog(1, libraries, nullptr, "Stone", &chosen));
    EXPECT_EQ(startName, "Stone.ktm");
    EXPECT_EQ(chosen, 5);
    EXPECT_EQ(std::string(spec.path()), dir_ + "/Stone.ktm");
}

// The steps capture the OPENFILENAMEA record and cancel, and the comparisons run after the dialog
// has closed. The flags add up from OFN_EXPLORER 0x80000, OFN_ENABLETEMPLATE 0x40, OFN_ENABLEHOOK
// 0x20 and OFN_HIDEREADONLY 0x4; OFN_OVERWRITEPROMPT adds 0x2.
TEST_F(ktFileDialogsTest, EachDialogIsOwnedByTheForegroundWindowWithItsFlagsTemplateAndExtension) {
    // Opening: explorer, hook, template, hide read-only (0x80064); saving adds the overwrite prompt (0x80066).
    struct Case {
        const char* dialog;
        std::function<bool(ktFileSpec&)> run;
        DWORD flags;
        // The template is named by a number carried in the pointer, as MAKEINTRESOURCE does, so it
        // is compared as an integer and not read as text.
        uintptr_t templateId;
        const char* defaultExtension; // null: none given
        const char* fileBox;
    };
    const int32_t library[] = {5};
    float scale = 1.0f;
    bool flag = false;
    int32_t scope = 0, quality = 0;
    const std::vector<Case> cases = {
        {"open", [&](ktFileSpec& s) { return s.openDialog(1, library, "Select Material Library"); }, 0x80064, 300,
         nullptr, ""},
        {"save", [&](ktFileSpec& s) { return s.saveDialog(1, library, "Save Materials Library", nullptr, nullptr); },
         0x80066, 300, "ktm", ".ktm"},
        {"Illustrator",
         [&](ktFileSpec& s) {
             return s.openIllustratorDialog(nullptr, false, true, &flag, &flag, &flag, &flag, &flag, 0);
         },
         0x80064, 173, "ai", ""},
        {"import", [&](ktFileSpec& s) { return s.openModelDialog("Select File to Import", nullptr, &scale, &flag); },
         0x80064, 302, nullptr, ""},
        {"export",
         [&](ktFileSpec& s) { return s.saveModelDialog("Export object(s) to:", &scope, &quality, &flag, &scale); },
         0x80066, 301, "", "Untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        OPENFILENAMEA seenRecord{};
        std::string fileBox;
        bool hasDefault = false;
        std::string defaultExtension; // the record's texts live only as long as the dialog
        driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
            seenRecord = *static_cast<const OPENFILENAMEA*>(e.data);
            fileBox = seenRecord.lpstrFile ? seenRecord.lpstrFile : "";
            hasDefault = seenRecord.lpstrDefExt != nullptr;
            defaultExtension = hasDefault ? seenRecord.lpstrDefExt : "";
            return LONG_PTR{IDCANCEL};
        });
        ktFileSpec spec("/keep/me.ktm");
        EXPECT_FALSE(c.run(spec));
        EXPECT_STREQ(spec.path(), ""); // a cancelled dialog leaves no file named
        EXPECT_EQ(seenRecord.hwndOwner, owner_);
        EXPECT_EQ(seenRecord.Flags, c.flags);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(seenRecord.lpTemplateName), c.templateId);
        EXPECT_NE(seenRecord.lpfnHook, nullptr);
        EXPECT_EQ(seenRecord.nMaxFile, 260u);
        EXPECT_EQ(seenRecord.nMaxFileTitle, 260u);
        EXPECT_EQ(fileBox, c.fileBox);
        if (!c.defaultExtension) {
            EXPECT_FALSE(hasDefault);
        } else if (c.defaultExtension[0]) {
            EXPECT_TRUE(hasDefault);
            EXPECT_EQ(defaultExtension, c.defaultExtension);
        } else {
            EXPECT_TRUE(hasDefault); // some extension completes a name typed without one
        }
    }
}

// A header with an 8-bit thumbnail of one colour (palette entry 1 is red) and the given size.
void writeThumbnailFile(const std::string& path, int w, int h) {
    std::string hex;
    auto add = [&](int b) {
        static const char* d = "0123456789ABCDEF";
        hex.push_back(d[b >> 4]);
        hex.push_back(d[b & 15]);
    };
    for (int i = 0; i < 256; ++i) {
        add(i == 1 ? 255 : 0);
        add(0);
        add(0);
    }
    for (int i = 0; i < w * h; ++i) add(1);
    std::ofstream out(path, std::ios::binary);
    // The declared length counts hex digits and leaves out the percent signs and carriage returns
    // that wrap them.
    out << "%!PS-Adobe-3.0\r%AI7_Thumbnail: " << w << " " << h << " 8\r%%BeginData: " << hex.size() << " Hex Bytes\r";
    for (size_t i = 0; i < hex.size(); i += 64) out << "%" << hex.substr(i, 64) << "\r";
    out << "%%EndData\r";
}

// The square is 128 pixels high with a one pixel frame, leaving 126 inside. The 20 x 10 picture is
// centred in it; the 200 x 150 one starts at (1, 1) and is cut at the frame.
TEST_F(ktFileDialogsTest, PreviewIsCentredOrClippedInItsFramedSquare) {
    writeThumbnailFile(dir_ + "/small.ai", 20, 10);
    writeThumbnailFile(dir_ + "/large.ai", 200, 150);
    const COLORREF red = RGB(255, 0, 0);
    driver::expectModal(driver::ModalKind::FileDialog, [&](const driver::ModalEntry& e) {
        // The preview is a sibling of the template's controls, so their parent is reached from a
        // known control and its children are searched by class name.
        HWND hook = GetParent(findControl(e.window, 1005));
        HWND preview = nullptr;
        for (HWND c = GetWindow(hook, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[32] = {};
            GetClassNameA(c, cls, sizeof cls);
            if (std::strcmp(cls, "ktAiThumb") == 0) preview = c;
        }
        EXPECT_NE(preview, nullptr);
        // A lambda that returns a value cannot use ASSERT_NE, so the null case leaves by hand and
        // cancels the dialog.
        if (!preview) return LONG_PTR{IDCANCEL};
        auto pixel = [&](int x, int y) {
            HDC dc = GetDC(preview);
            COLORREF c = GetPixel(dc, x, y);
            ReleaseDC(preview, dc);
            return c;
        };
        pick(e.window, "small.ai");
        EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));         // the frame
        EXPECT_EQ(pixel(60, 127), RGB(0, 0, 0));      // the square's bottom (the window is 127 wide, its right is cut)
        EXPECT_EQ(pixel(58, 57), RGB(255, 255, 255)); // white around the picture
        EXPECT_EQ(pixel(53, 58), red);                // (126 - 20) / 2 = 53, (126 - 10) / 2 = 58
        // The last picture pixel: 53 + 20 - 1 = 72 and 58 + 10 - 1 = 67, so x = 73 is white again.
        EXPECT_EQ(pixel(72, 67), red);
        EXPECT_EQ(pixel(73, 67), RGB(255, 255, 255));
        pick(e.window, "large.ai");
        EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0)); // the frame stays; the picture starts at the corner, clipped inside
        EXPECT_EQ(pixel(1, 1), red);
        EXPECT_EQ(pixel(126, 126), red);
        EXPECT_EQ(pixel(60, 127), RGB(0, 0, 0));
        pick(e.window, "art.ai"); // no thumbnail: an empty framed square
        EXPECT_EQ(pixel(0, 0), RGB(0, 0, 0));
        EXPECT_NE(pixel(60, 60), red);
        return LONG_PTR{IDCANCEL};
    });
    ktFileSpec spec;
    bool a = false, b = false, c = false, d = false, m = false;
    EXPECT_FALSE(spec.openIllustratorDialog("", false, true, &a, &b, &c, &d, &m, 0));
}

} // namespace
} // namespace qx
