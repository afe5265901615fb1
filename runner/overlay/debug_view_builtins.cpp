// The dbg_* built-ins: game code builds its debug panels with them.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/routine_arguments.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_refs.h"
#include "runner/lang/type_builtins.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay.h"
#include "runner/overlay/overlay_text.h"
#include "runner/script/argument_getters.h"
#include "runner/storage/load_save.h"

namespace {

// Numbers the hidden globals made by F_DbgButton. It only goes up, so a new button does not take
// over the variable of an earlier one.
int32_t s_hiddenFunctions = 0;

// The arguments in front of a built-in's optional ones are read whether the
// call passed them or not: one left out reads as undefined (each handler
// holds them in a RoutineArguments) and meets its getter's own message.
bool Given(int32_t argc, const RValue* args, int32_t index)
{
    // The count is tested first, so an argument beyond those passed is not looked at.
    return argc > index && RValue_Kind(&args[index]) != VALUE_UNDEFINED;
}

// The dbgref of argument index: -1 (without a message) for an index at or
// beyond the number of references; a wrong handle, or an index beyond the
// table's room, is reported.
int32_t RefArg(const RValue* args, int32_t index)
{
    // The getter checks against the table's capacity and the next line against the references that
    // exist now. With room for 100 and 5 in use, index 7 passes the getter and still ends as -1,
    // as does a slot in which DbgRef_Find finds nothing.
    const int32_t ref = Arg_GetRefInRange(args, index, REFTYPE_DBGREF, Debug_RefCapacity());
    return ref >= 0 && ref < Debug_RefCount() && DbgRef_Find(ref) != nullptr ? ref : -1;
}

const char* LabelArg(int32_t argc, const RValue* args, int32_t index)
{
    // A label that is left out or undefined goes to the control's constructor as null, not as
    // empty text.
    return Given(argc, args, index) ? Arg_GetString(args, index) : nullptr;
}

bool IsDbgRef(const RValue* value)
{
    return RValue_Kind(value) == VALUE_REF && RValue_RefType(value) == REFTYPE_DBGREF;
}

// Makes the handle that F_DbgView and F_DbgSection answer with. The two delete built-ins act on
// values of this kind alone.
void SetPointer(RValue& result, void* pointer)
{
    result.ptr = pointer;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

}  // namespace

void F_DbgView(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    int32_t x = -1;
    int32_t y = -1;
    // The position is taken only as a pair: with three arguments x is ignored and both stay -1,
    // which DBGView::Draw takes as no position given.
    if (argc >= 4) {
        x = Arg_GetInt32(args, 2);
        y = Arg_GetInt32(args, 3);
    }
    const int32_t width = argc >= 5 ? Arg_GetInt32(args, 4) : 500;
    const int32_t height = argc >= 6 ? Arg_GetInt32(args, 5) : 400;
    // The second argument defaults to false here, while the one of F_DbgSection defaults to true.
    SetPointer(result, DebugView_AddView(Arg_GetString(args, 0), argc >= 2 && Arg_GetBool(args, 1), x, y, width, height));
}

void F_DbgViewDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A value of another kind, such as undefined, is ignored without a message.
    if (RValue_Kind(&args[0]) == VALUE_PTR) DebugView_DeleteView(static_cast<DBGView*>(args[0].ptr));
}

void F_DbgSection(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    SetPointer(result, DebugView_AddSection(Arg_GetString(args, 0), argc < 2 || Arg_GetBool(args, 1)));
}

void F_DbgSectionDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (RValue_Kind(&args[0]) == VALUE_PTR) DebugView_DeleteSection(static_cast<DBGSection*>(args[0].ptr));
}

// The button's action is a debug reference. One that is passed in is used as it is, and a plain
// function is first stored in a global variable so that a reference can name it.
void F_DbgButton(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const RValue* function = &args[1];
    const uint32_t kind = RValue_Kind(function);
    int32_t ref = -1;
    if (IsDbgRef(function)) {
        // Other kinds, a string for instance, match neither branch: `ref` stays -1 and no button
        // is added. Numbers are let through to the callable test below.
        ref = RefArg(args, 1);
    } else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_OBJECT ||
               (kind == VALUE_REF && RValue_RefType(function) == REFTYPE_SCRIPT)) {
        if (!Value_IsCallable(function)) {
            Error_Show("argument 1 needs to be function");
            return;
        }
        // The function lives in a hidden global variable the button's reference names.
        char name[40];
        // Gives "@@DbgRef0@@", then "@@DbgRef1@@" and so on. The longest possible number needs 22
        // bytes with the terminator, well within the 40.
        std::snprintf(name, sizeof name, "@@DbgRef%d@@", s_hiddenFunctions++);
        const int32_t variable = Variable_InstanceIdByName(g_pGlobalObject, name);
        ref = DbgRef_CreateRoot(name, g_pGlobalObject, variable, DBGREF_NO_INDEX);
        // The function is written through the new reference, the same way the button later reads
        // it. The local copy is freed here, and the argument itself is left as it was.
        if (const DbgRef* record = DbgRef_Find(ref)) {
            RValue copy;
            RValue_CopyConstruct(&copy, function);
            DbgRef_Set(record, &copy);
            RValue_Free(&copy);
        }
    }
    if (ref < 0) return;
    // An undefined width counts as left out, so a call can pass undefined here and still set the
    // height.
    const int32_t width = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : 150;
    const int32_t height = Given(argc, args, 3) ? Arg_GetInt32(args, 3) : 25;
    DebugView_AddControl(new DBGButton(Arg_GetString(args, 0), ref, width, height));
}

void F_DbgCheckbox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    // Without a usable reference no control is made, and the label is not even read.
    if (ref >= 0) DebugView_AddControl(new DBGCheckBox(LabelArg(argc, args, 1), ref));
}

void F_DbgColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref >= 0) DebugView_AddControl(new DBGColour(LabelArg(argc, args, 1), ref));
}

void F_DbgWatch(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref >= 0) DebugView_AddControl(new DBGWatch(LabelArg(argc, args, 1), ref));
}

void F_DbgTextInput(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref < 0) return;
    // "s" selects plain text. DBGTextInput_KindOf looks at the first character only.
    const char* type = Given(argc, args, 2) ? Arg_GetString(args, 2) : "s";
    DebugView_AddControl(new DBGTextInput(LabelArg(argc, args, 1), ref, DBGTextInput_KindOf(type)));
}

void F_DbgSlider(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref < 0) return;
    // The range stands before the label in the argument list, so a call that wants a label but no
    // limits passes undefined for both.
    const double minimum = Given(argc, args, 1) ? Arg_GetReal(args, 1) : DBL_MIN;
    const double maximum = Given(argc, args, 2) ? Arg_GetReal(args, 2) : DBL_MAX;
    DebugView_AddControl(new DBGSlider(LabelArg(argc, args, 3), ref, minimum, maximum));
}

void F_DbgSliderInt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref < 0) return;
    // Truncated to 32 bits as the slider takes them: the defaults give 0
    // and -2147483648.
    const double minimum = Given(argc, args, 1) ? Arg_GetReal(args, 1) : DBL_MIN;
    const double maximum = Given(argc, args, 2) ? Arg_GetReal(args, 2) : DBL_MAX;
    DebugView_AddControl(new DBGSliderInt(LabelArg(argc, args, 3), ref, Real_TruncateToInt32(minimum),
                                          Real_TruncateToInt32(maximum)));
}

// Takes the entries either as one string such as "Low:10,High", which the control splits itself,
// or as an array of values, optionally with a second array that holds their names.
void F_DbgDropDown(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const int32_t ref = RefArg(args, 0);
    if (ref < 0) return;
    if (RValue_Kind(&args[1]) == VALUE_STRING) {
        DebugView_AddControl(new DBGDropDown(LabelArg(argc, args, 2), ref, Arg_GetString(args, 1)));
        return;
    }
    if (RValue_Kind(&args[1]) != VALUE_ARRAY || args[1].arr == nullptr) return;
    const RefArray* values = args[1].arr;
    // Until an array of names is found, each value serves as its own name through its text.
    const RefArray* names = values;
    const char* label = LabelArg(argc, args, 2);
    if (argc >= 3 && RValue_Kind(&args[2]) == VALUE_ARRAY && args[2].arr != nullptr) {
        names = args[2].arr;
        label = LabelArg(argc, args, 3);
    }
    // The shorter array decides: five values with three names give three entries. The control's
    // constructor relies on this, as it copies one value for each name.
    const int32_t count = std::min(values->m_length, names->m_length);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) texts.push_back(Overlay_ValueText(&names->m_pItems[i]));
    // The control copies both the values and the texts, so it does not depend on the script's
    // arrays afterwards.
    DebugView_AddControl(new DBGDropDown(label, ref, values->m_pItems, texts));
}

void F_DbgSameLine(RValue&, CInstance*, CInstance*, int32_t, RValue*) { DebugView_AddControl(new DBGSameLine()); }

void F_DbgSprite(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 2);
    RValue* const args = read.Values();
    const int32_t spriteRef = RefArg(args, 0);
    const int32_t imageRef = RefArg(args, 1);
    // Both references are read before this test, so a bad handle in either argument gets its
    // message. The control needs the two of them.
    if (spriteRef < 0 || imageRef < 0) return;
    const int32_t width = Given(argc, args, 3) ? Arg_GetInt32(args, 3) : -1;
    const int32_t height = Given(argc, args, 4) ? Arg_GetInt32(args, 4) : -1;
    DebugView_AddControl(new DBGSprite(LabelArg(argc, args, 2), spriteRef, imageRef, width, height));
}

// A debug reference is read anew each time the text is drawn. Any other value is turned into text
// once, now, and later changes to it do not show.
void F_DbgText(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (IsDbgRef(&args[0])) {
        const int32_t ref = RefArg(args, 0);
        if (ref >= 0) DebugView_AddControl(new DBGText(nullptr, ref));
        return;
    }
    // The -1 marks the text as fixed. The temporary string may end with this statement because
    // DBGText keeps its own copy.
    DebugView_AddControl(new DBGText(Overlay_ValueText(&args[0]).c_str(), -1));
}

void F_DbgAddFontGlyphs(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given)
{
    const RoutineArguments read(given, argc, 1);
    RValue* const args = read.Values();
    const char* file = Arg_GetString(args, 0);
    const uint32_t pixelSize = Given(argc, args, 1) ? Arg_GetUInt32(args, 1) : 8;
    const int32_t kind = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : -1;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The save area is tried first, so a file there wins over one of the same name in the bundle.
    // If neither has it, nothing is queued.
    if (!SaveArea_ReadWholeFile(file, &data, &size) && !Bundle_ReadWholeFile(file, &data, &size)) return;
    DebugOverlay_QueueFontGlyphs(data, size, pixelSize, kind);
}
