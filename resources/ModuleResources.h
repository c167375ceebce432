// The module's resources: the dialog templates, bitmaps, cursors and icons that the windows of the system load by
// number. ensureModuleResources() puts them into the window layer's resource table (once; again after a test has
// cleared the table); the bitmaps are drawn the first time one is loaded (see Artwork.h).
//
//     qx::ensureModuleResources();
//     HRSRC r = win32::FindResourceA(module, win32::MAKEINTRESOURCEA(1000), win32::RT_DIALOG); // the alert
#pragma once

#include "platform/win32/Dialogs.h"

#include <cstdint>

namespace qx {

void ensureModuleResources();

// The dialog templates by id (1000 alert, 172 input, 173 Illustrator open, 300 to 302 file dialogs); null for
// another id.
const win32::DialogTemplate* moduleDialogTemplate(int32_t id);

// Cursor and icon resources are packed bitmaps of this size; the cursor's hot spot is recorded beside it.
inline constexpr int32_t kCursorSize = 32;
inline constexpr int32_t kIconSize = 32;
inline constexpr int32_t kDropperCursorId = 208;
inline constexpr int32_t kClassIconResourceId = 209;

} // namespace qx
