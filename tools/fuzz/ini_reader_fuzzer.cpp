// Feeds arbitrary text to the INI reader, writes the document back and
// reads what it wrote. Malformed text must only lose the parts it cannot
// read: never a crash, a hang or an access outside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/storage/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    IniFile document = IniFile::FromText(text);
    // Every key read can be looked up by its names.
    for (const auto& [name, section] : document.Sections())
        for (const auto& [key, entry] : section.keys)
            if (document.ReadKey(name.c_str(), key.c_str()) != entry.value.c_str()) std::abort();
    const std::string written = document.Write();
    IniFile again = IniFile::FromText(written);
    again.WriteKey("fuzz", "key", text.substr(0, 16).c_str());
    again.Write();
    return 0;
}
