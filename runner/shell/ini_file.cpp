/*
 * Turns INI text into nested maps in one forward pass and answers lookups from them. A document
 * made from a file or from a string ends in Parse, which drives Reader: a header selects the
 * current section, and the keys after it go there until the next '['. Reader keeps a single
 * position that its methods share, so each call begins where the last one stopped. Malformed text
 * raises no error: the pass ends and what was gathered so far stays.
 */
#include "runner/shell/ini_file.h"

#include <cstdio>

namespace {

// The comment marks belong here because Skip begins comments from this set; Key also trims them
// off the end of a name.
bool InSkipSet(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';'; }

class Reader {
public:
    // Only a reference is kept, so the text must outlive the reader.
    explicit Reader(const std::string& text) : m_text(text)
    {
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_position = 3;
    }

    bool AtEnd() const { return m_position >= m_text.size(); }
    // Callers test AtEnd first.
    char Peek() const { return m_text[m_position]; }

    // Passes white space and comments; answers whether a line end was passed.
    bool Skip()
    {
        bool passedLineEnd = false;
        while (!AtEnd() && InSkipSet(Peek())) {
            const char c = m_text[m_position++];
            if (c == '\n') passedLineEnd = true;
            // A comment runs to its line end, "\r\n" being passed as one, and counts as a line end
            // even when the text stops there.
            if (c != '#' && c != ';') continue;
            while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++m_position;
            if (!AtEnd() && Peek() == '\r') ++m_position;
            if (!AtEnd() && Peek() == '\n') ++m_position;
            passedLineEnd = true;
        }
        return passedLineEnd;
    }

    // "[name]": the name as it stands, without trimming.
    bool SectionHeader(std::string* name)
    {
        Skip();
        // Text before the first '[' is passed over. Later calls from Parse already stand on a '['.
        const size_t open = m_text.find('[', m_position);
        if (open == std::string::npos) {
            m_position = m_text.size();
            return false;
        }
        const size_t close = m_text.find(']', open + 1);
        if (close == std::string::npos) {
            m_position = m_text.size();
            return false;
        }
        *name = m_text.substr(open + 1, close - open - 1);
        m_position = close + 1;
        return true;
    }

    // "key = value"; false when no key starts here. A key whose value is not
    // on its own line is read and dropped (kept stays false).
    bool Key(std::string* key, std::string* value, bool* kept)
    {
        *kept = false;
        Skip();
        // The '[' is not consumed, so Parse can hand it to SectionHeader.
        if (AtEnd() || Peek() == '[') return false;
        // The search is not bound to one line: "abc", a line break, then "key=1" gives a single
        // key that spans both lines.
        const size_t equals = m_text.find('=', m_position);
        if (equals == std::string::npos) {
            m_position = m_text.size();
            return false;
        }
        size_t keyEnd = equals;
        while (keyEnd > m_position && InSkipSet(m_text[keyEnd - 1])) --keyEnd;
        *key = m_text.substr(m_position, keyEnd - m_position);
        m_position = equals + 1;
        // In "a=" followed by the line "b=2", Skip crosses the line end, so a is dropped and the
        // position already stands on b.
        if (Skip()) return true;
        *value = Value();
        *kept = true;
        return true;
    }

private:
    std::string Value()
    {
        if (AtEnd()) return std::string();
        const char first = Peek();
        // Quotes keep comment marks and trailing blanks: "a;b " stays whole. Anything after the
        // closing quote is ignored up to the line end; an unclosed quote ends with its line.
        if (first == '"' || first == '\'') {
            const size_t start = ++m_position;
            while (!AtEnd() && Peek() != first && Peek() != '\r' && Peek() != '\n') ++m_position;
            std::string value = m_text.substr(start, m_position - start);
            if (!AtEnd() && Peek() == first)
                while (!AtEnd() && Peek() != '\n') ++m_position;
            return value;
        }
        const size_t start = m_position;
        while (!AtEnd() && Peek() != '\r' && Peek() != '\n' && Peek() != '#' && Peek() != ';') ++m_position;
        // Blanks before a comment go, inner ones stay: 1 2 ; x gives "1 2".
        size_t end = m_position;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
        return m_text.substr(start, end - start);
    }

    const std::string& m_text;
    size_t m_position = 0;
};

}  // namespace

IniFile::IniFile(const char* path)
{
    std::string text;
    // A null path is treated like a failed open: the text stays empty and no section is made.
    if (std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr) {
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
        std::fclose(file);
    }
    Parse(text);
}

IniFile IniFile::FromText(const std::string& text)
{
    IniFile document;
    document.Parse(text);
    return document;
}

void IniFile::Parse(const std::string& text)
{
    Reader reader(text);
    std::string name;
    // Stays valid while sections are added, since std::map does not move its elements.
    Section* current = nullptr;
    if (reader.SectionHeader(&name)) current = &m_sections.try_emplace(name).first->second;
    while (!reader.AtEnd()) {
        std::string key;
        std::string value;
        bool kept = false;
        if (reader.Key(&key, &value, &kept)) {
            // try_emplace keeps the first value. A repeated section adds to the earlier one: x=1,
            // then x=2 and y=3 under the same name, leaves x=1 and y=3.
            if (kept && current != nullptr) current->try_emplace(key, value);
            continue;
        }
        if (reader.AtEnd() || reader.Peek() != '[') break;
        if (reader.SectionHeader(&name)) current = &m_sections.try_emplace(name).first->second;
    }
}

// The pointer refers to text held by this document and must not outlive it. An empty value gives
// "", not null.
const char* IniFile::ReadKey(const char* section, const char* key) const
{
    if (section == nullptr || key == nullptr) return nullptr;
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return nullptr;
    const auto entry = found->second.find(key);
    return entry == found->second.end() ? nullptr : entry->second.c_str();
}
