// Components that share one shape, on both sides, and shapes with several pins of one name: what
// the design writer collects for each pin carries the net of that pin's own component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "ImportTestSupport.h"
#include "libs/gencad/Ambery.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Features.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

using gencadtest::Imported;

namespace {

// Every named pad feature of every layer: "R1:1" -> its net's name ("" for none).
std::map<std::string, std::string> CollectedPinNets(pxdb::CPcbDomain* d)
{
    kelvane::CEmitState st;
    st.domain = d;
    st.format = kelvane::SF_GENCAD;
    kelvane::CollectLayerContents(st);
    std::map<std::string, std::string> out;
    for (const kelvane::FeatureList& layer : st.layers)
        for (const auto& f : layer)
            if (f->userData) {
                const std::string net = f->net > 0 ? StringPtr(st.nets[(std::size_t)f->net - 1]->GetName()) : "";
                auto [at, fresh] = out.emplace(StringPtr(f->userData), net);
                EXPECT_TRUE(fresh || at->second == net) << at->first << ": " << at->second << " and " << net;
            }
    return out;
}

}  // namespace

TEST(GenCADImportSharedShapes, EachPinTakesTheNetOfItsOwnComponent)
{
    // R1 and R2 on top, R3 flipped and R4 flipped and mirrored on the bottom, all of shape R; the
    // signals name the components in an order unlike theirs. R5's pin 2 is on no signal.
    for (bool share : {true, false}) {
        Imported im("$PADS\nPAD P1 ROUND 0\nCIRCLE 0 0 2500\n$ENDPADS\n"
                    "$PADSTACKS\nPADSTACK S1 1000\nPAD P1 TOP 0 0\nPAD P1 BOTTOM 0 0\n$ENDPADSTACKS\n"
                    "$DEVICES\nDEVICE RES\n$ENDDEVICES\n"
                    "$SHAPES\nSHAPE R\nPIN 1 S1 -4000 0 TOP 0 0\nPIN 2 S1 4000 0 TOP 0 0\n$ENDSHAPES\n"
                    "$COMPONENTS\n"
                    "COMPONENT R1\nDEVICE RES\nPLACE 0 0\nLAYER TOP\nROTATION 0\nSHAPE R 0 0\n"
                    "COMPONENT R2\nDEVICE RES\nPLACE 0 20000\nLAYER TOP\nROTATION 90\nSHAPE R 0 0\n"
                    "COMPONENT R3\nDEVICE RES\nPLACE 20000 0\nLAYER BOTTOM\nROTATION 0\nSHAPE R 0 FLIP\n"
                    "COMPONENT R4\nDEVICE RES\nPLACE 20000 20000\nLAYER BOTTOM\nROTATION 180\nSHAPE R MIRRORY FLIP\n"
                    "COMPONENT R5\nDEVICE RES\nPLACE 40000 0\nLAYER TOP\nROTATION 0\nSHAPE R 0 0\n"
                    "$ENDCOMPONENTS\n"
                    "$SIGNALS\n"
                    "SIGNAL GND\nNODE R4 2\nNODE R2 1\n"
                    "SIGNAL VCC\nNODE R4 1\nNODE R3 2\n"
                    "SIGNAL A\nNODE R3 1\nNODE R5 1\n"
                    "SIGNAL B\nNODE R2 2\n"
                    "SIGNAL C\nNODE R1 1\n"
                    "SIGNAL D\nNODE R1 2\n"
                    "$ENDSIGNALS\n",
                    share);
        ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
        EXPECT_EQ(CollectedPinNets(im.domain()),
                  (std::map<std::string, std::string>{{"R1:1", "C"},
                                                      {"R1:2", "D"},
                                                      {"R2:1", "GND"},
                                                      {"R2:2", "B"},
                                                      {"R3:1", "A"},
                                                      {"R3:2", "VCC"},
                                                      {"R4:1", "VCC"},
                                                      {"R4:2", "GND"},
                                                      {"R5:1", "A"},
                                                      {"R5:2", ""}}))
            << "share " << share;
        EXPECT_EQ(im.log(), std::vector<std::string>{});
    }
}

TEST(GenCADImportSharedShapes, EveryPinOfOneNameTakesTheNodesNet)
{
    // J1 has two pads numbered 1 (KiCad writes a node for each) and two numbered 2 (one node).
    Imported im("$DEVICES\nDEVICE CONN\n$ENDDEVICES\n"
                "$PADS\nPAD P1 ROUND 0\nCIRCLE 0 0 2500\n$ENDPADS\n"
                "$PADSTACKS\nPADSTACK S1 1000\nPAD P1 TOP 0 0\nPAD P1 BOTTOM 0 0\n$ENDPADSTACKS\n"
                "$SHAPES\nSHAPE J\nPIN 1 S1 0 0 TOP 0 0\nPIN 1 S1 0 8000 TOP 0 0\n"
                "PIN 2 S1 4000 0 TOP 0 0\nPIN 2 S1 4000 8000 TOP 0 0\nPIN 3 S1 8000 0 TOP 0 0\n$ENDSHAPES\n"
                "$COMPONENTS\nCOMPONENT J1\nDEVICE CONN\nPLACE 0 0\nLAYER TOP\nROTATION 0\nSHAPE J 0 0\n"
                "$ENDCOMPONENTS\n"
                "$SIGNALS\nSIGNAL A\nNODE J1 1\nNODE J1 1\nSIGNAL B\nNODE J1 2\nNODE J1 3\n$ENDSIGNALS\n");
    ASSERT_TRUE(im.ok) << ::testing::PrintToString(im.log());
    EXPECT_EQ(CollectedPinNets(im.domain()),
              (std::map<std::string, std::string>{{"J1:1", "A"}, {"J1:2", "B"}, {"J1:3", "B"}}));
    // One net pad per pin: the second node of pin 1 names the second pad, not the first again.
    for (const char* name : {"A", "B"}) {
        auto* net = im.Named<pxdb::CNet>(pxdb::DBC_NET, name);
        ASSERT_NE(net, nullptr);
        std::vector<const pxdb::CFootprintPin*> pins;
        for (auto np = net->GetFirstNetPad(); np; ++np)
            pins.push_back((*np)->GetPin());
        EXPECT_EQ(pins.size(), name == std::string("A") ? 2u : 3u) << name;
        std::sort(pins.begin(), pins.end());
        EXPECT_EQ(std::unique(pins.begin(), pins.end()), pins.end()) << name;
    }
}

TEST(GenCADImportSharedShapes, AKiCadBoardsPinsAreOnTheNetsOfItsIpcNetlist)
{
    // Each pin record of the netlist: columns 4-17 the net (KiCad's names in capitals, at most 14
    // characters), 21-26 the reference, 28 on the pin.
    const std::string base = std::string(PRADELIX_TEST_DATA) + "/gencad/kicad6-ecc83-pp";
    std::map<std::string, std::string> expected;
    std::ifstream netlist(base + ".d356");
    ASSERT_TRUE(netlist) << base;
    for (std::string line; std::getline(netlist, line);) {
        if (line.size() < 32 || (line.compare(0, 3, "317") != 0 && line.compare(0, 3, "327") != 0))
            continue;
        auto field = [&](std::size_t from, std::size_t length) {
            std::string f = line.substr(from, length);
            f.erase(f.find_last_not_of(' ') + 1);
            return f;
        };
        const std::string ref = field(20, 6), net = field(3, 14);
        if (ref != "VIA")
            expected[ref + ":" + field(27, 4)] = net == "N/C" ? "" : net;
    }
    ASSERT_EQ(expected.size(), 33u);

    TList<pxdb::CPcbDomain*> list;
    ASSERT_TRUE(ParseGenCADFile(list, (base + ".cad").c_str(), true));
    pxdb::CPcbDomain* d = *list.GetFirst();
    std::map<std::string, std::string> got;
    for (auto [pin, net] : CollectedPinNets(d)) {
        if (pin.rfind("VIA:", 0) == 0)
            continue;
        for (char& c : net)
            c = (char)std::toupper((unsigned char)c);
        got[pin] = net.substr(0, 14);
    }
    EXPECT_EQ(got, expected);
    for (auto it = list.GetFirst(); it; ++it)
        delete *it;
}
