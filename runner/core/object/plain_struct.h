// Plain script structs: extensible objects of class "Object" that share one prototype.
#pragma once

struct RValue;
class OVObjectBase;

// Makes the object held by the value a plain struct.
void Struct_InitObject(RValue* value);
// The prototype every plain struct shares ("___struct___"), made on first use and rooted.
OVObjectBase* Struct_GetPrototype();
