// The script classes of curves, channels and points, with their properties.
#pragma once

class OVObjectBase;
class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;
struct RValue;
struct RefArray;

void AnimCurve_MakeNativeClass(OVObjectBase* curve);
void AnimCurveChannel_MakeNativeClass(OVObjectBase* channel);
void CurvePoint_MakeNativeClass(OVObjectBase* point);
// Forgets the classes' prototypes (a new run makes its own).
void AnimCurveClasses_Reset();

// The object a value holds when it is of that class, else null.
CAnimCurve* AnimCurve_FromValue(const RValue* value);
CAnimCurveChannel* AnimCurveChannel_FromValue(const RValue* value);
