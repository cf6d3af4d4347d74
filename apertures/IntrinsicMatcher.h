#pragma once
// Recognition of custom apertures that only draw a standard shape (round, rectangle, donut,
// thermal, ...) and the conversion of such custom D-codes into standard apertures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApPorts.h"

class CAperture;
class CApertureList;
class CCustomAp;
class CGraphic;
class CZandroPEdge;
class CZandroPEdgeList;
class CZandroPoly;
class CZandroPolyList;

// A matcher lives for one operation, on the caller's stack.
class CIntrinsicMatcher {
public:
    double tolerance = 1.0;  // percent
    int32_t linearTolerance = 0;  // database units, per polygon list
    int32_t angleTolerance = 1000;  // thousandths of a degree
    int32_t width = 0;
    int32_t height = 0;
    int32_t rotation = 0;
    int32_t cornerStyle = 1;  // 1 square, 2 rounded, 3 chamfered
    int32_t cornerSize = 0;
    int32_t cornerMask = 0;  // 1 lower left, 2 upper left, 4 lower right, 8 upper right
    int32_t polygonCorner = 0;
    bool roundThermal = false;
    int32_t airGap = 0;
    int32_t endStyle = 0;  // 0 parallel, 1 round, 2 square
    int32_t thermalShape = 0;
    int32_t centreShape = 0;
    int32_t spokeCount = 0;
    int32_t spokeWidth = 0;
    int32_t spokeAngle = 0;
    CZandroPEdge* edges[8] = {};
    int32_t edgeCount = 0;
    std::string customName;
    double customArea = 0.0;

    void SetAngleTolerance();
    void Reset();

    // A new standard aperture (the caller owns it) for the definition, or null.
    CAperture* MatchCustom(const CCustomAp& definition, double tolerance, int steps);
    // The same for a bare graphic under a name.
    CAperture* MatchGraphic(const CGraphic& graphic, const std::string& name, double tolerance, int steps);
    CAperture* MatchCustomWithSettings(const CCustomAp& definition, bool automatic);
    // The custom's rotation is added to the result's; the mirror is not copied.
    CAperture* MatchCustomAperture(CAperture& customAperture, bool automatic);
    // Cleans the list in place; null when it is no standard shape.
    CAperture* MatchPolyList(CZandroPolyList& list);
    // The custom D-code of the design's list replaced by its match; false when it has none.
    bool ReplaceDCode(int dcode, double tolerance, int steps);
    bool ReplaceDCode(CApertureList& list, int dcode, double tolerance, int steps);

    static int GetIntrinsicStepCount(bool automatic);
    static double GetIntrinsicTolerance(bool automatic);

private:
    CAperture* Steps(CZandroPolyList* list, double tolerance, int steps);
    int ClassifyContour(CZandroPEdgeList& contour);
    bool CollectEdges(CZandroPEdgeList& contour);
    bool IsCircle(const CZandroPEdgeList& contour);
    int MatchTriangle();
    int MatchFourLines();
    int MatchBullet();
    int MatchOblong();
    int MatchPointedRectangle();
    int MatchHexagon();
    int MatchOctagon();
    int MatchRoundedRectangle(const CZandroPEdgeList& contour);
    int MatchChamferedRectangle(const CZandroPEdgeList& contour);
    int SideSizes(CZandroPEdge* const* sides);
    int GetCornerMask(CZandroPEdge* const* corners, int count) const;
    int MatchByArea(const CZandroPEdgeList& outline);
    CAperture* MatchSolid(CZandroPoly& poly);
    CAperture* MatchDonut(CZandroPoly& poly);
    CAperture* MatchThermal(CZandroPolyList& list);
    bool EqualRotated(const CZandroPoly& a, const CZandroPoly& b, double degrees) const;
    bool MeasureSpokes(CZandroPolyList& list);
    bool MeasureRoundSpokes(CZandroPolyList& list);
    CAperture* BuildThermal() const;
};

// The recogniser the automatic conversion after open, merge and import uses: the matcher with
// the automatic tolerance and step count.
class CIntrinsicRecogniser : public IShapeRecogniser {
public:
    CAperture* RecogniseStandardShape(const CGraphic& graphic) override;
};

// The definitions given (those used on a layer), else those of used D-codes, else every
// definition: their custom D-codes made standard where the matcher finds a shape; the number of
// D-codes replaced. after: run once when any was replaced, before the summary.
int ConvertCustomDCodesOfList(CApertureList& list, double tolerance, const std::vector<int>* definitions,
                              bool usedOnly, void (*after)() = nullptr);
// One custom D-code of the design's list with the automatic tolerance.
bool ConvertCustomDCodeAuto(int dcode);
bool ConvertCustomDCodeAuto(CApertureList& list, int dcode);
// "Custom to Intrinsic Tolerance" in hundredths of a percent.
void SaveIntrinsicTolerance(double tolerance);
// The number of the text; outside 0.1-5 a warning and false.
bool CheckIntrinsicTolerance(std::string_view text, double& value);
