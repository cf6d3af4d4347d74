#pragma once
// The element handlers: one class per element the reader understands. Constructors read the
// element's own attributes; OnChildStart decides which children get handlers.
#include "libs/ipc2581/ContentHandler.h"

namespace Mivvet {

// ---- document, header and step -------------------------------------------------------------

class CTopLevelElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CIPC2581ElementHandler : public CElementHandler {
public:
    explicit CIPC2581ElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CContentElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
// LogisticHeader, Avl: nothing below them is read.
class CLogisticHeaderElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};
class CAVLElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};
class CHistoryRecordElementHandler : public CElementHandler {
public:
    explicit CHistoryRecordElementHandler(const CHandlerContext& c);
};
class CECADElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CCADHeaderElementHandler : public CElementHandler {
public:
    explicit CCADHeaderElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
};
class CCADDataElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CStepListElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CStepElementHandler : public CElementHandler {
public:
    explicit CStepElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;

private:
    STRID m_name = 0;
    COffspringStep* m_step = nullptr;
};

// ---- layers and sets -------------------------------------------------------------------------

class CLayerElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CLayerElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    COffspringLayer* GetRecord() const;

private:
    STRID m_name = 0;
    int m_function = 0, m_side = 0, m_polarity = 0;
    int m_record = -1;  // index of the record (records move as the array grows)
};
class CLayerFeatureElementHandler : public CElementHandler {
public:
    explicit CLayerFeatureElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CSetElementHandler : public CElementHandler,
                           public CPadHandler,
                           public CColorHandler,
                           public CLineDescGroupHandler,
                           public CSpecRefHandler {
public:
    explicit CSetElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddPad(CPadFeature* pad) override;
    void SetColor(int color) override;
    void SetLineDesc(pxdb::CAperture* aperture) override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    // A hole of the set: its drill tool, the set's properties, into the step's features.
    void AddHole(const CHoleFeature& hole);
};
class CAttributeElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};

// Layer codes of the file's words.
int LayerFunctionCode(STRID word);
int LayerUseOfFunction(int function);
int SideCode(STRID word);
int PolarityCode(STRID word);
int PadUsageCode(STRID word);
int PlatingCode(STRID word);

// ---- holes and drill tools -------------------------------------------------------------------

class CHoleElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CHoleElementHandler(const CHandlerContext& c);
    void AddReqSetRef(pxdb::CReqSet*) override {}
};
class CDrillToolElementHandler : public CElementHandler {
public:
    explicit CDrillToolElementHandler(const CHandlerContext& c);
};
class CSpanElementHandler : public CElementHandler {
public:
    explicit CSpanElementHandler(const CHandlerContext& c);
};

// ---- line descriptions, colours, fonts ------------------------------------------------------

class CDictionaryLineDescElementHandler : public CElementHandler {
public:
    explicit CDictionaryLineDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CEntryLineDescElementHandler : public CElementHandler, public CLineDescGroupHandler {
public:
    explicit CEntryLineDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void SetLineDesc(pxdb::CAperture* aperture) override { m_lineDesc = aperture; }

private:
    pxdb::CAperture* m_lineDesc = nullptr;
};
class CLineDescElementHandler : public CElementHandler {
public:
    explicit CLineDescElementHandler(const CHandlerContext& c);
};
class CLineDescRefElementHandler : public CElementHandler {
public:
    explicit CLineDescRefElementHandler(const CHandlerContext& c);
};
class CDictionaryColorElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
class CEntryColorElementHandler : public CElementHandler, public CColorHandler {
public:
    explicit CEntryColorElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void SetColor(int color) override;
};
class CColorElementHandler : public CElementHandler {
public:
    explicit CColorElementHandler(const CHandlerContext& c);
};
class CColorRefElementHandler : public CElementHandler {
public:
    explicit CColorRefElementHandler(const CHandlerContext& c);
};
class CColorTermElementHandler : public CElementHandler {
public:
    explicit CColorTermElementHandler(const CHandlerContext& c);
};
// Fonts are not read.
class CDictionaryFontElementHandler : public CElementHandler {
public:
    explicit CDictionaryFontElementHandler(const CHandlerContext& c);
};

int LineEndCode(STRID word);
// r + 256 g + 65536 b, each component taken modulo 256.
int ColorValue(int r, int g, int b);

// ---- requirement sets ------------------------------------------------------------------------

class CReqSetElementHandler : public CElementHandler {
public:
    explicit CReqSetElementHandler(const CHandlerContext& c);
    ~CReqSetElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    pxdb::CReqSet* GetReqSet() const { return m_reqSet; }

private:
    pxdb::CReqSet* m_reqSet = nullptr;  // owned until its end
};
class CReqSetEntryElementHandler : public CElementHandler, public CSpecPropertyHandler {
public:
    CReqSetEntryElementHandler(const CHandlerContext& c, int kind);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddReqSetProperty(const pxdb::CReqSetProperty& property) override;

protected:
    pxdb::CReqSetEntry* m_entry = nullptr;
    STRID m_type = 0;
    STRID m_comment = 0;
};
#define MIVVET_SPEC_ENTRY_HANDLER(cls, kind)                                                                           \
    class cls : public CReqSetEntryElementHandler {                                                                      \
    public:                                                                                                            \
        explicit cls(const CHandlerContext& c) : CReqSetEntryElementHandler(c, kind) {}                                  \
    };
MIVVET_SPEC_ENTRY_HANDLER(CBackdrillSpecElementHandler, pxdb::kReqSetBackdrill)
MIVVET_SPEC_ENTRY_HANDLER(CComplianceSpecElementHandler, pxdb::kReqSetCompliance)
MIVVET_SPEC_ENTRY_HANDLER(CConductorSpecElementHandler, pxdb::kReqSetConductor)
MIVVET_SPEC_ENTRY_HANDLER(CDielectricSpecElementHandler, pxdb::kReqSetDielectric)
MIVVET_SPEC_ENTRY_HANDLER(CImpedanceSpecElementHandler, pxdb::kReqSetImpedance)
MIVVET_SPEC_ENTRY_HANDLER(CTechnologySpecElementHandler, pxdb::kReqSetTechnology)
MIVVET_SPEC_ENTRY_HANDLER(CTemperatureSpecElementHandler, pxdb::kReqSetTemperature)
MIVVET_SPEC_ENTRY_HANDLER(CToolSpecElementHandler, pxdb::kReqSetTool)
MIVVET_SPEC_ENTRY_HANDLER(CVCutSpecElementHandler, pxdb::kReqSetVCut)
#undef MIVVET_SPEC_ENTRY_HANDLER
class CGeneralSpecElementHandler : public CReqSetEntryElementHandler, public CColorHandler {
public:
    explicit CGeneralSpecElementHandler(const CHandlerContext& c) : CReqSetEntryElementHandler(c, pxdb::kReqSetGeneral) {}
    bool OnChildStart() override;
    void SetColor(int color) override;
};
class CSpecPropertyElementHandler : public CElementHandler {
public:
    explicit CSpecPropertyElementHandler(const CHandlerContext& c);
};
class CSpecRefElementHandler : public CElementHandler {
public:
    explicit CSpecRefElementHandler(const CHandlerContext& c);
};

// ---- stack-up --------------------------------------------------------------------------------

class CStackupElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;
    pxdb::CStackup* GetStackup() const { return m_stackup; }

private:
    pxdb::CStackup* m_stackup = nullptr;  // the content handler's
};
class CStackupGroupElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupGroupElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;
    pxdb::CStackupGroup* GetGroup() const { return m_group; }

private:
    pxdb::CStackupGroup* m_group = nullptr;
};
class CStackupLayerElementHandler : public CElementHandler, public CSpecRefHandler, public CStackupMatDesHandler {
public:
    explicit CStackupLayerElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;

private:
    pxdb::CStackupLayer* m_layer = nullptr;
};
class CStackupMatDesElementHandler : public CElementHandler {
public:
    explicit CStackupMatDesElementHandler(const CHandlerContext& c);
};
class CStackupCADDataLayerRefElementHandler : public CElementHandler {
public:
    explicit CStackupCADDataLayerRefElementHandler(const CHandlerContext& c);
};
class CLayerDescElementHandler : public CElementHandler {
public:
    explicit CLayerDescElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;

private:
    STRID m_name = 0;
};

// "Where measured" word to code: LAMINATE 1, METAL 2, MASK 3 (any case); else 4.
int WhereMeasuredCode(const char* text);

// ---- standard primitives and their dictionary -----------------------------------------------

class CStandardPrimitiveElementHandler : public CElementHandler, public CTransformHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    void SetXform(const CXform& xform) override { m_xform = xform; }

protected:
    // Registers the entity under the context's entry id and hands the aperture to the parent.
    void Register(int kind, pxdb::CNamedEntity* entity);
    CXform m_xform;
    pxdb::CAperture* m_registered = nullptr;  // not the inherited line description
};
#define MIVVET_SHAPE_HANDLER(cls)                                                                                      \
    class cls : public CStandardPrimitiveElementHandler {                                                              \
    public:                                                                                                            \
        explicit cls(const CHandlerContext& c);                                                                        \
    };
MIVVET_SHAPE_HANDLER(CButterflyElementHandler)
MIVVET_SHAPE_HANDLER(CCircleElementHandler)
MIVVET_SHAPE_HANDLER(CDiamondElementHandler)
MIVVET_SHAPE_HANDLER(CDonutElementHandler)
MIVVET_SHAPE_HANDLER(CEllipseElementHandler)
MIVVET_SHAPE_HANDLER(CHexagonElementHandler)
MIVVET_SHAPE_HANDLER(CMoireElementHandler)
MIVVET_SHAPE_HANDLER(COctagonElementHandler)
MIVVET_SHAPE_HANDLER(COvalElementHandler)
MIVVET_SHAPE_HANDLER(CRectCenterElementHandler)
MIVVET_SHAPE_HANDLER(CRectChamElementHandler)
MIVVET_SHAPE_HANDLER(CRectCornerElementHandler)
MIVVET_SHAPE_HANDLER(CRectRoundElementHandler)
MIVVET_SHAPE_HANDLER(CThermalElementHandler)
MIVVET_SHAPE_HANDLER(CTriangleElementHandler)
#undef MIVVET_SHAPE_HANDLER
class CDictionaryStandardElementHandler : public CElementHandler {
public:
    explicit CDictionaryStandardElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CEntryStandardElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CEntryStandardElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddContour(const CContourFeature& contour) override;
};
class CStandardPrimitiveRefElementHandler : public CElementHandler {
public:
    explicit CStandardPrimitiveRefElementHandler(const CHandlerContext& c);
};

// Reader shape codes of primitives; the sizes of the computed shapes.
int RectangleShapeCode(int width, int height);
int OctagonSize(int length);
int HexagonHeight(int length);
// The corners code of a rectangle: 1000 upper right, 200 upper left, 30 lower left, 4 lower right.
int CornersCode(bool upperRight, bool upperLeft, bool lowerLeft, bool lowerRight);
// The ring gap of a moire (a ring count below 1 counts as one ring).
int MoireRingGap(int diameter, int ringWidth, int rings);

// ---- user primitives and paths ----------------------------------------------------------------

class CStrokedElementHandler : public CElementHandler, public CLineDescGroupHandler {
public:
    using CElementHandler::CElementHandler;
    void SetLineDesc(pxdb::CAperture* aperture) override { m_lineDesc = aperture; }

protected:
    // The line descriptor: the child's, else the context's aperture.
    pxdb::CAperture* LineDesc() const { return m_lineDesc ? m_lineDesc : m_ctx.aperture; }
    // Positive flag, net, layer, aperture and D-code of a record made here.
    void Stamp(CFeature& f, bool withAperture) const;
    CFeatureHandler* ParentReceiver() const { return dynamic_cast<CFeatureHandler*>(m_ctx.parent); }
    pxdb::CAperture* m_lineDesc = nullptr;
};
class CLineElementHandler : public CStrokedElementHandler {
public:
    explicit CLineElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;

private:
    TPt<int> m_start, m_end;
};
class CArcElementHandler : public CStrokedElementHandler {
public:
    explicit CArcElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;

private:
    TPt<int> m_start, m_end, m_centre;
    bool m_clockwise = false;
    bool m_valid = true;
};
class CPolylineElementHandler : public CStrokedElementHandler, public CPolygonHandler {
public:
    using CStrokedElementHandler::CStrokedElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
};
class COutlineElementHandler : public CStrokedElementHandler, public CContourTypeHandler {
public:
    using CStrokedElementHandler::CStrokedElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    void SetPolygon(const CVertexArray& polygon) override { m_polygon = polygon; }
    void AddCutout(const CVertexArray&) override {}

private:
    CVertexArray m_polygon;
};
class CPolygonElementHandler : public CElementHandler, public CPolygonHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    // A segment to the last corner's point adds nothing to a polygon.
    void PolyStepSegment(const TPt<int>& p) override;
};
class CCutoutElementHandler : public CElementHandler, public CPolygonHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
};
class CContourElementHandler : public CStandardPrimitiveElementHandler, public CContourTypeHandler {
public:
    using CStandardPrimitiveElementHandler::CStandardPrimitiveElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    void SetPolygon(const CVertexArray& polygon) override { m_polygon = polygon; }
    void AddCutout(const CVertexArray& cutout) override { m_cutouts.push_back(cutout); }

private:
    CVertexArray m_polygon;
    CVertexArrayArray m_cutouts;
};
// PolyBegin, PolyStepSegment, PolyStepCurve: their work is done on the parent's path.
class CPolyBeginElementHandler : public CElementHandler {
public:
    explicit CPolyBeginElementHandler(const CHandlerContext& c);
};
class CPolyStepSegmentElementHandler : public CElementHandler {
public:
    explicit CPolyStepSegmentElementHandler(const CHandlerContext& c);
};
class CPolyStepCurveElementHandler : public CElementHandler {
public:
    explicit CPolyStepCurveElementHandler(const CHandlerContext& c);
};
class CTextElementHandler : public CElementHandler,
                            public CTransformHandler,
                            public CLocationHandler,
                            public CBoundingBoxHandler {
public:
    explicit CTextElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void SetXform(const CXform& xform) override { m_xform = xform; }
    void SetLocation(const TPt<int>& location) override { m_location = location; }
    void SetBoundingBox(const TPt<int>& lowerLeft, const TPt<int>& upperRight) override;

private:
    CXform m_xform;
    std::string m_text;
    int m_fontSize = 0;
    TPt<int> m_location, m_lowerLeft, m_upperRight;
};
class CBoundingBoxElementHandler : public CElementHandler {
public:
    explicit CBoundingBoxElementHandler(const CHandlerContext& c);
};
class CUserSpecialElementHandler : public CElementHandler, public CFeatureHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    void AddPad(pxdb::CAperture* aperture) override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddContour(const CContourFeature& contour) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddText(const CTextFeature& text) override;

private:
    CFeatureHandler* Up() const { return dynamic_cast<CFeatureHandler*>(m_ctx.parent); }
};
class CUserPrimitiveRefElementHandler : public CElementHandler {
public:
    explicit CUserPrimitiveRefElementHandler(const CHandlerContext& c);
};
class CDictionaryUserElementHandler : public CElementHandler {
public:
    explicit CDictionaryUserElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
};
class CEntryUserElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CEntryUserElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddContour(const CContourFeature& contour) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddText(const CTextFeature& text) override;
};

// True when a written coordinate converts beyond the database's range (an arc about it is drawn
// straight).
bool BeyondRange(double written, int unit);

// ---- features, transforms, locations ------------------------------------------------------------

class CFeaturesElementHandler : public CElementHandler,
                                public CFeatureHandler,
                                public CTransformHandler,
                                public CLocationHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    void SetXform(const CXform& xform) override { m_xform = xform; }
    void SetLocation(const TPt<int>& location) override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddContour(const CContourFeature& contour) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddText(const CTextFeature& text) override;
    const CXform& GetXform() const { return m_xform; }
    // One offset per location (the datum taken off), or minus the datum without one.
    std::vector<TPt<int>> Offsets() const;

private:
    void Collect(const CFeature& record);
    CXform m_xform;
    std::vector<TPt<int>> m_locations;
};
class CXformElementHandler : public CElementHandler {
public:
    explicit CXformElementHandler(const CHandlerContext& c);
};
class CLocationElementHandler : public CElementHandler {
public:
    explicit CLocationElementHandler(const CHandlerContext& c);
};

// The V-cut text of a line on a layer of the context (0 when the layer is no V-cut layer).
STRID VCutParameters(CSAXContentHandler& owner, const CHandlerContext& c);
// What a slot's parent collects of its line or polyline; a package drawing's arc and line as
// polylines.
void CollectSlotLine(CSAXContentHandler& owner, const CHandlerContext& c, const CLineFeature& line);
void CollectSlotPolyline(CSAXContentHandler& owner, const CHandlerContext& c, const CPolylineFeature& polyline);
CPolylineFeature PolylineOfArc(const CArcFeature& arc);
CPolylineFeature PolylineOfLine(const CLineFeature& line);

// ---- datum, profile, step repeat ------------------------------------------------------------

class CDatumElementHandler : public CElementHandler {
public:
    explicit CDatumElementHandler(const CHandlerContext& c);
};
class CProfileElementHandler : public CElementHandler, public CContourTypeHandler {
public:
    explicit CProfileElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void SetPolygon(const CVertexArray& polygon) override { m_outline = polygon; }
    void AddCutout(const CVertexArray& cutout) override { m_cutouts.push_back(cutout); }

private:
    CVertexArray m_outline;
    CVertexArrayArray m_cutouts;
};
class CStepRepeatElementHandler : public CElementHandler {
public:
    explicit CStepRepeatElementHandler(const CHandlerContext& c);
};

}  // namespace Mivvet
