// Stand-ins for the rows whose handlers come with the structures' text forms
// and the machine-bound map files: until then they do nothing and leave the
// result undefined, so that the rows keep their places in the table.
#include "runner/data/ds_builtins.h"

void F_DsListWrite(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsListRead(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapWrite(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapRead(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapSecureSave(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapSecureLoad(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapSecureLoadBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
void F_DsMapSecureSaveBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
