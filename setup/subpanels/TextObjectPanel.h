// TextObjectPanel: the shape tab's page for a text object, whose face (a ProfileT) is text set in a font file: the
// text itself, the font (a menu of the installed fonts; choosing any entry asks for the font file itself), the line
// spacing and letter spacing in percent and the alignment of the lines.
//
//     auto* text = new TextObjectPanel(shapeTab);   // at 1, 88, 156 x 132; lists the installed fonts afresh
//     text->loadFromProfile(face);                  // null disables the controls
//
// Every accepted change goes straight into the profile (which marks itself changed, so the object's mesh is built
// again) and the viewer is asked to redraw; no undo level is recorded. A leading or spacing out of range is refused
// with a message told once per refused text; a font file that cannot be read is reported and changes nothing.
#pragma once

#include "scene/core/Array.h"
#include "setup/subpanels/ObjectSubPanel.h"

#include <memory>

namespace qx {

class ktEditField;
class ktMenu;
class ktPictureButton;

// One entry of the installed font names.
struct FontNameEntry {
    static constexpr int32_t kSize = 256;
    char name[kSize];
};


class TextObjectPanel : public ObjectSubPanel {
public:
    static constexpr int32_t kTextField = 11181, kFontMenu = 11182, kLeadingField = 11183, kSpacingField = 11184,
                             kAlignLeft = 11185, kAlignCenter = 11186, kAlignRight = 11187;
    // The value of the first font item; item i has kFirstFontValue + i.
    static constexpr int32_t kFirstFontValue = 32000;
    // The file-type row "Font files" of the open dialog.
    static constexpr int32_t kFontFileType = 15;
    static constexpr int32_t kMaxLeading = 2000, kMinSpacing = -100, kMaxSpacing = 1000;

    // At the shape tab's place of the lower panels.
    // services: not owned; null uses the panel's own plain instance, which answers no selection.
    explicit TextObjectPanel(ktWindow* parent, ObjectPanelServices* services = nullptr);
    TextObjectPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services = nullptr);
    ~TextObjectPanel() override;

    bool onCommand(ktEvent& e) override;
    void showObject(SceneMember* object) override;
    void loadFromProfile(Profile* profile) override;
    void enableControls(bool on) override;
    // Fills fontNames from the system's font enumeration and the menu from it.
    void fillFontMenu();
    // The installed fonts' names as the menu was last filled, sorted byte-wise and each listed once.
    const Array<FontNameEntry>& fontNames() const { return fontNames_; }

    ktMenu* fontMenu() const { return fontMenu_.get(); }
    ktEditField* textField() const { return textField_.get(); }
    ktEditField* leadingField() const { return leadingField_.get(); }
    ktEditField* spacingField() const { return spacingField_.get(); }
    ktPictureButton* alignButton(int32_t justify) const;
    ktPictureButton* leadingIcon() const { return leadingIcon_.get(); }

private:
    void showJustification(int32_t justify);
    void chooseFont(class ProfileT& text);

    std::unique_ptr<ktEditField> textField_;
    std::unique_ptr<ktMenu> fontMenu_;
    std::unique_ptr<ktPictureButton> alignLeft_;
    std::unique_ptr<ktPictureButton> alignCenter_;
    std::unique_ptr<ktPictureButton> alignRight_;
    std::unique_ptr<ktEditField> spacingField_;
    std::unique_ptr<ktEditField> leadingField_;
    std::unique_ptr<ktPictureButton> leadingIcon_;
    Array<FontNameEntry> fontNames_;
    std::unique_ptr<ktPictureButton> spacingIcon_;
};

} // namespace qx
