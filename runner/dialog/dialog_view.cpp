/*
 * Builds a dialog from a fixed control table, then turns window events into focus moves, edits and
 * finally one answer. Open converts the table to pixels, fills in the request's texts, fits the
 * prompt and sets the focus; Centre needs the resulting size, so it comes after. HandleEvent and
 * Cancel both end in Press, which stores the answer and marks the view finished, after which
 * further events are refused. Draw and the mouse code place controls through the same function, so
 * what is seen is what is hit.
 */
#include "runner/dialog/dialog_view.h"

#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog_text.h"
#include "runner/dialog/dialog_view_look.h"

namespace dialog_view {

// A control of a resource, in dialog units.
struct Template {
    int32_t id;
    DialogControlKind kind;
    const char* text;
    int32_t x, y, width, height;
    // Return presses this control unless a button has the focus.
    bool isDefault;
};

// In each table the row order is also the Tab order, with statics skipped: from the edit here, Tab
// passes over the prompt to OK.
constexpr Template kQuery[] = {
    {DIALOG_ID_OK, DIALOG_BUTTON, "OK", 205, 53, 50, 14, true},
    {DIALOG_ID_CANCEL, DIALOG_BUTTON, "Cancel", 262, 53, 50, 14, false},
    {DIALOG_ID_QUERY_EDIT, DIALOG_EDIT, "", 17, 27, 282, 14, false},
    {DIALOG_ID_QUERY_PROMPT, DIALOG_STATIC, "", 17, 16, 248, 8, false},
};
constexpr Template kQuestion[] = {
    {DIALOG_ID_YES, DIALOG_BUTTON, "Yes", 60, 53, 50, 14, true},
    {DIALOG_ID_NO, DIALOG_BUTTON, "No", 211, 53, 50, 14, false},
    {DIALOG_ID_QUESTION_PROMPT, DIALOG_STATIC, "", 17, 16, 286, 30, false},
};
constexpr Template kMessage[] = {
    {DIALOG_ID_OK, DIALOG_BUTTON, "OK", 259, 71, 50, 14, true},
    {DIALOG_ID_MESSAGE_TEXT, DIALOG_STATIC, "", 17, 14, 279, 51, false},
};
// The first label reuses the question prompt's id, but the login names no promptId, so "Username"
// is never overwritten by the request's prompt.
constexpr Template kLogin[] = {
    {DIALOG_ID_OK, DIALOG_BUTTON, "OK", 7, 61, 50, 14, true},
    {DIALOG_ID_CANCEL, DIALOG_BUTTON, "Cancel", 140, 61, 50, 14, false},
    {DIALOG_ID_USER_EDIT, DIALOG_EDIT, "", 55, 20, 124, 14, false},
    {DIALOG_ID_PASSWORD_EDIT, DIALOG_PASSWORD, "", 55, 38, 123, 14, false},
    {DIALOG_ID_QUESTION_PROMPT, DIALOG_STATIC, "Username", 14, 20, 38, 12, false},
    {DIALOG_ID_PASSWORD_LABEL, DIALOG_STATIC, "Password", 15, 39, 38, 12, false},
};

struct Resource {
    const Template* controls;
    int32_t count;
    int32_t width, height;
    int32_t promptId;  // 0: not fitted
};

// The counts are written by hand and must match the rows of each table, because Open indexes up to
// count. A new row needs its count raised here.
Resource ResourceOf(DialogKind kind)
{
    switch (kind) {
    case DIALOG_TEXT_QUERY: return {kQuery, 4, 319, 74, DIALOG_ID_QUERY_PROMPT};
    case DIALOG_QUESTION: return {kQuestion, 3, 319, 74, DIALOG_ID_QUESTION_PROMPT};
    case DIALOG_LOGIN: return {kLogin, 6, 197, 82, 0};
    case DIALOG_MESSAGE: break;
    }
    // Stands after the switch so that a kind outside the listed ones is laid out as a message too.
    return {kMessage, 2, 316, 92, DIALOG_ID_MESSAGE_TEXT};
}

// Both conversions drop the fraction: the query's 319 by 74 units become 478 by 120 pixels.
int32_t AcrossPixels(int32_t units) { return units * 3 / 2; }
int32_t DownPixels(int32_t units) { return units * 13 / 8; }

// Encodes one code point, six low bits to each trailing byte: 0x20AC gives E2 82 AC. Surrogates
// must be joined before the call, as Character does.
std::string Utf8(uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace dialog_view

using namespace dialog_view;

// Starts from a blank view, so the answer, focus, held button and position of an earlier dialog
// are all gone.
void DialogView::Open(const DialogRequest& request)
{
    *this = DialogView{};
    m_kind = request.kind;
    m_caption = request.caption != nullptr ? request.caption : "";
    const Resource resource = ResourceOf(request.kind);
    m_width = AcrossPixels(resource.width);
    m_height = DownPixels(resource.height);
    for (int32_t i = 0; i < resource.count; ++i) {
        const Template& t = resource.controls[i];
        Control control{t.id,
                        t.kind,
                        t.text,
                        {AcrossPixels(t.x), DownPixels(t.y), AcrossPixels(t.width), DownPixels(t.height)},
                        t.isDefault};
        if (t.id == resource.promptId) control.text = request.prompt != nullptr ? request.prompt : "";
        // The request's text serves as the query's default and as the login's user name; no dialog
        // has both edits.
        if (t.id == DIALOG_ID_QUERY_EDIT || t.id == DIALOG_ID_USER_EDIT)
            control.field.SetText(Dialog_CutDefault(request.text));
        if (t.id == DIALOG_ID_PASSWORD_EDIT) control.field.SetText(Dialog_CutDefault(request.password));
        m_controls.push_back(control);
    }
    if (resource.promptId != 0) {
        // The prompt's static gets its lines' height; what it grows by moves
        // the controls below it and the dialog's bottom.
        const BuiltInFontScope font;
        // Not null, since each resource with a promptId lists that control. The pointer stays
        // valid because m_controls no longer grows.
        Control* prompt = FindMutable(resource.promptId);
        const int32_t lineHeight = LineHeight();
        const int32_t lines =
            Dialog_CountPromptLines(prompt->text.c_str(), prompt->rect.width, lineHeight, WrappedHeight);
        // For one unwrapped line in a 16-pixel font the count is 2, so the query's 13-pixel prompt
        // becomes 32 and growth is 19: the edit moves from 43 to 62. An empty prompt counts 0
        // lines, so growth is negative and the controls move up.
        const int32_t growth = lines * lineHeight - prompt->rect.height;
        prompt->rect.height = lines * lineHeight;
        m_height += growth;
        for (Control& control : m_controls)
            if (control.kind != DIALOG_STATIC) control.rect.y += growth;
    }
    int32_t first = -1;
    for (size_t i = 0; i < m_controls.size() && first < 0; ++i)
        if (IsEdit(m_controls[i])) first = static_cast<int32_t>(i);
    // Runs only when the first loop found no edit, as in a question or a message.
    for (size_t i = 0; i < m_controls.size() && first < 0; ++i)
        if (m_controls[i].isDefault) first = static_cast<int32_t>(i);
    Focus(first);
}

void DialogView::Centre(int32_t areaWidth, int32_t areaHeight)
{
    // In a 640 by 480 area the login, 295 by 133 plus the caption, lands at 172, 162. A dialog
    // larger than the area can get a negative corner.
    m_left = (areaWidth - m_width) / 2;
    m_top = (areaHeight - m_height - DIALOG_CAPTION_HEIGHT) / 2;
}

DialogRect DialogView::Bounds() const { return {m_left, m_top, m_width, m_height + DIALOG_CAPTION_HEIGHT}; }

// Control rects count from the client area, so the caption height is added here and nowhere else.
DialogRect DialogView::Placed(const Control& control) const
{
    return {m_left + control.rect.x, m_top + DIALOG_CAPTION_HEIGHT + control.rect.y, control.rect.width,
            control.rect.height};
}

// The result points into m_controls and does not survive the next Open.
const DialogView::Control* DialogView::Find(int32_t id) const
{
    for (const Control& control : m_controls)
        if (control.id == id) return &control;
    return nullptr;
}

DialogView::Control* DialogView::FindMutable(int32_t id) { return const_cast<Control*>(Find(id)); }

// 0 stands for no focus; no control id has that value.
int32_t DialogView::FocusedId() const { return m_focus >= 0 ? m_controls[static_cast<size_t>(m_focus)].id : 0; }

void DialogView::Press(int32_t id)
{
    // The first press wins. The Return loop in HandleEvent goes on over the controls after
    // pressing, and must not replace the answer.
    if (m_finished) return;
    m_answer = DialogAnswer{};
    switch (id) {
    case DIALOG_ID_OK:
    case DIALOG_ID_YES:
        m_answer.confirmed = true;
        // Only the edits this dialog has are found, so a question or a message confirms without
        // reading any text.
        if (const Control* edit = Find(DIALOG_ID_QUERY_EDIT)) m_answer.text = edit->field.Text();
        if (const Control* edit = Find(DIALOG_ID_USER_EDIT)) m_answer.text = edit->field.Text();
        if (const Control* edit = Find(DIALOG_ID_PASSWORD_EDIT)) m_answer.password = edit->field.Text();
        break;
    case DIALOG_ID_CANCEL:
    case DIALOG_ID_NO: break;
    // An id that is no button clears the answer but leaves the dialog open.
    default: return;
    }
    m_finished = true;
}

void DialogView::Cancel()
{
    // A message has nothing to cancel: closing it is its OK.
    Press(m_kind == DIALOG_MESSAGE ? DIALOG_ID_OK : m_kind == DIALOG_QUESTION ? DIALOG_ID_NO : DIALOG_ID_CANCEL);
}

void DialogView::MoveFocus(int32_t step)
{
    const auto count = static_cast<int32_t>(m_controls.size());
    int32_t at = m_focus < 0 ? 0 : m_focus;
    for (int32_t tries = 0; tries < count; ++tries) {
        // Adding count keeps the remainder from going negative. Shift+Tab from the query's OK
        // gives (0 - 1 + 4) % 4 = 3, the prompt, which is skipped, and then 2, the edit.
        at = (at + step + count) % count;
        if (Focusable(m_controls[static_cast<size_t>(at)])) return Focus(at);
    }
}

// Used by Open and Tab. A mouse click sets m_focus directly instead, so that it can place the
// caret without selecting the whole text.
void DialogView::Focus(int32_t index)
{
    m_focus = index;
    if (index < 0) return;
    // An edit the keyboard brings the focus to has its whole text selected.
    Control& control = m_controls[static_cast<size_t>(index)];
    if (!IsEdit(control)) return;
    control.field.SelectAll();
    Reveal(control);
}

void DialogView::Character(uint32_t unit)
{
    if (m_focus < 0) return;
    Control& control = m_controls[static_cast<size_t>(m_focus)];
    if (!IsEdit(control)) return;
    // Characters arrive as UTF-16 units, so a high surrogate is kept until its low half comes.
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_highSurrogate = unit;
        return;
    }
    uint32_t code = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (m_highSurrogate == 0) return;
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Any other character clears the kept half as well, so it cannot pair with a later low
    // surrogate.
    m_highSurrogate = 0;
    // Control codes are not inserted; the editing keys do their work through KeyDown.
    if (code < 0x20 || code == 0x7F) return;
    control.field.Replace(Utf8(code), DIALOG_EDIT_UNITS_MAX);
    Reveal(control);
}

bool DialogView::HandleEvent(const WindowEvent& event)
{
    if (m_finished) return false;
    switch (event.kind) {
    case WindowEventKind::KeyDown: {
        Control* focused = m_focus >= 0 ? &m_controls[static_cast<size_t>(m_focus)] : nullptr;
        // A focused button takes Return ahead of the default one, so Return on Cancel cancels.
        if (event.key == VK_RETURN) {
            if (focused != nullptr && focused->kind == DIALOG_BUTTON) {
                Press(focused->id);
            } else {
                for (const Control& control : m_controls)
                    if (control.isDefault) Press(control.id);
            }
        } else if (event.key == VK_ESCAPE) {
            Cancel();
        } else if (event.key == VK_TAB) {
            MoveFocus((event.modifiers & MODIFIER_SHIFT) != 0 ? -1 : 1);
        } else if (event.key == VK_SPACE && focused != nullptr && focused->kind == DIALOG_BUTTON) {
            Press(focused->id);
        } else if (focused != nullptr && IsEdit(*focused)) {
            EditKey(*focused, event.key, event.modifiers);
        }
        // Taken even when no branch used the key.
        return true;
    }
    case WindowEventKind::KeyUp: return true;
    case WindowEventKind::Character: Character(event.character); return true;
    case WindowEventKind::MouseDown:
    case WindowEventKind::MouseUp: {
        // Stays -1 over statics, the caption bar and bare background.
        int32_t hit = -1;
        for (size_t i = 0; i < m_controls.size(); ++i)
            if (Focusable(m_controls[i]) && Placed(m_controls[i]).Contains(event.x, event.y))
                hit = static_cast<int32_t>(i);
        // Read before m_held is cleared below, so releasing a held button outside the dialog still
        // counts as taken.
        const bool taken = Bounds().Contains(event.x, event.y) || m_held != 0;
        if (event.button != 1) return taken;
        if (event.kind == WindowEventKind::MouseDown) {
            if (hit >= 0) {
                Control& control = m_controls[static_cast<size_t>(hit)];
                if (IsEdit(control)) {
                    // Pointer indexes m_controls with hit on a mouse down, so it may only be
                    // called here with a real edit.
                    Pointer(event, hit);
                    return true;
                }
                m_focus = hit;
                if (control.kind == DIALOG_BUTTON) m_held = control.id;
            }
        } else {
            // Pointer ends the drag on a mouse up, so whether there was one has to be read first.
            const bool dragging = m_dragged >= 0;
            Pointer(event, hit);
            const int32_t held = m_held;
            m_held = 0;
            // A button fires only when the mouse is released over the one it went down on; sliding
            // off first abandons the press.
            if (held != 0 && hit >= 0 && m_controls[static_cast<size_t>(hit)].id == held) Press(held);
            return taken || dragging;
        }
        return taken;
    }
    case WindowEventKind::MouseMove: {
        const bool dragging = m_dragged >= 0;
        // A move follows m_dragged and does not use the hit index.
        Pointer(event, -1);
        return Bounds().Contains(event.x, event.y) || m_held != 0 || dragging;
    }
    case WindowEventKind::MouseWheel: return Bounds().Contains(event.x, event.y) || m_held != 0;
    default: return false;
    }
}

void DialogView::Draw() const
{
    const BuiltInFontScope font;
    // Comes after the scope has saved the game's alpha, which it puts back when Draw returns.
    GR_Draw_SetAlpha(1.0f);
    const int32_t lineHeight = LineHeight();
    const DialogRect bounds = Bounds();
    Fill(bounds, kFace);
    Fill({bounds.x, bounds.y, bounds.width, DIALOG_CAPTION_HEIGHT}, kCaptionBar);
    // Drawn after both fills, which would otherwise cover the frame.
    Outline(bounds, kFrame);
    Text(static_cast<float>(bounds.x + 8), static_cast<float>(bounds.y + (DIALOG_CAPTION_HEIGHT - lineHeight) / 2),
         m_caption, kWhite);
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const Control& control = m_controls[i];
        const DialogRect r = Placed(control);
        const bool focused = static_cast<int32_t>(i) == m_focus;
        switch (control.kind) {
        case DIALOG_STATIC:
            // Wraps at the width Open measured the prompt with, so the lines match the height
            // reserved for them.
            Text(static_cast<float>(r.x), static_cast<float>(r.y), control.text, kBlack, r.width);
            break;
        case DIALOG_BUTTON: {
            Fill(r, m_held == control.id ? kButtonHeld : kButton);
            Outline(r, control.isDefault || focused ? kAccent : kButtonEdge);
            // The default button already has an accent edge, so a second outline one pixel inside
            // marks the focus.
            if (focused) Outline({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, kAccent);
            const int32_t width = GR_Text_StringWidth(control.text.c_str(), -1);
            Text(static_cast<float>(r.x + (r.width - width) / 2), static_cast<float>(r.y + (r.height - lineHeight) / 2),
                 control.text, kBlack);
            break;
        }
        case DIALOG_EDIT:
        case DIALOG_PASSWORD: {
            Fill(r, kWhite);
            Outline(r, focused ? kAccent : kEditEdge);
            DrawEdit(control, r, focused, lineHeight);
            break;
        }
        }
    }
}
