#pragma once
// Where lines, segments, circles and arcs meet each other and the edges of
// rectangles; constructions of arc centres; arcs and segments against rectangles.
// The conventions of PointOps.h hold: every operation computes in double, the
// integer forms round their outputs, and counts of meeting points are 0, 1 or 2.
// When a filter keeps one of two points it goes to out1.

#include "core/TLine.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "core/TRct.h"

// Roots of a x^2 + b x + c. A zero a solves the linear equation instead.
int SolveQuadratic(double a, double b, double c, double& x1, double& x2);

int CircleCircleIntersection(const TPt<double>& c1, double r1, const TPt<double>& c2, double r2, TPt<double>& out1,
                             TPt<double>& out2);
int CircleCircleIntersection(const TPt<int>& c1, int r1, const TPt<int>& c2, int r2, TPt<int>& out1, TPt<int>& out2);

// Equal points a and b give no direction and no meeting point.
int LineCircleIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& centre, double r,
                           TPt<double>& out1, TPt<double>& out2);
int LineCircleIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& centre, int r, TPt<int>& out1,
                           TPt<int>& out2);
int LineCircleIntersection(const TLine<int>& line, const TPt<int>& centre, int r, TPt<int>& out1, TPt<int>& out2);

int SegmentCircleIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& centre, double r,
                              TPt<double>& out1, TPt<double>& out2);
int SegmentCircleIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& centre, int r, TPt<int>& out1,
                              TPt<int>& out2);
int SegmentCircleIntersection(const TLine<int>& line, const TPt<int>& centre, int r, TPt<int>& out1, TPt<int>& out2);

int LineArcIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& start, const TPt<double>& centre,
                        const TPt<double>& end, bool cw, TPt<double>& out1, TPt<double>& out2);
int LineArcIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& start, const TPt<int>& centre,
                        const TPt<int>& end, bool cw, TPt<int>& out1, TPt<int>& out2);
int LineArcIntersection(const TLine<int>& line, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                        bool cw, TPt<int>& out1, TPt<int>& out2);

int SegmentArcIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& start,
                           const TPt<double>& centre, const TPt<double>& end, bool cw, TPt<double>& out1,
                           TPt<double>& out2);
int SegmentArcIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& start, const TPt<int>& centre,
                           const TPt<int>& end, bool cw, TPt<int>& out1, TPt<int>& out2);
int SegmentArcIntersection(const TLine<int>& line, const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end,
                           bool cw, TPt<int>& out1, TPt<int>& out2);

int ArcCircleIntersection(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                          const TPt<double>& circleCentre, double circleRadius, TPt<double>& out1, TPt<double>& out2);
int ArcCircleIntersection(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                          const TPt<int>& circleCentre, int circleRadius, TPt<int>& out1, TPt<int>& out2);

int ArcArcIntersection(const TPt<double>& start1, const TPt<double>& centre1, const TPt<double>& end1, bool cw1,
                       const TPt<double>& start2, const TPt<double>& centre2, const TPt<double>& end2, bool cw2,
                       TPt<double>& out1, TPt<double>& out2);
int ArcArcIntersection(const TPt<int>& start1, const TPt<int>& centre1, const TPt<int>& end1, bool cw1,
                       const TPt<int>& start2, const TPt<int>& centre2, const TPt<int>& end2, bool cw2, TPt<int>& out1,
                       TPt<int>& out2);

// Infinite lines a-b and c-d. The integer form also refuses a meeting point
// outside the 32-bit range.
bool LineIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& c, const TPt<double>& d,
                      TPt<double>& out);
bool LineIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d, TPt<int>& out);
bool LineIntersection(const TLine<int>& l1, const TLine<int>& l2, TPt<int>& out);

bool SegmentIntersection(const TPt<double>& a, const TPt<double>& b, const TPt<double>& c, const TPt<double>& d,
                         TPt<double>& out);
bool SegmentIntersection(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, const TPt<int>& d, TPt<int>& out);
bool SegmentIntersection(const TLine<int>& l1, const TLine<int>& l2, TPt<int>& out);

// Foot of the perpendicular from p onto the line a-b; (0, 0) when there is none.
TPt<int> PerpendicularFoot(const TPt<int>& p, const TPt<int>& a, const TPt<int>& b);

// ---- rectangles --------------------------------------------------------------

// The double rectangle of an integer one, corners put in order unless empty.
TRct<double> ToDoubleRect(const TRct<int>& r);

int LineRectIntersection(const TPt<double>& a, const TPt<double>& b, const TRct<double>& rect, TPt<double>& out1,
                         TPt<double>& out2);
int LineRectIntersection(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect, TPt<int>& out1, TPt<int>& out2);

int SegmentRectIntersection(const TPt<double>& a, const TPt<double>& b, const TRct<double>& rect, TPt<double>& out1,
                            TPt<double>& out2);
int SegmentRectIntersection(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect, TPt<int>& out1,
                            TPt<int>& out2);

// The list is emptied first; a point at a corner can come from both edges.
int CircleRectIntersections(const TPt<double>& centre, double r, const TRct<double>& rect, TList<TPt<double>>& list);
// Crossings sorted by their sweep from the arc's start.
int ArcRectIntersections(const TPt<double>& start, const TPt<double>& centre, const TPt<double>& end, bool cw,
                         const TRct<double>& rect, TList<TPt<double>>& list);
int ArcRectIntersections(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                         const TRct<int>& rect, TList<TPt<int>>& list);

bool ArcTouchesRect(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw, const TRct<int>& rect);
bool SegmentTouchesRect(const TPt<int>& a, const TPt<int>& b, const TRct<int>& rect);

// Bounding rectangle of the arc for the caller's radius.
TRct<int> ArcExtents(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, int radius, bool cw);

double ArcRectDistance(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                       const TRct<int>& rect);
int ArcRectDistanceRounded(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool cw,
                           const TRct<int>& rect);

// ---- arc constructions -------------------------------------------------------

bool CircleFromThreePoints(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& centre, int& radius);
bool ArcFromThreePoints(const TPt<int>& start, const TPt<int>& middle, const TPt<int>& end, TPt<int>& centre,
                        int& radius, bool& cw);
// Quarter circle from a to b bulging toward c.
bool QuarterArcCentre(const TPt<int>& a, const TPt<int>& b, const TPt<int>& c, TPt<int>& centre, int& radius, bool& cw);
bool ArcCentreFromRadius(const TPt<int>& start, const TPt<int>& end, int radius, bool cw, int tolerance, bool larger,
                         TPt<int>& centre);
// The arc leaving start in the direction from->start and ending at end.
bool TangentArcCentre(const TPt<int>& from, const TPt<int>& start, const TPt<int>& end, TPt<int>& centre, bool& cw);
int EquidistantCentre(const TPt<int>& a, const TPt<int>& b, TPt<int>& centre);
bool SnapToCircleMeet(const TPt<int>& c1, const TPt<int>& c2, int radius, TPt<int>& p);
int FixArcRadius(const TPt<int>& start, TPt<int>& end, TPt<int>& centre, bool cw);
bool EqualRadiusMeetPoints(const TPt<int>& centreA, const TPt<int>& p, const TPt<int>& centreB, const TPt<int>& q,
                           TPt<int>& out1, TPt<int>& out2);
