// The child templates of the file dialogs (300 plain open and save, 173 Illustrator open, 301 model export, 302 model
// import), in dialog units of "MS Sans Serif" 8, and the builder that makes their controls inside the common dialog's
// child window (win32::setChildTemplateBuilder). Control 1119 of each is the placeholder of the dialog's own
// controls.
//
//     win32::setChildTemplateBuilder(qx::buildFileDialogTemplate);   // once at start-up
//
// Controls are made of the system classes "STATIC", "BUTTON" (automatic check boxes and radio buttons) and "EDIT";
// the builder fails (and the dialog with it) when one of them cannot be made.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

namespace qx {

enum class FileDialogItemKind { Static, Placeholder, CheckBox, Radio, Edit };

struct FileDialogItem {
    int32_t id; // -1: a static text without id
    FileDialogItemKind kind;
    const char* text;
    int16_t x, y, cx, cy;
};

struct FileDialogTemplate {
    int32_t id;
    int16_t cx, cy;
    const char* title; // not shown: the common dialog keeps its own caption
    const FileDialogItem* items;
    int32_t itemCount;
};

inline constexpr int32_t kPlainFileTemplate = 300;
inline constexpr int32_t kIllustratorOpenTemplate = 173;
inline constexpr int32_t kModelExportTemplate = 301;
inline constexpr int32_t kModelImportTemplate = 302;
// The child templates' style: child, visible, clip siblings, border and dialog frame, system menu, control, set
// font, 3-D look.
inline constexpr win32::DWORD kFileTemplateStyle = 0x54C80444;

const FileDialogTemplate* findFileDialogTemplate(int32_t id);

// Dialog units of the templates' font in pixels: x * 6 / 4 and y * 13 / 8 (the font's average character is 6 pixels
// wide and 13 high at 96 dpi).
int32_t dialogUnitsToPixelsX(int32_t x);
int32_t dialogUnitsToPixelsY(int32_t y);

bool buildFileDialogTemplate(win32::HINSTANCE instance, win32::LPCSTR templateName, win32::HWND child,
                             win32::SIZE* size);

} // namespace qx
