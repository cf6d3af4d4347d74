// Whether the outlines of two pads or traces, given as records of the layer connectivity index,
// are closer to each other than a limit. Everything is decided in integer database units on the
// aperture shapes (circles, boxes, round-capped strokes and straight edges); no polygons are made.
#pragma once

#include <cstdint>

#include "core/TPt.h"

struct CPadRec;
struct tagAPINFO;

// Mode bit: anything closer than the limit counts, touching and overlap included. Without it only
// a gap below the limit that is not below the touching distance counts.
constexpr int kEdgeTouchMode = 2;

// A straight piece from (x1, y1) to (x2, y2) with its ends ordered (x1 <= x2, y1 <= y2 when x1 = x2).
struct CEdgeSeg {
    int64_t x1 = 0;
    int64_t y1 = 0;
    int64_t x2 = 0;
    int64_t y2 = 0;

    void Order();
    bool IsHorizontal() const { return y1 == y2; }
    bool IsVertical() const { return x1 == x2; }
    bool IsAxisAligned() const { return IsHorizontal() || IsVertical(); }
};

// The entry point; tables are indexed by D-code (the aperture list's info table), one per record's
// layer. Sets the test context.
bool EdgesCloserThan(const CPadRec& a, const CPadRec& b, const tagAPINFO* tableA, const tagAPINFO* tableB, int limit,
                     int mode);
// The context for callers of the pad-pad test (one table for both records).
void SetEdgeTestContext(const tagAPINFO* table, int mode);
bool PadPadCloserThan(const CPadRec& a, const CPadRec& b, int limit);
bool PadSegCloserThan(const CPadRec& pad, const CPadRec& segment, int limit);
// Circle test in touch mode for this call only; the context's mode is kept.
bool CirclesTouchOrCloser(int64_t x1, int64_t y1, int d1, int64_t x2, int64_t y2, int d2, int limit);

// The primitives, under the current context's mode.
bool CircleCircleCloserThan(int64_t x1, int64_t y1, int d1, int64_t x2, int64_t y2, int d2, int limit);
bool BoxBoxCloserThan(int64_t x1, int64_t y1, int w1, int h1, int64_t x2, int64_t y2, int w2, int h2, int limit);
bool PointSegCloserThan(int64_t px, int64_t py, int d, const CEdgeSeg& s, int w, int limit);
bool SegSegCloserThan(const CEdgeSeg& a, const CEdgeSeg& b, int wA, int wB, int limit);

// Geometry.
void RotatePointAbout(TPt<int64_t>& p, double radians, int64_t cx, int64_t cy);
// Turns the segment about (cx, cy) until it lies level (ends ordered again); the angle turned by.
double RotateSegmentFlat(CEdgeSeg& s, int64_t cx, int64_t cy);
// The closed segments meet.
bool SegmentsIntersect(const CEdgeSeg& a, const CEdgeSeg& b);
// The segments cross (a touch at an end of an axis-aligned one is not enough).
bool SegmentsCross(const CEdgeSeg& a, const CEdgeSeg& b);
bool RectsOverlap(int64_t l1, int64_t b1, int64_t r1, int64_t t1, int64_t l2, int64_t b2, int64_t r2, int64_t t2);
