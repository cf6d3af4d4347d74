// Layers, layer features and sets; holes, drill tools and spans.
#include <strings.h>

#include "core/Log.h"
#include "libs/ipc2581/Handlers.h"
#include "pxdb/Layers.h"

namespace Mivvet {

// Turns the layer, feature set, hole, drill tool and span elements of an IPC-2581 file into layer
// records and step features. The functions at the top map the file's words to small integer codes,
// with 0 for a word that is absent or not recognised, and map those codes on to database enums.
// Each handler reads its element's attributes in its constructor, and OnChildStart pushes a
// handler for a nested element. Layer, net, polarity and similar settings travel down in m_ctx,
// while results go back up through m_ctx.parent, as a hole does to its set.
int LayerFunctionCode(STRID w)
{
    // The table holds member pointers, not ids, so the words are read from N at the time of the
    // call. Synonyms share a code: ROUT and ROUTE both give 20, SCORE and V_CUT both give 21.
    const struct {
        STRID Names::*word;
        int code;
    } table[] = {
        {&Names::k_CAPACITIVE, 1},
        {&Names::k_COATINGCOND, 2},
        {&Names::k_COATINGNONCOND, 3},
        {&Names::k_DIELADHV, 4},
        {&Names::k_DIELBASE, 5},
        {&Names::k_DIELCORE, 6},
        {&Names::k_DIELPREG, 7},
        {&Names::k_RESISTIVE, 8},
        {&Names::k_SOLDERBUMP, 9},
        {&Names::k_SOLDERPASTE, 10},
        {&Names::k_CONDUCTIVE_ADHESIVE, 13},
        {&Names::k_CONDUCTOR, 14},
        {&Names::k_DRILL, 15},
        {&Names::k_EMBEDDED_COMPONENT, 16},
        {&Names::k_EMBEDDED_COMPONENT_SPACE, 16},
        {&Names::k_LEGEND, 17},
        {&Names::k_PASTEMASK, 18},
        {&Names::k_PLANE, 19},
        {&Names::k_ROUT, 20},
        {&Names::k_ROUTE, 20},
        {&Names::k_SCORE, 21},
        {&Names::k_V_CUT, 21},
        {&Names::k_SOLDERMASK, 22},
        {&Names::k_STACKUP_COMPOSITE, 23},
        {&Names::k_ASSEMBLY, 24},
        {&Names::k_GLUE, 25},
        {&Names::k_EDGE_PAINTING, 26},
        {&Names::k_FIXTURE, 27},
        {&Names::k_HOLEFILL, 28},
        {&Names::k_PROBE, 29},
        {&Names::k_REWORK, 30},
        {&Names::k_BOARD_OUTLINE, 31},
        {&Names::k_COMPONENT_BOTTOM, 32},
        {&Names::k_COMPONENT_TOP, 33},
        {&Names::k_COURTYARD, 34},
        {&Names::k_DRAWING, 35},
        {&Names::k_GRAPHIC, 36},
        {&Names::k_LANDPATTERN, 37},
        {&Names::k_OTHER, 38},
        {&Names::k_SIGNAL, 39},
        {&Names::k_MIXED, 40},
        {&Names::k_SILKSCREEN, 41},
        {&Names::k_DOCUMENT, 42},
        {&Names::k_COMPONENT, 43},
        {&Names::k_PIN, 44},
        {&Names::k_POWER_GROUND, 45},
    };
    // A null word must leave before the loop, or it would match an entry of N that is itself null.
    if (!w)
        return 0;
    for (const auto& e : table)
        if (N.*(e.word) == w)
            return e.code;
    return 0;
}

// The file's layer function as the database's layer use, which the design writer and the stack-up
// import read: copper, mask, paste, silk screen, the drawings, drill and rout, the other
// materials; functions of no use of their own are unknown.
pxdb::LayerUse LayerUseOfFunction(int f)
{
    // The case numbers are those handed out by LayerFunctionCode, so the two must change together.
    // For example PLANE becomes 19 there and LU_MIXED here.
    switch (f) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 16:
    case 21:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 38:
        return pxdb::LU_OTHER;
    case 9:
    case 10:  // SOLDERPASTE: the paste layers of KiCad's and Allegro's files
    case 18:
        return pxdb::LU_SOLDERPASTE;
    case 14:
    case 19:
    case 39:
    case 40:
        return pxdb::LU_MIXED;
    case 15:
        return pxdb::LU_DRILL;
    case 20:
        return pxdb::LU_ROUT;
    case 17:
    case 41:
        return pxdb::LU_SILKSCREEN;
    case 22:
        return pxdb::LU_SOLDERMASK;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
        return pxdb::LU_DOCUMENT;
    default:
        return pxdb::LU_UNKNOWN;
    }
}

// True for codes 14, 19, 39 and 40: conductor, plane, signal and mixed layers all share LU_MIXED.
bool IsCopperFunction(int f) { return LayerUseOfFunction(f) == pxdb::LU_MIXED; }

// Covers codes 15 and 20. Scoring and V-cuts, code 21, map to LU_OTHER and so do not count as
// drilling.
bool IsDrillFunction(int f)
{
    const pxdb::LayerUse use = LayerUseOfFunction(f);
    return use == pxdb::LU_DRILL || use == pxdb::LU_ROUT;
}

// The file's side code as the database's surface: a side not given, or none, leaves the side to
// the layer's name.
pxdb::Surface SurfaceOfSide(int side)
{
    // Codes 0 and 6 from SideCode both end in the default, so a missing side and an explicit NONE
    // look the same from here on.
    switch (side) {
    case 1:
        return pxdb::SURF_TOP;
    case 2:
        return pxdb::SURF_BOTTOM;
    case 3:
        return pxdb::SURF_INTERNAL;
    case 4:
        return pxdb::SURF_BOTH;
    case 5:
        return pxdb::SURF_ALL;
    default:
        return pxdb::SURF_NONE;
    }
}

// Keeps "not given" (0) apart from "given as none or not applicable" (6). INTERNAL and INNER are
// one side, code 3. SurfaceOfSide depends on these numbers.
int SideCode(STRID w)
{
    if (!w)
        return 0;
    if (w == N.k_TOP)
        return 1;
    if (w == N.k_BOTTOM)
        return 2;
    if (w == N.k_INTERNAL || w == N.k_INNER)
        return 3;
    if (w == N.k_BOTH)
        return 4;
    if (w == N.k_ALL)
        return 5;
    if (w == N.k_NOTAPPLICABLE || w == N.k_NONE)
        return 6;
    return 0;
}

// A missing polarity stays 0 and is not turned into positive here; HoleOfElement tests for 2, so
// that 0 counts as positive there.
int PolarityCode(STRID w)
{
    if (w && w == N.k_POSITIVE)
        return 1;
    if (w && w == N.k_NEGATIVE)
        return 2;
    return 0;
}

int PadUsageCode(STRID w)
{
    if (!w)
        return 0;
    // The code is the position in this list plus one, so the order is part of the contract:
    // TOOLING_HOLE is fourth and gives 4, the value AddHole tests for. New words belong at the
    // end.
    const STRID words[] = {N.k_TERMINATION,     N.k_VIA_2,          N.k_PLANE_2,         N.k_TOOLING_HOLE,
                           N.k_FIDUCIAL,        N.k_MASK,           N.k_THIEVING,        N.k_THERMAL_RELIEF,
                           N.k_GoodPanelMark_2, N.k_BadBoardMark_2, N.k_LocalFiducial_2, N.k_GlobalFiducial_2,
                           N.k_Target_2,        N.k_CompPin,        N.k_TestPoint};
    for (int i = 0; i < (int)(sizeof words / sizeof words[0]); ++i)
        if (words[i] == w)
            return i + 1;
    return 0;
}

// The code goes into a hole's plating and from there into the drill tool lookup in AddHole. VIA
// has its own code, 3, and is not folded into PLATED.
int PlatingCode(STRID w)
{
    if (!w)
        return 0;
    if (w == N.k_PLATED)
        return 1;
    if (w == N.k_NONPLATED)
        return 2;
    if (w == N.k_VIA)
        return 3;
    return 0;
}

// ---- Layer -----------------------------------------------------------------------------------

CLayerElementHandler::CLayerElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_name = Id(N.a_name);
    m_function = LayerFunctionCode(Id(N.a_layerFunction));
    m_side = SideCode(Id(N.a_side));
    m_polarity = PolarityCode(Id(N.a_polarity));
    // The layer has to be added before its record index is looked up on the next line, or a layer
    // met for the first time would not be found.
    Owner().GetOrAddLayer(m_name, m_function, m_side, m_polarity);
    m_record = Owner().FindLayerRecordIndex(m_name);
}

// The index serves only as a sign that the record was found; the record itself is looked up again
// by name on each call. Returns null when the index is negative, so callers must check.
COffspringLayer* CLayerElementHandler::GetRecord() const
{
    return m_record < 0 ? nullptr : Owner().FindLayerRecord(m_name);
}

bool CLayerElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Span)
        PushChild<CSpanElementHandler>();
    else if (e == N.e_DrillTool)
        PushChild<CDrillToolElementHandler>();
    else if (e == N.e_SpecRef)
        PushChild<CSpecRefElementHandler>();
    // An element with no handler of its own also returns true; it just pushes nothing.
    return true;
}

// Stores the name of the requirement set, not the pointer. A null set or a missing layer record is
// logged and nothing is added.
void CLayerElementHandler::AddReqSetRef(pxdb::CReqSet* reqSet)
{
    COffspringLayer* r = GetRecord();
    if (!r || !reqSet) {
        TRELIS_LOG_ASSUME();
        return;
    }
    r->reqSetRefs.AddTail(reqSet->name);
}

// ---- LayerFeature and Set --------------------------------------------------------------------

CLayerFeatureElementHandler::CLayerFeatureElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    // Every set below takes its layer from here; AddHole writes it into the hole, and
    // CHoleElementHandler uses it to choose the layer to colour.
    m_ctx.layer = Id(N.a_layerRef);
}

bool CLayerFeatureElementHandler::OnChildStart()
{
    if (Owner().CurrentElement() == N.e_Set)
        PushChild<CSetElementHandler>();
    return true;
}

// Starts the set with empty requirement, spec and property lists, so that nothing gathered outside
// it ends up on its features. The remaining values are replaced outright, so an attribute left out
// does not inherit an outer value.
CSetElementHandler::CSetElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    m_ctx.reqSetRefs.RemoveAll();
    m_ctx.specRefs2.RemoveAll();
    m_ctx.userProps.RemoveAll();
    m_ctx.net = Id(N.a_net);
    m_ctx.polarity = PolarityCode(Id(N.a_polarity));
    m_ctx.padUsage = PadUsageCode(Id(N.a_padUsage));
    m_ctx.testPoint = Truth(N.a_testPoint);
    m_ctx.geometry = Text(N.a_geometry);
    m_ctx.plate = Truth(N.a_plate);
    m_ctx.toolRef = Id(N.a_toolIdRef);
}

bool CSetElementHandler::OnChildStart()
{
    const STRID e = Owner().CurrentElement();
    if (e == N.e_Attribute) {
        PushChild<CAttributeElementHandler>();
    } else if (e == N.e_Hole) {
        PushChild<CHoleElementHandler>();
    } else if (e == N.e_SpecRef) {
        PushChild<CSpecRefElementHandler>();
    } else if (e == N.e_NonstandardAttribute) {
        // Handled on the spot, without a child handler, as name and value are both attributes. The
        // name gets the prefix "daz", so "size" is stored as "dazsize". Pads and holes take the
        // properties gathered so far, so the order within the set matters.
        CSAXAttributes a = Owner().CurrentAttributes();
        pxdb::CUserProp prop(StringId(std::string("daz") + a[N.a_name].GetValue()));
        prop.SetValue(StringId(a[N.a_value].GetValue()));
        m_ctx.userProps.AddTail(prop);
    } else if (e == N.e_LineDescRef) {
        // Only a reference is taken at this level. An inline LineDesc falls through to the last
        // branch, where DispatchColor pushes nothing for it.
        DispatchLineDesc(*this, false);
    } else if (e == N.e_Features) {
        PushChild<CFeaturesElementHandler>();
    } else if (e == N.e_Pad || e == N.e_GlobalFiducial || e == N.e_GoodPanelMark || e == N.e_BadBoardMark ||
               e == N.e_LocalFiducial) {
        PushChild<CPadElementHandler>();
    } else if (e == N.e_Slot || e == N.e_SlotCavity) {
        PushChild<CSlotElementHandler>();
    } else {
        DispatchColor(*this);
    }
    return true;
}

// Writes the set's values into the caller's pad, then gives the step a separate copy; the pad
// passed in is not the one stored. Without a step the pad is still filled in, but nothing is kept.
void CSetElementHandler::AddPad(CPadFeature* pad)
{
    if (!pad)
        return;
    pad->toolRef = m_ctx.toolRef;
    pad->padUsage = m_ctx.padUsage;
    // Bit 0 is the test point and bit 1 the plating, so a plated test point gives 3.
    pad->flags = (unsigned char)((m_ctx.testPoint ? 1 : 0) | (m_ctx.plate ? 2 : 0));
    pad->geometry = StringId(m_ctx.geometry);
    if (!m_ctx.step)
        return;
    auto* copy = new CPadFeature(*pad);
    // The user properties go on the stored copy only, not on the caller's pad.
    copy->AddUserProps(m_ctx.userProps);
    m_ctx.step->features.push_back(copy);
}

// The colour is kept by the owner, not in this set's context; CHoleElementHandler reads it back
// from there for holes that follow.
void CSetElementHandler::SetColor(int color) { Owner().SetCurrentColor(color); }

void CSetElementHandler::SetLineDesc(pxdb::CAperture* aperture) { m_ctx.aperture = aperture; }

void CSetElementHandler::AddReqSetRef(pxdb::CReqSet* reqSet) { m_ctx.reqSetRefs.AddTail(reqSet); }

// Stores a copy of the hole in the step, completed with its drill tool and the set's values.
// Without a step the hole is dropped.
void CSetElementHandler::AddHole(const CHoleFeature& hole)
{
    if (!m_ctx.step)
        return;
    auto* copy = new CHoleFeature(hole);
    // The tool is chosen by diameter, tolerances and plating together. The minus tolerance comes
    // before the plus, and swapping them would still compile.
    copy->aperture = Owner().GetHoleDrillTool(hole.diameter, hole.tolMinus, hole.tolPlus, hole.plating);
    // A dcode of 0 means that no tool was returned.
    copy->dcode = copy->aperture ? copy->aperture->GetDCode() : 0;
    copy->net = m_ctx.net;
    copy->layer = m_ctx.layer;
    // 4 is TOOLING_HOLE, the fourth word in PadUsageCode.
    copy->tooling = m_ctx.padUsage == 4;
    copy->geometry = StringId(m_ctx.geometry);
    copy->AddUserProps(m_ctx.userProps);
    m_ctx.step->features.push_back(copy);
}

// ---- holes, drill tools, spans ---------------------------------------------------------------

CHoleFeature CElementHandler::HoleOfElement()
{
    CHoleFeature hole;
    hole.name = Text(N.a_name);
    hole.diameter = Length(N.a_diameter);
    hole.plating = PlatingCode(Id(N.a_platingStatus));
    hole.tolPlus = Length(N.a_plusTol);
    hole.tolMinus = Length(N.a_minusTol);
    // Positions are stored relative to the datum: x of 1000 with a datum of 200 gives 800.
    hole.centre.Set(Length(N.a_x) - m_ctx.datumX, Length(N.a_y) - m_ctx.datumY);
    // Anything but an explicit NEGATIVE counts as positive, including a polarity that was not
    // given.
    hole.positive = m_ctx.polarity != 2;
    hole.net = m_ctx.net;
    hole.layer = m_ctx.layer;
    return hole;
}

CHoleElementHandler::CHoleElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    CHoleFeature hole = HoleOfElement();
    // The hole is kept only when the direct parent is a set; under another parent the cast gives
    // null and the hole is passed over. The layer's draw colour is set in both cases.
    if (auto* set = dynamic_cast<CSetElementHandler*>(m_ctx.parent))
        set->AddHole(hole);
    Owner().SetLayerDrawColor(m_ctx.layer, Owner().GetCurrentColor());
}

CDrillToolElementHandler::CDrillToolElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    COffspringDrillTool t;
    t.name = Id(N.a_name);
    const STRID type = Id(N.a_type);
    // The missing type is tested first, so that it cannot match a null word. Missing and unknown
    // types both give 0; LASER gives 3.
    t.type = !type              ? 0
        : type == N.k_CARBIDE   ? 1
        : type == N.k_ROUTER    ? 2
        : type == N.k_LASER     ? 3
        : type == N.k_FLATNOSE  ? 4
        : type == N.k_EXTENSION ? 5
                                : 0;
    t.tolPlus = Length(N.a_tolPlus);
    t.tolMinus = Length(N.a_tolMinus);
    const STRID bit = Id(N.a_bitUnit);
    t.bitUnit = !bit              ? 0
        : bit == N.k_CUSTOM       ? 1
        : bit == N.k_INCHFRACTION ? 2
        : bit == N.k_WIREGAUGE    ? 3
        : bit == N.k_LETTER       ? 4
        : bit == N.k_MILLIMETER   ? 5
                                  : 0;
    t.finishSize = Length(N.a_finishSize);
    // The drill size stays text, while the finish size goes through Length.
    t.drillSize = Text(N.a_drillSize);
    auto* layer = dynamic_cast<CLayerElementHandler*>(m_ctx.parent);
    COffspringLayer* r = layer ? layer->GetRecord() : nullptr;
    // The tool is moved into the layer's record, so t must not be read after this. With no layer
    // as parent, or no record, the tool is dropped.
    if (r)
        r->drillTools.push_back(std::move(t));
}

CSpanElementHandler::CSpanElementHandler(const CHandlerContext& c) : CElementHandler(c)
{
    auto* layer = dynamic_cast<CLayerElementHandler*>(m_ctx.parent);
    COffspringLayer* r = layer ? layer->GetRecord() : nullptr;
    if (!r)
        return;
    // Both ends are stored as layer ids without checking that such layers exist. A second Span in
    // the same layer replaces the first.
    r->spanStart = Id(N.a_fromLayer);
    r->spanEnd = Id(N.a_toLayer);
}

}  // namespace Mivvet
