// Bottom components of an ODB++ job: the reader places them on their package with x negated; the
// open turns that footprint back into the package as drawn and mirrors the placement, every pin
// staying where the job puts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/Transform.h"
#include "io/odb/read/OdbBottomPackages.h"
#include "libs/odb/Quenby.h"
#include "native/DesignTableFixture.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Parts.h"
#include "support/TempFolder.h"

namespace {

class OdbBottomPackages : public DesignTableFixture {
protected:
    OdbBottomPackages() : DesignTableFixture("odbbottom") {}
};

struct CompFacts {
    std::vector<TPt<int>> footprintPins;
    std::vector<TPt<int>> boardPins;
    std::vector<TPt<int>> outline;
    bool mirrorX = false;
    int angle = 0;
};

std::map<std::string, CompFacts> Facts(pxdb::CPcbDomain& d)
{
    std::map<std::string, CompFacts> out;
    pxdb::CLinearFilter comps(&d, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* comp = static_cast<pxdb::CComp*>(comps.Get());
        CompFacts& f = out[StringPtr(comp->GetName())];
        f.mirrorX = comp->GetLoc().GetMirrorX();
        f.angle = comp->GetLoc().GetAngle();
        pxdb::CFootprint* fp = comp->GetFootprint();
        if (!fp)
            continue;
        for (auto it = fp->GetFirstFootprintPin(); it; ++it) {
            const TPt<int> at = (*it)->GetLoc().Apply(TPt<int>(0, 0));
            f.footprintPins.push_back(at);
            f.boardPins.push_back(comp->GetLoc().Apply(at));
        }
        for (auto it = fp->GetFirstShape(); it; ++it)
            if ((*it)->GetClass() == pxdb::DBC_POLYGON)
                for (auto c = static_cast<pxdb::CPolygon*>(*it)->GetFirstCrn(); c; ++c)
                    f.outline.push_back(comp->GetLoc().Apply((*c)->GetLoc()));
    }
    return out;
}

constexpr int kInch = 2540000;

// A package of three pins, no symmetry: (0,0), (0.1,0), (0,0.05) inch, its body a rectangle to the
// right. U1 on the top at (1,1); U2 on the bottom at (2,1) turned 90 degrees; U3 on the bottom at
// (3,1) with the mirror flag of its record. The toeprints are where the job places the pins.
void WriteJob(const std::string& folder)
{
    const auto write = [&](const std::string& rel, const std::string& text) {
        const std::filesystem::path p = std::filesystem::path(folder) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    };
    const auto layer = [](int row, const char* name, const char* type) {
        return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
            "\nPOLARITY=POSITIVE\n}\n";
    };
    write("matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n" + layer(1, "comp_+_top", "COMPONENT") +
                               layer(2, "top", "SIGNAL") + layer(3, "bottom", "SIGNAL") +
                               layer(4, "comp_+_bot", "COMPONENT"));
    write("steps/pcb/layers/top/features", "$0 r20\nP 1 1 0 P 0 0\nP 1.1 1 0 P 0 0\nP 1 1.05 0 P 0 0\n");
    // U2: a package point (x, y) is on the board at (2, 1) + turn90(-x, y); U3 at (3, 1) + (x, y).
    write("steps/pcb/layers/bottom/features",
          "$0 r20\nP 2 1 0 P 0 0\nP 2 0.9 0 P 0 0\nP 1.95 1 0 P 0 0\nP 3 1 0 P 0 0\nP 3.1 1 0 P 0 0\n"
          "P 3 1.05 0 P 0 0\n");
    write("steps/pcb/layers/comp_+_top/components",
          "CMP 0 1 1 0 N U1 PN\nTOP 0 1 1 0 N 0 0 1\nTOP 1 1.1 1 0 N 1 0 2\nTOP 2 1 1.05 0 N 2 0 3\n");
    write("steps/pcb/layers/comp_+_bot/components",
          "CMP 0 2 1 90 N U2 PN\nTOP 0 2 1 0 N 3 0 1\nTOP 1 2 0.9 0 N 4 0 2\nTOP 2 1.95 1 0 N 5 0 3\n"
          "CMP 0 3 1 0 M U3 PN\nTOP 0 3 1 0 N 6 0 1\nTOP 1 3.1 1 0 N 7 0 2\nTOP 2 3 1.05 0 N 8 0 3\n");
    std::string eda = "HDR\nLYR top bottom\n";
    const char* nets[][2] = {{"T", "0"}, {"T", "1"}, {"T", "2"}, {"B", "3"}, {"B", "4"},
                             {"B", "5"}, {"B", "6"}, {"B", "7"}, {"B", "8"}};
    for (int n = 0; n < 9; ++n) {
        const int comp = n < 3 ? 0 : n < 6 ? 0 : 1;
        eda += "NET N" + std::to_string(n) + "\nSNT TOP " + nets[n][0] + " " + std::to_string(comp) + " " +
            std::to_string(n % 3) + "\nFID C " + (n < 3 ? "0" : "1") + " " + std::to_string(n < 3 ? n : n - 3) +
            "\n";
    }
    eda += "PKG P3 0.1 -1 -1 2 1\nRC 0 -0.02 0.2 0.1\nPIN 1 S 0 0\nPIN 2 S 0.1 0\nPIN 3 S 0 0.05\n";
    write("steps/pcb/eda/data", eda);
}

TEST_F(OdbBottomPackages, BottomFootprintsAreThePackageAndEveryPinStaysInPlace)
{
    pxtest::TempFolder job("odb-bottom");
    WriteJob(job.Path());
    TList<pxdb::CPcbDomain*> domains;
    ASSERT_TRUE(ParseODBFile(domains, job.Path().c_str(), "pcb", false, true, true));
    ASSERT_GE(domains.GetCount(), 1);
    pxdb::CPcbDomain& d = **domains.GetFirst();
    const auto before = Facts(d);
    ASSERT_EQ(before.size(), 3u);
    // As the reader gives them: the bottom footprints have x negated.
    EXPECT_EQ(before.at("U2").footprintPins[1], TPt<int>(-kInch / 10, 0));
    EXPECT_FALSE(before.at("U2").mirrorX);

    EXPECT_EQ(PlaceBottomPackagesAsSeenFromTop(d), 2);
    const auto after = Facts(d);
    const std::vector<TPt<int>> package = {{0, 0}, {kInch / 10, 0}, {0, kInch / 20}};
    for (const char* name : {"U1", "U2", "U3"}) {
        SCOPED_TRACE(name);
        const CompFacts& b = before.at(name);
        const CompFacts& a = after.at(name);
        EXPECT_EQ(a.footprintPins, package) << "each footprint is the package as the job draws it";
        EXPECT_EQ(a.boardPins, b.boardPins) << "the pins stay on the job's pads";
        EXPECT_EQ(a.outline, b.outline);
        ASSERT_EQ(a.boardPins.size(), 3u);
    }
    // On the board where the toeprints are.
    EXPECT_EQ(after.at("U2").boardPins[1], TPt<int>(2 * kInch, kInch - kInch / 10));
    EXPECT_EQ(after.at("U2").boardPins[2], TPt<int>(2 * kInch - kInch / 20, kInch));
    EXPECT_EQ(after.at("U3").boardPins[1], TPt<int>(3 * kInch + kInch / 10, kInch));
    // A bottom part is mirrored now, unless its record mirrored it already; the top one untouched.
    EXPECT_FALSE(after.at("U1").mirrorX);
    EXPECT_EQ(after.at("U1").angle, before.at("U1").angle);
    EXPECT_TRUE(after.at("U2").mirrorX);
    EXPECT_EQ(after.at("U2").angle, 270000);
    EXPECT_FALSE(after.at("U3").mirrorX);
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
}

}  // namespace
