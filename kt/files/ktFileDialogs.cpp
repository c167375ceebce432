// The file dialogs of ktFileSpec: the common open and save dialogs of the window layer with the module's child
// templates (FileDialogTemplates.h) and a hook per dialog kind.
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/ktDevice.h"
#include "kt/files/FileDialogTemplates.h"
#include "kt/files/IllustratorThumbnail.h"
#include "kt/files/ktFileSpec.h"

#include "platform/win32/Win32.h"
#include "scene/core/NumberText.h"
#include "scene/platform/ModulePath.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qx {

using namespace win32;

namespace {

constexpr DWORD kOpenFlags = 0x80064;
constexpr DWORD kSaveFlags = 0x80066;
constexpr int kPathBuffer = 260;
// The scale field is read up to this many characters.
constexpr int kScaleText = 32;
// The preview square of the Illustrator dialog, frame included, and the picture area inside it.
constexpr int kPreviewSquare = 128;
// The frame takes one pixel on each side: 128 - 2 = 126.
constexpr int kPreviewInner = 126;

struct PromptOptions {
    const char* prompt;
};

// Travels both ways: openIllustratorDialog fills it, illustratorOpenHook writes the clicks on the
// check boxes into it, and the method hands the result to the caller. optionsDisabled and
// layerCycleOffered only go in.
struct IllustratorOpenOptions {
    uint8_t openAsLayers;
    uint8_t layerCycle;
    uint8_t useIllustratorColors;
    uint8_t dismantleGroups;
    uint8_t moveToCenter;
    uint8_t optionsDisabled;
    uint8_t layerCycleOffered;
};

// scope 0 to 2 stands for the buttons 1011 to 1013 and quality 0 to 1 for 1014 and 1015, so both
// are offsets from the first button's id. scalePercent is the caller's factor times 100: a factor
// of 0.5 is held as 50.
struct ModelExportOptions {
    const char* prompt;
    int32_t scope;
    int32_t quality;
    uint8_t bakeTransforms;
    float scalePercent;
};

struct ModelImportOptions {
    uint8_t moveToCenter;
    float scalePercent;
};

// State of the hooks, one dialog of a kind at a time.
struct HookState {
    // The three option pointers borrow a local of the dialog method that is running. They are set
    // at WM_INITDIALOG and nulled at WM_DESTROY, and the hooks ignore commands while they are
    // null.
    IllustratorOpenOptions* illustrator = nullptr;
    std::unique_ptr<ktPicture> preview;
    HWND previewWindow = nullptr;
    ModelImportOptions* import = nullptr;
    ModelExportOptions* exportOptions = nullptr;
};

// A hook gets its options only with WM_INITDIALOG, and the preview's window procedure gets none at
// all, so both find what they need here on later messages.
HookState& hooks() {
    static HookState s;
    return s;
}

HINSTANCE moduleInstance() {
    return static_cast<HINSTANCE>(moduleHandle());
}

bool checked(HWND dialog, int id) {
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setCheck(HWND dialog, int id, bool on) {
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void setItemText(HWND dialog, int id, const char* text) {
    SetWindowTextA(GetDlgItem(dialog, id), text);
}

void showScale(HWND dialog, float percent) {
    char text[64];
    formatFixed(text, sizeof text, static_cast<double>(percent), 3);
    setItemText(dialog, 1017, text);
}

// Text that is no number gives 0, as does a number too large for the field.
float readScale(HWND control) {
    char text[kScaleText] = {};
    GetWindowTextA(control, text, sizeof text);
    double v = 0;
    parseDouble(text, std::strlen(text), v);
    // The bound lies just under the largest float, about 3.4e38, so the cast below cannot
    // overflow; infinity and NaN are caught by isfinite.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return 0.0f;
    return static_cast<float>(v);
}

// Filters as the common dialog wants them: name NUL pattern NUL ... NUL.
void addFilter(std::string& filter, const ktFileType& row) {
    // Appending a C string leaves out its terminator, so the NULs are pushed by hand. The caller
    // adds one more after the last row, because an empty string ends the list.
    filter += row.name;
    filter.push_back('\0');
    filter += row.pattern;
    filter.push_back('\0');
}

// The record only points at file, title and filter: the caller must keep all three alive, and the
// filter unchanged, until the dialog call returns. The text already in file is the name the dialog
// starts with.
OPENFILENAMEA baseRecord(char* file, char* title, const std::string& filter) {
    // The common dialog builds the module's child templates through this builder; set here, so no start-up order
    // can leave a dialog without its templates.
    setChildTemplateBuilder(buildFileDialogTemplate);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetForegroundWindow();
    ofn.hInstance = moduleInstance();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathBuffer;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = kPathBuffer;
    return ofn;
}

// lParam points to the dialog's record only for WM_INITDIALOG, so the prompt is fetched and shown
// then. A null prompt keeps the template's own text; 0 for other messages leaves them to the
// dialog's normal handling.
UINT_PTR fileDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        const auto* options = reinterpret_cast<const PromptOptions*>(ofn->lCustData);
        if (options && options->prompt) setItemText(dialog, 1004, options->prompt);
        return TRUE;
    }
    return 0;
}

// Centred in the preview square; a thumbnail larger than the square keeps its top-left corner in view.
void drawPreview(HDC hdc, const ktPicture& picture) {
    ktDevice device(hdc);
    // A 100 x 60 picture starts at x = 13, y = 33. One 200 pixels wide would start at x = -37 and
    // is drawn from 0 instead.
    const int32_t x = (kPreviewInner - picture.width()) / 2;
    const int32_t y = (kPreviewInner - picture.height()) / 2;
    drawPictureAt(device, picture, x < 0 ? 0 : x, y < 0 ? 0 : y);
}

LRESULT illustratorThumbProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc{};
        GetClientRect(hwnd, &rc);
        rc.right = rc.left + kPreviewSquare;
        rc.bottom = rc.top + kPreviewSquare;
        FrameRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&rc, -1, -1);
        // Keeps an oversized thumbnail from painting over the frame and beyond the square: after
        // the shrinking above, the rectangle runs from 1 to 127 in both directions.
        IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        if (const ktPicture* t = hooks().preview.get()) {
            FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            drawPreview(hdc, *t);
        }
        EndPaint(hwnd, &ps);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void updatePreview(HWND dialog) {
    HookState& s = hooks();
    // The old picture goes first, so an empty selection or a file without a thumbnail leaves no
    // stale preview.
    s.preview.reset();
    char path[kPathBuffer] = {};
    // The hook's window is a child of the common dialog, and the parent is the one that knows the
    // path. The length includes the terminator; a path too long for the buffer reports a larger
    // length, which the test below turns down.
    LRESULT length = SendMessageA(GetParent(dialog), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
    // Every selection change reads a file the user points at: whatever it holds, the dialog must go on.
    if (length > 0 && length <= kPathBuffer) {
        try {
            s.preview = readIllustratorThumbnail(path);
        } catch (const std::bad_alloc&) {
            s.preview.reset();
        }
    }
    // Erasing matters when there is no new picture: illustratorThumbProc fills the inside only
    // when it has one, so the class background has to wipe the old image.
    if (s.previewWindow) InvalidateRect(s.previewWindow, nullptr, TRUE);
}

UINT_PTR illustratorOpenHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    HookState& s = hooks();
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        s.illustrator = reinterpret_cast<IllustratorOpenOptions*>(ofn->lCustData);
        s.preview.reset();
        s.previewWindow = nullptr;
        IllustratorOpenOptions& o = *s.illustrator;
        if (o.moveToCenter) setCheck(dialog, 1018, true);
        if (!o.optionsDisabled) {
            setCheck(dialog, 1005, o.openAsLayers != 0);
            setCheck(dialog, 1008, o.layerCycle != 0);
        } else {
            for (int id : {1005, 1006, 1007, 1008, 1018}) EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
        if (!o.layerCycleOffered) ShowWindow(GetDlgItem(dialog, 1008), SW_HIDE);
        WNDCLASSA wc{};
        wc.lpfnWndProc = illustratorThumbProc;
        wc.hInstance = moduleInstance();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "ktAiThumb";
        RegisterClassA(&wc); // registered once; a repeated registration fails and that is fine
        // Control 1010 only marks the place: it is hidden, and its rectangle, both corners
        // converted from screen to dialog coordinates, becomes that of the preview window. Without
        // it there is no preview window, and previewWindow stays null.
        if (HWND place = GetDlgItem(dialog, 1010)) {
            ShowWindow(place, SW_HIDE);
            RECT r{};
            GetWindowRect(place, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            s.previewWindow =
                CreateWindowExA(0, "ktAiThumb", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, dialog, nullptr, moduleInstance(), nullptr);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        if (!s.illustrator) return 0;
        IllustratorOpenOptions& o = *s.illustrator;
        switch (LOWORD(wParam)) {
        case 1005:
            o.openAsLayers = checked(dialog, 1005);
            // Keeps layerCycle from standing without openAsLayers once the user clicks: with both
            // ticked, clearing 1005 clears 1008 too.
            if (!o.openAsLayers && o.layerCycle) {
                setCheck(dialog, 1008, false);
                o.layerCycle = 0;
            }
            break;
        case 1008:
            o.layerCycle = checked(dialog, 1008);
            // The same rule from the other side: ticking 1008 alone ticks 1005. Box and option
            // change together, or the dialog would show one thing and return another.
            if (o.layerCycle && !o.openAsLayers) {
                setCheck(dialog, 1005, true);
                o.openAsLayers = 1;
            }
            break;
        case 1006:
            o.useIllustratorColors = checked(dialog, 1006);
            break;
        case 1007:
            o.dismantleGroups = checked(dialog, 1007);
            break;
        case 1018:
            o.moveToCenter = checked(dialog, 1018);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == CDN_SELCHANGE) updatePreview(dialog);
        return 0;
    case WM_DESTROY:
        s.preview.reset();
        if (s.previewWindow) DestroyWindow(s.previewWindow);
        s.previewWindow = nullptr;
        s.illustrator = nullptr;
        return 0;
    default:
        return 0;
    }
}

// Stores each setting as the user changes it instead of collecting them at OK. For WM_COMMAND,
// lParam is the control's handle, which is where readScale gets its text.
UINT_PTR modelImportHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    HookState& s = hooks();
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        s.import = reinterpret_cast<ModelImportOptions*>(ofn->lCustData);
        setCheck(dialog, 1018, s.import->moveToCenter != 0);
        showScale(dialog, s.import->scalePercent);
        return TRUE;
    }
    if (msg == WM_COMMAND && s.import) {
        if (LOWORD(wParam) == 1017) s.import->scalePercent = readScale(reinterpret_cast<HWND>(lParam));
        if (LOWORD(wParam) == 1018) s.import->moveToCenter = checked(dialog, 1018);
    }
    if (msg == WM_DESTROY) s.import = nullptr;
    return 0;
}

UINT_PTR modelExportHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    HookState& s = hooks();
    if (msg == WM_INITDIALOG) {
        const auto* ofn = reinterpret_cast<const OPENFILENAMEA*>(lParam);
        ModelExportOptions& o = *reinterpret_cast<ModelExportOptions*>(ofn->lCustData);
        s.exportOptions = &o;
        if (o.prompt) setItemText(dialog, 1004, o.prompt);
        // A value outside the range ticks no button and is handed back unchanged unless the user
        // picks one. scope 2 ticks 1011 + 2 = 1013.
        if (o.scope >= 0 && o.scope <= 2) setCheck(dialog, 1011 + o.scope, true);
        if (o.quality >= 0 && o.quality <= 1) setCheck(dialog, 1014 + o.quality, true);
        setCheck(dialog, 1016, o.bakeTransforms != 0);
        showScale(dialog, o.scalePercent);
        return TRUE;
    }
    if (msg == WM_COMMAND && s.exportOptions) {
        ModelExportOptions& o = *s.exportOptions;
        int id = LOWORD(wParam);
        if (id >= 1011 && id <= 1013) {
            o.scope = id - 1011;
            // Sets all three, so that one alone is ticked: 1012 gives scope 1 and unticks 1011 and
            // 1013.
            for (int other = 1011; other <= 1013; ++other) setCheck(dialog, other, other == id);
        } else if (id == 1014 || id == 1015) {
            o.quality = id - 1014;
            setCheck(dialog, 1014, id == 1014);
            setCheck(dialog, 1015, id == 1015);
        } else if (id == 1016) {
            o.bakeTransforms = checked(dialog, 1016);
        } else if (id == 1017) {
            o.scalePercent = readScale(reinterpret_cast<HWND>(lParam));
        }
    }
    if (msg == WM_DESTROY) s.exportOptions = nullptr;
    return 0;
}

bool validType(int32_t type) {
    return type >= 0 && type < kFileTypeCount;
}

} // namespace

// Takes over the dialog's answer. nameOffset is where the file name starts in the path:
// "/art/logo.ai" with offset 5 gives the directory "/art/", separator included.
void ktFileSpec::takeChosen(const char* file, const char* title, size_t nameOffset) {
    std::strncpy(path_, file, kFieldSize - 1);
    path_[kFieldSize - 1] = '\0';
    std::strncpy(name_, title, kFieldSize - 1);
    name_[kFieldSize - 1] = '\0';
    // The offset belongs to the uncut path; limiting it to the length that was kept stops the copy
    // at the text's end.
    size_t cut = std::min(nameOffset, std::strlen(path_));
    std::memcpy(directory_, path_, cut);
    directory_[cut] = '\0';
}

// Offers the given types as filter rows and leaves unknown ones out. When nothing is chosen the
// spec is emptied, so an earlier path cannot be taken for the answer. Without types the result is
// true and the spec keeps its path.
bool ktFileSpec::openDialog(int32_t typeCount, const int32_t* types, const char* prompt) {
    if (typeCount < 1 || !types) return true; // nothing to offer: nothing is shown
    std::string filter;
    for (int32_t i = 0; i < typeCount; ++i) {
        if (validType(types[i])) addFilter(filter, ktFileTypeTable[types[i]]);
    }
    filter.push_back('\0');
    char file[kPathBuffer] = "";
    char title[kPathBuffer] = "";
    PromptOptions options{prompt};
    OPENFILENAMEA ofn = baseRecord(file, title, filter);
    ofn.Flags = kOpenFlags;
    ofn.lpfnHook = fileDialogHook;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kPlainFileTemplate);
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    if (!GetOpenFileNameA(&ofn)) {
        clear();
        return false;
    }
    takeChosen(file, title, ofn.nFileOffset);
    return true;
}

bool ktFileSpec::saveDialog(int32_t typeCount, const int32_t* types, const char* prompt, const char* defaultName,
                            int32_t* chosenType) {
    if (typeCount < 1 || !types) return true;
    std::string filter;
    for (int32_t i = 0; i < typeCount; ++i) {
        if (validType(types[i])) addFilter(filter, ktFileTypeTable[types[i]]);
    }
    filter.push_back('\0');
    // The default extension is the last row's pattern without "*."; the file box starts with the default name and
    // the first row's extension.
    std::string lastPattern = validType(types[typeCount - 1]) ? ktFileTypeTable[types[typeCount - 1]].pattern : "";
    std::string defExt = lastPattern.size() > 2 ? lastPattern.substr(2) : std::string();
    std::string firstPattern = validType(types[0]) ? ktFileTypeTable[types[0]].pattern : "";
    // With "*.ktm" and the default name "Untitled" the box starts with "Untitled.ktm", while
    // defExt is "ktm".
    std::string start =
        std::string(defaultName ? defaultName : "") + (firstPattern.empty() ? "" : firstPattern.substr(1));
    char file[kPathBuffer] = "";
    std::strncpy(file, start.c_str(), kPathBuffer - 1);
    char title[kPathBuffer] = "";
    PromptOptions options{prompt};
    OPENFILENAMEA ofn = baseRecord(file, title, filter);
    ofn.Flags = kSaveFlags;
    ofn.lpstrDefExt = defExt.c_str();
    ofn.lpfnHook = fileDialogHook;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kPlainFileTemplate);
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    if (!GetSaveFileNameA(&ofn)) {
        clear();
        return false;
    }
    takeChosen(file, title, ofn.nFileOffset);
    if (chosenType) {
        DWORD index = ofn.nFilterIndex;
        // The filter index counts from 1, and 0, no row of the list, is taken as the first. Index
        // 2 gives types[1]; a number past the list is held to the last row.
        int32_t row = index == 0 ? 0 : static_cast<int32_t>(index) - 1;
        if (row >= typeCount) row = typeCount - 1;
        *chosenType = types[row];
    }
    return true;
}

// The colour, group and centring outputs get their defaults before the dialog is shown, so they
// are set even after a cancel. openAsLayers and layerCycle are inputs too and keep the caller's
// values on a cancel or with optionsDisabled.
bool ktFileSpec::openIllustratorDialog(const char*, bool optionsDisabled, bool layerCycleOffered, bool* openAsLayers,
                                       bool* layerCycle, bool* useIllustratorColors, bool* dismantleGroups,
                                       bool* moveToCenter, int32_t) {
    if (useIllustratorColors) *useIllustratorColors = false;
    if (dismantleGroups) *dismantleGroups = false;
    if (moveToCenter) *moveToCenter = true;
    IllustratorOpenOptions options{};
    options.openAsLayers = openAsLayers && *openAsLayers;
    options.layerCycle = layerCycle && *layerCycle;
    options.moveToCenter = 1;
    options.optionsDisabled = optionsDisabled;
    options.layerCycleOffered = layerCycleOffered;
    static const char kFilter[] = "Adobe Illustrator 8 (or earlier) Files\0*.ai\0All files\0*.*\0";
    // The length is given because the text has NULs inside and would otherwise end at the first.
    // sizeof counts the literal's own terminator, which is the second NUL that ends the list.
    std::string filter(kFilter, sizeof kFilter);
    char file[kPathBuffer] = "";
    char title[kPathBuffer] = "";
    OPENFILENAMEA ofn = baseRecord(file, title, filter);
    ofn.Flags = kOpenFlags;
    ofn.lpstrDefExt = "ai";
    ofn.lpfnHook = illustratorOpenHook;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kIllustratorOpenTemplate);
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    if (!GetOpenFileNameA(&ofn)) {
        clear();
        return false;
    }
    takeChosen(file, title, ofn.nFileOffset);
    if (!optionsDisabled) {
        if (openAsLayers) *openAsLayers = options.openAsLayers != 0;
        if (layerCycle) *layerCycle = options.layerCycle != 0;
        if (useIllustratorColors) *useIllustratorColors = options.useIllustratorColors != 0;
        if (dismantleGroups) *dismantleGroups = options.dismantleGroups != 0;
        if (moveToCenter) *moveToCenter = options.moveToCenter != 0;
    }
    return true;
}

// Shows the scale as a percentage and returns it as a factor: 0.25 goes in as 25, and 50 typed
// comes back as 0.5. A null scale starts at 100 percent, a null moveToCenter unticked.
bool ktFileSpec::openModelDialog(const char*, const int32_t*, float* scale, bool* moveToCenter) {
    ModelImportOptions options{};
    options.moveToCenter = moveToCenter && *moveToCenter;
    options.scalePercent = (scale ? *scale : 1.0f) * 100.0f;
    std::string filter;
    for (const ktFileType& row : ktModelTypeTable) addFilter(filter, row);
    filter.push_back('\0');
    char file[kPathBuffer] = "";
    char title[kPathBuffer] = "";
    OPENFILENAMEA ofn = baseRecord(file, title, filter);
    ofn.nFilterIndex = 1;
    ofn.Flags = kOpenFlags;
    ofn.lpfnHook = modelImportHook;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kModelImportTemplate);
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    if (!GetOpenFileNameA(&ofn)) {
        clear();
        return false;
    }
    takeChosen(file, title, ofn.nFileOffset);
    if (scale) *scale = options.scalePercent * 0.01f;
    if (moveToCenter) *moveToCenter = options.moveToCenter != 0;
    return true;
}

// Puts the final path together from the chosen folder, the base name and the chosen format's
// extension. The outputs are written last, so a cancel or an overlong path leaves the caller's
// values as they were and the spec empty.
bool ktFileSpec::saveModelDialog(const char* prompt, int32_t* scope, int32_t* quality, bool* bakeTransforms,
                                 float* scale) {
    ModelExportOptions options{};
    options.prompt = prompt;
    options.scope = scope ? *scope : 0;
    options.quality = quality ? *quality : 0;
    options.bakeTransforms = bakeTransforms && *bakeTransforms;
    options.scalePercent = (scale ? *scale : 1.0f) * 100.0f;
    std::string filter;
    for (int32_t i = 1; i < kModelTypeCount; ++i) addFilter(filter, ktModelTypeTable[i]);
    filter.push_back('\0');
    char file[kPathBuffer] = "Untitled";
    char title[kPathBuffer] = "";
    OPENFILENAMEA ofn = baseRecord(file, title, filter);
    ofn.nFilterIndex = 1;
    ofn.Flags = kSaveFlags;
    ofn.lpstrDefExt = "fac"; // completes a name typed without extension; the chosen row's replaces it below
    ofn.lpfnHook = modelExportHook;
    ofn.lpTemplateName = MAKEINTRESOURCEA(kModelExportTemplate);
    ofn.lCustData = reinterpret_cast<LPARAM>(&options);
    if (!GetSaveFileNameA(&ofn)) {
        clear();
        return false;
    }
    // Drive and directory, base name and extension of the chosen file; the extension becomes the chosen row's.
    std::string chosen = file;
    size_t nameAt = std::min<size_t>(ofn.nFileOffset, chosen.size());
    std::string folder = chosen.substr(0, nameAt);
    std::string leaf = chosen.substr(nameAt);
    // Only the last extension goes: "a.b.fac" keeps "a.b", and a name without a dot is kept whole.
    // Searching the leaf alone leaves dots in folder names untouched.
    size_t dot = leaf.rfind('.');
    std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    DWORD index = ofn.nFilterIndex;
    // The filter was built from table row 1 on, so the index, which counts from 1, already is the
    // table row and needs no minus one, unlike in saveDialog. Any other number falls back to row
    // 1.
    int32_t row = (index >= 1 && index < static_cast<DWORD>(kModelTypeCount)) ? static_cast<int32_t>(index) : 1;
    std::string extension = std::string(ktModelTypeTable[row].pattern).substr(1);
    std::string fullPath = folder + base + extension;
    std::string name = base + extension;
    if (fullPath.size() > static_cast<size_t>(kFieldSize - 1)) {
        clear(); // a path that no longer fits must not be cut into another file's name
        return false;
    }
    // Folder and name are parts of fullPath, whose length was tested above, so they fit their
    // fields as well.
    std::memcpy(path_, fullPath.c_str(), fullPath.size() + 1);
    std::memcpy(name_, name.c_str(), std::min(name.size(), static_cast<size_t>(kFieldSize - 1)) + 1);
    name_[kFieldSize - 1] = '\0';
    std::memcpy(directory_, folder.c_str(), folder.size() + 1);
    if (scope) *scope = options.scope;
    if (quality) *quality = options.quality;
    if (bakeTransforms) *bakeTransforms = options.bakeTransforms != 0;
    if (scale) *scale = options.scalePercent * 0.01f;
    return true;
}

} // namespace qx
