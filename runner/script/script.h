// Scripts: the named functions of the game (global functions, struct
// constructors, the initialisation code of global script files), listed by
// the game-data file's SCPT chunk. In a compiled game each one is bound to
// the row of the link record's script table that its code index names.
//
// Functions taking "index or id" accept either form: 100000 and up is an id.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/script/script_lookup.h"

class CCode;
class CInstance;
class OVObjectBase;
struct ChunkView;
struct OVCScriptRow;
struct RValue;

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    CCode* GetCode() const { return m_pCode; }

    // The code unit when the game runs from bytecode; owned. Null in a compiled game.
    CCode* m_pCode = nullptr;
    // The compiled routine's row in a compiled game.
    const OVCScriptRow* m_pScriptRow = nullptr;
    // Bit 31 set: a struct constructor.
    int32_t m_codeIndex = 0;
    // A game-data file with neither code nor compiled code names the script's
    // source text where the code index would be; a private copy.
    char* m_pSourceText = nullptr;
    // In the game-data file.
    const char* m_pName = nullptr;
    // Statics of the script's methods and prototype of what its constructor
    // makes; a collector root once made.
    OVObjectBase* m_pPrototype = nullptr;
};

// --- the table ----------------------------------------------------------------------

// Empties the table.
void Script_Init();
// The SCPT chunk's reader: {u32 count, count u32 entry offsets (0: an empty
// slot)}, each entry {u32 name offset, u32 code index}. Starts from an empty table.
bool Script_LoadChunk(const ChunkView& chunk);
// Fills a record from its entry's name and second word.
void CScript_Load(CScript* script, const char* name, uint32_t secondWord, const ChunkView& file);
// Points the record at its compiled row, or gives it a code unit; false
// without game code.
bool CScript_Bind(CScript* script);
// After loading: the Function prototype, every script bound, then every global
// initialisation code run with the global object as self and other. False
// after a binding failure, which has been reported.
bool Script_Prepare();
// At game end: the table and the global initialisation code units.
void Script_Free();

int32_t Script_Count();
// The slot's own copy of its name, null for an empty slot; the slot may be
// given as its id (100000 + slot).
const char* Script_SlotName(int32_t index);
// Appends 100000 to 100000 + count - 1.
void Script_ListIds(std::vector<int32_t>* ids);

// --- running -----------------------------------------------------------------------

// The arguments of the running frame, as the bytecode machine and variable
// access see them; running a script by index puts its own in place meanwhile.
extern RValue* g_pCurrentArguments;
extern int32_t g_CurrentArgumentCount;

// Runs the script with argc values from arguments (null for none); false
// with nothing run when there is no such script.
bool Script_Execute(int32_t indexOrId, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                    RValue* arguments);
