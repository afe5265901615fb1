// generate_macro(): the Macro-Maker's range of memory written as a macro
// file: the name, the length (last - first), then one line per address,
// "empty" or the BLOCK record of the block that starts there with its
// position counted from the first address. A first address above the last
// writes the two header lines alone, the length negative. An existing macro
// of the same name is replaced without a question, and stays whole until the
// new file is on the disk: every line is made before the file is opened, and
// the file layer renames the new file over the old one only when it is
// closed. A name that would lead out of the macro folder, or a range that
// reaches outside memory, is refused with a message and writes nothing.
#include <cmath>
#include <string>
#include <vector>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/os/macro_file.h"
#include "game/os/macro_support.h"
#include "game/os/program_records.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using macro::FileText;
using qwl::Value;
namespace files = str_saving_loading;

// Every address the loop visits names a cell of memory: from the first, a
// step of 1 at a time while not past the last (none when the first is above
// the last). A fraction stands; the cell is the address cut to its integer.
bool RangeInMemory(double first, double last)
{
    if (std::isnan(first) || std::isnan(last)) return false;
    return first > last || (first >= 0 && last < macro::kCells);
}

// A number field; anything else reads as no address (NaN).
double Number(CInstance* self, const OVCVarRow& row)
{
    const RValue* value = qwl::Member(self, row);
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return RValue_AsReal(value);
    default: return std::nan("");
    }
}

// Why the name and range cannot be written, or "".
std::string Refusal(const std::string& name, double first, double last)
{
    if (!program_records::NameAcceptable(name)) return macro::TextOf(FileText(files::Name_refused));
    if (!RangeInMemory(first, last)) return "The addresses of a macro are numbers from 0 to 1399.";
    return "";
}

// The address lines, "empty" or a BLOCK record each. Made before the file
// is opened: a block that cannot be written stops the macro while the old
// file of the name is still untouched.
std::vector<Value> AddressLines(CInstance* self, CInstance* other, double first, double last)
{
    std::vector<Value> lines;
    for (double address = first; address <= last; ++address) {
        const Value cell = macro::GridCell(address);
        if (macro::IsEmptyCell(cell)) {
            lines.push_back(FileText(files::empty));
            continue;
        }
        const double position = RValue_AsReal(qwl::Get(cell, row_ram_position).get());
        const bool modrm = RValue_ToBool(qwl::Get(cell, row_is_modrm).get());
        lines.push_back(
            program_records::BlockLine(self, other, cell, Value(position - first),
                                       modrm ? program_records::OpcodeDistance(static_cast<int32_t>(address)) : 0));
        macro::Debug(self, other, FileText(files::Block_written));
    }
    return lines;
}

// Writes the file; true when the close reports it on the disk. The file
// layer writes a new file beside the old one and renames it over the old
// one only then, so a failed write leaves the old macro whole.
bool Write(CInstance* self, CInstance* other, Value path, const std::string& name, double first, double last,
           std::vector<Value>& lines)
{
    Value file, ignored;
    qwl::CallBuiltin(self, other, file.get(), ref_file_text_open_write, path);
    if (RValue_AsReal(file.get()) < 0) return false;
    Value nameText(name.c_str()), length(last - first);
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_write_string, file, nameText);
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_writeln, file);
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_write_real, file, length);
    qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_writeln, file);
    for (Value& line : lines) {
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_write_string, file, line);
        qwl::CallBuiltin(self, other, ignored.get(), ref_file_text_writeln, file);
    }
    Value closed;
    qwl::CallBuiltin(self, other, closed.get(), ref_file_text_close, file);
    return RValue_ToBool(closed.get());
}

}  // namespace

RValue* qwl_Script_generate_macro(CInstance* self, CInstance* other, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_generate_macro");
    RValue_InitUndefined(result);
    const std::string name = macro::TextOf(Value(*qwl::Member(self, row_macromaker_macroname)));
    const double first = Number(self, row_macromaker_firstaddress);
    const double last = Number(self, row_macromaker_lastaddress);
    const std::string refusal = Refusal(name, first, last);
    if (!refusal.empty()) {
        macro::Message(self, other, refusal);
        return result;
    }
    const std::string path = macro::TextOf(FileText(files::mymacros)) + name + macro::TextOf(FileText(files::cvlm));
    Value pathText(path.c_str());
    std::vector<Value> lines;
    try {
        lines = AddressLines(self, other, first, last);
    } catch (OVQWLException& exception) {
        // A block the grid holds that cannot be written: nothing is written
        // and the game goes on.
        qwl::Caught caught(exception);
        macro::Debug(self, other, Value(caught.Message()));
        macro::Message(self, other, "The macro could not be written to " + path + ".");
        return result;
    }
    if (Write(self, other, pathText, name, first, last, lines))
        macro::Message(self, other, macro::TextOf(FileText(files::Macro_Completed)));
    else
        macro::Message(self, other, "The macro could not be written to " + path + ".");
    return result;
}

}  // namespace game
