// The difference report between two rollback states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/multiplayer/rollback_diff.h"
#include "tests/multiplayer/rollback_state_fixture.h"
#include "tests/support/capturing_console.h"

namespace rollback_state_test {
namespace {

// Runs the comparison with the debug console swapped for one that keeps its text, so tests can
// match the printed lines.
class RollbackDiff : public RollbackStateTest {
protected:
    std::string Report(const Saved& base, const Saved& rollback)
    {
        test_support::CapturingConsole console;
        tagIConsole* was = g_DebugConsole;
        g_DebugConsole = &console;
        RollbackDiffContext context;
        RollbackDiff_Report(&context, base.state.data(), static_cast<int32_t>(base.state.size()),
                            rollback.state.data(), static_cast<int32_t>(rollback.state.size()));
        // The capturing console is a local, so the global pointer must be put back before it goes
        // out of scope.
        g_DebugConsole = was;
        return console.text;
    }
    // The lines one comparison of two values prints, and the runtime error it raises.
    static std::string Compare(const RValue& base, const RValue& rollback, std::string* error)
    {
        test_support::CapturingConsole console;
        tagIConsole* was = g_DebugConsole;
        g_DebugConsole = &console;
        // A fresh context for each comparison keeps objects met in an earlier one from counting as
        // already seen.
        RollbackDiffContext context;
        *error = ErrorOf([&] { RollbackDiff_CompareValues(&context, 0, "obj", "varMap.m", &base, &rollback); });
        // ErrorOf turns a raised error into text, so this restore is reached even when the
        // comparison fails.
        g_DebugConsole = was;
        return console.text;
    }
    static RValue Method(OVObjectBase* boundTo)
    {
        RValue value;
        RValue_SetNewScriptRef(&value);
        // With no object given, the bound self stays as the new script reference set it.
        if (boundTo != nullptr) RValue_InitObject(&static_cast<CScriptRef*>(value.obj)->m_boundSelf, boundTo);
        return value;
    }
    // The length is the byte position printed in the heading; the body goes between the heading
    // and the closing line.
    static std::string Frame(const std::string& body, size_t length)
    {
        return "============= Diff =============\nDiff at byte position " + std::to_string(length) + "\n" + body +
               "=========== End Diff ===========\n";
    }
};

TEST_F(RollbackDiff, IdenticalStatesGiveOnlyTheFrameOfTheReport)
{
    CInstance* a = Make();
    Set(a, "hp", Real(3));
    const Saved saved = Save();
    // The position equals the full size of the state, which shows that the comparison ran to the
    // end.
    EXPECT_EQ(Report(saved, saved), Frame("", saved.state.size()));
}

TEST_F(RollbackDiff, ValuesAreComparedByKind)
{
    struct Case {
        const char* what;
        uint32_t kind;
        double base;
        double rollback;
        const char* line;  // "" for none
    };
    // Reals are compared in single precision, where 1 + 1e-12 is just 1, and bools as whole
    // numbers, where 2.7 and 2.2 are both 2. The same pair as reals does differ.
    const Case cases[] = {
        {"beyond single precision", VALUE_REAL, 1.0, 1.0 + 1e-12, ""},
        {"bools truncate", VALUE_BOOL, 2.7, 2.2, ""},
        {"numbers", VALUE_REAL, 2.7, 2.2, "Instance 0 (obj_managed) diff in varMap.v: 2.700000 2.200000\n"},
        {"bools", VALUE_BOOL, 1.0, 0.0, "Instance 0 (obj_managed) diff in varMap.v: 1 0\n"},
    };
    CInstance* a = Make();
    for (const Case& c : cases) {
        RValue value;
        RValue_InitReal(&value, c.base);
        // Changing the kind after storing a real lets a bool hold 2.7, which building it from true
        // or false could not.
        value.kind = c.kind;
        Set(a, "v", value);
        const Saved base = Save();
        value.real = c.rollback;
        Set(a, "v", value);
        const Saved rollback = Save();
        const std::string report = Report(base, rollback);
        EXPECT_NE(report.find(c.line), std::string::npos) << c.what << "\n" << report;
        // An empty line is found in any text, so this check does the work for the silent cases: no
        // instance may be mentioned at all. For the others, the first mention must be the expected
        // line.
        EXPECT_EQ(report.find("Instance 0"), *c.line == 0 ? std::string::npos : report.find(c.line)) << c.what;
    }
}

TEST_F(RollbackDiff, ExtraVariablesAndUnsharedCopiesAreReported)
{
    CInstance* a = Make();
    Set(a, "hp", Real(3));
    const Saved base = Save();
    Set(a, "extra", Real(1));
    // The base has one variable here and the later state two.
    EXPECT_NE(Report(base, Save()).find("Diff in number of hashmap elements [0]"), std::string::npos);

    // One struct in two variables against two equal structs.
    CInstance* b = Make();
    const RValue shared = NewStruct();
    Set(b, "first", shared);
    Set(b, "second", shared);
    const Saved sharing = Save();
    // Both structs are empty, so the contents still match and only the sharing is lost. When the
    // second of the two variables is compared, the base has met its struct once already and the
    // other state has not, hence 1 against 0.
    Set(b, "first", NewStruct());
    const Saved copies = Save();
    const std::string report = Report(sharing, copies);
    EXPECT_NE(report.find("Instance 1 (obj_managed) diff in graph structure: orig instance seen: 1 rollback instance "
                          "seens: 0\n"),
              std::string::npos)
        << report;
}

TEST_F(RollbackDiff, AValueOfAnotherKindIsStillComparedAsTheBaseKind)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    // The slot has to exist before the element is written.
    Array_GrowToInclude(array.arr, 0);
    RValue_InitReal(&array.arr->m_pItems[0], 1);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    RValue yes;
    RValue_InitBool(&yes, true);
    struct Case {
        RValue base;
        RValue rollback;
        std::string tail;  // the line after the kind line, past its path
    };
    // An undefined value is compared with an array as if it were an empty one, and a bool with a
    // real by its number, so true prints as 1.000000.
    const Case cases[] = {
        {array, undefined, " arrays: "},
        {Real(2), yes, ": 2.000000 1.000000\n"},
    };
    CInstance* a = Make();
    for (const Case& c : cases) {
        Set(a, "v", c.base);
        const Saved base = Save();
        Set(a, "v", c.rollback);
        const std::string report = Report(base, Save());
        // The kind line must be followed directly by the value line, which shows that a kind
        // mismatch does not end the comparison.
        const std::string kinds = "Instance 0 (obj_managed) diff in kind of rvalues of varMap.v: " +
                                  std::to_string(RValue_Kind(&c.base)) + " " + std::to_string(RValue_Kind(&c.rollback)) +
                                  "\nInstance 0 (obj_managed) diff in varMap.v" + c.tail;
        EXPECT_NE(report.find(kinds), std::string::npos) << report;
        if (RValue_Kind(&c.base) == VALUE_ARRAY) {
            // The search starts at the matched lines, so a zero printed earlier cannot satisfy it.
            // The last number is the rollback side's, 0 for undefined.
            EXPECT_NE(report.find(" 0\n", report.find(kinds)), std::string::npos);
        }
    }
}

TEST_F(RollbackDiff, MethodsCompareTheSelfThatMethodGetSelfGives)
{
    std::string error;
    // Unbound: both selves are undefined, nothing to report and no error.
    EXPECT_EQ(Compare(Method(nullptr), Method(nullptr), &error), "");
    EXPECT_EQ(error, "");

    const RValue first = NewStruct();
    const RValue second = NewStruct();
    Set(first.obj, "hp", Real(1));
    Set(second.obj, "hp", Real(2));
    // Structs are compared by content, so the path runs on through the method into the bound
    // struct's own variable.
    EXPECT_EQ(Compare(Method(first.obj), Method(second.obj), &error),
              "Instance 0 (obj) diff in varMap.m.varMap.hp: 1.000000 2.000000\n");
    EXPECT_EQ(error, "");

    // Bound to instances: their ids are compared, not their variables.
    CInstance* a = Make();
    CInstance* b = Make();
    // Only the first instance gets this variable, so comparing contents would print more than the
    // single line of ids expected below.
    Set(a, "hp", Real(1));
    // The ids print as reals with six decimals, hence the added zeros.
    const std::string ids = std::to_string(a->i_id) + ".000000 " + std::to_string(b->i_id) + ".000000\n";
    EXPECT_EQ(Compare(Method(a), Method(b), &error), "Instance 0 (obj) diff in varMap.m: " + ids);
}

}  // namespace
}  // namespace rollback_state_test
