// The dialog's edits: their keys, the mouse in them, the scrolling that
// keeps the caret in sight, and how they are drawn with the selection and
// the blinking caret.
#include <algorithm>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/window/clipboard.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog_text.h"
#include "runner/dialog/dialog_view.h"
#include "runner/dialog/dialog_view_look.h"

namespace dialog_view {

// An edit's characters as drawn: its text, or a star for each character of
// a password. Character k starts at byte chars[k] of the drawn text and at
// byte source[k] of the edit's text; both end with the end.
struct Drawn {
    std::string text;
    std::vector<size_t> chars;
    std::vector<size_t> source;

    explicit Drawn(const DialogView::Control& edit)
    {
        const std::string& from = edit.field.Text();
        for (size_t at = 0; at < from.size(); at = edit.field.NextCharacter(at)) {
            chars.push_back(text.size());
            source.push_back(at);
            if (edit.kind == DIALOG_PASSWORD)
                text += '*';
            else
                text.append(from, at, edit.field.NextCharacter(at) - at);
        }
        chars.push_back(text.size());
        source.push_back(from.size());
    }
    size_t Count() const { return chars.size() - 1; }
    // The character starting at a text offset.
    size_t Of(size_t textOffset) const
    {
        return static_cast<size_t>(std::lower_bound(source.begin(), source.end(), textOffset) - source.begin());
    }
    std::string Between(size_t from, size_t to) const { return text.substr(chars[from], chars[to] - chars[from]); }
    int32_t Width(size_t from, size_t to) const { return GR_Text_StringWidth(Between(from, to).c_str(), -1); }
};

// The first k of [low, high] for which `holds` is true, where it stays true
// from there on; high when only there. Measuring a long text character by
// character would take a frame.
template <typename Holds>
size_t FirstWhere(size_t low, size_t high, Holds holds)
{
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The edit's inner margin, left and right, in pixels.
constexpr int32_t kEditMargin = 4;
int32_t TextWidthOf(const DialogRect& r) { return r.width - 2 * kEditMargin; }

// A blink: the caret shows for half of it.
constexpr uint64_t kBlinkMs = 1060;

// The system's selection colours: white on the accent blue.
constexpr uint32_t kSelection = kAccent;
constexpr uint32_t kSelectedText = 0xFFFFFF;

}  // namespace dialog_view

using namespace dialog_view;

void DialogView::EditKey(Control& edit, int32_t key, uint32_t modifiers)
{
    DialogEditField& field = edit.field;
    const bool shift = (modifiers & MODIFIER_SHIFT) != 0;
    const bool control = (modifiers & MODIFIER_CONTROL) != 0;
    // A password is never copied out of its edit.
    const bool copyable = edit.kind != DIALOG_PASSWORD;
    switch (key) {
    case VK_BACK: field.DeleteBackward(); break;
    case VK_DELETE:
        if (shift && !control) {
            if (!copyable || !field.HasSelection()) break;
            Clipboard_SetText(field.SelectedText().c_str());
        }
        field.DeleteForward();
        break;
    case VK_LEFT:
        if (!shift && field.HasSelection() && !control)
            field.MoveTo(field.SelectionStart(), false);
        else
            field.MoveTo(control ? field.PreviousWord(field.Caret()) : field.PreviousCharacter(field.Caret()), shift);
        break;
    case VK_RIGHT:
        if (!shift && field.HasSelection() && !control)
            field.MoveTo(field.SelectionEnd(), false);
        else
            field.MoveTo(control ? field.NextWord(field.Caret()) : field.NextCharacter(field.Caret()), shift);
        break;
    case VK_HOME: field.MoveTo(0, shift); break;
    case VK_END: field.MoveTo(field.Text().size(), shift); break;
    case VK_INSERT:
        if (shift && !control) field.Replace(Clipboard_GetText(), DIALOG_EDIT_UNITS_MAX);
        if (control && !shift && copyable && field.HasSelection()) Clipboard_SetText(field.SelectedText().c_str());
        break;
    case 'A':
        if (control) field.SelectAll();
        break;
    case 'C':
        if (control && copyable && field.HasSelection()) Clipboard_SetText(field.SelectedText().c_str());
        break;
    case 'X':
        if (control && copyable && field.HasSelection()) {
            Clipboard_SetText(field.SelectedText().c_str());
            field.DeleteForward();
        }
        break;
    case 'V':
        if (control) field.Replace(Clipboard_GetText(), DIALOG_EDIT_UNITS_MAX);
        break;
    default: return;
    }
    Reveal(edit);
}

size_t DialogView::OffsetAt(const Control& edit, int32_t x) const
{
    const BuiltInFontScope font;
    const Drawn drawn(edit);
    const size_t first = drawn.Of(edit.field.FirstShown());
    const int32_t within = x - (Placed(edit).x + kEditMargin);
    // The boundary nearest to the point: past a character's middle is after it.
    size_t at = first;
    int32_t left = 0;
    while (at < drawn.Count() && left <= within) {
        const int32_t right = drawn.Width(first, at + 1);
        if (within < (left + right) / 2) break;
        left = right;
        ++at;
    }
    return drawn.source[at];
}

void DialogView::Reveal(Control& edit)
{
    m_blinkStart = Clock_GetTickCountMs();
    const BuiltInFontScope font;
    const Drawn drawn(edit);
    const int32_t width = TextWidthOf(edit.rect);
    const size_t caret = drawn.Of(edit.field.Caret());
    size_t first = std::min(drawn.Of(edit.field.FirstShown()), caret);
    first = FirstWhere(first, caret, [&](size_t k) { return drawn.Width(k, caret) <= width; });
    // Text taken away at the end lets more of the start show again.
    first = FirstWhere(0, first, [&](size_t k) { return drawn.Width(k, drawn.Count()) <= width; });
    edit.field.SetFirstShown(drawn.source[first]);
}

void DialogView::Pointer(const WindowEvent& event, int32_t hit)
{
    if (event.kind == WindowEventKind::MouseMove) {
        if (m_dragged < 0) return;
        Control& edit = m_controls[static_cast<size_t>(m_dragged)];
        edit.field.MoveTo(OffsetAt(edit, event.x), true);
        Reveal(edit);
        return;
    }
    if (event.kind == WindowEventKind::MouseUp) {
        m_dragged = -1;
        return;
    }
    m_focus = hit;
    Control& edit = m_controls[static_cast<size_t>(hit)];
    const size_t at = OffsetAt(edit, event.x);
    if (event.clicks == 2) {
        edit.field.SelectWordAt(at);
    } else {
        edit.field.MoveTo(at, (event.modifiers & MODIFIER_SHIFT) != 0);
        m_dragged = hit;
    }
    Reveal(edit);
}

void DialogView::DrawEdit(const Control& edit, const DialogRect& r, bool focused, int32_t lineHeight) const
{
    const DialogEditField& field = edit.field;
    const Drawn drawn(edit);
    const int32_t width = TextWidthOf(r);
    const size_t first = drawn.Of(field.FirstShown());
    // What fits from the first character shown.
    const size_t end = FirstWhere(first, drawn.Count(), [&](size_t k) {
        return k == drawn.Count() || drawn.Width(first, k + 1) > width;
    });
    const auto x = [&](size_t k) { return static_cast<float>(r.x + kEditMargin + drawn.Width(first, k)); };
    const auto textY = static_cast<float>(r.y + (r.height - lineHeight) / 2);
    Text(x(first), textY, drawn.Between(first, end), kBlack);
    // The selection shows only while its edit has the focus.
    if (focused && field.HasSelection()) {
        const size_t from = std::clamp(drawn.Of(field.SelectionStart()), first, end);
        const size_t to = std::clamp(drawn.Of(field.SelectionEnd()), first, end);
        if (from < to) {
            GR_Draw_SetColour(kSelection);
            GR_Draw_Rectangle(x(from), textY, x(to) - 1.0f, textY + static_cast<float>(lineHeight) - 1.0f, false);
            Text(x(from), textY, drawn.Between(from, to), kSelectedText);
        }
    }
    const bool blinkOn = (Clock_GetTickCountMs() - m_blinkStart) % kBlinkMs < kBlinkMs / 2;
    if (focused && !field.HasSelection() && blinkOn) {
        const float caretX = x(std::clamp(drawn.Of(field.Caret()), first, end));
        GR_Draw_SetColour(kBlack);
        GR_Draw_Rectangle(caretX, textY, caretX, textY + static_cast<float>(lineHeight) - 1.0f, false);
    }
}
