// The module's dialog templates, in dialog units of "MS Sans Serif" 8, exactly as the windows that use them lay them
// out: the alert (1000), the input dialog (172) and the child templates of the file dialogs (173, 300, 301, 302).
#include "platform/win32/Constants.h"
#include "resources/ModuleResources.h"

#include <cstddef>

namespace qx {

using namespace win32;

namespace {

// Shared by the item styles below. Without WS_VISIBLE a control would be created hidden and would
// need a later call to show it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultPush = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kStatic = kChild | SS_LEFT;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// ES_AUTOHSCROLL: the edit fields scroll their text sideways instead of refusing what does not fit.
constexpr DWORD kAutoHScroll = 0x0080;
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | kAutoHScroll;
constexpr DWORD kModalDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Child templates of the common file dialogs: child, visible, clip siblings, border and dialog frame, system menu,
// control, set font, 3-D look.
constexpr DWORD kFileChild = 0x54C80444;
// Marks labels that no code can look up by number. Several items of one template may share it, as
// three labels of kExportItems do, so an item whose text or state must be reached needs an id of
// its own.
constexpr int kNoId = -1;

// A row gives style, a zero, x, y, width, height, id, window class and text; OK stands at x 165, y
// 70 and is 50 by 14. Ids 1 and 2 are IDOK and IDCANCEL, the commands Windows sends for Enter on
// the default button and for Escape. Row order is also tab order, so Tab runs from OK leftwards to
// Cancel and Button3.
constexpr DialogItemTemplate kAlertItems[] = {
    {kDefaultPush, 0, 165, 70, 50, 14, 1, "BUTTON", "OK"},
    {kPush, 0, 92, 70, 50, 14, 2, "BUTTON", "Cancel"},
    {kPush, 0, 23, 70, 50, 14, 10, "BUTTON", "Button3"},
    {kStatic, 0, 13, 7, 211, 52, 11, "STATIC", "Static"},
};

// The edit field is the last row, so Tab reaches it after OK and Cancel although it stands above
// them.
constexpr DialogItemTemplate kInputItems[] = {
    {kDefaultPush, 0, 32, 41, 50, 14, 1, "BUTTON", "OK"},
    {kPush, 0, 99, 41, 50, 14, 2, "BUTTON", "Cancel"},
    {kStatic, 0, 7, 7, 137, 10, 1004, "STATIC", "Static"},
    {kEdit, 0, 19, 19, 139, 12, 1003, "EDIT", ""},
};

constexpr DialogItemTemplate kPlainFileItems[] = {
    {kStatic, 0, 6, 3, 285, 8, 1004, "STATIC", ""},
    {kStatic, 0, 0, 16, 290, 1, 1119, "STATIC", ""},
};

// Rows are in tab order, not in order of height: 1008 at y 28 stands between 1005 (y 17) and 1006
// (y 42) but is reached after 1007. Its x of 112 instead of 100 indents it below "Open as Layers".
constexpr DialogItemTemplate kIllustratorItems[] = {
    {kStatic, 0, 6, 3, 285, 8, kNoId, "STATIC", "Please select an Illustrator format vector file to open."},
    {kStatic, 0, 0, 16, 290, 1, 1119, "STATIC", ""},
    {kCheck, 0, 100, 17, 82, 8, 1005, "BUTTON", "Open as Layers"},
    {kCheck, 0, 100, 42, 82, 8, 1006, "BUTTON", "Use Illustrator Colors"},
    {kCheck, 0, 100, 54, 120, 8, 1007, "BUTTON", "Dismantle Incoming Groups"},
    {kStatic, 0, 9, 17, 85, 80, 1010, "STATIC", ""},
    {kCheck, 0, 112, 28, 124, 8, 1008, "BUTTON", "Open as Layer Cycle Object"},
    {kCheck, 0, 100, 66, 91, 10, 1018, "BUTTON", "Move Objects to Center"},
};

// Ids 1011 to 1013 choose what is exported and 1014 to 1015 the quality.
constexpr DialogItemTemplate kExportItems[] = {
    {kStatic, 0, 6, 6, 285, 8, 1004, "STATIC", ""},
    {kStatic, 0, 0, 18, 290, 8, 1119, "STATIC", ""},
    {kRadio, 0, 42, 36, 49, 10, 1011, "BUTTON", "All Objects"},
    {kRadio, 0, 42, 49, 70, 10, 1012, "BUTTON", "Selected Objects"},
    {kStatic, 0, 16, 36, 23, 8, kNoId, "STATIC", "Export:"},
    {kRadio, 0, 42, 62, 62, 10, 1013, "BUTTON", "Visible Objects"},
    {kStatic, 0, 121, 36, 24, 8, kNoId, "STATIC", "Quality:"},
    {kRadio, 0, 148, 36, 30, 10, 1014, "BUTTON", "Best"},
    {kRadio, 0, 148, 49, 31, 10, 1015, "BUTTON", "Draft"},
    {kCheck, 0, 121, 62, 104, 10, 1016, "BUTTON", "Bake Transforms"},
    {kStatic, 0, 200, 36, 21, 8, kNoId, "STATIC", "Scale:"},
    {kEdit, 0, 224, 34, 40, 14, 1017, "EDIT", ""},
};

// Item ids need to be unique within one template, not across them: 1018 is the same "Move Objects
// to Center" box as in kIllustratorItems, and 1017 is the scale field as in kExportItems.
constexpr DialogItemTemplate kImportItems[] = {
    {kStatic, 0, 6, 3, 254, 8, kNoId, "STATIC", "Please select a file to import"},
    {kStatic, 0, 0, 16, 290, 8, 1119, "STATIC", ""},
    {kStatic, 0, 9, 18, 85, 51, 1010, "STATIC", ""},
    {kCheck, 0, 99, 48, 91, 10, 1018, "BUTTON", "Move Objects to Center"},
    {kEdit, 0, 127, 26, 40, 14, 1017, "EDIT", ""},
    {kStatic, 0, 99, 29, 21, 8, kNoId, "STATIC", "Scale:"},
};

// Takes the array by reference so that its length stays part of the type; a pointer parameter
// would lose it. The count thus follows the rows when one is added.
template <std::size_t N>
constexpr int countOf(const DialogItemTemplate (&)[N]) {
    return static_cast<int>(N);
}

// Sizes are dialog units, a quarter of the font's average character width across and an eighth of
// its height down. With base units of 6 by 13 pixels, 231 by 97 gives about 347 by 158 pixels.
constexpr DialogTemplate kAlert = {kModalDialog,        0, 0, 0, 231, 97, "Quendrix", "MS Sans Serif", 8, kAlertItems,
                                   countOf(kAlertItems)};
constexpr DialogTemplate kInput = {kModalDialog,        0, 0, 0, 180, 66, "Dialog", "MS Sans Serif", 8, kInputItems,
                                   countOf(kInputItems)};
constexpr DialogTemplate kIllustratorOpen = {kFileChild,
                                             0,
                                             0,
                                             0,
                                             280,
                                             100,
                                             "Open Illustrator file",
                                             "MS Sans Serif",
                                             8,
                                             kIllustratorItems,
                                             countOf(kIllustratorItems)};
constexpr DialogTemplate kPlainFile = {
    kFileChild, 0, 0, 0, 280, 35, "Open", "MS Sans Serif", 8, kPlainFileItems, countOf(kPlainFileItems)};
constexpr DialogTemplate kModelExport = {
    kFileChild, 0, 0, 0, 282, 82, "Open", "MS Sans Serif", 8, kExportItems, countOf(kExportItems)};
constexpr DialogTemplate kModelImport = {
    kFileChild, 0, 0, 0, 280, 73, "Import file", "MS Sans Serif", 8, kImportItems, countOf(kImportItems)};

} // namespace

// The result points to a constant that lives as long as the program, so nobody frees it.
// ensureModuleResources() registers what comes back without a null check, so an id in its list
// needs a case here, and a new case needs an entry in that list to be registered.
const DialogTemplate* moduleDialogTemplate(int32_t id) {
    switch (id) {
    case 1000:
        return &kAlert;
    case 172:
        return &kInput;
    case 173:
        return &kIllustratorOpen;
    case 300:
        return &kPlainFile;
    case 301:
        return &kModelExport;
    case 302:
        return &kModelImport;
    default:
        return nullptr;
    }
}

} // namespace qx
