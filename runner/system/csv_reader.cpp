/*
 * Splits text into rows with a small state machine fed one character at a time. Next settles
 * whether a pending quote closed the quoted part, then Character adds to the field or ends it.
 * Finish must come last: it stores a final line without a line end and moves the table out.
 */
#include "runner/system/csv_reader.h"

namespace {

class CsvSplitter {
public:
    void Character(char c)
    {
        if (m_quoted) {
            if (c != '"') {
                m_field += c;
            } else if (m_pendingQuote) {
                m_field += '"';  // a doubled quote
                m_pendingQuote = false;
            } else {
                m_pendingQuote = true;
            }
            return;
        }
        if (c == '\r' || c == '\n') {
            if (m_inLine) EndLine();
            return;
        }
        // Set by any character but a line end, so "," makes a line of two empty fields while a
        // blank line makes none.
        m_inLine = true;
        if (c == '"')
            m_quoted = true;
        else if (c == ',')
            EndField();
        else
            m_field += c;
    }
    // A quote inside quotes closes them unless the next character is a quote.
    void Next(char c)
    {
        // In "a""b",c the second quote waits, the third makes it a literal quote, and the comma
        // after the fourth closes the quoted part, giving a"b and c.
        if (m_quoted && m_pendingQuote && c != '"') {
            m_quoted = false;
            m_pendingQuote = false;
        }
        Character(c);
    }
    CsvTable Finish()
    {
        if (m_pendingQuote) m_quoted = false;
        if (m_inLine) EndLine();
        return std::move(m_table);
    }

private:
    void EndField()
    {
        m_fields.push_back(std::move(m_field));
        m_field.clear();
    }
    void EndLine()
    {
        EndField();
        // The first line fixes the width; later lines are cut to it.
        if (m_table.height == 0) m_table.width = static_cast<int32_t>(m_fields.size());
        if (static_cast<int32_t>(m_fields.size()) > m_table.width) m_fields.resize(m_table.width);
        m_table.rows.push_back(std::move(m_fields));
        m_fields.clear();
        ++m_table.height;
        m_inLine = false;
    }

    CsvTable m_table;
    std::vector<std::string> m_fields;
    std::string m_field;
    bool m_inLine = false;
    bool m_quoted = false;
    bool m_pendingQuote = false;  // a quote inside quotes, not yet known to be doubled
};

}  // namespace

CsvTable Support_ParseCSV(const char* text, size_t size)
{
    CsvSplitter splitter;
    for (size_t i = 0; text != nullptr && i < size && text[i] != '\0'; ++i) splitter.Next(text[i]);
    return splitter.Finish();
}
