/*
 * Declares the handlers that turn the elements of an IPC-2581 document into database records,
 * along with the word-to-code helpers they share. A handler is built from a context when its
 * element starts, picks handlers for the children in OnChildStart and, where it needs them,
 * finishes its record in OnEnd. Results travel upwards: a child casts its parent to a small
 * receiver interface, such as CFeatureHandler or CTransformHandler, and calls it, so one child
 * class serves many parents. State for a single element sits in its handler, and what outlives the
 * element passes to the content handler or the step. Some handlers own their record until the end
 * and have a destructor for that reason.
 */
#pragma once
// The element handlers: one class per element the reader understands. Constructors read the
// element's own attributes; OnChildStart decides which children get handlers.
#include "libs/ipc2581/ContentHandler.h"
// pads, pad stacks, packages, nets and bills of materials
#include "libs/ipc2581/Nets.h"
#include "libs/ipc2581/Packages.h"
#include "libs/ipc2581/PadStacks.h"
#include "pxdb/Bom.h"
#include "pxdb/Layers.h"
#include "pxdb/PhyNets.h"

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
// The constructor is inherited, so this class reads no attributes of its own; its one task is to
// choose handlers for the children.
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
// No other method is overridden, so whatever is taken from this element is taken in the
// constructor.
class CHistoryRecordElementHandler : public CElementHandler {
public:
    explicit CHistoryRecordElementHandler(const CHandlerContext& c);
};
class CECADElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
// Works in all three stages: attributes at the start, children in between, and a finishing step
// that can rely on the children having been read.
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
    // In these handlers 0 is the starting value of a STRID field and stands for nothing read yet.
    STRID m_name = 0;
    // Not freed here, since no destructor is declared. It starts as null, so code using it before
    // the step is known has to check.
    COffspringStep* m_step = nullptr;
};

// ---- layers and sets -------------------------------------------------------------------------

class CLayerElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CLayerElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Called by a reference child that found this handler through CSpecRefHandler; the same
    // interface serves sets, holes and the three stack-up levels.
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    // The pointer is good only until another layer record is added, because the array may then
    // move its records. Fetch it again instead of keeping it.
    COffspringLayer* GetRecord() const;

private:
    STRID m_name = 0;
    // Codes, not words: SideCode and its neighbours below translate the words of the document into
    // such numbers.
    int m_function = 0, m_side = 0, m_polarity = 0;
    // The starting value -1 is no valid index and means that there is no record.
    int m_record = -1;  // index of the record (records move as the array grows)
};
class CLayerFeatureElementHandler : public CElementHandler {
public:
    explicit CLayerFeatureElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
// Each receiver interface in the base list is one way for a child to report: pads, a colour, a
// line descriptor or a requirement set. A child casts to the one interface it needs, so removing a
// base here silently cuts off that kind of child.
class CSetElementHandler : public CElementHandler,
                           public CPadHandler,
                           public CColorHandler,
                           public CLineDescGroupHandler,
                           public CSpecRefHandler {
public:
    explicit CSetElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // This is CPadHandler's AddPad, which takes a finished pad record. The method of the same name
    // in CFeatureHandler takes a bare aperture, and the handler receiving that has to supply the
    // placement itself.
    void AddPad(CPadFeature* pad) override;
    void SetColor(int color) override;
    void SetLineDesc(pxdb::CAperture* aperture) override;
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    // A hole of the set: its drill tool, the set's properties, into the step's features.
    void AddHole(const CHoleFeature& hole);
};
// Adds nothing to the base class, so the element is given a handler without anything of it being
// evaluated here.
class CAttributeElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};

// Layer codes of the file's words.
int LayerFunctionCode(STRID word);
int SideCode(STRID word);
// The one place the file's layer codes become the database's.
pxdb::LayerUse LayerUseOfFunction(int function);
// Takes the side as a code, so a word has to go through SideCode first.
pxdb::Surface SurfaceOfSide(int side);
// Expects the function code and not the word; the same holds for IsDrillFunction.
bool IsCopperFunction(int function);
bool IsDrillFunction(int function);
// Handlers that build features compare the context's polarity with 2: that code makes a record not
// positive, and other codes leave it positive.
int PolarityCode(STRID word);
int PadUsageCode(STRID word);
int PlatingCode(STRID word);
// The children a pad, a pad stack's layer pad and a pin share (Xform, Location and the primitive
// references): pushed onto the parent; false for any other element.
bool PushPadShapeChild(CElementHandler& parent, STRID element);

// ---- holes and drill tools -------------------------------------------------------------------

class CHoleElementHandler : public CElementHandler, public CSpecRefHandler {
public:
    explicit CHoleElementHandler(const CHandlerContext& c);
    // The interface is implemented so that a reference below a hole finds a receiver, but the
    // reference is dropped: the hole keeps no requirement sets.
    void AddReqSetRef(pxdb::CReqSet*) override {}
};
// The constructor is the only member, so the tool has to be complete from the element's own
// attributes and context.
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
    // A later descriptor replaces an earlier one, so the last child to report counts.
    void SetLineDesc(pxdb::CAperture* aperture) override { m_lineDesc = aperture; }

private:
    // Null as long as no child has delivered a descriptor.
    pxdb::CAperture* m_lineDesc = nullptr;
};
// Delivers its descriptor to a parent that implements CLineDescGroupHandler, which sets,
// dictionary entries and the stroked primitives do.
class CLineDescElementHandler : public CElementHandler {
public:
    explicit CLineDescElementHandler(const CHandlerContext& c);
};
// Serves the same parents as a written-out description. They receive an aperture through
// SetLineDesc either way and need not know which form the document used.
class CLineDescRefElementHandler : public CElementHandler {
public:
    explicit CLineDescRefElementHandler(const CHandlerContext& c);
};
class CDictionaryColorElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
};
// Receives its colour through CColorHandler, as a set and a general requirement entry do, so the
// colour children work unchanged below all three.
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

// Takes a word and returns a code; the word itself is not kept in this form by callers that store
// the number.
int LineEndCode(STRID word);
// r + 256 g + 65536 b, each component taken modulo 256.
int ColorValue(int r, int g, int b);

// ---- requirement sets ------------------------------------------------------------------------

class CReqSetElementHandler : public CElementHandler {
public:
    explicit CReqSetElementHandler(const CHandlerContext& c);
    // Needed for the case in which the element is destroyed without reaching its end: the set
    // still belongs to the handler then.
    ~CReqSetElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    // Lends the set to handlers further down while the element is open. Ownership does not move
    // with the pointer, so callers must not delete it or keep it past the end.
    pxdb::CReqSet* GetReqSet() const { return m_reqSet; }

private:
    pxdb::CReqSet* m_reqSet = nullptr;  // owned until its end
};
class CReqSetEntryElementHandler : public CElementHandler, public CSpecPropertyHandler {
public:
    // The kind is passed in by the derived class and is the only thing in which most of them
    // differ.
    CReqSetEntryElementHandler(const CHandlerContext& c, int kind);
    bool OnChildStart() override;
    bool OnEnd() override;
    // Collects the properties found by child elements. They arrive one at a time between the
    // constructor and OnEnd.
    void AddReqSetProperty(const pxdb::CReqSetProperty& property) override;

protected:
    // Protected, and so within reach of CGeneralSpecElementHandler, which extends the entry with a
    // colour. It is null until an entry is made.
    pxdb::CReqSetEntry* m_entry = nullptr;
    STRID m_type = 0;
    STRID m_comment = 0;
};
// Makes a class that only fixes the entry kind. A further kind without behaviour of its own needs
// one more line in the list below and a branch that pushes the new class; the macro is undefined
// after the list to keep it local.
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
    // Written out instead of using the macro because this kind also accepts colours and therefore
    // chooses its children itself.
    explicit CGeneralSpecElementHandler(const CHandlerContext& c) : CReqSetEntryElementHandler(c, pxdb::kReqSetGeneral) {}
    bool OnChildStart() override;
    void SetColor(int color) override;
};
class CSpecPropertyElementHandler : public CElementHandler {
public:
    // Passes what it read to the parent through AddReqSetProperty, so it is of use only below a
    // CSpecPropertyHandler.
    explicit CSpecPropertyElementHandler(const CHandlerContext& c);
};
// The parent may be a layer, a set, a hole or any of the three stack-up levels. What happens to
// the reference is decided in the parent's AddReqSetRef; a hole, for one, ignores it.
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
    // Stack-up, group and layer implement the same two receiver interfaces. Reference and material
    // children can thus stand at any of the three levels and land on the record of the element
    // directly above them.
    void AddReqSetRef(pxdb::CReqSet* reqSet) override;
    void SetMatDes(const char* text) override;
    // Returns the field as it is, so handlers below must expect null when no stack-up was made.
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
    // Lets layer handlers below reach the group they belong to; null if there is none.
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
    // No destructor is declared, so the layer is not freed by this handler and must have its owner
    // elsewhere.
    pxdb::CStackupLayer* m_layer = nullptr;
};
// Has no state: the text goes to the parent's SetMatDes while the element starts.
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
    // Read at the start and kept for the children, which are dispatched later.
    STRID m_name = 0;
};

// "Where measured" word to code: LAMINATE 1, METAL 2, MASK 3 (any case); else 4.
int WhereMeasuredCode(const char* text);

// ---- standard primitives and their dictionary -----------------------------------------------

class CStandardPrimitiveElementHandler : public CElementHandler, public CTransformHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    // The first moment at which m_xform is complete, since an Xform is a child element and the
    // shape's constructor runs before any child.
    bool OnEnd() override;
    // Only stores the transform. A shape without an Xform child keeps the default one.
    void SetXform(const CXform& xform) override { m_xform = xform; }

protected:
    // Registers the entity under the context's entry id and hands the aperture to the parent.
    void Register(int kind, pxdb::CNamedEntity* entity);
    // Still at its default inside the constructors of the shapes, so code there must not rely on
    // it.
    CXform m_xform;
    // Remembers which aperture this element registered, because the context's aperture may already
    // hold a line descriptor from further up. Null means nothing was registered.
    pxdb::CAperture* m_registered = nullptr;  // not the inherited line description
};
// The shapes differ only in their constructors, which read the dimensions; children and end are
// handled by the common base. A shape needing its own OnChildStart cannot be made with this macro,
// and the contour is written out for that reason.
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
    // Takes its own constructor because a dictionary sets values in its context that are meant for
    // the entries below it.
    explicit CDictionaryStandardElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
class CEntryStandardElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CEntryStandardElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // The only feature kind this entry handles itself. Other kinds go to the default methods of
    // CFeatureHandler.
    void AddContour(const CContourFeature& contour) override;
};
// Stands where a written-out shape could stand; it has just a constructor, so the lookup is made
// as the element starts and needs the primitive to be known by then.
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
    // Called by the child while the element is open. Passing null has the same effect as no child
    // at all, as LineDesc then falls back to the context's aperture.
    void SetLineDesc(pxdb::CAperture* aperture) override { m_lineDesc = aperture; }

protected:
    // The line descriptor: the child's, else the context's aperture.
    pxdb::CAperture* LineDesc() const { return m_lineDesc ? m_lineDesc : m_ctx.aperture; }
    // Positive flag, net, layer, aperture and D-code of a record made here.
    void Stamp(CFeature& f, bool withAperture) const;
    // Null when the parent takes no features. Callers check this and drop the record, so a
    // primitive in an unexpected place does no harm.
    CFeatureHandler* ParentReceiver() const { return dynamic_cast<CFeatureHandler*>(m_ctx.parent); }
    // Holds only what a child delivered, never the fallback; LineDesc joins the two.
    pxdb::CAperture* m_lineDesc = nullptr;
};
class CLineElementHandler : public CStrokedElementHandler {
public:
    explicit CLineElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;

private:
    // Set in the constructor and used in OnEnd, when the line descriptor is known as well.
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
    // False turns the arc into a straight line at the end. It is decided once, in the constructor,
    // where the written coordinates are still at hand.
    bool m_valid = true;
};
// Combines two roles: the path steps fill the corners it inherits from CPolygonHandler, and the
// stroke comes from CStrokedElementHandler. The inherited PolyStepSegment is not overridden, so
// repeated points stay in a polyline.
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
    // Replaces the polygon, so with several Polygon children the last one counts.
    void SetPolygon(const CVertexArray& polygon) override { m_polygon = polygon; }
    // Needed because the interface requires it. OnChildStart pushes no cutout handler, and an
    // outline has no use for cutouts as it is only stroked.
    void AddCutout(const CVertexArray&) override {}

private:
    CVertexArray m_polygon;
};
// Collects corners and gives them to the parent at its end. The receiver may be a contour, an
// outline or a profile, all reached through CContourTypeHandler.
class CPolygonElementHandler : public CElementHandler, public CPolygonHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    // A segment to the last corner's point adds nothing to a polygon.
    void PolyStepSegment(const TPt<int>& p) override;
};
// Kept apart from the polygon class because it reports through AddCutout and because repeated
// points are not dropped here.
class CCutoutElementHandler : public CElementHandler, public CPolygonHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
};
// Replaces both OnChildStart and OnEnd of the standard primitive. It sends a contour feature to
// the parent instead of registering an aperture, so m_registered stays null.
class CContourElementHandler : public CStandardPrimitiveElementHandler, public CContourTypeHandler {
public:
    using CStandardPrimitiveElementHandler::CStandardPrimitiveElementHandler;
    bool OnChildStart() override;
    bool OnEnd() override;
    // One outline per contour, the last one given, whereas cutouts pile up in the order read.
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
// What a segment does depends on the parent: a polygon skips a point equal to its last corner, a
// polyline keeps it.
class CPolyStepSegmentElementHandler : public CElementHandler {
public:
    explicit CPolyStepSegmentElementHandler(const CHandlerContext& c);
};
// May add a plain segment instead of a curve, when BeyondRange rejects the centre or the curve is
// nearly closed.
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
    // Like the two setters below, this only stores the value; the three children may therefore
    // come in any order before OnEnd puts the text together.
    void SetXform(const CXform& xform) override { m_xform = xform; }
    void SetLocation(const TPt<int>& location) override { m_location = location; }
    void SetBoundingBox(const TPt<int>& lowerLeft, const TPt<int>& upperRight) override;

private:
    CXform m_xform;
    std::string m_text;
    int m_fontSize = 0;
    // A location left at its default makes OnEnd use the lower left corner, so the box also serves
    // as a position.
    TPt<int> m_location, m_lowerLeft, m_upperRight;
};
class CBoundingBoxElementHandler : public CElementHandler {
public:
    explicit CBoundingBoxElementHandler(const CHandlerContext& c);
};
// Transparent: it keeps no features and passes each one on as it arrives. A feature inside
// therefore reaches the outer receiver before the UserSpecial ends.
class CUserSpecialElementHandler : public CElementHandler, public CFeatureHandler {
public:
    // Resolves the receiver once, taking it over from a parent of the same class. This is why the
    // parent must be fully constructed before its children are made.
    explicit CUserSpecialElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    void AddPad(pxdb::CAperture* aperture) override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddContour(const CContourFeature& contour) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddText(const CTextFeature& text) override;

private:
    // May be null when nothing above takes features; the Add methods test for that.
    CFeatureHandler* Up() const { return m_up; }
    // The nearest receiver above that is not a UserSpecial: nesting is passed through at once,
    // however deep, not one call per level.
    CFeatureHandler* m_up = nullptr;
};
// Turns the reference into a pad: the receiver gets AddPad with the registered aperture, not the
// lines and arcs the primitive was defined from.
class CUserPrimitiveRefElementHandler : public CElementHandler {
public:
    explicit CUserPrimitiveRefElementHandler(const CHandlerContext& c);
};
class CDictionaryUserElementHandler : public CElementHandler {
public:
    explicit CDictionaryUserElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // The point at which entries become apertures; until then they are only lists of features in
    // the content handler.
    bool OnEnd() override;
};
// The end of the way for features inside a user dictionary. Each one is copied to the heap and
// filed under the entry's id, and nothing is drawn until the dictionary ends.
class CEntryUserElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CEntryUserElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // A pad can be missing here: when MakeUserEntryPad returns null, nothing is filed.
    void AddPad(pxdb::CAperture* aperture) override;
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
    // Several locations may follow one another and are collected, unlike in the pad and pin
    // handlers, where a new location overwrites the old.
    void SetLocation(const TPt<int>& location) override;
    // A primitive can yield several pads, one for each location collected, as described at
    // AddFeaturesPads.
    void AddPad(pxdb::CAperture* aperture) override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddContour(const CContourFeature& contour) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddText(const CTextFeature& text) override;
    // A reference into this handler, valid only while the handler exists.
    const CXform& GetXform() const { return m_xform; }
    // One offset per location (the datum taken off), or minus the datum without one.
    std::vector<TPt<int>> Offsets() const;

private:
    // No OnEnd is declared, so records have to be dealt with as they arrive, using the transform
    // read up to then.
    void Collect(const CFeature& record);
    CXform m_xform;
    // With a datum of (100,50), the locations (100,50) and (300,50) give the offsets (0,0) and
    // (200,0). With no location the single offset is (-100,-50).
    std::vector<TPt<int>> m_locations;
};
// Reports to any parent that is a CTransformHandler. The parent decides when the transform is
// applied, and most only store it.
class CXformElementHandler : public CElementHandler {
public:
    explicit CXformElementHandler(const CHandlerContext& c);
};
// Whether the point replaces an earlier one or joins a list is up to the parent's SetLocation.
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
// Returns a new record, so the arc passed in is left as it was and collectors of polylines need no
// separate case for arcs. PolylineOfLine does the same for lines.
CPolylineFeature PolylineOfArc(const CArcFeature& arc);
CPolylineFeature PolylineOfLine(const CLineFeature& line);

// ---- datum, profile, step repeat ------------------------------------------------------------

class CDatumElementHandler : public CElementHandler {
public:
    explicit CDatumElementHandler(const CHandlerContext& c);
};
// Takes its polygon and cutouts through the same interface as a contour, so the same child
// handlers fill both.
class CProfileElementHandler : public CElementHandler, public CContourTypeHandler {
public:
    explicit CProfileElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    // The last Polygon counts, while cutouts are added up below.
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

// ---- pads, slots, pad stacks, packages, components, nets and bills of materials --------------

// Pad (and the fiducials and panel marks of that form): a pad feature once a primitive came.
class CPadElementHandler : public CElementHandler,
                           public CFeatureHandler,
                           public CTransformHandler,
                           public CLocationHandler,
                           public CPinRefHandler {
public:
    explicit CPadElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Aperture, transform, location and pin reference come from separate children. Joining them
    // only here makes their order in the document irrelevant.
    bool OnEnd() override;
    // Only remembers the aperture, so with several primitives the last one makes the pad.
    void AddPad(pxdb::CAperture* aperture) override { m_aperture = aperture; }
    void SetXform(const CXform& xform) override { m_placement = xform; }
    void SetLocation(const TPt<int>& point) override { m_location = point; }
    void AddPinRef(STRID componentRef, STRID pin, STRID title) override;

private:
    CXform m_placement;
    TPt<int> m_location;
    // Still null at the end if no primitive came, in which case there is no pad to make.
    pxdb::CAperture* m_aperture = nullptr;
    STRID m_compRef = 0, m_pin = 0, m_title = 0, m_padstackDefRef = 0;
};
// The pads a Features element makes of its primitive: one per location it collected (the datum
// already taken off), or one at minus the datum without any; with the element's placement and the
// set's properties, into the step's features. Nothing outside a step.
void AddFeaturesPads(const CHandlerContext& context, pxdb::CAperture* aperture, const CXform& placement,
                     const std::vector<TPt<int>>& locations);
// The pad of a user-dictionary entry's primitive: at (0, 0), not positive, identity placement;
// the caller files it under the entry.
std::unique_ptr<CPadFeature> MakeUserEntryPad(const CHandlerContext& context, pxdb::CAperture* aperture);
// Slot and SlotCavity: slot lines with their drill tools, and arcs as they are.
class CSlotElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CSlotElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Arcs, lines and polylines are the kinds a slot handles itself; other features go to the
    // defaults of CFeatureHandler.
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
};
// MaterialCut, MaterialLeft: nothing below them is read.
class CMaterialCutElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};
class CMaterialLeftElementHandler : public CElementHandler {
public:
    using CElementHandler::CElementHandler;
};

// PadStack and its LayerHole (with Span) and LayerPad children.
class CPadStackElementHandler : public CElementHandler, public CPadHandler {
public:
    explicit CPadStackElementHandler(const CHandlerContext& c);
    // Frees pads that are still held, for the case that the element is torn down before OnEnd has
    // passed them on.
    ~CPadStackElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    // Takes over the pad: from here on this handler owns it, and the caller must not delete it.
    void AddPad(CPadFeature* pad) override;
    // There is one hole per stack; a second one overwrites the first.
    void SetHole(const CHoleFeature& hole) { m_hole = hole; }
    // Start and end are set together, so a span is never half replaced.
    void SetSpan(STRID start, STRID end) { m_spanStart = start, m_spanEnd = end; }

private:
    STRID m_net = 0;
    CHoleFeature m_hole;
    STRID m_spanStart = 0, m_spanEnd = 0;
    // Raw pointers, so whatever takes a pad out at the end must also remove it from this list, or
    // the destructor would meet it again.
    std::vector<CPadFeature*> m_pads;  // owned until the end
};
class CLayerHoleElementHandler : public CElementHandler {
public:
    explicit CLayerHoleElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
};
// Its parent is the layer hole, while the span is stored one level higher, in the pad stack's
// SetSpan.
class CLayerHoleSpanElementHandler : public CElementHandler {
public:
    explicit CLayerHoleSpanElementHandler(const CHandlerContext& c);
};
class CLayerPadElementHandler : public CElementHandler,
                                public CFeatureHandler,
                                public CTransformHandler,
                                public CLocationHandler {
public:
    explicit CLayerPadElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // There is no OnEnd here, in contrast to CPadElementHandler. A pad can only use the placement
    // and location already read when its primitive arrives.
    void AddPad(pxdb::CAperture* aperture) override;
    void SetXform(const CXform& xform) override { m_placement = xform; }
    void SetLocation(const TPt<int>& point) override { m_location = point; }

private:
    CXform m_placement;
    TPt<int> m_location;
    // Taken at the start, and so available when AddPad runs; 0 where nothing was given.
    STRID m_pin = 0, m_layer = 0;
};

// Packages with their pins, land patterns, drawings and markings; components.
class CPackageElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CPackageElementHandler(const CHandlerContext& c);
    // Releases the package if the end was not reached.
    ~CPackageElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    // The only feature kind the package accepts directly; its drawings, markings and pins have
    // handlers of their own.
    void AddPolyline(const CPolylineFeature& polyline) override;
    // Gives the handlers below the record to fill in. It remains the handler's until the end, so a
    // borrowed pointer should not be kept beyond the child element.
    CPackageFeature* GetRecord() const { return m_package; }

private:
    CPackageFeature* m_package = nullptr;  // owned until the end
};
class CPickupPointElementHandler : public CElementHandler {
public:
    explicit CPickupPointElementHandler(const CHandlerContext& c);
};
class CLandPatternElementHandler : public CElementHandler, public CPadHandler {
public:
    using CElementHandler::CElementHandler;
    bool OnChildStart() override;
    // The handler has no field to hold pads, so a pad has to be passed on during this call.
    void AddPad(CPadFeature* pad) override;
};
// SilkScreen and AssemblyDrawing.
class CPackageDrawingElementHandler : public CElementHandler, public CFeatureHandler {
public:
    explicit CPackageDrawingElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    // Takes a copy, because the marking's handler is gone by the time the drawing ends.
    void AddMarking(const CPackageMarkingRecord& marking) { m_markings.push_back(marking); }

private:
    // Tells the two elements served by this class apart, so that OnEnd can file the result
    // accordingly.
    bool m_silkscreen = false;
    std::vector<CPackagePath> m_paths;
    std::vector<CPackageMarkingRecord> m_markings;
};
class CPackageMarkingElementHandler : public CElementHandler,
                                      public CFeatureHandler,
                                      public CLocationHandler,
                                      public CTransformHandler {
public:
    explicit CPackageMarkingElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    void AddPad(pxdb::CAperture* aperture) override;
    void AddArc(const CArcFeature& arc) override;
    void AddLine(const CLineFeature& line) override;
    void AddPolyline(const CPolylineFeature& polyline) override;
    void AddContour(const CContourFeature& contour) override;
    // Writes into the shared marking, not into the records already drawn.
    void SetLocation(const TPt<int>& point) override { m_marking.location = point; }
    void SetXform(const CXform& xform) override { m_placement = xform; }

private:
    // A marking draws each of its elements (a UserSpecial may hold several): one record each.
    CPackageMarkingRecord& NextDrawn();
    // Holds what belongs to the marking as a whole, while m_drawn below has one record for each
    // element drawn.
    CPackageMarkingRecord m_marking;
    std::vector<CPackageMarkingRecord> m_drawn;
    CXform m_placement;
};
class CPinElementHandler : public CElementHandler,
                           public CTransformHandler,
                           public CLocationHandler,
                           public CFeatureHandler {
public:
    explicit CPinElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Number, placement, location and shape reach the pin separately and can be put together only
    // once all children were read.
    bool OnEnd() override;
    void SetXform(const CXform& xform) override { m_placement = xform; }
    void SetLocation(const TPt<int>& point) override { m_location = point; }
    // As with a pad, the last primitive replaces those before it.
    void AddPad(pxdb::CAperture* aperture) override { m_aperture = aperture; }
    void AddPolyline(const CPolylineFeature& polyline) override;

private:
    std::string m_number, m_name, m_type, m_electricalType, m_mountType;
    CXform m_placement;
    TPt<int> m_location;
    pxdb::CAperture* m_aperture = nullptr;
    CPolylineFeature m_outline;
};
class CComponentElementHandler : public CElementHandler, public CTransformHandler, public CLocationHandler {
public:
    explicit CComponentElementHandler(const CHandlerContext& c);
    // Covers a component whose end never came; after a normal end the record belongs to someone
    // else and must not be freed again.
    ~CComponentElementHandler() override;
    bool OnChildStart() override;
    bool OnEnd() override;
    // Unlike the pad and pin handlers, this class has no field for a transform or a location; both
    // have to go into the component record itself.
    void SetXform(const CXform& xform) override;
    void SetLocation(const TPt<int>& point) override;

private:
    CComponentFeature* m_component = nullptr;  // owned until the end
};
// PinRef (also LogicalNetPin): component reference, pin and title to the parent's AddPinRef.
class CPinRefElementHandler : public CElementHandler {
public:
    // Works below any CPinRefHandler, here a pad or a logical net. Each decides in AddPinRef what
    // the reference means to it.
    explicit CPinRefElementHandler(const CHandlerContext& c);
};
// Pin-one orientation and pin mount codes of the file's words (exact letters).
int PinOneOrientationCode(const char* word);
int PinMountCode(const char* word);
int MarkingUsageCode(STRID word);

// Logical and physical nets.
class CLogicalNetElementHandler : public CElementHandler, public CPinRefHandler {
public:
    explicit CLogicalNetElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // May be called many times for one net, once per reference, whereas a pad has fields for a
    // single reference.
    void AddPinRef(STRID componentRef, STRID pin, STRID title) override;

private:
    CLogicalNet* m_net = nullptr;  // the step's
};
class CPhyNetGroupElementHandler : public CElementHandler {
public:
    explicit CPhyNetGroupElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    // Points of access for the nets below: they change the group in place. The reference dies with
    // the handler, so OnEnd has to pass the finished group on.
    pxdb::CPhyNetGroup& Group() { return m_group; }

private:
    pxdb::CPhyNetGroup m_group;
};
class CPhyNetElementHandler : public CElementHandler {
public:
    explicit CPhyNetElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    // Works like Group one level up: the points are added to this value before OnEnd hands the net
    // over.
    pxdb::CPhyNet& Net() { return m_net; }

private:
    pxdb::CPhyNet m_net;
};
class CPhyNetPointElementHandler : public CElementHandler, public CFeatureHandler, public CTransformHandler {
public:
    explicit CPhyNetPointElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    bool OnEnd() override;
    // The aperture is remembered for the end because the Xform that turns the pad size may come
    // before or after it.
    void AddPad(pxdb::CAperture* aperture) override;
    void SetXform(const CXform& xform) override { m_placement = xform; }

private:
    pxdb::CPhyNetPoint m_point;
    // Only borrowed, and null if the point has no primitive.
    pxdb::CAperture* m_aperture = nullptr;
    CXform m_placement;
};
// The point's pad size from its primitive (the aperture itself is not kept by the point: the
// domain gets its own copy of the primitive, see Nets.cpp).
void SetPhyNetPointAperture(pxdb::CPhyNetPoint& point, pxdb::CAperture* aperture);
// Moves the location and the stagger point; turns the pad size, which stays positive.
void TransformPhyNetPoint(pxdb::CPhyNetPoint& point, const CXform& placement);
int ExposureCode(STRID word);

// Bills of materials.
class CBOMElementHandler : public CElementHandler {
public:
    explicit CBOMElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Lends the bill to the header and item handlers; the content handler stays its owner.
    pxdb::CBom* GetBom() const { return m_bom; }

private:
    pxdb::CBom* m_bom = nullptr;  // the content handler's
};
class CBOMHeaderElementHandler : public CElementHandler {
public:
    explicit CBOMHeaderElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // This class stores no bill, so it has to ask the handler above for it. The result can be null
    // and needs a check.
    pxdb::CBom* GetBom() const;
};
// Reaches the bill through the header's GetBom, which is the only link this handler has to it.
class CBOMHeaderStepRefElementHandler : public CElementHandler {
public:
    explicit CBOMHeaderStepRefElementHandler(const CHandlerContext& c);
};
class CBOMItemElementHandler : public CElementHandler {
public:
    explicit CBOMItemElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;
    // Used by the reference designator and characteristics children to add to the item; null if no
    // item was made.
    pxdb::CBomItem* GetItem() const { return m_item; }

private:
    pxdb::CBomItem* m_item = nullptr;  // the bill's
};
class CBOMItemRefDesElementHandler : public CElementHandler {
public:
    explicit CBOMItemRefDesElementHandler(const CHandlerContext& c);
};
class CBOMItemCharacteristicsElementHandler : public CElementHandler {
public:
    explicit CBOMItemCharacteristicsElementHandler(const CHandlerContext& c);
    bool OnChildStart() override;

private:
    // Applies to the whole element, so it is read once at the start and kept for the children that
    // follow.
    STRID m_category = 0;
};

}  // namespace Mivvet
