// vmasm: assembles bytecode text (hand-written or a code listing) into a
// file of little-endian words; with --strings FILE it also writes the texts
// of push.s, one a line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/vmasm/vm_assembler.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: vmasm SOURCE OUTPUT [--strings FILE]\n");
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::fprintf(stderr, "vmasm: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << source.rdbuf();
    AssembledUnit unit;
    std::string error;
    if (!VM_Assemble(text.str(), &unit, &error)) {
        std::fprintf(stderr, "vmasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary)
        .write(reinterpret_cast<const char*>(unit.words.data()), static_cast<std::streamsize>(unit.words.size() * 4));
    if (argc == 5) {
        std::ofstream strings(argv[4]);
        for (const std::string& s : unit.strings) strings << s << '\n';
    }
    return 0;
}
