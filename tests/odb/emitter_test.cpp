// The domain builder: layers, drill tools, drill layer sets, the shared contexts and the
// orphan features of a job read without EDA data.
#include <set>
#include <string>
#include <vector>

#include "OdbTestSupport.h"

using namespace odbtest;

namespace {

class EmitterTest : public OdbTest {
protected:
    // A job of one step "pcb": top, inner, bottom signal layers, a drill layer from top to the
    // named end, and the features files given.
    void Write(const char* start, const char* end)
    {
        std::string drill =
            std::string("START_NAME=") + start + "\n" + (end ? std::string("END_NAME=") + end + "\n" : "");
        job.Write("matrix/matrix",
                  "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "top", "SIGNAL") +
                      MatrixLayer(2, "inner", "POWER_GROUND") + MatrixLayer(3, "bottom", "SIGNAL") +
                      MatrixLayer(4, "drill", "DRILL", drill.c_str()) + MatrixLayer(5, "silk", "SILK_SCREEN"));
        job.Write("steps/pcb/layers/drill/tools",
                  "UNITS=INCH\nTOOLS {\nNUM=1\nTYPE=PLATED\nDRILL_SIZE=10\n}\n"
                  "TOOLS {\nNUM=2\nTYPE=VIA\nDRILL_SIZE=12\n}\n");
        job.Write("steps/pcb/layers/top/features",
                  "$0 r20\n$1 rect10x20\n@0 .pad_usage\n"
                  "P 0 0 0 P 0 0\nL 0 0 1 0 0 P 0\nA 0 0 0 0 0 0.5 0 N 0 Y\nL 1 1 1 1 0 P 0\nP 1 1 0 P 0 0;0=1\n"
                  "P 2 2 1 N 0 8 90\nS P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nSE\nT 1 1 standard P 0 0.1 0.2 0.5 'a b'\n");
    }
    bool Parse(Domains& d) { return ParseODBFile(d.list, job.Path().c_str(), "pcb", false, true, true); }
    Job job;
};

TEST_F(EmitterTest, LayersToolsAndContexts)
{
    Write("top", "bottom");
    Domains d;
    ASSERT_TRUE(Parse(d)) << ::testing::PrintToString(shown);
    pxdb::CPcbDomain* dom = d.At(0);
    ASSERT_NE(dom, nullptr);
    // Five matrix layers, the profile, and the drill layer set.
    ASSERT_GE(dom->GetLayerCount(), 7);
    const char* names[] = {"top", "inner", "bottom", "drill", "silk", "Profile", "drillLayerSet"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(StringPtr(dom->GetLayer(i + 1)->GetName()), names[i]) << i;
    pxdb::CLayer* top = dom->GetLayer(1);
    // Matrix types and sides as the domain's layer uses and surfaces.
    EXPECT_EQ(Num(top, 106), pxdb::LU_SIGNAL);
    EXPECT_EQ(Num(top, 188), pxdb::SURF_TOP);
    EXPECT_EQ(Num(dom->GetLayer(3), 188), pxdb::SURF_BOTTOM);
    EXPECT_EQ(Num(dom->GetLayer(2), 188), pxdb::SURF_NONE);
    EXPECT_EQ(Num(dom->GetLayer(4), 106), pxdb::LU_DRILL);
    EXPECT_EQ(Num(dom->GetLayer(5), 106), pxdb::LU_SILKSCREEN);
    EXPECT_TRUE(top->IsPositive());
    ASSERT_NE(top->GetUserPropList(), nullptr);
    EXPECT_EQ((*top->GetUserPropList()->GetFirstProp())->GetName(), StringPresent("^IsBoardContext"));
    EXPECT_EQ((*top->GetUserPropList()->GetFirstProp())->GetValue(), StringPresent("1"));
    EXPECT_EQ(ObjectsOf(dom, pxdb::DBC_DRILLTOOL).size(), 2u);
    auto* set = static_cast<pxdb::CDrillLayerSet*>(dom->GetLayer(7));
    ASSERT_EQ(set->GetClass(), pxdb::DBC_DRILLLAYERSET);
    EXPECT_EQ(set->GetDrillLayer(), 4);
    EXPECT_EQ(set->GetLayerCount(), 3);
    auto* solid = Named<pxdb::CFillContext>(dom, pxdb::DBC_FILLCONTEXT, "SolidFill");
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetStyle(), 2);
    // No EDA data: the layers' features all stay as orphans.
    EXPECT_TRUE(ObjectsOf(dom, pxdb::DBC_PADSTACK).empty());
    EXPECT_TRUE(ObjectsOf(dom, pxdb::DBC_NET).empty());
}

TEST_F(EmitterTest, DrillLayerSetBounds)
{
    struct Case {
        const char* start;
        const char* end;
        int members;  // -1: no set
    } cases[] = {{"top", "bottom", 3}, {"inner", "inner", 1}, {"top", nullptr, 3}, {"nowhere", "bottom", -1}};
    for (const Case& c : cases) {
        ResetSession();
        Write(c.start, c.end);
        Domains d;
        ASSERT_TRUE(Parse(d));
        pxdb::CDrillLayerSet* set = nullptr;
        for (int n = 1; n <= d.At(0)->GetLayerCount(); ++n)
            if (d.At(0)->GetLayer(n)->GetClass() == pxdb::DBC_DRILLLAYERSET)
                set = static_cast<pxdb::CDrillLayerSet*>(d.At(0)->GetLayer(n));
        if (c.members < 0) {
            EXPECT_EQ(set, nullptr) << c.start;
            continue;
        }
        ASSERT_NE(set, nullptr) << c.start;
        EXPECT_EQ(set->GetLayerCount(), c.members) << c.start;
    }
}

TEST_F(EmitterTest, OrphansOfALayer)
{
    Write("top", "bottom");
    Domains d;
    ASSERT_TRUE(Parse(d));
    pxdb::CPcbDomain* dom = d.At(0);
    auto* orphans = Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_1_Orphans");
    ASSERT_NE(orphans, nullptr);
    EXPECT_EQ(orphans->GetLayer(), 1);
    // Every layer with a file gets its shape, empty or not.
    EXPECT_NE(Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, "Layer_2_Orphans"), nullptr);
    std::vector<pxdb::CDbObj*> kids;
    for (auto it = orphans->GetFirstChild(); it; ++it)
        kids.push_back(*it);
    ASSERT_EQ(kids.size(), 8u);
    EXPECT_STREQ(StringPtr(kids[0]->GetName()), "r20_O1");
    EXPECT_EQ(kids[0]->GetClass(), pxdb::DBC_PRIMITIVE);
    EXPECT_EQ(kids[0]->GetLayer(), 1);
    EXPECT_EQ(UserField(static_cast<pxdb::CNamedEntity*>(kids[0]), "^SequenceNumber"), "0");
    // A line and an arc are stroked polygons; a line of no length is a pad.
    ASSERT_EQ(kids[1]->GetClass(), pxdb::DBC_POLYGON);
    auto* line = static_cast<pxdb::CPolygon*>(kids[1]);
    EXPECT_STREQ(StringPtr(line->GetName()), "Orphan_2");
    EXPECT_EQ(line->CornerCount(), 2);
    ASSERT_NE(line->GetContext(), nullptr);
    EXPECT_EQ(line->GetContext()->GetLineWidth(), 50800);
    auto* arc = static_cast<pxdb::CPolygon*>(kids[2]);
    ASSERT_EQ(arc->CornerCount(), 3);
    EXPECT_TRUE(arc->GetCrn(1)->IsArc());
    EXPECT_TRUE(arc->GetCrn(1)->IsCW());
    EXPECT_EQ(arc->GetContext(), line->GetContext());
    EXPECT_STREQ(StringPtr(kids[3]->GetName()), "r20_O4");
    EXPECT_EQ(kids[3]->GetClass(), pxdb::DBC_PRIMITIVE);
    // The fifth orphan, a pad used as a via.
    EXPECT_STREQ(StringPtr(kids[4]->GetName()), "r20_O5");
    EXPECT_EQ(Num(kids[4], 65), 1);
    EXPECT_EQ(Num(kids[3], 65), 0);
    auto* rect = static_cast<pxdb::CPrimitive*>(kids[5]);
    EXPECT_STREQ(StringPtr(rect->GetName()), "rect10x20_O6");
    EXPECT_EQ(Num(rect, 169), 270000);
    EXPECT_FALSE(rect->IsPositive());
    ASSERT_EQ(kids[6]->GetClass(), pxdb::DBC_POLYGON);
    auto* surface = static_cast<pxdb::CPolygon*>(kids[6]);
    EXPECT_TRUE(surface->IsClosed());
    ASSERT_NE(surface->GetContext(), nullptr);
    EXPECT_EQ(surface->GetContext()->GetFillContext(),
              Named<pxdb::CFillContext>(dom, pxdb::DBC_FILLCONTEXT, "SolidFill"));
    ASSERT_EQ(kids[7]->GetClass(), pxdb::DBC_TEXT);
    EXPECT_STREQ(StringPtr(kids[7]->GetName()), "a b");
    EXPECT_EQ(UserField(static_cast<pxdb::CNamedEntity*>(kids[7]), "^NET"), "-");
    // The text keeps its cell and stroke: the text's own sizes, not a primitive's.
    auto* text = static_cast<pxdb::CText*>(kids[7]);
    EXPECT_EQ(text->GetLoc().GetOrigin(), TPt<int>(2540000, 2540000));
    EXPECT_EQ(text->GetTextWidth(), 254000);
    EXPECT_EQ(text->GetTextHeight(), 508000);
    EXPECT_EQ(text->GetLineWidth(), 15240);
}

// A layer keeps what the matrix calls it: a rout layer stays a rout layer, and a straight line of a
// drill layer is a slot drilled with its tool, where a rout layer's line stays a path.
TEST_F(EmitterTest, DrillAndRoutLayersKeepTheirMatrixTypes)
{
    job.Write("matrix/matrix",
              "STEP {\nCOL=1\nNAME=pcb\n}\n" + MatrixLayer(1, "top", "SIGNAL") + MatrixLayer(2, "drill", "DRILL") +
                  MatrixLayer(3, "rout", "ROUT"));
    const char* tools = "UNITS=INCH\nTOOLS {\nNUM=1\nTYPE=PLATED\nDRILL_SIZE=10\n}\n";
    const char* cuts = "$0 r10\nP 0 0 0 P 1 0\nL 1 1 1 1.1 0 P 1\n";
    for (const char* layer : {"drill", "rout"}) {
        job.Write(std::string("steps/pcb/layers/") + layer + "/tools", tools);
        job.Write(std::string("steps/pcb/layers/") + layer + "/features", cuts);
    }
    job.Write("steps/pcb/layers/top/features", "$0 r20\nP 0 0 0 P 0 0\n");
    Domains d;
    ASSERT_TRUE(Parse(d)) << ::testing::PrintToString(shown);
    pxdb::CPcbDomain* dom = d.At(0);
    ASSERT_NE(dom, nullptr);
    const struct {
        int layer;
        int use;
        bool slot;
    } cases[] = {{2, pxdb::LU_DRILL, true}, {3, pxdb::LU_ROUT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(Num(dom->GetLayer(c.layer), 106), c.use);
        auto* orphans =
            Named<pxdb::CShape>(dom, pxdb::DBC_SHAPE, ("Layer_" + std::to_string(c.layer) + "_Orphans").c_str());
        ASSERT_NE(orphans, nullptr);
        std::vector<pxdb::CDbObj*> kids;
        for (auto it = orphans->GetFirstChild(); it; ++it)
            kids.push_back(*it);
        ASSERT_EQ(kids.size(), 2u);
        ASSERT_EQ(kids[1]->GetClass(), pxdb::DBC_POLYGON);
        auto* line = static_cast<pxdb::CPolygon*>(kids[1]);
        const std::string tool = UserField(line, "^DRILLTOOL");
        EXPECT_NE(tool, "-");
        EXPECT_EQ(UserField(line, "^SLOT"), c.slot ? tool : std::string("-"));
    }
}

TEST_F(EmitterTest, EveryStepGetsItsOwnContexts)
{
    Write("top", "bottom");
    Domains a, b;
    ASSERT_TRUE(Parse(a));
    ASSERT_TRUE(Parse(b));
    auto* fa = Named<pxdb::CFillContext>(a.At(0), pxdb::DBC_FILLCONTEXT, "SolidFill");
    auto* fb = Named<pxdb::CFillContext>(b.At(0), pxdb::DBC_FILLCONTEXT, "SolidFill");
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_NE(fa, fb);
    EXPECT_EQ(ObjectsOf(a.At(0), pxdb::DBC_LINECONTEXT).size(), ObjectsOf(b.At(0), pxdb::DBC_LINECONTEXT).size());
}

// The graphics the front end draws standard symbols inside user symbols with: which of them were
// destroyed.
std::set<const pxdb::CGraphic*>& DestroyedSymbolGraphics()
{
    static std::set<const pxdb::CGraphic*> destroyed;
    return destroyed;
}

class CTrackedSymbolGraphic final : public pxdb::CGraphic {
public:
    CTrackedSymbolGraphic()
    {
        const TPt<int> centre(0, 0);
        AddElement(EK_CIRCLE, true, 0, 1000, &centre, 1);
    }
    ~CTrackedSymbolGraphic() override { DestroyedSymbolGraphics().insert(this); }
};

pxdb::CGraphic* TrackedSymbolGraphic(int, int, const double*, bool, bool) { return new CTrackedSymbolGraphic; }

// The graphics of standard symbols inside a user symbol belong to the domains the read hands
// back: the job's own copies go with the reader when the parse returns.
TEST_F(EmitterTest, UserSymbolGraphicsOutliveTheRead)
{
    Write("top", "bottom");
    job.Write("steps/pcb/layers/silk/features", "$0 mine\nP 1 1 0 P 0 0\nP 2 2 0 P 0 0\n");
    job.Write("symbols/mine/features", "$0 thr50x30x45x4x8\n$1 donut_r20x10\nP 0 0 0 P 0 0\nP 1 0 1 P 0 0\n");
    SetCreateGraphicCallback(TrackedSymbolGraphic);
    DestroyedSymbolGraphics().clear();
    {
        Domains d;
        ASSERT_TRUE(Parse(d)) << ::testing::PrintToString(shown);
        int drawn = 0;
        for (pxdb::CDbBase* o : ObjectsOf(d.At(0), pxdb::DBC_PRIMITIVE)) {
            const pxdb::CGraphic* g = static_cast<pxdb::CPrimitive*>(o)->GetGraphic();
            if (!g)
                continue;
            ++drawn;
            EXPECT_EQ(DestroyedSymbolGraphics().count(g), 0u);
            ASSERT_EQ(g->GetPrimCount(), 1);
            EXPECT_EQ(g->GetPrimitives()->width, 1000);
        }
        // Two placements of the symbol, each with its thermal and its donut.
        EXPECT_EQ(drawn, 4);
    }
    SetCreateGraphicCallback(TestGraphic);
}

}  // namespace

namespace {

// A line drawn inside a user symbol keeps its width once the read is over: the contexts the job
// drew it with are the job's, and each domain gets copies with copies of their line contexts.
TEST_F(EmitterTest, UserSymbolLinesKeepTheirWidthAfterTheRead)
{
    Write("top", "bottom");
    job.Write("steps/pcb/layers/silk/features", "$0 mine\nP 1 1 0 P 0 0\n");
    job.Write("symbols/mine/features", "$0 r7\nL 0 0 0.1 0 0 P 0\n");
    const long errors = GetLogErrorCount();
    Domains d;
    ASSERT_TRUE(Parse(d)) << ::testing::PrintToString(shown);
    EXPECT_EQ(GetLogErrorCount(), errors);
    bool found = false;
    for (pxdb::CDbBase* o : ObjectsOf(d.At(0), pxdb::DBC_CONTEXT))
        found = found || static_cast<pxdb::CContext*>(o)->GetLineWidth() == 7 * 2540;
    EXPECT_TRUE(found) << "no context of the symbol's 7 mil line";
}

}  // namespace
