// ModR/M byte blocks made from loaded records: the operands their fields
// name, records a saved program can hold in modes 1 and 2 or with indexes
// outside 0-7, and update_mode after the fields change.
#include "runner/core/object/struct_building.h"
#include "tests/game/editor/editor_fixture.h"

namespace modrm_block_test {

using namespace editor_fixture;
namespace ed = game::editor;

// Writes one fact to a line, key first; the test at the end asks for the values by these same
// keys.
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

// The register panel's title, or the text itself.
std::string Operand(const Value& operand)
{
    // The "panel " prefix keeps a register panel titled EAX apart from an operand that is plain
    // text, such as "[EAX]".
    return RValue_Kind(operand.get()) == VALUE_STRING ? Text(operand) : "panel " + Read(operand, game::row_title);
}

// Joins source operand, destination operand, then the mode, both indexes and both option lists, so
// one comparison covers what the block shows and what it stores: "panel EDX|Use SIB|0 2 4 array8
// array8".
std::string Operands(const Value& block)
{
    return Operand(qwl::Get(block, game::row_src)) + "|" + Operand(qwl::Get(block, game::row_dest)) + "|" +
           Read(block, game::row_mode) + " " + Read(block, game::row_modrm_source) + " " +
           Read(block, game::row_modrm_dest) + " " + Read(block, game::row_reg_options) + " " +
           Read(block, game::row_rm_options);
}

// Takes Values rather than doubles so that a record can also hold a wrongly typed index, such as a
// string.
Value Loaded(const Value& mode, const Value& source, const Value& dest)
{
    Value record;
    RValue_SetNewStruct(record.get());
    qwl::Set(record, game::row_mode, mode);
    qwl::Set(record, game::row_modrm_source, source);
    qwl::Set(record, game::row_modrm_dest, dest);
    Value x(0.0), y(0.0), depth(0.0), object(static_cast<double>(game::OBJ_MOD_RM_BYTE_BLOCK)), block;
    // The record goes in as the last argument: its fields are set on the new instance before its
    // Create event runs, so the block is built from them.
    qwl::CallBuiltin(nullptr, nullptr, block.get(), game::ref_instance_create_depth, x, y, depth, object, record);
    return block;
}

void UpdateMode(const Value& block)
{
    Value method = qwl::Get(block, game::row_update_mode);
    qwl::CallMethod(nullptr, nullptr, *method.get());
}

void ModrmScenarios(std::FILE* out)
{
    // In mode 0 destination 4 names no register but gives "Use SIB".
    Fact(out, "mode0", Operands(Loaded(Value(0.0), Value(2.0), Value(4.0))));
    Fact(out, "mode3", Operands(Loaded(Value(3.0), Value(5.0), Value(6.0))));
    // Modes 1 and 2 read the register-indirect texts; indexes are kept to 0-7.
    Fact(out, "mode1", Operands(Loaded(Value(1.0), Value(0.0), Value(6.0))));
    // Indexes are clamped in the stored fields too: 9 becomes 7 (EDI) and -3 becomes 0 ([EAX]).
    Fact(out, "mode2_out_of_range", Operands(Loaded(Value(2.0), Value(9.0), Value(-3.0))));
    // The string "x" ends up as index 0 (EAX), and 3.7 loses its fraction to become 3 (EBX).
    Fact(out, "odd_indexes", Operands(Loaded(Value(3.0), Value("x"), Value(3.7))));

    Value block = Loaded(Value(0.0), Value(0.0), Value(1.0));
    qwl::Set(block, game::row_mode, Value(1.0));
    UpdateMode(block);
    Fact(out, "update_to_mode1", Operands(block));
    qwl::Set(block, game::row_modrm_dest, Value(2.0));
    // Setting the field alone leaves the operand as it was: the index reads 2 while the text is
    // still [ECX], from index 1.
    Fact(out, "dest_before_update", Operands(block));
    qwl::Set(block, game::row_mode, Value(3.0));
    // This one call picks up both the new mode and the destination set earlier, giving the EDX
    // panel.
    UpdateMode(block);
    Fact(out, "update_to_mode3", Operands(block));
    qwl::Set(block, game::row_modrm_dest, Value(12.0));
    // The clamp applies here as it does on loading: 12 is written back as 7, EDI.
    UpdateMode(block);
    Fact(out, "update_clamps", Operands(block));
}

TEST(ModrmBlock, LoadedRecordsInEveryModeGiveTheirOperandsAndUpdateModeFollowsTheFields)
{
    const game_run::Run run = RunEditor(ModrmScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        {"mode0", "panel EDX|Use SIB|0 2 4 array8 array8"},
        {"mode3", "panel EBP|panel ESI|3 5 6 array8 array8"},
        {"mode1", "panel EAX|[ESI]|1 0 6 array8 array8"},
        {"mode2_out_of_range", "panel EDI|[EAX]|2 7 0 array8 array8"},
        {"odd_indexes", "panel EAX|panel EBX|3 0 3 array8 array8"},
        {"update_to_mode1", "panel EAX|[ECX]|1 0 1 array8 array8"},
        {"dest_before_update", "panel EAX|[ECX]|1 0 2 array8 array8"},
        {"update_to_mode3", "panel EAX|panel EDX|3 0 2 array8 array8"},
        {"update_clamps", "panel EAX|panel EDI|3 0 7 array8 array8"},
    };
    // EXPECT rather than ASSERT, so one wrong fact does not hide the others; the key names the one
    // that failed.
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

}  // namespace modrm_block_test
