// A struct as a JSON object of the json-c library (the JSON writer's view of it).
#pragma once

class OVObjectBase;
struct json_object;

// A new JSON object of the struct's members and then its prototypes', own
// members first: unset members, methods, the hidden static-initialisation
// marker and names already present are left out. The caller releases it
// (json_object_put).
json_object* Struct_ToJSON(OVObjectBase* object);
