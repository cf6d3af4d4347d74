// Designs written by the IPC-2581 writer and read back by the program's reader: the same layers,
// as many features on each, the same physical nets point by point; every file well-formed, and
// two exports at a fixed clock and user byte for byte the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SectionFixture.h"
#include "io/export/ipc2581/OffspringExporter.h"
#include "libs/ipc2581/Mivvet.h"
#include "netshared/NetList.h"
#include "platform/Clock.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PhyNets.h"

namespace {

// What the reader made of a file: layer names in order, features per layer name, and per net
// its points as "layer x y" in database units.
struct ReadBack {
    bool read = false;
    // "refDes footprint x y angle" of each component; "item quantity refDes..." of each bill item.
    std::vector<std::string> parts;
    std::vector<std::string> bom;
    std::vector<std::string> layers;
    std::map<std::string, int> features;
    std::map<std::string, std::vector<std::string>> nets;
    std::vector<TPt<int>> points;
    std::string log;
};

ReadBack Read(const std::string& path, const char* step)
{
    ReadBack r;
    TList<pxdb::CPcbDomain*> domains;
    r.read = ParseOffspringFile(domains, path.c_str(), step, false, false, nullptr);
    for (pxdb::CPcbDomain* d : domains) {
        for (auto it = d->GetFirstLogEntry(); it; ++it)
            r.log += std::string(StringPtr(*it)) + "\n";
        std::map<int, std::string> names;
        for (int n = 1; n <= d->GetLayerCount(); ++n) {
            r.layers.push_back(StringPtr(d->GetLayer(n)->GetName()));
            names[n] = r.layers.back();
        }
        pxdb::CFilteredIter it(d);
        for (it(); it.Get(); ++it) {
            const std::string cls = it.Get()->GetClassName();
            if (cls == "CPrimitive" || cls == "CPolygon") {
                auto name = names.find(it.Get()->GetLayer());
                if (name != names.end())
                    ++r.features[name->second];
            }
        }
        pxdb::CFilteredIter objects(d);
        for (objects(); objects.Get(); ++objects) {
            if (auto* comp = dynamic_cast<pxdb::CComp*>(objects.Get())) {
                const CTransform& at = comp->GetLoc();
                r.parts.push_back(std::string(StringPtr(comp->GetRefDes())) + " " +
                                  (comp->GetFootprint() ? StringPtr(comp->GetFootprint()->GetName()) : "-") + " " +
                                  std::to_string(at.GetOrigin().x) + " " + std::to_string(at.GetOrigin().y) + " " +
                                  std::to_string(at.GetAngle()));
            }
        }
        for (auto b = d->GetFirstBom(); b; ++b)
            for (auto item = (*b)->GetFirstBomItem(); item; ++item) {
                // Revision C names the item by its internal part number.
                const STRID oem = (*item)->GetOEMDesignNumberRef();
                std::string text =
                    StridText(oem ? oem : (*item)->GetInternalPartNumber()) + " " + StridText((*item)->GetQuantity());
                for (auto ref = (*item)->GetFirstRefDes(); ref; ++ref)
                    text += " " + StridText((*ref)->GetRefDes());
                r.bom.push_back(text);
            }
        if (d->GetHostInfo())
            for (const pxdb::CPhyNetGroup& g : d->GetHostInfo()->GetPhyNetGroups())
                for (const pxdb::CPhyNet& n : g.nets)
                    for (const pxdb::CPhyNetPoint& p : n.points) {
                        r.nets[StringPtr(n.name)].push_back(StringPtr(p.layerRef));
                        r.points.push_back(TPt<int>(p.x, p.y));
                    }
        delete d;
    }
    return r;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

class RoundTripTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
        ::setenv("USERNAME", "jdoe", 1);
        ::unsetenv("USERDOMAIN");
        // A small board: pads of two nets on both sides, traces, a filled polygon, a drill.
        Flash(m_top, 0, 0, "GND");
        Flash(m_top, 254000, 0, "GND");
        Flash(m_top, 508000, 127000, "SIG");
        Flash(m_bottom, 254000, 0, "GND");
        Flash(m_bottom, 508000, 127000, "SIG", 0, 10);
        Flash(m_inner, 254000, 0, "GND");
        Draw(m_top, 0, 0, 254000, 0, "GND");
        Draw(m_bottom, 254000, 0, 508000, 127000);
        CPolygon poly;
        for (const TPt<int>& p :
             {TPt<int>(0, 300000), TPt<int>(200000, 300000), TPt<int>(200000, 500000), TPt<int>(0, 300000)})
            poly.AddCrn(p);
        poly.SetFlagBits(POLY_CLOSED, true);
        CDbPoly fill(poly);
        fill.SetRaster(true);
        EXPECT_TRUE(m_inner->AddItem(&fill, 0, false, false));
        ASSERT_NE(m_nc->GetNCTool(1), nullptr);
        m_nc->GetNCToolTable()->FindTool(1)->size = 80000;
        EXPECT_TRUE(m_nc->AddDrill(TPt<int>(254000, 0), 1, 1, 0, 0, 0, false));
    }
    void TearDown() override
    {
        SetClock(nullptr);
        ::unsetenv("USERNAME");
        SectionTest::TearDown();
    }
    std::string Export(const CIpc2581Options& options, const std::string& name)
    {
        const std::string path = m_folder.Path() + "/" + name + ".xml";
        COffspringExporter exporter(options);
        exporter.RunForDesign(path, m_design);
        return path;
    }
    // The design's side of the comparison: items per layer and physical-net points.
    void ExpectSameDesign(const ReadBack& r, double resolution)
    {
        EXPECT_TRUE(r.read) << r.log;
        for (CLayer* layer : {m_top, m_inner, m_bottom, m_nc}) {
            SCOPED_TRACE(layer->GetName());
            EXPECT_NE(std::find(r.layers.begin(), r.layers.end(), layer->GetName()), r.layers.end());
            EXPECT_EQ(r.features.count(layer->GetName()) ? r.features.at(layer->GetName()) : 0,
                      static_cast<int>(layer->GetSlotCount()));
        }
        // Pads of the outer layers only, by net.
        const std::map<std::string, std::vector<std::string>> nets = {{"GND", {"Top", "Top", "Bottom"}},
                                                                      {"SIG", {"Top", "Bottom"}}};
        EXPECT_EQ(r.nets, nets);
        const std::vector<TPt<int>> points = {TPt<int>(0, 0), TPt<int>(254000, 0), TPt<int>(254000, 0),
                                              TPt<int>(508000, 127000), TPt<int>(508000, 127000)};
        ASSERT_EQ(r.points.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_LE(std::abs(r.points[i].x - points[i].x), resolution) << i;
            EXPECT_LE(std::abs(r.points[i].y - points[i].y), resolution) << i;
        }
    }

    CFixedClock m_clock;
};

TEST_F(RoundTripTest, EveryRevisionInBothUnits)
{
    const bool lint = HaveXmllint();
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << (metric ? " mm" : " inch"));
            CIpc2581Options options = DefaultOptions();
            options.revision = revision;
            options.metric = metric;
            const std::string name = "board";
            const std::string path = Export(options, name);
            // One unit of the last decimal written: 10^-5 mm, 10^-7 inch.
            ExpectSameDesign(Read(path, name.c_str()), metric ? 1 : 0.254 + 1);
            if (lint)
                EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
        }
    }
}

TEST_F(RoundTripTest, TwoExportsAtAFixedClockAndUserAreIdentical)
{
    const std::string first = FileText(Export(DefaultOptions(), "first"));
    const std::string second = FileText(Export(DefaultOptions(), "second"));
    ASSERT_FALSE(first.empty());
    // The step is named after the file: the names differ, nothing else.
    std::string renamed = second;
    for (std::size_t at = renamed.find("\"second\""); at != std::string::npos; at = renamed.find("\"second\""))
        renamed.replace(at, 8, "\"first\"");
    EXPECT_EQ(first, renamed);
    EXPECT_NE(first.find("<Enterprise id=\"jdoe_Enterprise\""), std::string::npos);
}

TEST_F(RoundTripTest, PartsLogicalNetsAndBillReadBack)
{
    CFootPrint* fp = Footprint("SO2", {Pin("1", 0, 0), Pin("2", 254000, 0)});
    CDevice* device = fp->NewDevice("RES_0603");
    CPartBlock* part = Part("U1", fp, device);
    for (std::size_t i = 0; i < 2; ++i)
        static_cast<CDbFlash*>(m_top->GetSlot(static_cast<int64_t>(i))->item)->SetPartId(part->Id);
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        SCOPED_TRACE(revision);
        CIpc2581Options options = DefaultOptions();
        options.revision = revision;
        ReleaseNets(*m_design);
        const ReadBack r = Read(Export(options, "board"), "board");
        EXPECT_TRUE(r.read) << r.log;
        EXPECT_EQ(r.parts, std::vector<std::string>{"U1 SO2 0 0 0"}) << r.log;
        EXPECT_EQ(r.bom, std::vector<std::string>{"RES_0603 1 U1"}) << r.log;
        // The reader keeps logical nets with its step, not in the design it builds: the pins
        // are checked in the file.
        std::string text = FileText(m_folder.Path() + "/board.xml");
        std::erase(text, '\r');
        const std::string pin = revision == IPC2581_REV_C ? "LogicalNetPin" : "PinRef";
        EXPECT_NE(text.find("<LogicalNet name=\"GND\">\n                    <" + pin +
                            " pin=\"1\" componentRef=\"U1\" />\n                    <" + pin +
                            " pin=\"2\" componentRef=\"U1\" />\n                </LogicalNet>"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
