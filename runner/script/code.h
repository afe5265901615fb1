// Code units: one piece of game code (an event's code, a room's or an
// instance's creation code, a script's body), bound to its compiled routine.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct OVCScriptRow;
struct RValue;

class CCode {
public:
    explicit CCode(int32_t codeIndex, int32_t kind = 1);
    ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* m_pNext = nullptr;  // the list of every code unit
    int32_t m_kind = 1;
    const char* m_pText = "";
    const char* m_pName = nullptr;
    int32_t m_codeIndex = 0;
    const OVCScriptRow* m_pScriptRow = nullptr;
    bool m_isScript = false;      // called with the script shape, else the event shape
    void* m_pBytecode = nullptr;  // the VMBuffer of a bytecode unit
    bool m_ownsBytecode = false;  // the buffer and line table go with the unit
    int32_t m_entryOffset = 0;    // where the unit starts in bytecode it shares with others
    void* m_pLineInfo = nullptr;
    OVObjectBase* m_pStatics = nullptr;
};

// Whether a code index read from the game-data file names a row of the
// compiled game code, the only code this build runs (bit 31 is a marker, not
// part of the index). -1, no code, always passes; so does any index in a run
// without compiled code, where no code unit ever runs.
bool GameData_CodeIndexValid(int32_t index);

// The code table, filled by the loaders.
int32_t Code_AddEntry(int32_t codeIndex, int32_t flag);
CCode* Code_GetEntry(int32_t tableIndex);
int32_t Code_Count();
void Code_FreeAll();

// The bytecode machine, a layer above, runs the units that carry bytecode and
// no compiled routine; the start-up fills the hook. Empty, such units run nothing.
struct CodeRunHooks {
    void (*runBytecode)(CCode* code, CInstance* self, CInstance* other, RValue* result) = nullptr;
    // Gives a unit made without compiled code its bytecode, when the game has
    // some; the unit's deletion hands what it was given back.
    void (*attachBytecode)(CCode* code) = nullptr;
    void (*freeBytecode)(CCode* code) = nullptr;
};
extern CodeRunHooks g_CodeRunHooks;

// Runs one code unit; always true (script exceptions pass through).
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t extra);
inline bool Code_ExecuteChecked(CInstance* self, CInstance* other, CCode* code, RValue* result, int32_t extra)
{
    return Code_Execute(self, other, code, result, extra);
}

OVObjectBase* Code_GetStatics(CCode* code);
OVObjectBase* Prototype_Create();

// Memory that compiled code and built-ins hand to each other.
void* Code_Alloc(uint64_t size);
void Code_Free(void* block);
void* Code_Realloc(void* block, uint64_t size);

// Cleared by -oldexec: Code_Execute then runs nothing.
extern bool g_GameCodeEnabled;
// Whether game code is present for the loaders: a CODE chunk, or compiled code.
bool Code_IsPresent();
// The first of every live code unit, linked through m_pNext (newest first).
CCode* Code_FirstUnit();
