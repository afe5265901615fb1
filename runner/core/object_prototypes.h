// The root prototypes of the object runtime.
#pragma once

class OVObjectBase;

// The "Object" prototype: made on first use, never collected.
OVObjectBase* JS_CreateObjectPrototype();
