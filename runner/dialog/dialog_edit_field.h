// The text of a dialog's one-line edit with its caret and selection, edited
// as the system's edit fields are: typing and pasting replace the selection,
// Backspace and Delete remove it, and the caret moves by characters or words.
// Offsets are bytes of the UTF-8 text, always at a character's start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

class DialogEditField {
public:
    const std::string& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }
    size_t SelectionStart() const { return std::min(m_anchor, m_caret); }
    size_t SelectionEnd() const { return std::max(m_anchor, m_caret); }
    std::string SelectedText() const { return m_text.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

    // The caret at the end, nothing selected.
    void SetText(std::string text);
    void SelectAll();
    // The caret to `at`; with `extend` the selection runs from the anchor to
    // it, else nothing is selected.
    void MoveTo(size_t at, bool extend);
    // The word (or run of spaces) around `at`.
    void SelectWordAt(size_t at);

    // Replaces the selection, or inserts at the caret, with the text less its
    // control characters; false, and nothing changes, when the text would
    // pass `maxUnits` UTF-16 units.
    bool Replace(const std::string& utf8, int32_t maxUnits);
    // Backspace and Delete: the selection, else the character before or after the caret.
    void DeleteBackward();
    void DeleteForward();

    size_t PreviousCharacter(size_t at) const;
    size_t NextCharacter(size_t at) const;
    // Where Ctrl with the arrows goes: the start of this or the previous
    // word, the start of the next one.
    size_t PreviousWord(size_t at) const;
    size_t NextWord(size_t at) const;

    // The first character shown when the text is wider than the edit.
    size_t FirstShown() const { return m_first; }
    void SetFirstShown(size_t at) { m_first = std::min(at, m_text.size()); }

private:
    std::string m_text;
    size_t m_caret = 0;
    size_t m_anchor = 0;
    size_t m_first = 0;
};
