// Built steps written as native designs and opened again: the domains the reader makes hold what
// the design writer and the native reader need.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "Ipc2581TestSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "pxdb/DomainGraphic.h"
#include "pxdb/Geometry.h"
#include "pxdb/Nets.h"

using namespace ipctest;

class NativeWrite : public Ipc2581Test {
protected:
    void SetUp() override
    {
        Ipc2581Test::SetUp();
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_tools);
    }
    // The domain written; true when the native reader opens the text. The text in `out`.
    bool WriteAndOpen(pxdb::CPcbDomain* domain, std::string& out)
    {
        domain->PostLoadFixup();
        const std::string path = m_dir.Path() + "/design.prdx";
        if (!EmitBXD(domain, path.c_str(), nullptr))
            return false;
        out.clear();
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                out.append(buf, n);
            std::fclose(f);
        }
        CApertureList apertures(false);
        CLayerTable table(&apertures);
        table.Reset(0);
        table.InitAllLayers(false);
        CDesignFileContext ctx(&table);
        return ReadDesignText(ctx, out + "$LogData\n$End\n") == 1;
    }
    CNcToolLibrary m_tools;
};

namespace {

int CountNamedLike(pxdb::CPcbDomain* d, const char* prefix, bool cutouts)
{
    int n = 0;
    pxdb::CFilteredIter it = d->GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it) {
        auto* poly = dynamic_cast<pxdb::CPolygon*>(e->obj);
        const char* name = poly ? StringPtr(poly->GetName()) : "";
        if (poly && std::strncmp(name, prefix, std::strlen(prefix)) == 0 &&
            (std::strstr(name, "_Cutout_") != nullptr) == cutouts)
            ++n;
    }
    return n;
}

}  // namespace

TEST_F(NativeWrite, AStepWithEveryKindOfFeatureIsWrittenAndOpened)
{
    const std::string text = Doc(
        "<Layer name=\"TOP\" layerFunction=\"CONDUCTOR\" side=\"TOP\"/><Step name=\"s\">"
        "<Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"100\" y=\"0\"/>"
        "<PolyStepCurve x=\"100\" y=\"100\" centerX=\"100\" centerY=\"50\"/><PolyStepSegment x=\"0\" y=\"100\"/>"
        "</Polygon></Profile>"
        "<LayerFeature layerRef=\"TOP\"><Set net=\"N\"><LineDescRef id=\"W\"/><Features>"
        "<Line startX=\"0\" startY=\"0\" endX=\"5\" endY=\"0\"/></Features><Features><Arc startX=\"0\" startY=\"0\" "
        "endX=\"4\" endY=\"0\" centerX=\"2\" centerY=\"0\"/></Features><Features><Contour><Polygon>"
        "<PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"9\" y=\"0\"/><PolyStepSegment x=\"9\" y=\"9\"/>"
        "</Polygon><Cutout><PolyBegin x=\"1\" y=\"1\"/><PolyStepSegment x=\"2\" y=\"1\"/>"
        "<PolyStepSegment x=\"2\" y=\"2\"/></Cutout></Contour></Features></Set>"
        "<Set><Features><Text textString=\"AB\"><BoundingBox lowerLeftX=\"0\" lowerLeftY=\"0\" upperRightX=\"10\" "
        "upperRightY=\"2\"/></Text></Features></Set></LayerFeature></Step>",
        "", "MICRON",
        "<DictionaryLineDesc units=\"MICRON\"><EntryLineDesc id=\"W\"><LineDesc lineWidth=\"5\" lineEnd=\"ROUND\"/>"
        "</EntryLineDesc></DictionaryLineDesc>");
    Domains d;
    ASSERT_TRUE(Read(text, "s", d));
    ASSERT_EQ(d.Count(), 1);
    std::string written;
    EXPECT_TRUE(WriteAndOpen(d[0], written)) << written.substr(0, 4000);
}

TEST_F(NativeWrite, Testcase3FeaturesAreBuiltWrittenAndOpened)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "testcase3 is not in the shared test data";
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    // Counted in the file: 3392 polylines, 301 contours and 26 lines in its Features, and the
    // profile's outline with its 11 cut-outs.
    EXPECT_EQ(CountNamedLike(dom, "Orphan_", false), 3392 + 301 + 26 + 12);
    int holes = 0, orphanShapes = 0;
    pxdb::CFilteredIter it = dom->GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it) {
        if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(e->obj); prim && UserProp(prim, "^DRILLTOOL") != "<none>")
            ++holes;
        if (auto* shape = dynamic_cast<pxdb::CShape*>(e->obj);
            shape && std::strstr(StringPtr(shape->GetName()), "_Orphans"))
            ++orphanShapes;
    }
    EXPECT_EQ(holes, 174);
    EXPECT_EQ(orphanShapes, 18);  // one per layer record, the board profile's included
    std::string written;
    EXPECT_TRUE(WriteAndOpen(dom, written));
}

namespace {

const std::string kKicadQfn = std::string(PRADELIX_TEST_DATA) + "/ipc2581/kicad8_qfn.xml";

// The graphics the domain holds of its own.
std::set<const pxdb::CGraphic*> DomainGraphics(pxdb::CPcbDomain* d)
{
    std::set<const pxdb::CGraphic*> out;
    pxdb::CFilteredIter it = d->GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it)
        if (auto* holder = dynamic_cast<pxdb::CDomainGraphic*>(e->obj))
            out.insert(holder->Get());
    return out;
}

}  // namespace

TEST_F(NativeWrite, DictionaryContoursDrawnByPadStacksPinsAndMarkingsAreTheDesignsOwn)
{
    // The exposed pad of a QFN is a dictionary contour, used by a pad stack, the land pattern, a
    // pin and a feature; the silk screen's markings hold a reference to an entry. Every
    // primitive of the design that draws a graphic draws one the design holds: the reader's own
    // go with it, and the write would read freed memory.
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, kKicadQfn.c_str(), "qfn", false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    const std::set<const pxdb::CGraphic*> own = DomainGraphics(dom);
    int drawn = 0;
    pxdb::CFilteredIter it = dom->GetFirstObject();
    for (const pxdb::ObjEntry* e = it(); e; e = ++it)
        if (auto* prim = dynamic_cast<pxdb::CPrimitive*>(e->obj); prim && prim->GetGraphic()) {
            ++drawn;
            EXPECT_TRUE(own.count(prim->GetGraphic())) << StringPtr(prim->GetName());
        }
    EXPECT_GE(drawn, 4);  // the pad stack's, the pin's, the feature's and the marking's
    std::string written;
    EXPECT_TRUE(WriteAndOpen(dom, written));
    EXPECT_NE(written.find("$Marking"), std::string::npos);
}
