#pragma once
// Point, angle and distance operations on database-unit and double geometry.
// Every operation computes in double; the integer forms convert, call the double
// form and round the results back (RoundHalfAway: to the nearest, halves away
// from zero, saturating at the 32-bit range).
// None of them throws or reports: failures answer false or 0.
//
// Angles in thousandths of a degree run 0-359999 counter-clockwise from +x;
// an arc is (start, centre, end, cw) with its radius taken from the start.

#include "core/TLine.h"
#include "core/TPt.h"

constexpr double kGeomPi = 3.141592653589793;
constexpr double kGeomTwoPi = 6.283185307179586;
constexpr double kGeomEpsilon = 1e-12;

// ---- basic operations --------------------------------------------------------

double CrossProduct(const TPt<int>& u, const TPt<int>& v);
double PointDistance(const TPt<double>& a, const TPt<double>& b);
double PointDistance(const TPt<int>& a, const TPt<int>& b);
// Truncated whole-unit distance of two integer points.
int PointDistanceTrunc(const TPt<int>& a, const TPt<int>& b);
// The same without the int range: picking the nearest of points that may lie far apart.
long long PointDistanceTruncWide(const TPt<int>& a, const TPt<int>& b);
TPt<int> RoundPoint(const TPt<double>& p);
TPt<double> ToDoublePoint(const TPt<int>& p);

// 1 when p lies left of a->b, 2 right, 0 on the line (no tolerance).
int SideOfLine(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p);
int SideOfLine(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p);
int SideOfLine(const TLine<int>& line, const TPt<int>& p);

// Lexical order of integer points: x first, then y.
bool PointLess(const TPt<int>& a, const TPt<int>& b);
inline bool operator<(const TPt<int>& a, const TPt<int>& b) { return PointLess(a, b); }

TPt<double> MidPoint(const TPt<double>& a, const TPt<double>& b);
TPt<int> MidPoint(const TPt<int>& a, const TPt<int>& b);
TPt<int> MidPoint(const TLine<int>& line);

// The element of pts nearest p (truncated distances, first of equals wins);
// n <= 1 gives the first element. A null array gives p.
TPt<int> NearestPoint(const TPt<int>& p, const TPt<int>* pts, int n);

TPt<int> OffsetAlong(double ux, double uy, const TPt<int>& origin, double d);

// Unit direction from a to b; returns the length. Equal points give length 0
// and a zero direction.
double UnitDirectionTo(const TPt<int>& a, const TPt<int>& b, double& ux, double& uy);

// Rule 1: angle of p seen from origin, thousandths of a degree, 0-359999.
int AngleFrom(const TPt<double>& p, const TPt<double>& origin = TPt<double>(0.0, 0.0));
int AngleFrom(const TPt<int>& p, const TPt<int>& origin = TPt<int>(0, 0));

// ---- angles and arcs ---------------------------------------------------------

double NormalizeAngle(double degrees);
int NormalizeAngleMod(int angle, int period);
bool IsSameAngleMod(int a, int b, int period);

// Sweep in thousandths of a degree from `from` to `to` about the centre in the given
// direction: 360000 only when both angles and both points are equal; equal angles of
// different points give 0.
int SweepTo(const TPt<int>& from, const TPt<int>& to, const TPt<int>& centre, bool cw);

double AngleRadians(const TPt<int>& v);
// Angle from u to v in radians, 0 to 2 pi, clockwise when cw.
double AngleTo(const TPt<int>& u, const TPt<int>& v, bool cw);
double ArcSweepRadians(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
// Degrees in the double form; thousandths (truncated) in the integer form.
// Start and end in the same direction make a closed arc: 360 degrees.
double ArcSweepAngle(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw);
int ArcSweepAngle(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
// A zero radius gives 0.
double ArcLengthToDegrees(double radius, double length);
double ArcLengthToDegrees(int radius, int length);
double ArcLength(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw);
int ArcLength(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
double ArcLengthMeanRadius(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);
TPt<double> ArcMidPoint(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw);
TPt<int> ArcMidPoint(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);

TPt<double> RotateAbout(const TPt<double>& p, const TPt<double>& centre, double degrees);
bool MoveAlongArc(const TPt<double>& p, const TPt<double>& centre, bool cw, double length, TPt<double>& out);
// On false out is p.
bool MoveAlongArc(const TPt<int>& p, const TPt<int>& centre, bool cw, int length, TPt<int>& out);

// p turned a quarter turn about pivot: clockwise when cw.
TPt<double> QuarterTurnAbout(const TPt<double>& p, const TPt<double>& pivot, bool cw);
TPt<int> QuarterTurnAbout(const TPt<int>& p, const TPt<int>& pivot, bool cw);

// b + (b - a) * d / |b - a|. Equal points: out = a, false.
bool PointBeyond(const TPt<double>& a, const TPt<double>& b, double d, TPt<double>& out);
bool ExtendLine(const TPt<int>& a, const TPt<int>& b, int d, TPt<int>& out);
bool ExtendLineEnd(const TLine<int>& line, int d, TPt<int>& out);
bool ExtendLineStart(const TLine<int>& line, int d, TPt<int>& out);
// Positive d moves the line to the right of its direction.
TLine<int> OffsetLine(const TLine<int>& line, int d);
TLine<int> ParallelLineThrough(const TLine<int>& line, const TPt<int>& p);

// ---- point-on tests ----------------------------------------------------------

bool IsInSegmentBox(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p);
bool IsInSegmentBox(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p);
bool IsWithinSegment(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b);
bool IsInSegmentRange(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b);
bool IsOnSegment(const TPt<double>& a, const TPt<double>& b, const TPt<double>& p);
bool IsOnSegment(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p);
bool IsOnLine(const TPt<int>& a, const TPt<int>& b, const TPt<int>& p);
bool AreParallel(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d);
bool IsStraightContinuation(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c);
bool IsStraightContinuation(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d);
bool IsInArcSpan(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                 const TPt<double>& p);
bool IsInArcSpan(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p);
bool IsOnArc(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
             const TPt<double>& p);
bool IsOnArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p);
// 0 on the arc, 1 left of its travel, 2 right.
int SideOfArc(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
              const TPt<double>& p);
int SideOfArc(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TPt<int>& p);
bool ProjectOntoLineBeyond(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& foot);

// ---- distances ---------------------------------------------------------------
// Double forms return the distance and write the nearest point. The integer
// forms with a nearest output return the double distance and write the point
// rounded; those without it return the distance rounded.

double PointToLineDistance(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b, TPt<double>& nearest);
double PointToLineDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b, TPt<int>& nearest);
int PointToLineDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b);
double PointToLineDistance(const TPt<int>& p, const TLine<int>& line, TPt<int>& nearest);
int PointToLineDistance(const TPt<int>& p, const TLine<int>& line);

double PointToSegmentDistance(const TPt<double>& p, const TPt<double>& a, const TPt<double>& b, TPt<double>& nearest);
double PointToSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b, TPt<int>& nearest);
int PointToSegmentDistance(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b);
double PointToSegmentDistance(const TPt<int>& p, const TLine<int>& line, TPt<int>& nearest);
int PointToSegmentDistance(const TPt<int>& p, const TLine<int>& line);

double PointToCircleDistance(const TPt<double>& p, const TPt<double>& centre, double radius, TPt<double>& nearest);
double PointToCircleDistance(const TPt<int>& p, const TPt<int>& centre, int radius, TPt<int>& nearest);
int PointToCircleDistance(const TPt<int>& p, const TPt<int>& centre, int radius);

double PointToArcDistance(const TPt<double>& p, const TPt<double>& start, const TPt<double>& centre,
                          const TPt<double>& end, bool cw, TPt<double>& nearest);
double PointToArcDistance(const TPt<int>& p, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                          bool cw, TPt<int>& nearest);
int PointToArcDistance(const TPt<int>& p, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw);

// Whole-unit distance from p to the segment a->b (rotation method).
int SegmentPointDistance(const TLine<int>& line, const TPt<int>& p);

// ---- aperture shape measures -------------------------------------------------
// mask: bits 0-3 flag the corners; 15 means all four.

double ChamferedRectArea(double w, double h, double c, int mask);
double RoundedRectArea(double w, double h, double c, int mask);
double HexagonArea(double w, double h, double c);
double OctagonArea(double w, double h, double c);
double OblongArea(double w, double h);
double ChamferedRectPerimeter(double w, double h, double c, int mask);
double RoundedRectPerimeter(double w, double h, double c, int mask);
double OctagonPerimeter(double w, double h, double c);
double HexagonPerimeter(double w, double h, double c);
double OblongPerimeter(double w, double h);

// Rotation of a point about a centre by the integer rotation rule (exact quarter turns).
TPt<int> RotatePointAbout(const TPt<int>& p, const TPt<int>& centre, int angle);
