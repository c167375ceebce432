// LightingStylesTab: the page of the Set-Up window that shows the lighting-style bin five rows at a time (a dock
// with the style's picture, its name and its description) and answers the window's lighting-style bin menu: save the
// current lights as a new style, apply, duplicate, delete, and load, append and save libraries.
//
//     auto* tab = new LightingStylesTab(rect, mainWindow);   // registers itself as the window's lighting-style tab
//     tab->doBinCommand(kSaveItem);                          // the menu's item value
//
// The tab owns its controls; the bin belongs to the lighting-style manager.
#pragma once

#include "bins/pages/StyleRowsTab.h"

#include <cstdint>

namespace qx {

class ApplicationPort;

class LightingStylesTab : public StyleRowsTab {
public:
    static constexpr int32_t kScrollBarId = 11300, kFirstDockId = 11310, kFirstNameId = 11320,
                             kFirstDescriptionId = 11330;
    // The lighting-style bin menu's items.
    static constexpr int32_t kSaveItem = 10309, kApplyItem = 10310, kDuplicateItem = 10312, kDeleteItem = 10314,
                             kLoadItem = 10316, kAppendItem = 10317, kSaveBinItem = 10318, kClearBinItem = 10319;
    static constexpr int32_t kLibraryFiles = 8;
    static constexpr const char* kOpenPrompt = "Select Lighting Styles Library";
    static constexpr const char* kSavePrompt = "Save Lighting Styles Library";
    static constexpr const char* kUnreadableLibrary = "The lighting style library could not be read.";
    static constexpr const char* kUnsavedLibrary = "The lighting style library could not be saved.";

    LightingStylesTab(const ktRect& rect, ktWindow* parent);
    ~LightingStylesTab() override;

    // Also refreshes the rows (the name the document's requests and the manager use).
    void refreshBin(bool redraw) { refreshRows(redraw); }
    void doBinCommand(int32_t item);
    void doBinCommand(ktEvent& e);

protected:
    StyleBin* bin() const override;
    std::string descriptionOf(QuendBinItem* swatch) const override;
    void setDescriptionOf(QuendBinItem* swatch, const std::string& text) override;

private:
    void loadLibrary(bool replace);
    void saveBin();

    const ApplicationPort* application_;
};

} // namespace qx
