// One dialog as the in-window form shows it: its controls laid out from the
// dialog's resource (in dialog units, 3/2 pixel across and 13/8 down), the
// prompt fitted to its lines, the edits' text and caret, the focus and the
// buttons, taking window events and drawing itself with the built-in font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_edit_field.h"

struct WindowEvent;

struct DialogRect {
    int32_t x, y, width, height;  // window pixels once placed; else from the dialog's corner
    bool Contains(int32_t px, int32_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

enum DialogControlKind : int32_t { DIALOG_BUTTON, DIALOG_EDIT, DIALOG_PASSWORD, DIALOG_STATIC };

// Control ids of the resources.
enum DialogControlId : int32_t {
    DIALOG_ID_OK = 1,
    DIALOG_ID_CANCEL = 2,
    DIALOG_ID_QUERY_PROMPT = 1055,
    DIALOG_ID_QUERY_EDIT = 1061,
    DIALOG_ID_PASSWORD_EDIT = 1062,
    DIALOG_ID_YES = 1066,
    DIALOG_ID_NO = 1067,
    DIALOG_ID_QUESTION_PROMPT = 1068,
    DIALOG_ID_PASSWORD_LABEL = 1069,
    DIALOG_ID_USER_EDIT = 1070,
    DIALOG_ID_MESSAGE_TEXT = 1084,
};

// The caption bar drawn above the dialog's client area.
constexpr int32_t DIALOG_CAPTION_HEIGHT = 22;

class DialogView {
public:
    struct Control {
        int32_t id;
        DialogControlKind kind;
        std::string text;  // a button's or static's label
        DialogRect rect;   // from the client area's corner
        bool isDefault = false;
        DialogEditField field;  // edits: the text, its caret and selection
    };

    // Lays the dialog out (the built-in font measures the prompt) and puts
    // the focus on the first edit, its text selected, else the default button.
    void Open(const DialogRequest& request);
    // Centres the dialog, caption bar included, in an area of that size.
    void Centre(int32_t areaWidth, int32_t areaHeight);
    // True when the dialog took the event: every key and character, and
    // the mouse over it or while one of its buttons is held.
    bool HandleEvent(const WindowEvent& event);
    // As the Cancel button does (No for a question, OK for a message).
    void Cancel();
    // At its place, in window pixels through the current projection.
    void Draw() const;

    bool Finished() const { return m_finished; }
    const DialogAnswer& Answer() const { return m_answer; }
    DialogKind Kind() const { return m_kind; }
    // The whole dialog in window pixels, caption bar included.
    DialogRect Bounds() const;
    // A control's place in window pixels; null when the dialog has none of that id.
    const Control* Find(int32_t id) const;
    DialogRect Placed(const Control& control) const;
    int32_t ClientHeight() const { return m_height; }
    int32_t FocusedId() const;

private:
    Control* FindMutable(int32_t id);
    void Press(int32_t id);
    void MoveFocus(int32_t step);
    void Focus(int32_t index);
    void EditKey(Control& edit, int32_t key, uint32_t modifiers);
    void Character(uint32_t unit);
    void Pointer(const WindowEvent& event, int32_t hit);
    // The offset of the edit's character boundary nearest to a window x.
    size_t OffsetAt(const Control& edit, int32_t x) const;
    // Scrolls the edit so that its caret shows; restarts the caret's blink.
    void Reveal(Control& edit);
    void DrawEdit(const Control& edit, const DialogRect& r, bool focused, int32_t lineHeight) const;

    DialogKind m_kind = DIALOG_MESSAGE;
    std::string m_caption;
    std::vector<Control> m_controls;
    int32_t m_width = 0;  // the client area, below the caption bar
    int32_t m_height = 0;
    int32_t m_left = 0;  // the dialog's corner in the window
    int32_t m_top = 0;
    int32_t m_focus = -1;  // index into m_controls
    int32_t m_held = 0;    // the button the mouse went down on
    int32_t m_dragged = -1;  // the edit a held mouse button selects in
    uint64_t m_blinkStart = 0;  // the caret shows for the first half of each blink from here
    uint32_t m_highSurrogate = 0;
    bool m_finished = false;
    DialogAnswer m_answer;
};
