// IniFile: an INI document read whole and written back whole.
//
// Sections and keys are case-sensitive and kept in maps sorted byte-wise;
// each also remembers its place of first appearance, and the written text
// follows those places (later additions after everything read). The first
// of two sections or keys with the same name wins. Values are written
// between double quotes without escapes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct IniKey {
    std::string value;
    int32_t order = 0;
};

struct IniSection {
    std::map<std::string, IniKey> keys;
    int32_t order = 0;
    int32_t nextKeyOrder = 0;
};

class IniFile {
public:
    // A document of the save area or the game folder, read at once when
    // load is set (the save area first). A missing file gives an empty
    // document that keeps the name and is saved under it.
    explicit IniFile(const char* name, bool load = true);
    // A document of a file named by its full path (the runner's own
    // options); it has no name to save under.
    static IniFile FromPath(const char* path);
    // A document of the text; it has no name and is never saved.
    static IniFile FromText(const std::string& text);

    const IniKey* FindKey(const char* section, const char* key) const;
    // The value of the key in the section, or null.
    const char* ReadKey(const char* section, const char* key) const;
    // Stores the value (the empty text for null). The section
    // "SYSTEM_COMMAND" stores nothing: its key "INI_FILE_FLUSH" with the
    // value "NOW" saves the document at once. False for a null section or key.
    bool WriteKey(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    void DeleteSection(const char* section);
    bool SectionExists(const char* section) const;

    // The document's text, CR LF line ends; saved first when changed and named.
    std::string Write();

    const std::map<std::string, IniSection>& Sections() const { return m_sections; }
    const std::string& Name() const { return m_name; }
    bool Dirty() const { return m_dirty; }

private:
    IniFile() = default;
    void Parse(const std::string& whole);

    std::string m_name;  // empty: never saved
    std::map<std::string, IniSection> m_sections;
    int32_t m_nextSectionOrder = 0;
    bool m_dirty = false;
};
