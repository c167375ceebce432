#include "kt/controls/ktEditField.h"

#include "kt/controls/TextNumbers.h"
#include "platform/win32/Constants.h"
#include "platform/win32/Edit.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <cstdio>
#include <cstring>

namespace qx {

using namespace win32;

namespace {

constexpr WPARAM kEnter = 13;
constexpr WPARAM kBackspace = 8;
constexpr WPARAM kCtrlC = 3;
constexpr WPARAM kCtrlX = 24;
constexpr WPARAM kCtrlV = 22;
// Bit 24 of a key message's lParam marks the Enter key of the numeric keypad.
constexpr LPARAM kKeypadBit = 0x01000000;

ktEditField* fieldOf(HWND hwnd) {
    ktWindow* window = windowOf(hwnd);
    if (!window) return nullptr;
    char name[32];
    window->typeName(name);
    return std::strcmp(name, "ktEditField") == 0 ? static_cast<ktEditField*>(window) : nullptr;
}

bool numericCharacter(WPARAM c) {
    return (c >= '0' && c <= '9') || c == kBackspace || c == '.' || c == '-';
}

} // namespace

ktEditField::ktEditField(const ktRect& rect, ktWindow* parent, int32_t id, bool numericOnly, bool multiline,
                         bool extraFlag, bool upperCase, int32_t)
    : ktWindow(rect, parent, nullptr, true, false, false) {
    ktEditField::init();
    numericOnly_ = numericOnly;
    multiline_ = multiline;
    extraFlag_ = extraFlag;
    upperCase_ = upperCase;
    setId(id);
    create();
    subclass();
    font_ = CreateFontA(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        ANTIALIASED_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    if (hwnd_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

ktEditField::~ktEditField() {
    // The native field's own procedure goes back before the base destroys the window, so that the field frees what
    // it holds; a window whose procedure is still ours would drop its WM_DESTROY.
    unsubclass();
    if (hwnd_) {
        SetPropA(hwnd_, kWindowProperty, nullptr);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    if (font_) DeleteObject(font_);
}

void ktEditField::typeName(char* buffer) const {
    std::strcpy(buffer, "ktEditField");
}

void ktEditField::activate() {
    SetFocus(hwnd_);
}

bool ktEditField::onKeyDown(ktEvent&) {
    return true;
}

DWORD ktEditField::exStyle() const {
    return WS_EX_CLIENTEDGE;
}

DWORD ktEditField::style() const {
    // No automatic horizontal scroll: a single-line field takes no more text than its width shows.
    DWORD s = WS_CHILD | WS_VISIBLE;
    if (multiline_) s |= ES_MULTILINE;
    return s;
}

void ktEditField::className(char* buffer) const {
    std::strcpy(buffer, "EDIT");
}

void ktEditField::init() {
    // The window's own fields were set by its constructor; only the field's are reset here.
    numericOnly_ = false;
    multiline_ = false;
}

void ktEditField::setText(const char* text) {
    SendMessageA(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void ktEditField::setInt(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    setText(text);
}

void ktEditField::setFloat(double value) {
    // A double printed with "%f" can run to 300 digits and more.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    setText(text);
}

void ktEditField::getText(char* out) {
    out[0] = '\0';
    SendMessageA(hwnd_, WM_GETTEXT, kTextLimit + 1, reinterpret_cast<LPARAM>(out));
    out[kTextLimit] = '\0';
}

int32_t ktEditField::getInt() {
    char text[kTextLimit + 1];
    getText(text);
    int32_t value = 0;
    return leadingInt(text, value) ? value : 0;
}

double ktEditField::getFloat() {
    char text[kTextLimit + 1];
    getText(text);
    double value = 0.0;
    return leadingDouble(text, value) ? value : 0.0;
}

void ktEditField::notifyChanged() {
    if (ktWindow* p = parent()) p->sendCommand(id(), 0, kControlNotify);
}

void ktEditField::commit() {
    SetFocus(topWindow()->handle());
    if (ktWindow* p = parent()) p->sendCommand(id(), 1, kControlNotify);
}

void ktEditField::setMaxLines(int32_t n) {
    hasMaxLines_ = true;
    maxLines_ = n;
}

int32_t ktEditField::maxLines() {
    return hasMaxLines_ ? maxLines_ : 0;
}

void ktEditField::disable() {
    EnableWindow(hwnd_, FALSE);
}

void ktEditField::enable() {
    EnableWindow(hwnd_, TRUE);
}

void ktEditField::spare() {}

void ktEditField::notifyDone() {
    if (ktWindow* p = parent()) p->sendCommand(id(), 1, kControlNotify);
}

void ktEditField::subclass() {
    if (!hwnd_) return;
    oldWindowProc_ =
        reinterpret_cast<WNDPROC>(SetWindowLongA(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&editFieldProc)));
}

void ktEditField::unsubclass() {
    if (!hwnd_ || !oldWindowProc_) return;
    SetWindowLongA(hwnd_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(oldWindowProc_));
    oldWindowProc_ = nullptr;
}

LRESULT ktEditField::defaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!oldWindowProc_) return 0;
    return CallWindowProcA(oldWindowProc_, hwnd_, msg, wParam, lParam);
}

bool ktEditField::atLineLimit() {
    if (!hasMaxLines_) return false;
    char text[kTextLimit + 1];
    getText(text);
    int32_t breaks = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '\r') ++breaks;
    }
    return breaks >= maxLines_;
}

LRESULT editFieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ktEditField* field = fieldOf(hwnd);
    if (!field) return 0;
    switch (msg) {
    case WM_SETFOCUS:
        // Selected once the focus is in, so that a click into the field selects its whole text too.
        PostMessageA(hwnd, EM_SETSEL, 0, -1);
        return field->defaultProcessing(msg, wParam, lParam);
    case WM_KILLFOCUS:
        field->notifyDone();
        return field->defaultProcessing(msg, wParam, lParam);
    case WM_DESTROY:
        field->unsubclass();
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return field->defaultProcessing(msg, wParam, lParam);
    case WM_CHAR:
        break;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE) && field->handsDialogKeys()) {
            SendMessageA(field->topWindow()->handle(), WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        return field->defaultProcessing(msg, wParam, lParam);
    default:
        return field->defaultProcessing(msg, wParam, lParam);
    }

    WPARAM c = wParam;
    if (c == kEnter) {
        if ((lParam & kKeypadBit) != 0 || !field->isMultiline()) {
            // The top window is read first: what it does with the key may end the dialog that holds the field.
            HWND top = field->handsDialogKeys() ? field->topWindow()->handle() : nullptr;
            field->commit();
            if (top) SendMessageA(top, WM_KEYDOWN, static_cast<WPARAM>(VK_RETURN), lParam);
            return 0;
        }
        // A multi-line field at its line limit takes the line break without filters or notification.
        if (field->atLineLimit()) return field->defaultProcessing(msg, wParam, lParam);
    }
    if (c == kCtrlC || c == kCtrlX || c == kCtrlV) return field->defaultProcessing(msg, wParam, lParam);
    if (field->isNumericOnly() && !numericCharacter(c)) return 0;
    if (field->isUpperCase() && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    LRESULT answer = field->defaultProcessing(msg, c, lParam);
    field->notifyChanged();
    return answer;
}

} // namespace qx
