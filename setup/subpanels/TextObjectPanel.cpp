/*
 * Shows and edits the text, font, leading, letter spacing and alignment of the current object's
 * ProfileT face. loadFromProfile fills the controls from the profile, and onCommand takes the
 * other direction: it fetches the face afresh from the selection, checks the input, changes the
 * profile and asks the viewer for a redraw. Texts written by the panel go through setFieldText, so
 * onCommand, which ignores everything while isBusy, does not take them for edits. The font list is
 * gathered once, at construction.
 */
#include "setup/subpanels/TextObjectPanel.h"

#include "kt/controls/TextNumbers.h"
#include "kt/controls/ktEditField.h"
#include "kt/controls/ktMenu.h"
#include "kt/controls/ktPictureButton.h"
#include "kt/files/ktFileSpec.h"
#include "kt/window/ModalLoop.h"
#include "platform/win32/Gdi.h"
#include "scene/core/ReadError.h"
#include "setup/viewer/ViewerController.h"
#include "shapes/text/ProfileT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr const char* kLeadingRange = "Text leading must be between 0 and 2000%.";
constexpr const char* kSpacingRange = "Letter spacing must be between -100% and 1000%.";
constexpr const char* kFontUnreadable = "The font file could not be read: ";
constexpr int32_t kFontNameGrowStep = 10;

ktRect box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return ktRect(left, top, left + width, top + height);
}

std::string decimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The last component of a path: after its last backslash (the stored names of other systems) or slash.
const char* lastComponent(const char* path) {
    const char* last = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') last = p + 1;
    return last;
}

// Text that leadingInt cannot read counts as 0, which is within both ranges and so is applied, not
// refused.
int32_t leadingNumber(const std::string& text) {
    int32_t value = 0;
    return leadingInt(text.c_str(), value) ? value : 0;
}

// Called once for each font that fillFontMenu enumerates; lParam carries the array to fill. The
// system passes an extended record behind the LOGFONTA pointer, which is why the cast reaches the
// full name. Returning 1 keeps the enumeration going; 0 would end it.
int appendFontName(const win32::LOGFONTA* font, const win32::TEXTMETRICA*, win32::DWORD, win32::LPARAM lParam) {
    auto* names = reinterpret_cast<Array<FontNameEntry>*>(lParam);
    const auto* record = reinterpret_cast<const win32::ENUMLOGFONTEXA*>(font);
    FontNameEntry entry{};
    // The record's full name holds at most 63 characters.
    const size_t length = strnlen(reinterpret_cast<const char*>(record->elfFullName), win32::LF_FULLFACESIZE - 1);
    std::memcpy(entry.name, record->elfFullName, length);
    entry.name[length] = '\0';
    names->append(entry);
    return 1;
}

void setEnabled(ktEditField* field, bool on) {
    on ? field->enable() : field->disable();
}

void setEnabled(ktControl* control, bool on) {
    on ? control->enable() : control->disable();
}

} // namespace

TextObjectPanel::TextObjectPanel(ktWindow* parent, ObjectPanelServices* services)
    : TextObjectPanel(ktRect(kLowerLeft, kLowerTop, kLowerLeft + kLowerWidth, kLowerTop + kLowerHeight), parent,
                      services) {}

TextObjectPanel::TextObjectPanel(const ktRect& rect, ktWindow* parent, ObjectPanelServices* services)
    : ObjectSubPanel(rect, parent, services), fontNames_(0, kFontNameGrowStep) {
    // The panel's own window comes first, since it is the parent of the controls made below.
    create();
    fontMenu_ = std::make_unique<ktMenu>(box(11, 5, 143, 17), this, kFontMenu, false, false, false);
    fillFontMenu();
    fontMenu_->setFocusOnClick(true);
    textField_ = std::make_unique<ktEditField>(box(11, 28, 143, 46), this, kTextField, false, true, false, false, 0);
    textField_->setMaxLines(2);
    leadingField_ =
        std::make_unique<ktEditField>(box(31, 105, 38, 16), this, kLeadingField, false, false, false, false, 0);
    spacingField_ =
        std::make_unique<ktEditField>(box(116, 105, 38, 16), this, kSpacingField, true, false, false, false, 0);
    alignLeft_ = std::make_unique<ktPictureButton>(box(11, 82, 25, 13), this, kAlignLeft, 0);
    alignLeft_->setNormalPicture(346);
    alignLeft_->setOnPicture(345);
    alignCenter_ = std::make_unique<ktPictureButton>(box(70, 82, 25, 13), this, kAlignCenter, 0);
    alignCenter_->setNormalPicture(344);
    alignCenter_->setOnPicture(343);
    alignRight_ = std::make_unique<ktPictureButton>(box(129, 82, 25, 13), this, kAlignRight, 0);
    alignRight_->setNormalPicture(342);
    alignRight_->setOnPicture(341);
    // The two icons are mere pictures: they have id 0, stay disabled, and need the same picture
    // for the disabled state to remain visible. enableControls leaves them out so that they never
    // become clickable.
    leadingIcon_ = std::make_unique<ktPictureButton>(box(12, 105, 12, 17), this, 0, 0);
    leadingIcon_->setNormalPicture(348);
    leadingIcon_->setDisabledPicture(348);
    leadingIcon_->disable();
    spacingIcon_ = std::make_unique<ktPictureButton>(box(96, 109, 13, 11), this, 0, 0);
    spacingIcon_->setNormalPicture(347);
    spacingIcon_->setDisabledPicture(347);
    spacingIcon_->disable();
}

TextObjectPanel::~TextObjectPanel() {
    fontMenu_.reset();
    textField_.reset();
    leadingField_.reset();
    spacingField_.reset();
    alignLeft_.reset();
    alignCenter_.reset();
    alignRight_.reset();
    leadingIcon_.reset();
    spacingIcon_.reset();
}

ktPictureButton* TextObjectPanel::alignButton(int32_t justify) const {
    switch (justify) {
    case ProfileT::kJustifyLeft:
        return alignLeft_.get();
    case ProfileT::kJustifyRight:
        return alignRight_.get();
    // A value that is neither left nor right shows as centred.
    default:
        return alignCenter_.get();
    }
}

void TextObjectPanel::fillFontMenu() {
    Array<FontNameEntry>& names = fontNames_;
    names.setCount(0);
    win32::LOGFONTA wanted{};
    // DEFAULT_CHARSET asks for all character sets, so one font can be reported several times; the
    // duplicates go after sorting.
    wanted.lfCharSet = static_cast<win32::BYTE>(win32::DEFAULT_CHARSET);
    win32::HDC screen = win32::GetDC(nullptr);
    // The answer is the last callback's; the names are what was gathered.
    (void)win32::EnumFontFamiliesExA(screen, &wanted, &appendFontName, reinterpret_cast<win32::LPARAM>(&names), 0);
    win32::ReleaseDC(nullptr, screen);
    if (names.count() > 0) {
        // Byte-wise, so upper-case names come before lower-case ones; sorted, a name reported for several character
        // sets stands next to itself.
        std::sort(names.begin(), names.end(),
                  [](const FontNameEntry& a, const FontNameEntry& b) { return std::strcmp(a.name, b.name) < 0; });
        // kept counts the distinct names at the front. With Arial, Arial, Courier the second Arial
        // is skipped, Courier moves to index 1 and kept ends at 2. The first name always stays, so
        // the list must not be empty here.
        int32_t kept = 1;
        for (int32_t i = 1; i < names.count(); ++i) {
            if (std::strcmp(names[i].name, names[kept - 1].name) != 0) names[kept++] = names[i];
        }
        names.setCount(kept);
    }
    if (names.count() != names.capacity()) names.setCapacity(names.count());
    // The item's value is its index in fontNames_ plus kFirstFontValue.
    for (int32_t i = 0; i < names.count(); ++i) fontMenu_->appendItem(names[i].name, kFirstFontValue + i);
}

// Nothing to do for the object itself: what this panel shows belongs to the face, which arrives
// through loadFromProfile.
void TextObjectPanel::showObject(SceneMember*) {}

void TextObjectPanel::loadFromProfile(Profile* profile) {
    // Any other face, or none, disables the controls but leaves their last texts in place.
    if (profile == nullptr || std::strcmp(profile->className(), "ProfileT") != 0) {
        enableControls(false);
        return;
    }
    auto* text = static_cast<ProfileT*>(profile);
    enableControls(true);
    // Another profile may now be shown, so a number refused before must be reported again if it is
    // typed again.
    accept(kLeadingField);
    accept(kSpacingField);
    setFieldText(textField_.get(), text->text() != nullptr ? text->text() : "");
    const char* fontName = text->fontName() != nullptr ? text->fontName() : "";
    fontMenu_->selectItemByText(fontName);
    // Index 0 after the selection is treated as no match in the menu, as for a font loaded from a
    // file. The label then shows only the file's name: fonts/Demo.ttf appears as Demo.ttf.
    if (fontMenu_->currentIndex() == 0) fontMenu_->setLabel(lastComponent(fontName), true);
    double leading = 0, tracking = 0;
    // The profile holds both as fractions and the fields show percent: a leading of 1.5 reads 150.
    text->getLayout(&leading, &tracking);
    setFieldText(leadingField_.get(), decimal(static_cast<int32_t>(leading * 100.0)));
    setFieldText(spacingField_.get(), decimal(static_cast<int32_t>(tracking * 100.0)));
    showJustification(text->justify());
}

void TextObjectPanel::enableControls(bool on) {
    setEnabled(textField_.get(), on);
    setEnabled(leadingField_.get(), on);
    setEnabled(spacingField_.get(), on);
    setEnabled(fontMenu_.get(), on);
    setEnabled(alignLeft_.get(), on);
    setEnabled(alignCenter_.get(), on);
    setEnabled(alignRight_.get(), on);
}

void TextObjectPanel::showJustification(int32_t justify) {
    // Exactly one of the three buttons ends up on, whatever the value.
    ktPictureButton* on = alignButton(justify);
    for (ktPictureButton* button : {alignLeft_.get(), alignCenter_.get(), alignRight_.get()}) {
        if (button == on)
            button->setOn();
        else
            button->setOff();
    }
}

void TextObjectPanel::chooseFont(ProfileT& text) {
    ktFileSpec spec(false);
    const int32_t types[] = {kFontFileType};
    // A cancelled dialog leaves both the profile and the menu label alone.
    if (!spec.openDialog(1, types, "Select Font File")) return;
    ReadError why;
    if (text.setFont(spec.path(), 0, &why) != 0) {
        // The profile keeps its font, and the menu the title of that font. The reader's own words say what is wrong.
        refuse(kFontMenu, spec.path(), (std::string(kFontUnreadable) + spec.name() + "\r" + why.reason()).c_str());
        // Clears the refusal just recorded, so choosing the same unreadable file again brings the
        // message again.
        accept(kFontMenu);
        return;
    }
    fontMenu_->setLabel(spec.name(), true);
}

bool TextObjectPanel::onCommand(ktEvent& e) {
    if (isBusy()) return false;
    // currentFace has compared the class name, so the cast holds; it gives null for an object that
    // is not extruded or has another kind of face.
    auto* text = static_cast<ProfileT*>(currentFace("ProfileT"));
    if (text == nullptr) return false;
    // setLayout takes leading and spacing together, so the present pair is read first and the half
    // that was not edited is passed back unchanged.
    double leading = 0, tracking = 0;
    text->getLayout(&leading, &tracking);
    switch (e.id) {
    case kTextField: {
        if (e.value != 1) return false;
        // The whole text: a text longer than the field hands out must survive a commit that did not change it.
        const std::string typed = fieldText(textField_.get());
        if (text->text() != nullptr && typed == text->text()) return false;
        text->setText(typed.c_str());
        break;
    }
    case kFontMenu:
        chooseFont(*text);
        break;
    case kLeadingField: {
        const std::string typed = fieldText(leadingField_.get());
        const int32_t n = leadingNumber(typed);
        // A refused number leaves the profile as it was, and the typed text stays in the field for
        // correction.
        if (n < 0 || n > kMaxLeading) {
            refuse(kLeadingField, typed, kLeadingRange);
            return false;
        }
        accept(kLeadingField);
        // A number equal to the profile's own stops here, so merely leaving the field causes
        // neither a change nor a redraw.
        if (n * 0.01 == leading) return false;
        text->setLayout(n * 0.01, tracking);
        break;
    }
    case kSpacingField: {
        const std::string typed = fieldText(spacingField_.get());
        const int32_t n = leadingNumber(typed);
        // Negative spacing is allowed here, unlike leading: -50 passes and is stored as -0.5.
        if (n < kMinSpacing || n > kMaxSpacing) {
            refuse(kSpacingField, typed, kSpacingRange);
            return false;
        }
        accept(kSpacingField);
        if (n * 0.01 == tracking) return false;
        text->setLayout(leading, n * 0.01);
        break;
    }
    case kAlignLeft:
    case kAlignCenter:
    case kAlignRight: {
        // The three button ids must stay consecutive and in the order of the profile's justify
        // values, because the difference is stored directly.
        const int32_t justify = e.id - kAlignLeft;
        text->setJustify(static_cast<int16_t>(justify));
        showJustification(justify);
        break;
    }
    default:
        return false;
    }
    // Refused numbers and unchanged text or numbers have already returned, so they cost no redraw.
    // Without a current viewer controller the change stands and only the redraw is left out.
    if (ViewerController* controller = currentViewerController()) controller->requestRedraw();
    return false;
}

} // namespace qx
