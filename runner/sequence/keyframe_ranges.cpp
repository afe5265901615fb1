// Which keyframes the play head crossed: over one uninterrupted move, and
// over a step of each playback mode, where a loop's wrap or a ping-pong's
// bounce splits the step into two moves.
#include <algorithm>

#include "runner/sequence/keyframe_store.h"

// Binary search, which relies on the keys being in ascending order. With keys 0, 10, 20, 30 and x
// = 20 it gives index 2 when inclusive and 1 when not. Index 0 is never compared, so 0 may also
// mean that x lies before every key, and callers must check for that and for an empty store.
int32_t CKeyFrameStoreBase::LastAtOrBelow(float x, bool inclusive) const
{
    int32_t low = 0;
    int32_t high = m_count;
    int32_t middle = m_count / 2;
    while (middle != low) {
        const float key = m_pKeyframes[middle]->m_key;
        if (inclusive ? key <= x : key < x)
            low = middle;
        else
            high = middle;
        middle = (low + high) / 2;
    }
    return low;
}

bool CKeyFrameStoreBase::FindKeyframeRange(float start, float end, int32_t* first, int32_t* last, float direction,
                                           uint8_t includeEdge, float length) const
{
    if (m_count == 0) return false;
    const float lo = std::min(start, end);
    const float hi = std::max(start, end);
    const bool reversed = start > end;
    const float firstKey = m_pKeyframes[0]->m_key;

    bool lowIncluded;
    bool highIncluded;
    // A forward move covers its start but not its end, and a backward move the reverse, so a
    // keyframe exactly where one step ends and the next begins is not matched at both. includeEdge
    // adds the far end of the time line, which no following step would start from.
    if (direction > 0.0f) {
        lowIncluded = true;
        highIncluded = includeEdge != 0 && hi == length;
        if (highIncluded ? firstKey > hi : firstKey >= hi) return false;
    } else {
        lowIncluded = includeEdge != 0 && lo == 0.0f;
        highIncluded = true;
        if (firstKey > hi) return false;
    }

    const CKeyframeBase* lastKeyframe = m_pKeyframes[m_count - 1];
    // A stretched last keyframe has no end, so only an unstretched one can lie wholly behind the
    // move. With key 40 and length 5, a move whose low end is 46 finds nothing, and one at exactly
    // 45 only if the low end counts.
    if (lastKeyframe->m_stretch == 0) {
        const float lastEnd = lastKeyframe->m_key + lastKeyframe->m_length;
        if (lo > lastEnd || (lastEnd == lo && !lowIncluded)) return false;
    }

    // If the span found at the low end is already over, the search starts at the next keyframe.
    // With spans 0 to 5 and 10 to 15, a forward move from 7 to 12 gives s = 1 and f = 1.
    int32_t s = LastAtOrBelow(lo, true);
    const float spanEnd = m_pKeyframes[s]->m_key + m_pKeyframes[s]->m_length;
    if (lo > spanEnd || (spanEnd == lo && !lowIncluded)) ++s;
    const int32_t f = LastAtOrBelow(hi, highIncluded);
    // The move lies in a gap between spans: from 7 to 9 in the example above, s is 1 but f is 0.
    if (f < s) return false;
    *first = reversed ? f : s;
    *last = reversed ? s : f;
    return true;
}

bool CKeyFrameStoreBase::GetKeyframeRanges(int32_t playbackMode, float frameTime, float length, float previousHead,
                                           float head, float direction, int32_t first[2], int32_t last[2],
                                           uint8_t includeEdge, uint8_t wrapped)
{
    // Callers may read both ranges whatever is returned, so they start out as empty.
    first[0] = first[1] = last[0] = last[1] = -1;
    const float a = previousHead;
    const float b = head;
    const float d = direction;
    const bool e = includeEdge != 0;
    auto range = [&](float x, float y, int i, float rangeDirection, uint8_t edge, float rangeLength) {
        return FindKeyframeRange(x, y, &first[i], &last[i], rangeDirection, edge, rangeLength);
    };
    bool found0 = false;
    bool found1 = false;
    switch (playbackMode) {
    case 0: return range(a, b, 0, d, includeEdge, length);
    case 1:
        if (d > 0.0f) {
            if (wrapped == 0 && a <= b) return range(a, b, 0, d, includeEdge, length);
            // With a length of 60, a move from 55 to 5 becomes 55 to 60 and 0 to 5. The first part
            // is skipped when the head already stood on the included edge, since the step that
            // brought it there matched that keyframe.
            if (!(e && a == length)) found0 = range(a, length, 0, d, includeEdge, length);
            found1 = range(0.0f, b, 1, d, includeEdge, length);
        } else {
            if (wrapped == 0 && b <= a) return range(a, b, 0, d, includeEdge, length);
            if (!(e && a == 0.0f)) found0 = range(a, 0.0f, 0, d, includeEdge, length);
            found1 = range(length, b, 1, d, includeEdge, length);
        }
        return found0 || found1;
    case 2: {
        // The distance a full step covers. A shorter move in the new direction betrays a bounce:
        // with frameTime 0.5 the step is 2, so going from 0.5 to 1.5 means 0.5 down to 0 and then
        // 1.5 up. The factor 0.99 absorbs rounding.
        const float step = frameTime > 0.0f ? 1.0f / frameTime : 0.0f;
        if (d > 0.0f) {
            // With the edge flag at 0 the length is not consulted, so -1 is only a filler.
            if (wrapped == 0 && a <= b && !(0.99f * step > b - a)) return range(a, b, 0, d, 0, -1.0f);
            // The part before the bounce ran the other way, hence the negated direction.
            if (!(e && a <= 0.0f)) found0 = range(a, 0.0f, 0, -d, 0, -1.0f);
            found1 = range(0.0f, b, 1, d, includeEdge, length);
        } else {
            if (wrapped == 0 && b <= a && !(0.99f * step > a - b)) return range(a, b, 0, d, 0, -1.0f);
            if (!(e && a >= length)) found0 = range(a, length, 0, -d, 0, -1.0f);
            found1 = range(length, b, 1, d, includeEdge, length);
        }
        return found0 || found1;
    }
    default: return false;
    }
}
