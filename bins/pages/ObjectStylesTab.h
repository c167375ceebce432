// ObjectStylesTab: the page of the Set-Up window that shows the object-style bin five rows at a time (a dock with
// the style's picture, its name, its description, and on the dock a marker while the style has changed since its
// picture was taken) and answers the window's object-style bin menu: save the current object's style, apply it to
// the selection, give the selection styles of their own, duplicate, select the unused, delete, and load, append and
// save libraries.
//
//     auto* tab = new ObjectStylesTab(rect, mainWindow);   // registers itself as the window's object-styles tab
//     tab->doBinCommand(kSaveItem);                        // the menu's item value
//
// The tab owns its controls; the bin belongs to the object-style manager.
#pragma once

#include "bins/pages/StyleRowsTab.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qx {

class ApplicationPort;
class ktPictureButton;

class ObjectStylesTab : public StyleRowsTab {
public:
    static constexpr int32_t kScrollBarId = 11200, kFirstDockId = 11210, kFirstNameId = 11220,
                             kFirstDescriptionId = 11230, kFirstMarkerId = 11240;
    // The marker's pictures: out of date, and pressed.
    static constexpr int32_t kMarkerPicture = 320, kMarkerPressedPicture = 321;
    // The object-style bin menu's items.
    static constexpr int32_t kSaveItem = 10309, kApplyItem = 10310, kRemoveItem = 10311, kDuplicateItem = 10312,
                             kSelectUnusedItem = 10313, kDeleteItem = 10314, kLoadItem = 10316, kAppendItem = 10317,
                             kSaveBinItem = 10318, kClearBinItem = 10319;
    static constexpr int32_t kLibraryFiles = 6;
    static constexpr int32_t kKeepUsedPrompt = 166;
    static constexpr const char* kOpenPrompt = "Select Object Style Library";
    static constexpr const char* kSavePrompt = "Save Object Styles Library";
    static constexpr const char* kUnreadableLibrary = "The object style library could not be read.";
    static constexpr const char* kUnsavedLibrary = "The object style library could not be saved.";

    ObjectStylesTab(const ktRect& rect, ktWindow* parent);
    ~ObjectStylesTab() override;

    void refresh(bool redraw) { refreshRows(redraw); }
    // The row showing the swatch shows its marker while the swatch needs an update, else hides it.
    void updateMarker(QuendBinItem* swatch) override;
    void updateRow(QuendBinItem* swatch) { updateMarker(swatch); }
    void doBinCommand(int32_t item);
    void doBinCommand(ktEvent& e);

    ktPictureButton* marker(int32_t row) const;

protected:
    void buildRow(int32_t row) override;
    StyleBin* bin() const override;
    std::string descriptionOf(QuendBinItem* swatch) const override;
    void setDescriptionOf(QuendBinItem* swatch, const std::string& text) override;
    void showRowExtras(int32_t row, QuendBinItem* swatch) override;
    bool onRowExtra(int32_t id) override;

private:
    void loadLibrary(bool replace);
    void saveBin();
    // Deletes the unused swatches and closes the gaps from the top.
    void keepOnlyUsed();

    std::array<std::unique_ptr<ktPictureButton>, kRows> markers_;
    const ApplicationPort* application_;
};

} // namespace qx
