// CPath: a path asset. Its control points (x, y and a speed factor, 100 being
// full speed) are turned into a drawable list of computed points, straight
// or smoothed by quadratic curve pieces, each with its distance from the
// start; instances follow the list by a relative position from 0 (the first
// computed point) to 1 (the last).
//
// The path table holds the paths by index; a deleted slot stays empty and
// is never reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ChunkView;

struct PathPoint {
    float x;
    float y;
    float speed;
};

struct PathComputedPoint {
    float x;
    float y;
    float speed;
    float length;  // distance along the list from its first point
};

enum PathKind : int32_t {
    PATH_KIND_STRAIGHT = 0,
    PATH_KIND_SMOOTH = 1,
};

constexpr int32_t PATH_MAX_PRECISION = 8;

class CPath {
public:
    // Every change of points, kind, closed flag or precision rebuilds the
    // computed list before it returns.
    int32_t AddPoint(float x, float y, float speed);
    // Ignored unless 0 <= n <= count.
    void InsertPoint(int32_t n, float x, float y, float speed);
    // Both ignored unless 0 <= n < count.
    void ChangePoint(int32_t n, float x, float y, float speed);
    void DeletePoint(int32_t n);
    void Clear();
    // Appends copies of the other path's control points (nothing for null).
    void Append(const CPath* other);
    // Takes the other path's kind, closed flag, precision and control points.
    void Assign(const CPath* other);
    // Replaces the control points (kind, closed flag and precision stay) and
    // computes the list once: for callers that make many points at a time.
    void ReplacePoints(const PathPoint* points, int32_t count);
    // The points as read from a file, the settings taken as given (the
    // precision too: only SetPrecision clamps).
    void Load(int32_t kind, bool closed, int32_t precision, const PathPoint* points, int32_t count);

    // Control point n, or the shared default point {0, 0, 1} out of range.
    const PathPoint& GetPoint(int32_t n) const;
    int32_t GetNumber() const { return static_cast<int32_t>(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    int32_t GetComputedCount() const { return static_cast<int32_t>(m_computed.size()); }
    const PathComputedPoint& GetComputed(int32_t n) const { return m_computed[static_cast<size_t>(n)]; }

    // 1 gives smooth; anything else straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..PATH_MAX_PRECISION.
    void SetPrecision(int32_t precision);

    // Position and speed at a fraction of the length (clamped to 0..1); a path
    // without computed points gives (0, 0) and speed 100.
    void GetPosition(float position, float* x, float* y, float* speed) const;
    float GetX(float position) const;
    float GetY(float position) const;
    float GetSpeed(float position) const;
    // The centre of the control points' bounding box; (0, 0) without points.
    void GetCenter(float* cx, float* cy) const;

    // All but Shift work about the centre.
    void Shift(float dx, float dy);
    void Flip();    // y negated
    void Mirror();  // x negated
    void Reverse();
    // Anticlockwise on screen (y points down) by the angle in degrees.
    void Rotate(float degrees);
    void Rescale(float sx, float sy);

    // The vertex count Draw uses: a quarter of the length, rounded half to
    // even, plus one for a closed path; 0 draws nothing.
    int32_t DrawVertexCount() const;
    // One line strip in the draw colour at the draw depth; unless absolute,
    // shifted so that the path starts at (x, y).
    void Draw(float x, float y, bool absolute) const;

private:
    void ComputeInternal();
    void ComputeSmooth();
    void Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    template <typename Change>
    void AboutCentre(Change change);

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = PATH_KIND_STRAIGHT;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0.0f;
};

// The path table. Indexes out of range and empty slots give null, false, -1
// or "<undefined>".
int32_t Path_Add();
int32_t Path_Duplicate(int32_t index);
// False when the source is missing or the destination out of range; a path
// assigned to itself is reported. The destination keeps its name.
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// Slots in the table, empty ones included; path references are checked against it.
int32_t Path_Count();
const char* Path_GetName(int32_t index);
int32_t Path_Find(const char* name);
void Path_CollectIds(std::vector<int32_t>* ids);
// Empty the table (before a game's chunks are read, and at shut-down).
void Path_Init();
void Path_Free();
// Frees the table's slot array and sets its pointer and capacity to zero.
void PathTable_Release();
// The PATH chunk: a slot count, then one file offset a slot (0: empty) of a
// record {name offset, kind, closed, precision, point count, points}. A
// record or name outside the file is refused with a console line and leaves
// its slot empty; the load goes on.
bool Path_Load(const ChunkView& chunk);

// Draws the path (nothing for null); see CPath::Draw.
void Path_Draw(const CPath* path, float x, float y, bool absolute);
