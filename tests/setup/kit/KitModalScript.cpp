/*
 * Plays the user in tests: answers are scripted in advance and handed out in order when a dialog
 * appears. There are two scripts. Requests through the UiServices interface are matched against
 * steps_, while real modal windows are answered by handlers queued in the win32 driver, with
 * driverNames_ holding a readable name for each. The object installs itself as the UI services for
 * its lifetime, and whatever is still unused at its destruction fails the test.
 */
#include "tests/setup/kit/KitModalScript.h"

#include "kt/window/ModalLoop.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qx::kit {

namespace driver = win32::driver;

namespace {

// The numbers have to agree with the values of Kind, which name() casts to int32_t. Anything other
// than 0 and 1 reads as a save dialog.
const char* kindName(int32_t kind) {
    switch (kind) {
    case 0:
        return "message box";
    case 1:
        return "open dialog";
    default:
        return "save dialog";
    }
}

} // namespace

// The name used in failure messages. An open step titled Load with row 2 reads: open dialog "Load"
// of row 2. Message boxes have no row, so none is printed.
std::string KitModalScript::Step::name() const {
    std::string n = std::string(kindName(static_cast<int32_t>(kind))) + " \"" + text + "\"";
    if (kind != Kind::MessageBox) n += " of row " + std::to_string(fileType);
    return n;
}

KitModalScript::KitModalScript() {
    setUiServices(this);
}

KitModalScript::~KitModalScript() {
    setUiServices(nullptr);
    // Each unused answer is added as a non-fatal failure, so all of them are listed and not just
    // the first.
    for (const std::string& name : leftovers()) ADD_FAILURE() << "scripted answer not used: " << name;
}

void KitModalScript::alert(int32_t button, const std::string& textPart) {
    // Each queued modal answer needs exactly one name here, pushed in the same order, because
    // leftovers() matches the two by position.
    driverNames_.push_back("alert " + std::to_string(button) + (textPart.empty() ? "" : " \"" + textPart + "\""));
    driver::expectModal(driver::ModalKind::Dialog, [button, textPart](const driver::ModalEntry& entry) {
        // The alert's message is the text of its message control; a modal without one is named by its entry.
        std::string message = entry.name;
        char text[512] = {};
        if (entry.window != nullptr && win32::GetDlgItemTextA(entry.window, kAlertMessageId, text, sizeof text) > 0)
            message = text;
        // An empty textPart accepts any alert. On a mismatch the failure is recorded first.
        if (!textPart.empty() && message.find(textPart) == std::string::npos)
            driver::fail("alert \"" + message + "\" where one with \"" + textPart + "\" was scripted");
        // The third button has its own control id; the first two are 1 and 2.
        return static_cast<win32::LONG_PTR>(button == 3 ? kAlertButton3Id : button);
    });
}

namespace {

// The input dialog's controls: its prompt and its field.
constexpr int kInputPromptId = 1004;
// This control also serves as the test for the dialog's type: a modal without it is not taken for
// an input dialog.
constexpr int kInputFieldId = 1003;

// Checks that the modal is an input dialog whose prompt holds promptPart; fails by name otherwise.
bool checkInput(const driver::ModalEntry& entry, const std::string& promptPart) {
    char prompt[512] = {};
    const bool isInput = entry.window != nullptr && win32::GetDlgItem(entry.window, kInputFieldId) != nullptr;
    if (isInput) (void)win32::GetDlgItemTextA(entry.window, kInputPromptId, prompt, sizeof prompt);
    // An empty promptPart is found in every prompt, so it accepts any input dialog. The isInput
    // test is still needed, as prompt stays empty for other modals and would match too.
    if (!isInput || std::string(prompt).find(promptPart) == std::string::npos) {
        // An input dialog is reported by its prompt, any other modal by the name of its entry.
        driver::fail("dialog \"" + (isInput ? std::string(prompt) : entry.name) + "\" where an input dialog asking \"" +
                     promptPart + "\" was scripted");
        return false;
    }
    return true;
}

} // namespace

void KitModalScript::inputText(const std::string& promptPart, const std::string& text) {
    driverNames_.push_back("input \"" + promptPart + "\"");
    driver::expectModal(driver::ModalKind::Dialog, [promptPart, text](const driver::ModalEntry& entry) {
        // A wrong dialog is cancelled, so the text is never put into a window the script did not
        // mean.
        if (!checkInput(entry, promptPart)) return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
        win32::SetDlgItemTextA(entry.window, kInputFieldId, text.c_str());
        return static_cast<win32::LONG_PTR>(win32::IDOK);
    });
}

void KitModalScript::cancelInput(const std::string& promptPart) {
    driverNames_.push_back("input \"" + promptPart + "\" (cancel)");
    driver::expectModal(driver::ModalKind::Dialog, [promptPart](const driver::ModalEntry& entry) {
        (void)checkInput(entry, promptPart);
        // The answer is Cancel whether or not the prompt matched; the check only adds the failure.
        return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
    });
}

// The components are captured by value, since the handler runs later, when the chooser opens.
void KitModalScript::colour(uint8_t red, uint8_t green, uint8_t blue) {
    driverNames_.push_back("colour chooser");
    driver::expectModal(driver::ModalKind::ColorChooser, [red, green, blue](const driver::ModalEntry& entry) {
        auto* record = static_cast<win32::CHOOSECOLORA*>(entry.data);
        if (record == nullptr) {
            driver::fail("colour chooser without its record");
            return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
        }
        // While the chooser runs its record holds the colour shown as chosen: writing it there picks the colour.
        record->rgbResult = win32::RGB(red, green, blue);
        return static_cast<win32::LONG_PTR>(win32::IDOK);
    });
}

void KitModalScript::cancelColour() {
    driverNames_.push_back("colour chooser (cancel)");
    driver::expectModal(driver::ModalKind::ColorChooser,
                        [](const driver::ModalEntry&) { return static_cast<win32::LONG_PTR>(win32::IDCANCEL); });
}

namespace {

// The text of the file-type row a dialog opens on (its 1-based filter index; 0 is the first row).
std::string openingRow(const win32::OPENFILENAMEA* ofn) {
    // The filter index counts from 1, with 0 meaning the first row too. Index 2 gives rows[1], and
    // index 4 in a list of three rows gives "(no row 4)", a text that then appears in the failure
    // message.
    if (ofn == nullptr) return "(no record)";
    const std::vector<win32::FileFilter> rows = win32::parseFileFilter(ofn->lpstrFilter);
    const size_t index = ofn->nFilterIndex == 0 ? 0 : ofn->nFilterIndex - 1;
    return index < rows.size() ? rows[index].name : "(no row " + std::to_string(ofn->nFilterIndex) + ")";
}

// The title must match exactly, unlike the partial texts of alerts and prompts. An empty row
// leaves the opening row unchecked, which is how illustratorDialog calls it.
bool checkFileDialog(const driver::ModalEntry& entry, const std::string& title, const std::string& row) {
    if (entry.name != title) {
        driver::fail("file dialog \"" + entry.name + "\" where \"" + title + "\" was scripted");
        return false;
    }
    if (row.empty()) return true;
    const std::string opening = openingRow(static_cast<const win32::OPENFILENAMEA*>(entry.data));
    if (opening != row) {
        driver::fail("file dialog \"" + title + "\" opens on row \"" + opening + "\" where \"" + row +
                     "\" was scripted");
        return false;
    }
    return true;
}

// The button message that answers a check box's state, and the state of a checked one.
constexpr win32::UINT kButtonGetCheck = 0x00F0;
constexpr win32::LRESULT kButtonChecked = 1;

// Carries the wanted id into the enumeration callback and the window found back out, through the
// callback's single LPARAM.
struct ControlSearch {
    int32_t id;
    win32::HWND found;
};

// TRUE lets the enumeration go on and FALSE ends it, so the first control with the id is kept.
// Without a match found stays null, which the caller tests.
win32::BOOL findControl(win32::HWND hwnd, win32::LPARAM data) {
    auto* search = reinterpret_cast<ControlSearch*>(data);
    if (win32::GetDlgCtrlID(hwnd) != search->id) return win32::TRUE;
    search->found = hwnd;
    return win32::FALSE;
}

} // namespace

void KitModalScript::illustratorDialog(const std::string& title, const std::string& path,
                                       std::vector<std::pair<int32_t, bool>> options) {
    driverNames_.push_back("Illustrator dialog \"" + title + "\"");
    driver::expectModal(driver::ModalKind::FileDialog, [title, path, options](const driver::ModalEntry& entry) {
        if (!checkFileDialog(entry, title, {})) return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
        // Input is routed when it is queued: the path goes to the name field, which has the focus, the clicks to
        // the boxes, and Enter to the name field again, which still has the focus when Enter is queued.
        driver::typeText(path);
        for (const auto& [id, on] : options) {
            ControlSearch search{id, nullptr};
            win32::EnumChildWindows(entry.window, findControl, reinterpret_cast<win32::LPARAM>(&search));
            // A box that exists but is hidden counts as missing, since a user could not click it
            // either.
            if (search.found == nullptr || !win32::IsWindowVisible(search.found)) {
                driver::fail("Illustrator dialog \"" + title + "\" shows no option " + std::to_string(id));
                return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
            }
            const bool checked = win32::SendMessageA(search.found, kButtonGetCheck, 0, 0) == kButtonChecked;
            // A click toggles the box, so it is sent only when the state differs from the wanted
            // one. A box already checked and wanted on is left alone; clicking it would turn it
            // off.
            if (checked != on) driver::clickClient(search.found, 2, 2);
        }
        driver::keyPress(win32::VK_RETURN);
        // Zero is not a button id: the dialog is left to end through the input queued above.
        return static_cast<win32::LONG_PTR>(0);
    });
}

void KitModalScript::fileDialog(const std::string& title, const std::string& row, const std::string& path) {
    driverNames_.push_back("file dialog \"" + title + "\"");
    driver::expectModal(driver::ModalKind::FileDialog, [title, row, path](const driver::ModalEntry& entry) {
        if (!checkFileDialog(entry, title, row)) return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
        // The name field has the focus with its text selected: typing replaces it, Enter confirms.
        driver::typeText(path + "\r");
        return static_cast<win32::LONG_PTR>(0);
    });
}

void KitModalScript::cancelFileDialog(const std::string& title, const std::string& row) {
    driverNames_.push_back("file dialog \"" + title + "\" (cancel)");
    driver::expectModal(driver::ModalKind::FileDialog, [title, row](const driver::ModalEntry& entry) {
        (void)checkFileDialog(entry, title, row);
        return static_cast<win32::LONG_PTR>(win32::IDCANCEL);
    });
}

void KitModalScript::messageBox(const std::string& text) {
    // Row 0 is only a filler here: take() does not compare rows for message boxes.
    steps_.push_back({Kind::MessageBox, text, 0, false, {}});
}

void KitModalScript::openFile(const std::string& title, int32_t fileType, const std::string& path) {
    steps_.push_back({Kind::Open, title, fileType, false, path});
}

void KitModalScript::saveFile(const std::string& title, int32_t fileType, const std::string& path) {
    steps_.push_back({Kind::Save, title, fileType, false, path});
}

void KitModalScript::cancelFile(const std::string& title, int32_t fileType) {
    // Queued as an open step, but take() lets a cancelled one answer a save dialog as well, so one
    // call covers both kinds.
    steps_.push_back({Kind::Open, title, fileType, true, {}});
}

// Names the unused answers of both scripts and empties the lists, so a test may call it early and
// the destructor will not report the same answers again.
std::vector<std::string> KitModalScript::leftovers() {
    std::vector<std::string> names;
    for (const Step& s : steps_) names.push_back(s.name());
    steps_.clear();
    // The driver's script is consumed from its front: the last scriptStepsLeft() answers are the unused ones.
    const int left = driver::scriptStepsLeft();
    // With five names and two steps left, used is 3 and the names at 3 and 4 are reported. The min
    // keeps the subtraction from wrapping when the driver has more steps left than there are names
    // here.
    const size_t used = driverNames_.size() - std::min(driverNames_.size(), static_cast<size_t>(left));
    for (size_t i = used; i < driverNames_.size(); ++i) names.push_back(driverNames_[i]);
    driverNames_.clear();
    return names;
}

// Only the front step is considered, so requests must come in the scripted order. A step is
// removed only when it matches; after a mismatch it stays at the front and will show up among the
// leftovers.
KitModalScript::Step KitModalScript::take(Kind kind, const std::string& text, int32_t fileType) {
    Step wanted{kind, text, fileType, false, {}};
    if (steps_.empty()) {
        driver::fail("unscripted " + wanted.name());
        return wanted;
    }
    Step next = steps_.front();
    // The cancel flag excuses a difference in kind only. Title and row must still agree.
    const bool cancelMatches = kind != Kind::MessageBox && next.cancel && next.kind == Kind::Open;
    if ((next.kind != kind && !cancelMatches) || next.text != text ||
        (kind != Kind::MessageBox && next.fileType != fileType)) {
        driver::fail(wanted.name() + " where " + next.name() + " was scripted");
        return wanted;
    }
    steps_.pop_front();
    return next;
}

void KitModalScript::showMessageBox(const char* text) {
    const std::string shown = text != nullptr ? text : "";
    // Recorded before the script is consulted, so the list of shown messages also holds those
    // nobody scripted. A null text counts as an empty one.
    shown_.push_back(shown);
    (void)take(Kind::MessageBox, shown, 0);
}

bool KitModalScript::fileAnswer(Kind kind, int32_t fileType, const char* title, char* path) {
    const Step step = take(kind, title != nullptr ? title : "", fileType);
    // Cancelling returns before anything is written, so the caller's path keeps its old content,
    // as with a real cancelled dialog.
    if (step.cancel || step.kind != kind) return false;
    // The extra 1 is for the terminator: a path of kPathSize - 1 characters just fits, one of
    // kPathSize is refused before the copy could run past the caller's buffer.
    if (step.path.size() + 1 > static_cast<size_t>(kPathSize)) {
        driver::fail("scripted path longer than a dialog answers: " + step.path);
        return false;
    }
    std::memcpy(path, step.path.c_str(), step.path.size() + 1);
    return true;
}

bool KitModalScript::openDialog(int32_t fileType, const char* title, char* path) {
    return fileAnswer(Kind::Open, fileType, title, path);
}

// The suggested file name is ignored; the answer is the scripted path alone.
bool KitModalScript::saveDialog(int32_t fileType, const char* title, const char*, char* path) {
    return fileAnswer(Kind::Save, fileType, title, path);
}

} // namespace qx::kit
