/*
 * Implements the "EDIT" control: a text field whose text, selection, scroll offsets and flags sit
 * in an EditState record in the desktop's controlState map, made at WM_NCCREATE and erased at
 * WM_NCDESTROY. The window procedure looks the record up for each message and hands keys,
 * characters, mouse positions and EM_ messages to helpers that move the caret or replace the
 * selection. Edits funnel through replaceSelection, which applies style and limit, then changed,
 * which copies the text to the window, scrolls, repaints and notifies the parent. Lines are not
 * stored but computed afresh from the text whenever they are needed.
 */
#include "platform/win32/Edit.h"

#include "platform/win32/Constants.h"
#include "platform/win32/DesktopState.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/User.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

namespace {

// Pixels between the field's client edge and its text, so the caret at position 0 stays visible.
constexpr int kTextLeft = 2;
constexpr int kTextTop = 1;
// The caret is kept this far inside the right edge when the field scrolls to show it.
constexpr int kCaretRoom = 3;
// The largest limit EM_LIMITTEXT 0 asks for.
constexpr int kLargestEditLimit = 0x7FFFFFFE;

// Positions are byte offsets into text, and anchor and caret must stay within 0 to text.size(),
// since the helpers index and subtract with them unchecked. Code that replaces text has to reset
// both ends, as WM_SETTEXT and replaceSelection do.
struct EditState {
    std::string text;
    size_t anchor = 0; // the fixed end of the selection
    size_t caret = 0;  // the moving end, where the caret is
    // Bounds what replaceSelection inserts. The creation text and WM_SETTEXT are taken whole, so
    // text may be longer than this.
    int limit = kDefaultEditLimit;
    // Borrowed from whoever sent WM_SETFONT and not deleted here; null means the system font.
    HFONT font = nullptr;
    int scrollX = 0;   // pixels of the text left of the visible area
    int firstLine = 0; // multi-line: the top line shown
    bool dragging = false;
    bool focused = false;
};

// Null before WM_NCCREATE and after WM_NCDESTROY. The map holds untyped pointers and the cast is
// unchecked, so this may be asked only about windows of this class. The shared pointer lets a
// caller keep the record alive after the map entry has gone.
std::shared_ptr<EditState> stateOf(HWND hwnd) {
    auto& map = detail::desktop().controlState;
    auto it = map.find(handleValue(hwnd));
    if (it == map.end()) return nullptr;
    return std::static_pointer_cast<EditState>(it->second);
}

DWORD styleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

bool isMultiLine(HWND hwnd) {
    return (styleOf(hwnd) & ES_MULTILINE) != 0;
}

HFONT fontOf(const EditState& st) {
    return st.font ? st.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// The message is sent, not posted, so the parent's handler has run by the time this returns, and
// it may have changed or destroyed the field. Windows without WS_CHILD are left out because
// GetParent would give their owner, which is no parent to notify.
void notifyParent(HWND hwnd, WORD code) {
    if (!(styleOf(hwnd) & WS_CHILD)) return;
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

// Text measurement through a device with the field's font.
class Measure {
public:
    Measure(HWND hwnd, const EditState& st) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {
        old_ = SelectObject(hdc_, fontOf(st));
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc_, &tm);
        // At least 1, because scrollToCaret and positionAt divide by it.
        lineHeight_ = std::max<int>(1, tm.tmHeight);
    }
    ~Measure() {
        // The old font goes back before the device context is released, so the field's font is not
        // left selected in it.
        SelectObject(hdc_, old_);
        ReleaseDC(hwnd_, hdc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int width(const std::string& s, size_t from, size_t count) const {
        if (count == 0) return 0;
        SIZE size{};
        GetTextExtentPoint32A(hdc_, s.data() + from, static_cast<int>(count), &size);
        return size.cx;
    }
    int lineHeight() const { return lineHeight_; }
    HDC dc() const { return hdc_; }

private:
    HWND hwnd_;
    HDC hdc_;
    HGDIOBJ old_;
    int lineHeight_ = 1;
};

// A span of the text; length leaves out the "\r\n" that ends the line.
struct Line {
    size_t start;
    size_t length;
};

// Lines of the text: a single-line field has one; a multi-line field breaks at each "\r\n".
std::vector<Line> linesOf(const std::string& text, bool multi) {
    std::vector<Line> lines;
    if (!multi) {
        lines.push_back({0, text.size()});
        return lines;
    }
    // The loop pushes a last line even when it is empty, so the result has at least one entry,
    // which callers rely on when they index it. "a\r\nb" gives {0,1} and {3,1}; "a\r\n" gives
    // {0,1} and {3,0}.
    size_t start = 0;
    for (;;) {
        size_t br = text.find("\r\n", start);
        if (br == std::string::npos) {
            lines.push_back({start, text.size() - start});
            return lines;
        }
        lines.push_back({start, br - start});
        start = br + 2;
    }
}

size_t lineIndexOf(const std::vector<Line>& lines, size_t pos) {
    for (size_t i = lines.size(); i-- > 0;) {
        if (pos >= lines[i].start) return i;
    }
    return 0;
}

// The position of the caret moved one character, a "\r\n" counting as one.
size_t stepLeft(const std::string& t, size_t pos) {
    if (pos == 0) return 0;
    if (pos >= 2 && t[pos - 1] == '\n' && t[pos - 2] == '\r') return pos - 2;
    return pos - 1;
}
size_t stepRight(const std::string& t, size_t pos) {
    if (pos >= t.size()) return t.size();
    if (pos + 1 < t.size() && t[pos] == '\r' && t[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

// A word is a run of anything but white space, so punctuation belongs to it.
bool isWordChar(char c) {
    return !std::isspace(static_cast<unsigned char>(c));
}
// Skips white space first, then the word before it: in "ab cd" offset 5 goes to 3, and 3 goes to
// 0. wordRight skips in the opposite order and so also stops at the start of a word, from 0 to 3.
size_t wordLeft(const std::string& t, size_t pos) {
    while (pos > 0 && !isWordChar(t[pos - 1])) --pos;
    while (pos > 0 && isWordChar(t[pos - 1])) --pos;
    return pos;
}
size_t wordRight(const std::string& t, size_t pos) {
    while (pos < t.size() && isWordChar(t[pos])) ++pos;
    while (pos < t.size() && !isWordChar(t[pos])) ++pos;
    return pos;
}

size_t selLow(const EditState& st) {
    return std::min(st.anchor, st.caret);
}
size_t selHigh(const EditState& st) {
    return std::max(st.anchor, st.caret);
}

// Calls the default procedure directly: a WM_SETTEXT sent to the window would come back into
// editProc, reset the selection and run changed again.
void mirrorText(HWND hwnd, const EditState& st) {
    // The window's own text follows the field, so GetWindowTextA answers through the default procedure.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(st.text.c_str()));
}

// Scrolls by the least amount that shows the caret and leaves the offsets alone when it is already
// in view. It does not repaint; moved and changed invalidate afterwards.
void scrollToCaret(HWND hwnd, EditState& st) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    Measure m(hwnd, st);
    bool multi = isMultiLine(hwnd);
    std::vector<Line> lines = linesOf(st.text, multi);
    size_t li = lineIndexOf(lines, st.caret);
    int x = m.width(st.text, lines[li].start, st.caret - lines[li].start);
    // In a field 100 pixels wide visible is 95. A caret 120 pixels into its line then sets scrollX
    // to 25 and is drawn at 2 + 120 - 25 = 97, three pixels inside the edge.
    int visible = std::max(1, static_cast<int>(rc.right) - kTextLeft - kCaretRoom);
    if (x < st.scrollX) st.scrollX = x;
    if (x > st.scrollX + visible) st.scrollX = x - visible;
    if (multi) {
        int rows = std::max(1, (static_cast<int>(rc.bottom) - kTextTop) / m.lineHeight());
        int line = static_cast<int>(li);
        if (line < st.firstLine) st.firstLine = line;
        if (line >= st.firstLine + rows) st.firstLine = line - rows + 1;
    }
}

// Turns a client point into the nearest text offset. Points outside the field are valid: a drag
// above or below it yields a line out of view, and the scrollToCaret that follows brings that line
// in.
size_t positionAt(HWND hwnd, const EditState& st, int x, int y) {
    Measure m(hwnd, st);
    std::vector<Line> lines = linesOf(st.text, isMultiLine(hwnd));
    // A point above the text is given row -1 explicitly, since integer division would round a
    // small negative distance to 0 and the field would not scroll up.
    int row = st.firstLine + (y - kTextTop < 0 ? -1 : (y - kTextTop) / m.lineHeight());
    row = std::clamp(row, 0, static_cast<int>(lines.size()) - 1);
    const Line& line = lines[static_cast<size_t>(row)];
    int target = x - kTextLeft + st.scrollX;
    // Widths grow with the prefix, so the nearest character boundary is found by bisection.
    size_t lo = 0;
    size_t hi = line.length;
    while (lo < hi) {
        // Rounded up so that lo = mid makes progress; with lo 0 and hi 1, rounding down would give
        // mid 0 and loop for ever.
        size_t mid = (lo + hi + 1) / 2;
        if (m.width(st.text, line.start, mid) <= target) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // The bisection ends on the last boundary at or left of the target, and this picks the nearer
    // side of the character there. With edges at 20 and 28, target 25 is 5 from the left and 3
    // from the right, so it moves on; a tie stays left.
    if (lo < line.length) {
        int left = m.width(st.text, line.start, lo);
        int right = m.width(st.text, line.start, lo + 1);
        if (target - left > right - target) ++lo;
    }
    return line.start + lo;
}

// The window text is updated before the parent is told, so a handler that reads the field on
// EN_CHANGE gets the new text. WM_SETTEXT comes through here too, so a parent that sets the text
// in that handler is notified again from within it.
void changed(HWND hwnd, EditState& st) {
    mirrorText(hwnd, st);
    scrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

// For changes of caret or selection alone: the parent gets no notification.
void moved(HWND hwnd, EditState& st) {
    scrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection with text the user typed or pasted (or EM_REPLACESEL gave), within the field's limit.
// Answers false when nothing could be inserted.
bool replaceSelection(HWND hwnd, EditState& st, std::string insert) {
    // ES_READONLY is not tested here. The typing, delete, cut and paste paths test it before they
    // call, while EM_REPLACESEL changes a read-only field as well.
    DWORD style = styleOf(hwnd);
    if (!(style & ES_MULTILINE)) {
        // A single-line field takes only what precedes the first break: "ab\r\ncd" inserts "ab".
        size_t br = insert.find_first_of("\r\n");
        if (br != std::string::npos) insert.resize(br);
    }
    if (style & ES_UPPERCASE) {
        for (char& c : insert) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (style & ES_LOWERCASE) {
        for (char& c : insert) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    size_t lo = selLow(st);
    size_t hi = selHigh(st);
    // The selected text makes room for its replacement. With limit 10, 8 characters and 3 of them
    // selected, kept is 5 and room is 5. Text already over the limit gives room 0 instead of
    // wrapping below zero.
    size_t kept = st.text.size() - (hi - lo);
    size_t room = static_cast<size_t>(st.limit) > kept ? static_cast<size_t>(st.limit) - kept : 0;
    bool cut = insert.size() > room;
    if (cut) {
        insert.resize(room);
        // A "\r\n" cut in half would leave a lone CR the lines cannot show.
        if (!insert.empty() && insert.back() == '\r') insert.pop_back();
    }
    // An empty insert over a selection is a deletion and goes on below; without a selection
    // nothing would change, so the parent gets no EN_CHANGE.
    if (insert.empty() && lo == hi) {
        if (cut) notifyParent(hwnd, EN_MAXTEXT);
        return false;
    }
    st.text.replace(lo, hi - lo, insert);
    // Both ends move behind the inserted text, as the old offsets may lie past the end of the new
    // text.
    st.anchor = st.caret = lo + insert.size();
    changed(hwnd, st);
    if (cut) notifyParent(hwnd, EN_MAXTEXT);
    return true;
}

bool readOnly(HWND hwnd) {
    return (styleOf(hwnd) & ES_READONLY) != 0;
}

// An empty selection leaves the clipboard's contents as they were.
void copySelection(const EditState& st) {
    if (selLow(st) == selHigh(st)) return;
    setClipboardText(st.text.substr(selLow(st), selHigh(st) - selLow(st)));
}

void cutSelection(HWND hwnd, EditState& st) {
    if (readOnly(hwnd) || selLow(st) == selHigh(st)) return;
    copySelection(st);
    replaceSelection(hwnd, st, std::string());
}

void paste(HWND hwnd, EditState& st) {
    if (readOnly(hwnd)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    replaceSelection(hwnd, st, clipboardText());
}

// Without a selection the caret steps over one character while the anchor stays, which selects
// that character for replaceSelection to remove; a "\r\n" therefore goes as a pair. At either end
// of the text the step does not move, and the call does nothing.
void deleteAt(HWND hwnd, EditState& st, bool forward) {
    if (readOnly(hwnd)) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    if (selLow(st) == selHigh(st)) {
        if (forward) {
            st.caret = stepRight(st.text, st.caret);
        } else {
            st.caret = stepLeft(st.text, st.caret);
        }
    }
    if (selLow(st) == selHigh(st)) return;
    replaceSelection(hwnd, st, std::string());
}

// Takes translated characters, so Backspace and the Ctrl+letter codes arrive here, while Delete,
// Insert and the arrows are handled in onKeyDown.
void onChar(HWND hwnd, EditState& st, unsigned char c) {
    DWORD style = styleOf(hwnd);
    bool multi = (style & ES_MULTILINE) != 0;
    switch (c) {
    case 0x01: // Ctrl+A
        st.anchor = 0;
        st.caret = st.text.size();
        moved(hwnd, st);
        return;
    case 0x03:
        copySelection(st);
        return; // Ctrl+C
    case 0x16:
        paste(hwnd, st);
        return; // Ctrl+V
    case 0x18:
        cutSelection(hwnd, st);
        return; // Ctrl+X
    case '\b':
        deleteAt(hwnd, st, false);
        return;
    case '\r':
    case '\n':
        if (!multi) return; // a single-line field leaves Enter to its dialog
        if (readOnly(hwnd)) return;
        // Both characters are needed, since linesOf breaks only at the pair.
        replaceSelection(hwnd, st, "\r\n");
        return;
    case '\t':
        if (!multi || readOnly(hwnd)) return;
        replaceSelection(hwnd, st, "\t");
        return;
    default:
        break;
    }
    // Other control characters are dropped without a beep; bytes from 0x80 up are text.
    if (c < 0x20 || c == 0x7F) return;
    // ES_NUMBER is checked for typed characters only; pasted text does not pass here.
    if (readOnly(hwnd) || ((style & ES_NUMBER) && !std::isdigit(c))) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    if (!replaceSelection(hwnd, st, std::string(1, static_cast<char>(c)))) MessageBeep(0xFFFFFFFF);
}

// The movement keys work out a new pos and leave the switch for the shared ending, which sets
// caret and anchor. Delete and Insert return early because their helpers have already updated the
// state, and pos would be stale.
void onKeyDown(HWND hwnd, EditState& st, int vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = isMultiLine(hwnd);
    std::vector<Line> lines = linesOf(st.text, multi);
    size_t li = lineIndexOf(lines, st.caret);
    size_t pos = st.caret;
    bool hasSel = selLow(st) != selHigh(st);
    switch (vk) {
    case VK_LEFT:
        // A plain Left or Right with a selection collapses it to the end on that side instead of
        // stepping from the caret.
        if (!shift && hasSel && !ctrl) {
            pos = selLow(st);
        } else {
            pos = ctrl ? wordLeft(st.text, pos) : stepLeft(st.text, pos);
        }
        break;
    case VK_RIGHT:
        if (!shift && hasSel && !ctrl) {
            pos = selHigh(st);
        } else {
            pos = ctrl ? wordRight(st.text, pos) : stepRight(st.text, pos);
        }
        break;
    case VK_UP:
    case VK_DOWN: {
        if (!multi) {
            pos = vk == VK_UP ? stepLeft(st.text, pos) : stepRight(st.text, pos);
            break;
        }
        bool up = vk == VK_UP;
        // On the first or last line pos stays put, but the shared ending still runs and drops a
        // selection when Shift is up.
        if ((up && li == 0) || (!up && li + 1 >= lines.size())) break;
        Measure m(hwnd, st);
        int x = m.width(st.text, lines[li].start, pos - lines[li].start) + kTextLeft - st.scrollX;
        int row = static_cast<int>(li) + (up ? -1 : 1) - st.firstLine;
        pos = positionAt(hwnd, st, x, kTextTop + row * m.lineHeight());
        break;
    }
    case VK_HOME:
        pos = ctrl ? 0 : lines[li].start;
        break;
    case VK_END:
        pos = ctrl ? st.text.size() : lines[li].start + lines[li].length;
        break;
    case VK_DELETE:
        if (shift) {
            cutSelection(hwnd, st);
        } else {
            deleteAt(hwnd, st, true);
        }
        return;
    case VK_INSERT:
        if (ctrl) copySelection(st);
        if (shift) paste(hwnd, st);
        return;
    default:
        return;
    }
    st.caret = pos;
    // With Shift held the anchor stays, and the selection grows or shrinks from it.
    if (!shift) st.anchor = pos;
    moved(hwnd, st);
}

void paint(HWND hwnd, EditState& st) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    DWORD style = styleOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool plainBackground = !enabled || (style & ES_READONLY);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(hdc, GetSysColor(plainBackground ? COLOR_BTNFACE : COLOR_WINDOW));
    HBRUSH brush = nullptr;
    // The parent may set colours in the device context and return a brush. A disabled or read-only
    // field asks with the static message, so it can be coloured like a label.
    if ((style & WS_CHILD) && GetParent(hwnd)) {
        brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(hwnd),
                                                      plainBackground ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (!brush) brush = GetSysColorBrush(plainBackground ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(hdc, &rc, brush);
    // Read back after the parent's answer, because the selection below changes the text colour and
    // has to restore the parent's choice.
    COLORREF textColor = GetTextColor(hdc);
    HGDIOBJ oldFont = SelectObject(hdc, fontOf(st));
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    int lineHeight = std::max<int>(1, tm.tmHeight);
    // The selection is kept but not drawn while the field lacks the focus, unless ES_NOHIDESEL is
    // set.
    bool showSelection = st.focused || (style & ES_NOHIDESEL);
    size_t lo = selLow(st);
    size_t hi = selHigh(st);
    std::vector<Line> lines = linesOf(st.text, (style & ES_MULTILINE) != 0);
    auto widthOf = [&](size_t from, size_t count) {
        if (count == 0) return 0;
        SIZE size{};
        GetTextExtentPoint32A(hdc, st.text.data() + from, static_cast<int>(count), &size);
        return static_cast<int>(size.cx);
    };
    for (size_t i = static_cast<size_t>(st.firstLine); i < lines.size(); ++i) {
        int y = kTextTop + static_cast<int>(i - static_cast<size_t>(st.firstLine)) * lineHeight;
        if (y >= rc.bottom) break;
        const Line& line = lines[i];
        int x0 = kTextLeft - st.scrollX;
        size_t end = line.start + line.length;
        // Splits the line into text before, inside and after the selection. For a line spanning 4
        // to 10 and a selection of 6 to 20, a is 6 and b is 10: 4 to 6 is plain, 6 to 10
        // highlighted and nothing follows. A line the selection misses gets a equal to b and is
        // drawn plain in one piece.
        size_t a = showSelection ? std::clamp(lo, line.start, end) : end;
        size_t b = showSelection ? std::clamp(hi, line.start, end) : end;
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, textColor);
        if (a > line.start) TextOutA(hdc, x0, y, st.text.data() + line.start, static_cast<int>(a - line.start));
        if (b > a) {
            int xa = x0 + widthOf(line.start, a - line.start);
            RECT sel{xa, y, xa + widthOf(a, b - a), y + lineHeight};
            FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOutA(hdc, xa, y, st.text.data() + a, static_cast<int>(b - a));
            SetTextColor(hdc, textColor);
        }
        if (end > b)
            TextOutA(hdc, x0 + widthOf(line.start, b - line.start), y, st.text.data() + b, static_cast<int>(end - b));
        // The end is included so that the caret shows behind the last character. The next line
        // starts two bytes further on, so no offset draws a caret on two lines.
        if (st.focused && enabled && st.caret >= line.start && st.caret <= end) {
            int xc = x0 + widthOf(line.start, st.caret - line.start);
            RECT caret{xc, y, xc + 1, y + lineHeight};
            FillRect(hdc, &caret, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT getSel(const EditState& st, WPARAM wParam, LPARAM lParam) {
    auto lo = static_cast<DWORD>(selLow(st));
    auto hi = static_cast<DWORD>(selHigh(st));
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
    // The return value has 16 bits for each end; larger offsets can be had only through the
    // pointers, which are filled in either case.
    if (lo > 0xFFFF || hi > 0xFFFF) return -1;
    // A selection from 3 to 7 answers 0x00070003. The DWORD cast keeps a high end of 0x8000 or
    // more from being sign-extended.
    return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

void setSel(HWND hwnd, EditState& st, WPARAM wParam, LPARAM lParam) {
    // Only the low 32 bits count, so -1 is recognised whether or not the caller widened it with
    // its sign.
    auto start = static_cast<int32_t>(static_cast<DWORD>(wParam));
    auto end = static_cast<int32_t>(lParam);
    size_t size = st.text.size();
    if (start == -1) {
        st.anchor = st.caret; // removes the selection, the caret stays
    } else {
        // A negative end means the end of the text, so (0, -1) selects everything, as moveTabFocus
        // does on reaching a field. The ends are put in order: (7, 3) in a text of 10 gives anchor
        // 3 and caret 7.
        size_t s = start < 0 ? size : std::min(static_cast<size_t>(start), size);
        size_t e = end < 0 ? size : std::min(static_cast<size_t>(end), size);
        st.anchor = std::min(s, e);
        st.caret = std::max(s, e);
    }
    moved(hwnd, st);
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The record has to exist before later messages arrive, as without one they fall through to
    // the default procedure. A name that is a resource ordinal is not a string pointer and leaves
    // the text empty.
    if (msg == WM_NCCREATE) {
        auto st = std::make_shared<EditState>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st->text = cs->lpszName;
        detail::desktop().controlState[handleValue(hwnd)] = st;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message: a parent's answer to a notification may destroy the field.
    std::shared_ptr<EditState> keep = stateOf(hwnd);
    if (!keep) return DefWindowProcA(hwnd, msg, wParam, lParam);
    EditState& st = *keep;
    switch (msg) {
    case WM_NCDESTROY:
        // Drops the map's reference only; keep holds the record until this call returns, and so do
        // calls further up the stack that are still using it.
        detail::desktop().controlState.erase(handleValue(hwnd));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETTEXT:
        st.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Reset before changed runs, since scrollToCaret would otherwise measure with offsets from
        // the old text.
        st.anchor = st.caret = 0;
        st.scrollX = 0;
        st.firstLine = 0;
        changed(hwnd, st);
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // Answered from the window's own text, which mirrorText keeps equal to the field's.
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(st.font);
    case WM_GETDLGCODE:
        // The dialog loop asks this before it acts on Tab. A multi-line field claims the key and
        // onChar inserts it; a single-line field lets the focus move on.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (isMultiLine(hwnd) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        st.focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st.focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting fills the whole field
    case WM_PAINT:
        paint(hwnd, st);
        return 0;
    case WM_CHAR:
        onChar(hwnd, st, static_cast<unsigned char>(wParam));
        return 0;
    case WM_KEYDOWN:
        onKeyDown(hwnd, st, static_cast<int>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // The focus change runs handlers in the parent and in the window losing the focus. keep
        // would still be valid here, so the map is asked whether the field survived.
        if (!stateOf(hwnd)) return 0; // the focus change destroyed the field
        size_t pos = positionAt(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        st.caret = pos;
        if (!(wParam & MK_SHIFT)) st.anchor = pos;
        st.dragging = true;
        // With the capture, mouse moves outside the field keep arriving and can extend the
        // selection.
        SetCapture(hwnd);
        moved(hwnd, st);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // Grows both ways from the clicked offset to the nearest white space: offset 4 in "ab cd"
        // selects 3 to 5. Between two spaces neither end moves and the selection is empty.
        size_t pos = positionAt(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        size_t a = pos;
        size_t b = pos;
        while (a > 0 && isWordChar(st.text[a - 1])) --a;
        while (b < st.text.size() && isWordChar(st.text[b])) ++b;
        st.anchor = a;
        st.caret = b;
        moved(hwnd, st);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.dragging && GetCapture() == hwnd) {
            st.caret = positionAt(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            moved(hwnd, st);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st.dragging) {
            // Cleared before the capture is released, since the release itself brings
            // WM_CAPTURECHANGED.
            st.dragging = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends the drag even if no button-up ever reaches the field.
        st.dragging = false;
        return 0;
    case EM_GETSEL:
        return getSel(st, wParam, lParam);
    case EM_SETSEL:
        setSel(hwnd, st, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        replaceSelection(hwnd, st, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_LIMITTEXT: {
        auto n = static_cast<int64_t>(wParam);
        // Zero, negative and oversized values all mean the largest limit. Text already present is
        // not shortened.
        st.limit = (n <= 0 || n > kLargestEditLimit) ? kLargestEditLimit : static_cast<int>(n);
        return 0;
    }
    case EM_GETLIMITTEXT:
        return st.limit;
    case EM_SETREADONLY: {
        DWORD style = styleOf(hwnd);
        // The style bit is the only record of the read-only state; readOnly and paint read it each
        // time, so the change takes effect at once.
        style = wParam ? (style | ES_READONLY) : (style & ~ES_READONLY);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(linesOf(st.text, isMultiLine(hwnd)).size());
    case EM_LINEFROMCHAR: {
        auto index = static_cast<int64_t>(static_cast<intptr_t>(wParam));
        // A negative index asks for the line where the selection starts, which is the caret's line
        // when nothing is selected.
        size_t pos = index < 0 ? selLow(st) : std::min(static_cast<size_t>(index), st.text.size());
        return static_cast<LRESULT>(lineIndexOf(linesOf(st.text, isMultiLine(hwnd)), pos));
    }
    case EM_LINEINDEX: {
        std::vector<Line> lines = linesOf(st.text, isMultiLine(hwnd));
        auto line = static_cast<int64_t>(static_cast<intptr_t>(wParam));
        if (line < 0) line = static_cast<int64_t>(lineIndexOf(lines, st.caret));
        if (line >= static_cast<int64_t>(lines.size())) return -1;
        return static_cast<LRESULT>(lines[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH: {
        std::vector<Line> lines = linesOf(st.text, isMultiLine(hwnd));
        // The parameter is a character offset, not a line number; it selects the line that
        // contains it.
        auto index = static_cast<int64_t>(static_cast<intptr_t>(wParam));
        if (index < 0) {
            // The characters of the caret's lines that are not selected.
            size_t first = lineIndexOf(lines, selLow(st));
            size_t last = lineIndexOf(lines, selHigh(st));
            // For "hello\r\nworld" with 2 to 9 selected, before is 2 and after is 7 + 5 - 9 = 3,
            // so the answer is 5.
            size_t before = selLow(st) - lines[first].start;
            size_t after = lines[last].start + lines[last].length - selHigh(st);
            return static_cast<LRESULT>(before + after);
        }
        size_t pos = std::min(static_cast<size_t>(index), st.text.size());
        return static_cast<LRESULT>(lines[lineIndexOf(lines, pos)].length);
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// The clipboard is a string in the desktop record, so fields on the same desktop share it.
void setClipboardText(const std::string& text) {
    detail::desktop().clipboard = text;
}

std::string clipboardText() {
    return detail::desktop().clipboard;
}

namespace detail {

void registerEditClass() {
    WNDCLASSA wc{};
    // Without CS_DBLCLKS the second press would arrive as another WM_LBUTTONDOWN and word
    // selection would not happen. No background brush is set because paint fills the whole client
    // area.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = editProc;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(IDC_IBEAM_ID));
    wc.lpszClassName = "EDIT";
    RegisterClassA(&wc);
}

} // namespace detail

} // namespace win32
