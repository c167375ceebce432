/*
 * Holds the layouts of the file dialogs' extra controls as tables in dialog units, and turns one
 * of them into real child windows. The builder finds a template by the number carried in its name
 * argument, walks its items in table order, maps each kind to a system class and style, and
 * converts the positions to pixels. The template's own pixel size is reported only once its last
 * control exists.
 */
#include "kt/files/FileDialogTemplates.h"

#include "platform/win32/Win32.h"

namespace qx {

namespace {

using K = FileDialogItemKind;

const FileDialogItem kPlainItems[] = {
    {1004, K::Static, "", 6, 3, 285, 8},
    {1119, K::Placeholder, "", 0, 16, 290, 1},
};

const FileDialogItem kIllustratorItems[] = {
    {-1, K::Static, "Please select an Illustrator format vector file to open.", 6, 3, 285, 8},
    {1119, K::Placeholder, "", 0, 16, 290, 1},
    {1005, K::CheckBox, "Open as Layers", 100, 17, 82, 8},
    {1006, K::CheckBox, "Use Illustrator Colors", 100, 42, 82, 8},
    {1007, K::CheckBox, "Dismantle Incoming Groups", 100, 54, 120, 8},
    {1010, K::Static, "", 9, 17, 85, 80},
    {1008, K::CheckBox, "Open as Layer Cycle Object", 112, 28, 124, 8},
    {1018, K::CheckBox, "Move Objects to Center", 100, 66, 91, 10},
};

const FileDialogItem kExportItems[] = {
    {1004, K::Static, "", 6, 6, 285, 8},
    {1119, K::Placeholder, "", 0, 18, 290, 8},
    {1011, K::Radio, "All Objects", 42, 36, 49, 10},
    {1012, K::Radio, "Selected Objects", 42, 49, 70, 10},
    {-1, K::Static, "Export:", 16, 36, 23, 8},
    {1013, K::Radio, "Visible Objects", 42, 62, 62, 10},
    {-1, K::Static, "Quality:", 121, 36, 24, 8},
    {1014, K::Radio, "Best", 148, 36, 30, 10},
    {1015, K::Radio, "Draft", 148, 49, 31, 10},
    {1016, K::CheckBox, "Bake Transforms", 121, 62, 104, 10},
    {-1, K::Static, "Scale:", 200, 36, 21, 8},
    {1017, K::Edit, "", 224, 34, 40, 14},
};

const FileDialogItem kImportItems[] = {
    {-1, K::Static, "Please select a file to import", 6, 3, 254, 8},
    {1119, K::Placeholder, "", 0, 16, 290, 8},
    {1010, K::Static, "", 9, 18, 85, 51},
    {1018, K::CheckBox, "Move Objects to Center", 99, 48, 91, 10},
    {1017, K::Edit, "", 127, 26, 40, 14},
    {-1, K::Static, "Scale:", 99, 29, 21, 8},
};

// Taking the array by reference keeps its length in the type, so the counts in kTemplates follow
// the tables when rows are added or removed.
template <size_t N>
constexpr int32_t countOf(const FileDialogItem (&)[N]) {
    return static_cast<int32_t>(N);
}

const FileDialogTemplate kTemplates[] = {
    {kPlainFileTemplate, 280, 35, "Open", kPlainItems, countOf(kPlainItems)},
    {kIllustratorOpenTemplate, 280, 100, "Open Illustrator file", kIllustratorItems, countOf(kIllustratorItems)},
    {kModelExportTemplate, 282, 82, "Open", kExportItems, countOf(kExportItems)},
    {kModelImportTemplate, 280, 73, "Import file", kImportItems, countOf(kImportItems)},
};

// Styles of the controls, with the values of the system's headers.
constexpr win32::DWORD kButtonAutoCheckBox = 0x0003;
constexpr win32::DWORD kButtonAutoRadio = 0x0009;

} // namespace

const FileDialogTemplate* findFileDialogTemplate(int32_t id) {
    for (const FileDialogTemplate& t : kTemplates) {
        if (t.id == id) return &t;
    }
    // Null for an unknown number; the builder turns it into a failure.
    return nullptr;
}

int32_t dialogUnitsToPixelsX(int32_t x) {
    // Multiplying before dividing keeps the precision, and the rest is cut off: a width of 285
    // units gives 1710 / 4 = 427 pixels.
    return x * 6 / 4;
}

int32_t dialogUnitsToPixelsY(int32_t y) {
    // A height of 35 units gives 455 / 8 = 56 pixels.
    return y * 13 / 8;
}

bool buildFileDialogTemplate(win32::HINSTANCE instance, win32::LPCSTR templateName, win32::HWND child,
                             win32::SIZE* size) {
    using namespace win32;
    // The name must be a resource number stored in the pointer itself. A pointer to real text is
    // refused here, before the cast below could take its address for a number.
    if (!IS_INTRESOURCE(templateName)) return false;
    const FileDialogTemplate* t =
        findFileDialogTemplate(static_cast<int32_t>(reinterpret_cast<uintptr_t>(templateName)));
    if (!t || !child) return false;
    // The child window's font is handed on to each control; when it reports none, the controls
    // keep their default font.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0));
    for (int32_t i = 0; i < t->itemCount; ++i) {
        const FileDialogItem& item = t->items[i];
        const char* cls = "STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        switch (item.kind) {
        case FileDialogItemKind::Static:
            break;
        case FileDialogItemKind::Placeholder:
            // The placeholder is still created, with its id and rectangle, but stays hidden.
            style &= ~WS_VISIBLE;
            break;
        case FileDialogItemKind::CheckBox:
            cls = "BUTTON";
            style |= kButtonAutoCheckBox | WS_TABSTOP;
            break;
        case FileDialogItemKind::Radio:
            cls = "BUTTON";
            style |= kButtonAutoRadio;
            break;
        case FileDialogItemKind::Edit:
            cls = "EDIT";
            style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
            break;
        }
        // For a child window the menu argument carries the control id, by which the dialog code
        // can find it later; texts that are never looked up share -1.
        HWND h = CreateWindowExA(0, cls, item.text, style, dialogUnitsToPixelsX(item.x), dialogUnitsToPixelsY(item.y),
                                 dialogUnitsToPixelsX(item.cx), dialogUnitsToPixelsY(item.cy), child,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        // Controls made before a failure remain children of the dialog's child window and are
        // destroyed with it.
        if (!h) return false;
        if (font) SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    if (size) *size = SIZE{dialogUnitsToPixelsX(t->cx), dialogUnitsToPixelsY(t->cy)};
    return true;
}

} // namespace qx
