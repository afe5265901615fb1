/*
 * Turns assembly text into 32-bit instruction words and a list of strings, both appended to the
 * caller's unit. Each line takes one of two paths: a disassembly listing line has its hex byte
 * column copied as it stands, while a plain line is split into mnemonic, type suffixes and operand
 * and then encoded. The words gathered so far give the next instruction's byte offset, which
 * branches need, so lines must be handled in order. Work stops at the first bad line, and what
 * earlier lines added stays in the unit.
 */
#include "tools/vmasm/vm_assembler.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "runner/bytecode/vm_format.h"

namespace {

// A nonzero subOpcode marks an extended instruction: they share opcode 0xFF and are told apart by
// this value in the word's low 16 bits.
struct Mnemonic {
    const char* name;
    uint32_t opcode;
    uint32_t subOpcode;
};

// The opcode byte each mnemonic is written with (its operand form where it has one).
constexpr Mnemonic kMnemonics[] = {
    {"push", 0xC0, 0},
    {"pushv", 0x80, 0},
    {"push.l", 0xC1, 0},
    {"push.g", 0xC2, 0},
    {"push.b", 0xC3, 0},
    {"push.i", 0x84, 0},
    {"pop", 0x45, 0},
    {"popv", 0x05, 0},
    {"dup", 0x86, 0},
    {"conv", 0x07, 0},
    {"mul", 0x08, 0},
    {"div", 0x09, 0},
    {"rem", 0x0A, 0},
    {"mod", 0x0B, 0},
    {"add", 0x0C, 0},
    {"sub", 0x0D, 0},
    {"and", 0x0E, 0},
    {"or", 0x0F, 0},
    {"xor", 0x10, 0},
    {"neg", 0x11, 0},
    {"not", 0x12, 0},
    {"shl", 0x13, 0},
    {"shr", 0x14, 0},
    {"set", 0x15, 0},
    {"b", 0xB6, 0},
    {"bt", 0xB7, 0},
    {"bf", 0xB8, 0},
    {"call", 0xD9, 0},
    {"callv", 0x99, 0},  // hand-written form of a call of the value on the stack
    {"pushenv", 0xBA, 0},
    {"popenv", 0xBB, 0},
    {"ret", 0x9C, 0},
    {"exit", 0x9D, 0},
    {"popz", 0x9E, 0},
    {"break", 0xFF, 0},
    {"chkindex", 0xFF, 0xFFFF},
    {"pushaf", 0xFF, 0xFFFE},
    {"popaf", 0xFF, 0xFFFD},
    {"pushac", 0xFF, 0xFFFC},
    {"setowner", 0xFF, 0xFFFB},
    {"isstaticok", 0xFF, 0xFFFA},
    {"setstatic", 0xFF, 0xFFF9},
    {"savearef", 0xFF, 0xFFF8},
    {"restorearef", 0xFF, 0xFFF7},
    {"isnullish", 0xFF, 0xFFF6},
    {"pushref", 0xFF, 0xFFF5},
};

// The position of a suffix is its type code in the instruction word, so the order is fixed. Empty
// strings hold the places of codes that have no suffix.
constexpr const char* kSuffixes[] = {"d", "f", "i", "l", "b", "v", "s", "ds", "~", "u", "", "", "", "", "", "e"};

// The type code of a suffix, such as 5 for v and 15 for e, or -1 if there is none. An empty suffix
// is refused too, so a stray dot in a mnemonic is an error.
int32_t TypeOf(const std::string& suffix)
{
    for (int32_t type = 0; type < 16; ++type)
        if (kSuffixes[type][0] != '\0' && suffix == kSuffixes[type]) return type;
    return -1;
}

// Appends a value's bytes as words in the host's order, so on a little-endian machine a double's
// low half comes first. The size must be 4 or 8, as the buffer holds two words.
void AppendBytes(std::vector<uint32_t>* words, const void* bytes, size_t size)
{
    uint32_t word[2] = {0, 0};
    std::memcpy(word, bytes, size);
    for (size_t i = 0; i < size / 4; ++i) words->push_back(word[i]);
}

// The byte column of a listing line, as words.
bool FromBytes(const std::string& hex, std::vector<uint32_t>* words)
{
    // Eight hex digits make one word, so any other length means a damaged column.
    if (hex.size() % 8 != 0 || hex.empty()) return false;
    for (size_t at = 0; at < hex.size(); at += 8) {
        uint8_t bytes[4];
        for (int i = 0; i < 4; ++i) {
            char pair[3] = {hex[at + 2 * i], hex[at + 2 * i + 1], '\0'};
            char* end = nullptr;
            bytes[i] = static_cast<uint8_t>(std::strtoul(pair, &end, 16));
            if (end != pair + 2) return false;
        }
        uint32_t word;
        // The column lists bytes in memory order, so they are copied rather than shifted together:
        // 0000009D reads as 0x9D000000 on a little-endian host.
        std::memcpy(&word, bytes, 4);
        words->push_back(word);
    }
    return true;
}

// The mnemonic token split into its name and type suffixes: the longest
// known name that the token starts with.
bool SplitMnemonic(const std::string& token, const Mnemonic** found, int32_t types[2], std::string* why)
{
    size_t best = 0;
    for (const Mnemonic& m : kMnemonics) {
        const size_t length = std::strlen(m.name);
        // The name must end at the token's end or at a dot, so pushv is not taken for push. Taking
        // the longest match makes push.i its own entry rather than push with the suffix i.
        if (token.compare(0, length, m.name) == 0 && (token.size() == length || token[length] == '.') &&
            length > best) {
            best = length;
            *found = &m;
        }
    }
    if (best == 0) {
        *why = "unknown mnemonic " + token;
        return false;
    }
    types[0] = types[1] = -1;
    std::string rest = token.substr(best);
    for (int32_t n = 0; !rest.empty(); ++n) {
        // The rest begins with a dot, so the search starts after it. For conv.i.v the rest is
        // .i.v, which gives type 2 and then, from .v, type 5.
        const size_t next = rest.find('.', 1);
        const std::string suffix = rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
        if (n >= 2 || TypeOf(suffix) < 0) {
            *why = "bad type suffix in " + token;
            return false;
        }
        types[n] = TypeOf(suffix);
        rest = next == std::string::npos ? "" : rest.substr(next);
    }
    return true;
}

// Base 0 lets the text be decimal, 0x hex or octal with a leading 0. The whole text must be used
// up, and an empty one is refused, as it would otherwise pass for 0.
bool ParseInteger(const std::string& text, int64_t* out)
{
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0';
}

// Encodes one plain line. The offset is the byte position where this instruction will start. On
// failure it sets why and adds no words to the unit.
bool Assemble(const std::string& line, int32_t offset, AssembledUnit* unit, std::string* why)
{
    std::istringstream in(line);
    std::string token;
    in >> token;
    const Mnemonic* m = nullptr;
    int32_t types[2];
    if (!SplitMnemonic(token, &m, types, why)) return false;
    std::string operand;
    int64_t mode = 0;
    // Starts as the sub-opcode, so an extended instruction keeps its identity unless the line
    // gives imm= itself.
    int64_t immediate = m->subOpcode;
    bool haveImmediate = false;
    for (std::string part; in >> std::ws, !in.eof();) {
        if (in.peek() == '"') {
            // The first getline consumes the opening quote and the second reads up to the closing
            // one, so the text may hold spaces. The operand keeps a leading quote as a mark that
            // it is a string; the string case below checks and removes it.
            std::getline(in, part, '"');
            std::getline(in, part, '"');
            operand = "\"" + part;
            continue;
        }
        in >> part;
        if (part.rfind("mode=", 0) == 0) {
            if (!ParseInteger(part.substr(5), &mode)) return *why = "bad mode " + part, false;
        } else if (part.rfind("imm=", 0) == 0) {
            if (!ParseInteger(part.substr(4), &immediate)) return *why = "bad immediate " + part, false;
            haveImmediate = true;
        } else {
            operand = part;
        }
    }
    uint32_t opcode = m->opcode;
    // Extended instructions carry no operand unless given a type; pushref's is an index.
    uint32_t defaultType = 0;
    if (opcode == 0xFF) defaultType = m->subOpcode == VM_EXT_PUSHREF ? VM_TYPE_INT32 : VM_TYPE_IMMEDIATE;
    const uint32_t t1 = types[0] < 0 ? defaultType : static_cast<uint32_t>(types[0]);
    const uint32_t t2 = types[1] < 0 ? 0 : static_cast<uint32_t>(types[1]);
    // Without a type the extended and branch forms need no operand; a
    // no-operand form of push, pop and call is written with its own mnemonic.
    const bool branch = (opcode & 0x20) != 0 && opcode != 0xFF;
    // The opcode sits in the top byte, the second type in bits 20 to 23, the first type in bits 16
    // to 19 and the mode in bits 8 to 11. So conv.i.v becomes 0x07520000.
    uint32_t word = opcode << 24 | (static_cast<uint32_t>(mode) & 0xf) << 8;
    // Branches leave the types out, because their distance takes up the low 23 bits.
    if (!branch) word |= t2 << 20 | t1 << 16;
    const bool hasOperand = (opcode & 0x40) != 0 && !branch;

    std::vector<uint32_t> tail;
    if (branch) {
        int64_t target = 0;
        if (!ParseInteger(operand, &target)) return *why = "a branch needs its target offset", false;
        // The target is a byte offset, stored as a distance in words from the branch itself. From
        // offset 12 back to 0 that is -3, kept in 23 bits as 0x7FFFFD.
        word |= static_cast<uint32_t>((target - offset) / 4) & 0x7fffff;
    } else if (opcode == 0x84 || (hasOperand && t1 == VM_TYPE_IMMEDIATE && opcode != 0xFF)) {
        // An imm= on the line wins over a plain operand, and with neither the value is 0. The
        // number goes into the instruction word itself: push.i.e 5 becomes 0x840F0005, with no
        // word after it.
        int64_t value = immediate;
        if (!haveImmediate && !operand.empty() && !ParseInteger(operand, &value))
            return *why = "bad immediate " + operand, false;
        immediate = value;
        haveImmediate = true;
    } else if (hasOperand && VM_OperandSize(t1) > 0) {
        const char* text = operand.c_str();
        switch (t1) {
        case VM_TYPE_DOUBLE: {
            const double d = std::strtod(text, nullptr);
            AppendBytes(&tail, &d, 8);
            break;
        }
        case VM_TYPE_FLOAT: {
            const float f = std::strtof(text, nullptr);
            AppendBytes(&tail, &f, 4);
            break;
        }
        case VM_TYPE_INT64: {
            int64_t value = 0;
            if (!ParseInteger(operand, &value)) return *why = "bad integer " + operand, false;
            AppendBytes(&tail, &value, 8);
            break;
        }
        case VM_TYPE_BOOL: tail.push_back(operand == "true" ? 1u : 0u); break;
        case VM_TYPE_VARIABLE: {
            // A reference may be written between dollar signs, as in $1207$, or as a bare number.
            int64_t reference = 0;
            const std::string inner =
                operand.size() > 2 && operand.front() == '$' ? operand.substr(1, operand.size() - 2) : operand;
            if (!ParseInteger(inner, &reference)) return *why = "bad variable reference " + operand, false;
            tail.push_back(static_cast<uint32_t>(reference));
            break;
        }
        case VM_TYPE_STRING:
        case VM_TYPE_DEBUG_STRING:
            if (operand.empty() || operand[0] != '"') return *why = "a string operand is quoted", false;
            // The operand word is the index the string is about to get, so it must be taken before
            // the push. Repeated texts are not merged; each use adds its own entry.
            tail.push_back(static_cast<uint32_t>(unit->strings.size()));
            unit->strings.push_back(operand.substr(1));
            break;
        default: {
            int64_t value = 0;
            if (!ParseInteger(operand, &value)) return *why = "bad integer " + operand, false;
            tail.push_back(static_cast<uint32_t>(value));
            break;
        }
        }
    }
    // The mask keeps a negative value out of the type and opcode bits: -1 fills only the low 16.
    if (haveImmediate || m->subOpcode != 0) word |= static_cast<uint32_t>(immediate) & 0xffff;
    unit->words.push_back(word);
    unit->words.insert(unit->words.end(), tail.begin(), tail.end());
    return true;
}

}  // namespace

bool VM_Assemble(const std::string& text, AssembledUnit* unit, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        const size_t comment = line.find('#');
        // A # that comes after a quote is kept, as it may belong to a string, as in push.s "a#b".
        if (comment != std::string::npos && line.find('"') > comment) line.erase(comment);
        // The \r counts as blank, so empty lines from files with CRLF endings are skipped too.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string why;
        bool ok = false;
        if (line.find('[') != std::string::npos && line.find(" : ") != std::string::npos) {
            // A listing line: its byte column is the instruction.
            std::istringstream in(line.substr(line.find(" : ") + 3));
            std::string hex;
            in >> hex;
            ok = FromBytes(hex, &unit->words);
            if (!ok) why = "bad byte column";
            // The texts of push.s are given in the listing itself.
            const size_t quote = line.find('"');
            if (ok && quote != std::string::npos && line.rfind('"') > quote) {
                // The operand is the last word of the instruction, so the word just appended is
                // the string's index. Listings can name strings in any order, so the list grows to
                // fit and the gaps stay empty.
                uint32_t index = unit->words[unit->words.size() - 1];
                if (unit->strings.size() <= index) unit->strings.resize(index + 1);
                unit->strings[index] = line.substr(quote + 1, line.rfind('"') - quote - 1);
            }
        } else {
            // Words copied from listing lines count towards the offset as well, so both kinds of
            // line can be mixed in one text.
            ok = Assemble(line, static_cast<int32_t>(unit->words.size() * 4), unit, &why);
        }
        if (!ok) {
            // Line numbers start at 1 and include blank and comment lines, so they match an
            // editor's.
            if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}
