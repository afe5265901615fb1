// Keyframes and keyframe stores as game code sees them: the keyframe class
// with its position, span, flags and channels, and each store's own member
// "keyframes", the array of its keyframes.
#pragma once

#include <cstdint>

class CKeyframeBase;
class CKeyFrameStoreBase;
struct RValue;

// Makes the keyframe a struct of the class "SequenceKeyframe".
void Keyframe_MakeNativeClass(CKeyframeBase* keyframe);
// Forgets the keyframe class's prototype (a new run makes its own).
void KeyframeClass_Reset();

// Gives the store its member "keyframes", a property bound to the store.
void KeyframeStore_AddScriptMember(CKeyFrameStoreBase* store);

// Replaces the store's keyframes by the array's, in array order (they are not
// sorted). A value that is not an array is ignored; an element that is not a
// keyframe of the store's key class raises an error and changes nothing.
void KeyframeStore_ReplaceKeyframes(CKeyFrameStoreBase* store, const RValue* value);
