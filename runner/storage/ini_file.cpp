/*
 * Turns INI text into sections and keys held in memory, and back into text. Parse drives a Reader
 * over the source: a header selects the current section, and the keys that follow go there until
 * the next header. Lookups and edits then work on the maps alone. Write builds the text anew from
 * them, so comments and spacing of the source are not kept. Order counters bring back the order of
 * appearance, and the dirty flag decides whether Write also saves.
 */
#include "runner/storage/ini_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/storage/load_save.h"

namespace {

// The comment signs belong to the set, so Skip stops on them to pass a comment, and Key trims them
// from the end of a key name.
bool InSkipSet(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';'; }

// Keeps a reference to the text, which must outlive the reader; Parse holds it in a local. Peek
// needs a position before the end, hence the AtEnd test ahead of it.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text)
    {
        // Passes the UTF-8 byte order mark, which would otherwise stand before the first name.
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_position = 3;
    }

    bool AtEnd() const { return m_position >= m_text.size(); }
    char Peek() const { return m_text[m_position]; }

    // Passes white space and comments; answers whether a line end was passed.
    bool Skip()
    {
        bool passedLineEnd = false;
        while (!AtEnd() && InSkipSet(Peek())) {
            const char c = m_text[m_position++];
            // Outside a comment only '\n' counts as a line end; a lone '\r' is passed as white
            // space.
            if (c == '\n') passedLineEnd = true;
            if (c != '#' && c != ';') continue;
            while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++m_position;
            if (!AtEnd() && Peek() == '\r') ++m_position;
            if (!AtEnd() && Peek() == '\n') ++m_position;
            // A comment counts as a line end even when the text stops inside it, so a key followed
            // only by a comment has no value.
            passedLineEnd = true;
        }
        return passedLineEnd;
    }

    // "[name]": the name as it stands, without trimming.
    bool SectionHeader(std::string* name)
    {
        Skip();
        // Whatever stands before the '[' is passed over, which is how Parse drops text ahead of
        // the first header.
        const size_t open = m_text.find('[', m_position);
        const size_t close = open == std::string::npos ? open : m_text.find(']', open + 1);
        if (close == std::string::npos) {
            // Moving to the end on an unclosed header makes Parse's loop stop.
            m_position = m_text.size();
            return false;
        }
        *name = m_text.substr(open + 1, close - open - 1);
        m_position = close + 1;
        return true;
    }

    // "key = value"; false when no key starts here. A key whose value is not
    // on its line is read and dropped (kept stays false).
    bool Key(std::string* key, std::string* value, bool* kept)
    {
        *kept = false;
        Skip();
        if (AtEnd() || Peek() == '[') return false;
        const size_t equals = m_text.find('=', m_position);
        // Without another '=' no key can follow, so the rest of the text is given up.
        if (equals == std::string::npos) {
            m_position = m_text.size();
            return false;
        }
        size_t keyEnd = equals;
        while (keyEnd > m_position && InSkipSet(m_text[keyEnd - 1])) --keyEnd;
        *key = m_text.substr(m_position, keyEnd - m_position);
        m_position = equals + 1;
        // Tells a missing value from an empty one: "a=" followed by a line break is dropped, while
        // "a=" at the very end of the text is kept with an empty value.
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
        // Quotes of either kind protect '#', ';' and outer spaces. The value ends at the same
        // quote or at the line end, and whatever follows a closing quote on the line is ignored.
        if (first == '"' || first == '\'') {
            const size_t start = ++m_position;
            while (!AtEnd() && Peek() != first && Peek() != '\r' && Peek() != '\n') ++m_position;
            std::string value = m_text.substr(start, m_position - start);
            if (!AtEnd() && Peek() == first)
                while (!AtEnd() && Peek() != '\n') ++m_position;
            return value;
        }
        // Unquoted text stops at a comment sign and loses trailing blanks: "x = 5 ; note" gives
        // "5".
        const size_t start = m_position;
        while (!AtEnd() && Peek() != '\r' && Peek() != '\n' && Peek() != '#' && Peek() != ';') ++m_position;
        size_t end = m_position;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
        return m_text.substr(start, end - start);
    }

    const std::string& m_text;
    size_t m_position = 0;
};

// Takes ownership of the block: copies it into a string and frees it. Null, the answer for a file
// that could not be read, becomes the empty text.
std::string TakeBlock(uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr) return std::string();
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    MM_Free(bytes);
    return text;
}

}  // namespace

IniFile::IniFile(const char* name, bool load) : m_name(name != nullptr ? name : "")
{
    if (!load || m_name.empty()) return;
    int32_t size = 0;
    // The choice rests on existence alone. A save file that exists but yields no bytes gives an
    // empty document, and the bundle is not tried.
    uint8_t* bytes = LoadSave_SaveFileExists(m_name.c_str()) ? LoadSave_LoadSaveFile(m_name.c_str(), &size)
                                                             : LoadSave_LoadBundleFile(m_name.c_str(), &size);
    Parse(TakeBlock(bytes, size));
}

IniFile IniFile::FromPath(const char* path)
{
    IniFile document;
    int32_t size = 0;
    document.Parse(TakeBlock(LoadSave_LoadFileToMemory(path, &size), size));
    return document;
}

IniFile IniFile::FromText(const std::string& text)
{
    IniFile document;
    document.Parse(text);
    return document;
}

void IniFile::Parse(const std::string& whole)
{
    // The document is text: it ends at a zero byte, as names and values
    // looked up by their text could not hold one.
    const std::string text = whole.substr(0, whole.find('\0'));
    Reader reader(text);
    std::string name;
    IniSection* current = nullptr;
    // A repeated header makes the section read first current again, so its
    // keys never land in another section.
    const auto enter = [&](const std::string& section) {
        auto [entry, made] = m_sections.try_emplace(section);
        if (made) entry->second.order = m_nextSectionOrder++;
        // The pointer stays good while more sections are added, as std::map does not move its
        // entries.
        current = &entry->second;
    };
    if (reader.SectionHeader(&name)) enter(name);
    // Each pass moves on past an '=' or a ']', or jumps to the end, so the loop finishes. It is
    // entered only after a first header was found.
    while (!reader.AtEnd()) {
        std::string key;
        std::string value;
        bool kept = false;
        if (reader.Key(&key, &value, &kept)) {
            if (kept && current != nullptr) {
                auto [entry, made] = current->keys.try_emplace(key);
                // A repeated key keeps its first value and place, and uses up no number.
                if (made) entry->second = IniKey{value, current->nextKeyOrder++};
            }
            continue;
        }
        if (reader.AtEnd() || reader.Peek() != '[') break;
        if (reader.SectionHeader(&name)) enter(name);
    }
}

// The result points into the map and is valid until that key or its section is deleted.
const IniKey* IniFile::FindKey(const char* section, const char* key) const
{
    if (section == nullptr || key == nullptr) return nullptr;
    const auto found = m_sections.find(section);
    if (found == m_sections.end()) return nullptr;
    const auto entry = found->second.keys.find(key);
    return entry == found->second.keys.end() ? nullptr : &entry->second;
}

const char* IniFile::ReadKey(const char* section, const char* key) const
{
    const IniKey* entry = FindKey(section, key);
    return entry != nullptr ? entry->value.c_str() : nullptr;
}

bool IniFile::WriteKey(const char* section, const char* key, const char* value)
{
    // Set before the command test because Write saves only a dirty document; a flush therefore
    // saves even when nothing was stored since the last save.
    m_dirty = true;
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 &&
            std::strcmp(value, "NOW") == 0)
            Write();
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    auto [sectionEntry, madeSection] = m_sections.try_emplace(section);
    if (madeSection) sectionEntry->second.order = m_nextSectionOrder++;
    IniSection& target = sectionEntry->second;
    auto [keyEntry, madeKey] = target.keys.try_emplace(key);
    // Overwriting a key keeps its place. Numbers are not used again: with a at 0 and b at 1,
    // deleting a and writing it anew gives it 2, after b.
    if (madeKey) keyEntry->second.order = target.nextKeyOrder++;
    keyEntry->second.value = value != nullptr ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    if (section == nullptr || key == nullptr) return false;
    const auto found = m_sections.find(section);
    // The section stays when its last key goes: SectionExists still finds it and Write still puts
    // out its header.
    if (found == m_sections.end() || found->second.keys.erase(key) == 0) return false;
    m_dirty = true;
    return true;
}

void IniFile::DeleteSection(const char* section)
{
    if (section != nullptr && m_sections.erase(section) > 0) m_dirty = true;
}

bool IniFile::SectionExists(const char* section) const
{
    return section != nullptr && m_sections.find(section) != m_sections.end();
}

std::string IniFile::Write()
{
    std::vector<const std::pair<const std::string, IniSection>*> sections;
    for (const auto& entry : m_sections) sections.push_back(&entry);
    // The maps are sorted by name, so pointers to the entries are sorted by number instead,
    // without copying sections.
    std::sort(sections.begin(), sections.end(), [](auto* a, auto* b) { return a->second.order < b->second.order; });
    std::string text;
    for (const auto* section : sections) {
        text += "[" + section->first + "]\r\n";
        std::vector<const std::pair<const std::string, IniKey>*> keys;
        for (const auto& entry : section->second.keys) keys.push_back(&entry);
        std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->second.order < b->second.order; });
        for (const auto* key : keys) text += key->first + "=\"" + key->second.value + "\"\r\n";
    }
    // The text is built in either case because F_IniClose returns it. A nameless document skips
    // the save and stays dirty.
    if (m_dirty && !m_name.empty()) {
        LoadSave_WriteSaveFile(m_name.c_str(), text.data(), text.size());
        m_dirty = false;
    }
    return text;
}
