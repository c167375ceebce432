// Module resources and global memory of the window layer.
//
// Resources live in one process-wide table keyed by (type, name), as a module's resource section is: bitmap 208 and
// cursor 208 are different resources. The module's resource library fills the table once at start-up; FindResourceA,
// LoadResource and LockResource then read it as the Win32 calls do. A resource may be registered with a maker that
// produces its bytes the first time it is loaded, so artwork that is drawn (not stored) costs nothing until used.
//
//     std::vector<uint8_t> drawSkin();                               // the module's: the bitmap as a packed DIB
//     win32::registerResource(win32::RT_BITMAP, 102, [] { return drawSkin(); });
//     HRSRC r = win32::FindResourceA(module, win32::MAKEINTRESOURCEA(102), win32::RT_BITMAP);
//     const void* dib = win32::LockResource(win32::LoadResource(module, r)); // packed DIB
//
// Resources are the module's, not the desktop's: resetDesktop() keeps them. Any module handle finds them (there is one
// module). Dialog templates are kept as DialogTemplate records (Dialogs.h), not as packed binary templates.
//
// Global memory (GlobalAlloc and its relatives) hands out movable blocks by handle; a lock answers their address.
#pragma once

#include "platform/win32/Constants.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace win32 {

struct HRSRC__;
using HRSRC = HRSRC__*;

// Resource types, as the integer names MAKEINTRESOURCE gives them.
inline const LPCSTR RT_CURSOR = reinterpret_cast<LPCSTR>(uintptr_t{1});
inline const LPCSTR RT_BITMAP = reinterpret_cast<LPCSTR>(uintptr_t{2});
inline const LPCSTR RT_ICON = reinterpret_cast<LPCSTR>(uintptr_t{3});
inline const LPCSTR RT_DIALOG = reinterpret_cast<LPCSTR>(uintptr_t{5});
inline const LPCSTR RT_GROUP_CURSOR = reinterpret_cast<LPCSTR>(uintptr_t{12});
inline const LPCSTR RT_GROUP_ICON = reinterpret_cast<LPCSTR>(uintptr_t{14});

using ResourceMaker = std::function<std::vector<uint8_t>()>;

// Registers (or replaces) a resource of an integer type and id. Bytes are copied; a maker runs at the first load.
void registerResource(LPCSTR type, WORD id, std::vector<uint8_t> bytes);
void registerResource(LPCSTR type, WORD id, ResourceMaker maker);
// Registers a resource whose data is a record that lives as long as the process (a dialog template).
void registerResourceRecord(LPCSTR type, WORD id, const void* record, DWORD size);
bool hasResource(LPCSTR type, WORD id);
void clearResources(); // tests only: the module's table is empty again

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type); // null and ERROR_RESOURCE_NAME_NOT_FOUND if absent
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource); // resources stay loaded with the module; freeing twice is harmless

// Global memory.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL memory, size_t bytes, UINT flags);
size_t GlobalSize(HGLOBAL memory);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);  // FALSE once the lock count reaches 0, as on Windows
HGLOBAL GlobalFree(HGLOBAL memory); // null on success
int globalBlockCount();             // live blocks (tests check that nothing leaks)

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

} // namespace win32
