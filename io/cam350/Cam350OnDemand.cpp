// Apertures and layers the database does not define but some records need: test-point markers,
// a moire, a hairline, the test-point, centroid and border layers. Each is made at most once a
// load, the first time it is asked for.
#include <memory>
#include <optional>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Color.h"
#include "appsvc/DefaultRecords.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace cam350 {

namespace {

// Given to the line primitives and to the circle primitives of a marker alike.
constexpr int kMarkerStroke = 2540;

struct MarkerLine {
    int x1, y1, x2, y2;
};
struct MarkerShape {
    const char* name;
    std::vector<MarkerLine> lines;
    std::vector<TPt<int>> dots;
};

// Indexes the table without a check of its own, so kind must be 1 to 3; GetTestPointDcode refuses
// other values before it calls. Kind 2 gives shapes[1], the bottom marker. The table is built on
// the first call and lives on, so the returned reference stays valid.
const MarkerShape& MarkerOfKind(int kind)
{
    // Each entry holds a name, two strokes and dots at the strokes' end points. The top marker is
    // a V whose tip is the origin, the bottom one is its mirror image below the x axis, and the
    // third is a cross with dots at its four ends.
    static const MarkerShape shapes[] = {
        {"TopTestPoint",
         {{-50800, 101600, 0, 0}, {0, 0, 50800, 101600}},
         {{-50800, 101600}, {0, 0}, {50800, 101600}}},
        {"BotTestPoint",
         {{-50800, -101600, 0, 0}, {0, 0, 50800, -101600}},
         {{-50800, -101600}, {0, 0}, {50800, -101600}}},
        {"ThruTestPoint",
         {{-50800, 50800, 50800, -50800}, {-50800, -50800, 50800, 50800}},
         {{-50800, 50800}, {50800, -50800}, {-50800, -50800}, {50800, 50800}}},
    };
    return shapes[kind - 1];
}

// A colour name the program does not have falls back to index 0, so a layer can still be made.
int OnDemandColour(const char* name)
{
    const std::optional<int> i = ProgramColors().FindName(name);
    return i ? *i : 0;
}

}  // namespace

// Returns the layer's index, or -1 when there is no free layer. Callers store that -1 in the
// member that remembers the layer, so it still reads as "not made" and a later request tries
// again.
int CCam350Reader::AddSpecialLayer(int type, const char* flashColour, const char* drawColour, bool visible,
                                   const char* name)
{
    const int index = FindFreeLayer();
    CLayer* layer = index >= 0 ? m_design.GetLayer(index) : nullptr;
    if (!layer)
        return -1;
    layer->SetType(type, false);
    layer->FlashColor = static_cast<uint32_t>(OnDemandColour(flashColour));
    layer->DrawColor = static_cast<uint32_t>(OnDemandColour(drawColour));
    layer->SetVisible(visible ? 1 : 0, false);
    layer->LyrName = name;
    return index;
}

// Gives the D-code of the marker aperture for kind 1 to 3, building it on the first request; -1
// means the kind is out of range or the aperture could not be made.
int CCam350Reader::GetTestPointDcode(int kind)
{
    if (kind < 1 || kind > 3)
        return -1;
    int& remembered = m_testPointDcodes[kind - 1];
    if (remembered >= 0)
        return remembered;
    CApertureList* list = m_design.GetApertureList();
    if (!list)
        return -1;
    const int dcode = list->GetFreeDCode();
    if (dcode < 0)
        return -1;
    const MarkerShape& shape = MarkerOfKind(kind);
    CCustomAp* def = list->NewCustomAp();
    if (!def)
        return -1;
    def->name = shape.name;
    auto* graphic = new CGraphic;
    for (const MarkerLine& m : shape.lines)
        AddLinePrimitive(*graphic, kMarkerStroke, {m.x1, m.y1}, {m.x2, m.y2}, true);
    for (const TPt<int>& at : shape.dots)
        AddCirclePrimitive(*graphic, kMarkerStroke, {at.x, at.y}, true);
    // Comes after the last primitive has been added, so that the size takes in the strokes and
    // dots; CApCustom below depends on it.
    graphic->UpdateSize();
    def->SetGraphic(graphic);
    // CApCustom wants the definition's index, while NewCustomAp gave a pointer, so the index is
    // looked up by the name set above.
    const int index = list->FindCustomAp(shape.name);
    if (index < 0)
        return -1;
    // The custom aperture takes its width and height from the definition's graphic.
    if (!SetAperture(dcode, new CApCustom(index, ApTypeThruHole, list)))
        return -1;
    // Stored only once the aperture is in place: a failed attempt leaves the slot negative, and
    // the next call starts over.
    remembered = dcode;
    return dcode;
}

// Side 2 is the bottom; any other value gives the top layer.
int CCam350Reader::GetTestPointLayer(int side)
{
    const bool bottom = side == 2;
    int& remembered = bottom ? m_botTestLayer : m_topTestLayer;
    if (remembered < 0)
        remembered = bottom ? AddSpecialLayer(LT_UNDEFINED, "cyan", "cyan", true, "BotTestPoints")
                            : AddSpecialLayer(LT_UNDEFINED, "red", "red", true, "TopTestPoints");
    return remembered;
}

int CCam350Reader::GetCentroidLayer()
{
    if (m_centroidLayer < 0)
        m_centroidLayer = AddSpecialLayer(LT_UNDEFINED, "green", "green", true, "PartCentroids");
    return m_centroidLayer;
}

int CCam350Reader::GetMoireDcode()
{
    if (m_moireDcode >= 0)
        return m_moireDcode;
    CApertureList* list = m_design.GetApertureList();
    const int dcode = list ? list->GetFreeDCode() : -1;
    // SetAperture takes a raw pointer, so release() ends the smart pointer's ownership here.
    // Without a list or a free D-code the member keeps its negative value, which is what the
    // caller gets.
    if (dcode >= 0 && SetAperture(dcode, MoireOfSize(254000, ApTypeThruHole, 0).release()))
        m_moireDcode = dcode;
    return m_moireDcode;
}

int CCam350Reader::GetHairlineDcode()
{
    if (m_hairlineDcode >= 0)
        return m_hairlineDcode;
    CApertureList* list = m_design.GetApertureList();
    const int dcode = list ? list->GetFreeDCode() : -1;
    if (dcode >= 0 && SetAperture(dcode, new CApRound(2540, ApTypeThruHole)))
        m_hairlineDcode = dcode;
    return m_hairlineDcode;
}

// Looks in the table it is given, which for a panelised load is the panel's and not the design's.
// An existing border layer wins; otherwise the first undefined, unmapped layer is turned into one.
// Null means neither was found, so callers must check.
CLayer* CCam350Reader::GetBorderLayer(CLayerTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayer* layer = table.GetLayer(i); layer && layer->Type == LT_BORDER)
            return layer;
    for (int i = 0; i < table.GetCount(); ++i) {
        CLayer* layer = table.GetLayer(i);
        if (!layer || layer->Type != LT_UNDEFINED || IsLayerMapped(i))
            continue;
        layer->SetType(LT_BORDER, false);
        layer->SetVisible(1, false);
        layer->LyrName = "Cam350Border";
        layer->File = "Cam350Border.gbr";
        return layer;
    }
    return nullptr;
}

// Run from Finish, when the records have been read and it is settled which test-point layers
// exist.
void CCam350Reader::SetTestPointState()
{
    tagTESTPOINTSETTINGS& tp = DefaultRecords().TestPoints;
    if (m_topTestLayer < 0 && m_botTestLayer < 0) {
        // Written explicitly, because the default records are not part of this reader and could
        // still hold true from before.
        tp.Present = false;
        return;
    }
    tp.Present = true;
    m_design.GetTestTools();  // made when the design has none
    if (m_botTestLayer >= 0) {
        tp.Bottom.SetTargetLayer(m_botTestLayer);
        tp.Layer = m_botTestLayer;
    }
    // Comes second on purpose of the result: with bottom layer 7 and top layer 5, Layer ends as 5;
    // with the bottom alone it stays 7.
    if (m_topTestLayer >= 0) {
        tp.Top.SetTargetLayer(m_topTestLayer);
        tp.Layer = m_topTestLayer;
    }
}

}  // namespace cam350
