// The catalogue of interface texts: menu items, labels, popup entries and prompts of the Set-Up side, each asked for
// by a small id (45 is "Views...") instead of being written into the window that shows it.
//
//     std::shared_ptr<void> texts = installUIStrings();   // an application holds this while it lives
//     menu.addItem(uiString(45));                          // use the text at once; do not keep the pointer
//
// One ktStringTable serves the whole process. Every application holds a share of it; it is built and made the provider
// by the first installation and freed with the last holder, so a lookup never reaches a freed table, also when the
// application that installed it goes while others live on. Host thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace qx {

// A share of the process-wide catalogue; the texts are served while any share lives. Raises the allocation failure.
std::shared_ptr<void> installUIStrings();

// The text of id, valid while a share of the catalogue lives; null before any installation, after the last share is
// gone, and for an id without text.
const char* uiString(int32_t id);

// The entries of the live catalogue (0 when there is none).
int32_t uiStringCount();

} // namespace qx
