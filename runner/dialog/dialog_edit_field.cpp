/*
 * Keeps the text, caret and selection of a one-line edit. The selection is the span between anchor
 * and caret, in either order, and is empty when they meet. Every edit of existing text goes
 * through Replace, and the deletes first stretch the selection over one character when there is
 * none. The offsets are bytes, so stepping skips UTF-8 continuation bytes.
 */
#include "runner/dialog/dialog_edit_field.h"

#include "runner/dialog/dialog_text.h"

namespace dialog_edit_field {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace dialog_edit_field

using namespace dialog_edit_field;

void DialogEditField::SetText(std::string text)
{
    m_text = std::move(text);
    m_caret = m_anchor = m_text.size();
    m_first = 0;
}

void DialogEditField::SelectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
}

void DialogEditField::MoveTo(size_t at, bool extend)
{
    at = std::min(at, m_text.size());
    while (at > 0 && at < m_text.size() && IsContinuation(m_text[at])) --at;
    m_caret = at;
    if (!extend) m_anchor = at;
}

void DialogEditField::SelectWordAt(size_t at)
{
    at = std::min(at, m_text.size());
    // Past the last character there is nothing to classify, so the last one decides whether a word
    // or a run of spaces is taken.
    if (at == m_text.size() && at > 0) at = PreviousCharacter(at);
    if (m_text.empty()) return MoveTo(0, false);
    const bool space = IsSpace(m_text[at]);
    size_t start = at;
    while (start > 0 && IsSpace(m_text[PreviousCharacter(start)]) == space) start = PreviousCharacter(start);
    size_t end = at;
    while (end < m_text.size() && IsSpace(m_text[end]) == space) end = NextCharacter(end);
    m_anchor = start;
    m_caret = end;
}

bool DialogEditField::Replace(const std::string& utf8, int32_t maxUnits)
{
    std::string text;
    // Line breaks and other control characters do not go into a one-line edit.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
    const size_t start = SelectionStart();
    const size_t end = SelectionEnd();
    // The limit counts UTF-16 units while the offsets count bytes. With "abcd", "bc" selected and
    // a limit of 4, two units are kept, so pasting three is refused before anything changes.
    const int32_t kept = Dialog_Utf16Units(m_text) - Dialog_Utf16Units(m_text.substr(start, end - start));
    if (kept + Dialog_Utf16Units(text) > maxUnits) return false;
    m_text.replace(start, end - start, text);
    m_caret = m_anchor = start + text.size();
    return true;
}

void DialogEditField::DeleteBackward()
{
    // At the start of the text the anchor stays on the caret, and Replace then removes nothing.
    if (!HasSelection()) m_anchor = PreviousCharacter(m_caret);
    Replace("", 0x7FFFFFFF);
}

void DialogEditField::DeleteForward()
{
    if (!HasSelection()) m_anchor = NextCharacter(m_caret);
    Replace("", 0x7FFFFFFF);
}

size_t DialogEditField::PreviousCharacter(size_t at) const
{
    if (at == 0) return 0;
    do --at;
    while (at > 0 && IsContinuation(m_text[at]));
    return at;
}

size_t DialogEditField::NextCharacter(size_t at) const
{
    if (at >= m_text.size()) return m_text.size();
    do ++at;
    while (at < m_text.size() && IsContinuation(m_text[at]));
    return at;
}

size_t DialogEditField::PreviousWord(size_t at) const
{
    while (at > 0 && IsSpace(m_text[PreviousCharacter(at)])) at = PreviousCharacter(at);
    while (at > 0 && !IsSpace(m_text[PreviousCharacter(at)])) at = PreviousCharacter(at);
    // In "ab  cd", offset 6 goes to 4, and offset 4 goes over the spaces and the word to 0.
    return at;
}

size_t DialogEditField::NextWord(size_t at) const
{
    while (at < m_text.size() && !IsSpace(m_text[at])) at = NextCharacter(at);
    while (at < m_text.size() && IsSpace(m_text[at])) at = NextCharacter(at);
    return at;
}
