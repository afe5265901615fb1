// The mathematical built-ins: arithmetic and rounding, logarithms,
// trigonometry in radians and degrees, aggregates over the arguments, plane
// and space geometry, conversions, random draws and the comparison
// tolerance. Function_Math_RegisterAll puts them into the built-in table
// under the names beside them, among the group's other rows.
//
// Arguments are read through the argument getters, so a wrong kind is
// reported naming the running built-in and reads as 0. The geometry built-ins
// that take single-precision arguments also compute in single precision.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

using MathBuiltin = void(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Rounding and arithmetic.
MathBuiltin F_Abs;    // abs
MathBuiltin F_Round;  // round
MathBuiltin F_Floor;  // floor
MathBuiltin F_Ceil;   // ceil
MathBuiltin F_Frac;   // frac
MathBuiltin F_Sign;   // sign
MathBuiltin F_Sqr;    // sqr
MathBuiltin F_Sqrt;   // sqrt
MathBuiltin F_Exp;    // exp
MathBuiltin F_Power;  // power
MathBuiltin F_Clamp;  // clamp
MathBuiltin F_Lerp;   // lerp

// Logarithms.
MathBuiltin F_Ln;     // ln
MathBuiltin F_Log10;  // log10
MathBuiltin F_Log2;   // log2
MathBuiltin F_LogN;   // logn

// Trigonometry.
MathBuiltin F_Sin;       // sin
MathBuiltin F_Cos;       // cos
MathBuiltin F_Tan;       // tan
MathBuiltin F_ArcSin;    // arcsin
MathBuiltin F_ArcCos;    // arccos
MathBuiltin F_ArcTan;    // arctan
MathBuiltin F_ArcTan2;   // arctan2
MathBuiltin F_DSin;      // dsin
MathBuiltin F_DCos;      // dcos
MathBuiltin F_DTan;      // dtan
MathBuiltin F_DArcSin;   // darcsin
MathBuiltin F_DArcCos;   // darccos
MathBuiltin F_DArcTan;   // darctan
MathBuiltin F_DArcTan2;  // darctan2
MathBuiltin F_DegToRad;  // degtorad
MathBuiltin F_RadToDeg;  // radtodeg

// Aggregates over any number of arguments.
MathBuiltin F_Min;     // min
MathBuiltin F_Max;     // max
MathBuiltin F_Mean;    // mean
MathBuiltin F_Median;  // median
MathBuiltin F_Choose;  // choose

// Geometry.
MathBuiltin F_PointDistance;           // point_distance
MathBuiltin F_PointDistance3D;         // point_distance_3d
MathBuiltin F_PointDirection;          // point_direction
MathBuiltin F_LengthDirX;              // lengthdir_x
MathBuiltin F_LengthDirY;              // lengthdir_y
MathBuiltin F_DotProduct;              // dot_product
MathBuiltin F_DotProduct3D;            // dot_product_3d
MathBuiltin F_DotProductNormalised;    // dot_product_normalised, dot_product_normalized
MathBuiltin F_DotProduct3DNormalised;  // dot_product_3d_normalised, dot_product_3d_normalized
MathBuiltin F_AngleDifference;         // angle_difference

// Conversions.
MathBuiltin F_Real;         // real
MathBuiltin F_Bool;         // bool
MathBuiltin F_Ptr;          // ptr
MathBuiltin F_Chr;          // chr
MathBuiltin F_AnsiChar;     // ansi_char
MathBuiltin F_Ord;          // ord
MathBuiltin F_HandleParse;  // handle_parse

// Random draws and seeds.
MathBuiltin F_Random;         // random
MathBuiltin F_RandomRange;    // random_range
MathBuiltin F_IRandom;        // irandom
MathBuiltin F_IRandomRange;   // irandom_range
MathBuiltin F_RandomSetSeed;  // random_set_seed
MathBuiltin F_RandomGetSeed;  // random_get_seed
MathBuiltin F_Randomise;      // randomise, randomize

// The comparison tolerance.
MathBuiltin F_MathSetEpsilon;  // math_set_epsilon
MathBuiltin F_MathGetEpsilon;  // math_get_epsilon

// The order median sorts by: the sign of a - b, where a NaN difference
// counts as "after".
int32_t Median_CompareReals(double a, double b);

// The text half of handle_parse: "ref <type name> <index>". False when the
// text does not have that shape; an unknown type name gives the type code
// 0xFFFFFFFF. Whether the pair names something is for the caller to ask.
bool HandleParse_Split(const char* text, uint32_t* typeCode, int32_t* index);

// Direct entries: compiled code calls these without the built-in table.
double Math_Abs(double x);
double Math_Cos(double x);
double Math_DegToRad(double x);
// max(low, x) first, then the smaller of high and that: a low above high
// gives high, and a NaN x comes through.
double Math_Clamp(double x, double low, double high);
// 0 for either zero; a NaN counts as negative.
double Math_Sign(double x);
// out (a value, released first) becomes a counted copy of the value with the
// largest number, in that value's own kind: the first of equal numbers wins.
// Numbers are read as the argument getters read them, so a value that is no
// number is reported. No values give the real 0.
void RValue_MaxOf(RValue* out, int32_t count, RValue** values);
