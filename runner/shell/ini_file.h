// A read-only INI document: the part the runner needs for its own
// "options.ini". Sections and keys are case-sensitive and kept in sorted
// order; the first of two sections or keys with the same name wins.
#pragma once

#include <map>
#include <string>

class IniFile {
public:
    // Reads the file whole; a missing or unreadable file gives an empty document.
    explicit IniFile(const char* path);
    // Parses the text (tests, and documents that are not files).
    static IniFile FromText(const std::string& text);

    // The value of the key in the section, or null.
    const char* ReadKey(const char* section, const char* key) const;

    using Section = std::map<std::string, std::string>;
    // Sorted by name, byte-wise.
    const std::map<std::string, Section>& Sections() const { return m_sections; }

private:
    IniFile() = default;
    void Parse(const std::string& text);

    std::map<std::string, Section> m_sections;
};
