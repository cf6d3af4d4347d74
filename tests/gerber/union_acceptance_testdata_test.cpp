// The union of real copper layers (skipped when the shared test data is absent): the items'
// outlines, arcs chorded, drawn in the file's order (clear items taken away), flattened by the
// polygon library and by Clipper. Ours must pass the result check of its own and agree with
// Clipper's within the tolerance. The normal run takes the copper layers up to 100 KB; the
// larger ones run when PRADELIX_ALL_COPPER is set (about a minute more).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "tests/polygon/UnionCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr double kCopperChordDegrees = 5.0;
constexpr std::uintmax_t kCopperSuiteBytes = 100 * 1024;


// Copper by the names CAD exports give it: Protel/Altium and Eagle extensions, KiCad's Cu
// layers, Allegro's art files, and names that say copper.
bool IsCopperName(const fs::path& p)
{
    std::string name = p.filename().string(), ext = p.extension().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    if (name.find("edge") != std::string::npos)
        return false;
    if (ext == ".gtl" || ext == ".gbl" || ext == ".cmp" || ext == ".sol")
        return true;
    if (name.find("_cu") != std::string::npos || name.find(".cu.") != std::string::npos ||
        name.find("copper") != std::string::npos)
        return true;
    if (ext == ".art")
        return name == "top.art" || name == "bottom.art" || name.rfind("layer_", 0) == 0;
    return false;
}

class UnionAcceptanceTestdata : public GerberReaderTest {};

}  // namespace

TEST_F(UnionAcceptanceTestdata, CopperLayersPassTheCheckAndAgreeWithClipper)
{
    const fs::path root = GerberTestdataRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    const bool all = std::getenv("PRADELIX_ALL_COPPER") != nullptr;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && IsCopperName(e.path()) && (all || e.file_size() <= kCopperSuiteBytes))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int compared = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        TearDown();
        SetUp();
        SetItemPolygons(&ProgramItemPolygons());
        CGerberReader r;
        CLayer* l = Layer();
        l->importFormat = format;
        l->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        ASSERT_NE(nullptr, source);
        r.Read(*source, l, nullptr, false, 0, p.string());
        if (!l->HasStorage() || l->GetSlotCount() == 0)
            continue;
        std::vector<unioncheck::Drawn> runs;
        CZandroPolyList ours;
        for (int64_t i = 0, n = l->GetSlotCount(); i < n; ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            const bool itemClear = (slot->item->GetFlags() & IF_CLEAR) != 0;
            std::unique_ptr<CZandroPolyList> polys = MakeItemPolyList(slot->item);
            for (auto* pn = polys->GetFirst(); pn; pn = polys->GetNext(pn)) {
                const CZandroPoly* poly = pn->Obj();
                const bool clear = itemClear != poly->IsNeg();
                unioncheck::Shape s;
                CZandroPEdgeList outline(poly->GetOutline(), kCopperChordDegrees);
                s.outline = unioncheck::LoopOf(&outline);
                for (auto* v = poly->GetFirstVoid(); v; v = poly->GetNextVoid(v)) {
                    CZandroPEdgeList lines(poly->GetVoid(v), kCopperChordDegrees);
                    s.voids.push_back(unioncheck::LoopOf(&lines));
                }
                if (s.outline.size() < 3)
                    continue;
                auto* mine = new CZandroPoly(s.outline.data(), (int)s.outline.size());
                for (const unioncheck::Loop& v : s.voids)
                    if (v.size() >= 3)
                        mine->AddVoid(new CZandroPEdgeList(v.data(), (int)v.size()));
                mine->SetNeg(clear);
                ours.Add(mine);
                if (runs.empty() || runs.back().clear != clear)
                    runs.push_back({clear, {}});
                runs.back().shapes.push_back(std::move(s));
            }
        }
        if (runs.empty())
            continue;
        ours.FlattenBXData();
        const std::vector<unioncheck::Shape> clipper = unioncheck::ClipperFlatten(runs);
        EXPECT_EQ("", unioncheck::ValidityFaults(unioncheck::ShapesOf(ours)));
        EXPECT_EQ("", unioncheck::AgreementFaults(ours, clipper));
        ++compared;
    }
    SetItemPolygons(nullptr);
    EXPECT_GT(compared, 0);
}
