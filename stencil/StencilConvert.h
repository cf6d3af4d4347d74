#pragma once
// Stencil conversion: pads that match a template of one or two items are replaced by openings
// built from a stencil shape, on the template's layer, also turned by quarter turns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fab/DrawToFlash.h"

class CAnalysisErrorList;
class CAperture;
class CApertureList;
class CDbItem;
class CLayer;
class CLayerTable;
class CStencilShape;
struct tagDPC;

// The aperture shapes quick conversion accepts: round, square, rectangle, oblong, bullet, ellipse
// and custom. Null is refused.
bool IsQuickConvertible(const CAperture* ap);

// Width (X size), height (Y size) and rotation of the aperture in its unrotated frame. When the
// height is smaller than the width they are exchanged and 90 degrees added, except for a bullet
// and for a custom aperture while the kind is 6, 15 or 20; the rotation is then brought into
// 0-359 degrees and rounded to whole degrees.
void GetStencilTargetSize(const CAperture& ap, std::int32_t kind, int& width, int& height, int& rotation);

// The information list "Stencil Conversion Information" (a session value), made with its start
// time when there is none.
CAnalysisErrorList& GetStencilInfoList();
// With entries the list is renamed (a null name keeps its own), stamped with its end time and
// handed to the design's analysis results; without entries it is deleted. It is forgotten either
// way; true when it was handed on.
bool FinishStencilInfoList(const char* name);
// Whether a list is being filled (for tests and the command's end).
bool HasStencilInfoList();

// The replacement aperture of one template or found item and its centre: a flash's own aperture
// (a copy); a draw's stroke as one aperture (round: an oblong of length plus diameter; square and
// rectangle: a plain rectangle when the stroke is level or upright, else an oblong of the larger
// size); null for any other item or an aperture that is not defined.
std::unique_ptr<CAperture> MakeReplacementAperture(const CApertureList& list, const CDbItem& item, TPt<int>& centre);

// Who converts: the manual command records its template in the stencil information file and asks
// first; the automatic conversion never asks.
enum class StencilConvertCaller { Other, Manual, Automatic };

// The result of the pair rules on two template or found items.
struct tagSTENCILPAIR {
    TPt<int> ca{0, 0}, cb{0, 0};
    int angle = 0;  // the pair angle t, thousandths of a degree
    int sizeX = 0, sizeY = 0;  // the first pad's sizes along x and y once turned back
    int first = -1, second = -1;  // replacement D-codes
};
// The pair rules: both replacement apertures alike in shape, at quarter turns to each other once
// turned back by the pair angle, of sizes within 19 units; the shape builds the first D-code and its
// half turn is found or added as the second. Empty on success, else the text to report.
std::string ApplyStencilPairRules(CApertureList& list, CStencilShape& shape, const CDbItem& a, const CDbItem& b,
                                  tagSTENCILPAIR& out);

// The template check of a shape with "Area Check": empty when the template passes.
std::string CheckStencilTemplate(CApertureList& list, CStencilShape& shape, const std::vector<const CDbItem*>& items);

// Kinds replacing items one by one; the others replace pairs.
bool IsSingleStencilKind(std::int32_t kind);

// Logged as a warning and shown in a "Warning" box unless messages are suppressed.
void ReportConversionProblem(const std::string& text);

// The pattern finder with the stencil replacement: every matched item (single kinds) or pair of
// items (pair kinds) becomes a flash of the opening the shape builds, on the target layer.
class CHomePlate : public CDrawToFlash {
public:
    CHomePlate(CLayerTable& design, const tagDPC& settings, int shapeIndex, CStencilShape& shape, bool deleteSource);
    ~CHomePlate() override;

    // target: a layer number of the design, or -1 for the source layer.
    void SetTarget(int target);
    int ReplaceMatches() override;

    // The first conversion, for the information entry: the replaced items (copies) and D-codes.
    const CDbItem* FirstReplaced() const { return m_firstItem.get(); }
    const CDbItem* SecondReplaced() const { return m_secondItem.get(); }
    int FirstDCode() const { return m_firstDCode; }
    int SecondDCode() const { return m_secondDCode; }
    CLayer* TargetLayer() const { return m_target; }
    int ShapeIndex() const { return m_shapeIndex; }

private:
    int ReplaceSingles(CLayer& target, bool deleteSource);
    int ReplacePairs(CLayer& target, bool deleteSource);
    void NoteFirst(const CDbItem* a, const CDbItem* b, int first, int second);

    int m_shapeIndex = -1;
    CStencilShape& m_shape;
    bool m_deleteSource = false;
    CLayer* m_target = nullptr;
    int m_firstDCode = -1;
    int m_secondDCode = -1;
    std::unique_ptr<CDbItem> m_firstItem;
    std::unique_ptr<CDbItem> m_secondItem;
};

// Replaces the items that match the template of the environment's drawn-pad record (its pattern
// layer and layer to convert) with openings of the shape. Asks "%d matching pads found.\nReplace?"
// unless the automatic conversion runs (a macro's answer is Yes); the replacement is one undo step
// "Stencil Conversion". The manual command records the template as a match of the shape in the
// stencil information file. With a list, one information entry per run. Returns the number of
// groups found and replaced (0 when refused, cancelled or nothing matched).
int ConvertWithStencilShape(CLayerTable& design, int targetLayer, int shapeIndex, CStencilShape& shape,
                            CAnalysisErrorList* info, bool skipSelectGroup, bool deleteSource, bool skipPartPads,
                            StencilConvertCaller caller = StencilConvertCaller::Other);

// The entry quick conversion and the paste checks call: destination layer (-1: the source),
// the shape index (-1: not from a list), the shape, the information list or none, whether the
// select group is passed over, the delete choice and whether pads of parts are passed over.
int StencilConvertFlashes(CLayerTable& design, int destinationLayer, int shapeIndex, CStencilShape& shape,
                          CAnalysisErrorList* info, int skipSelectGroup, bool deleteOriginal, int skipPartPads);

// Puts one flash as the template into the drawn-pad record: a scratch layer with its copy, the
// pattern extents and its layer as the layer to convert.
void SetStencilTemplateFlash(CLayerTable& design, tagDPC& settings, const CDbItem& flash);
