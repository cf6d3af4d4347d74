// DXF files of a real board read back: every layer of the shared Allegro board exported by the
// run, each file checked by ezdxf (a DXF library of its own: its audit, one INSERT per flash, no
// insert of an undefined block, every entity on its layer's export name), and two layers read by
// our own DXF import, whose flattened image must match the Gerber layer's (under the sanitizers
// two layers that take the export's every path, MinnowBoardLayers.h). Skipped without the test
// data; the peer checks are skipped without python3-ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/dxf/write/DxfExportRun.h"
#include "io/dxf/write/DxfShared.h"
#include "io/gerber/GerberWriter.h"
#include "io/dxf/read/ImportDxf.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "MinnowBoardLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using dxftest::MinnowBoard;

// The interpreter that has ezdxf: the system's first (a user's own python may lack it).
std::string PeerPython()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return python;
    }
    return {};
}

// The check script's "name value" lines.
std::map<std::string, std::string> PeerCheck(const std::string& python, const fs::path& dxf, const std::string& layer,
                                             std::string& out)
{
    const std::string script = (fs::path(PRADELIX_TEST_DATA).parent_path() / "dxfexport" / "dxf_peer_check.py").string();
    const std::string command = python + " '" + script + "' '" + dxf.string() + "' '" + layer + "' 2>&1";
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return values;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        out += line;
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t blank = text.find(' ');
        if (blank != std::string::npos)
            values[text.substr(0, blank)] = text.substr(blank + 1);
    }
    pclose(pipe);
    return values;
}

int CountOfType(CLayer& layer, int type)
{
    int n = 0;
    for (int64_t k = 0; layer.HasStorage() && k < layer.GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(layer, k))
            n += item->GetType() == type;
    return n;
}

class DxfReadBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(true);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        SetDesignLayers(&LayerTableDesignLayers());
        SetItemPolygons(&ProgramItemPolygons());
    }
    void TearDown() override
    {
        SetItemPolygons(nullptr);
        SetDesignLayers(nullptr);
        m_design.reset();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // The Gerber file on layer 0 of a fresh design.
    void Load(const fs::path& p)
    {
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(p, m_design->GetLayer(0)));
    }
    std::string Out(const std::string& name) const { return (fs::path(m_folder.Path()) / name).string(); }

    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;

private:
    pxtest::TempFolder m_folder{"dxfreadback"};
};

}  // namespace

TEST_F(DxfReadBackTest, EveryLayerPassesThePeersChecks)
{
    if (!fs::is_directory(MinnowBoard()))
        GTEST_SKIP() << "no test data";
    const std::string python = PeerPython();
    if (python.empty())
        GTEST_SKIP() << "no python3 with ezdxf (python3-ezdxf)";
    const std::vector<fs::path> files = dxftest::MinnowBoardLayers();
    int checked = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        Load(p);
        CLayer* layer = m_design->GetLayer(0);
        tagDXF_EXPORT settings;
        settings.OutputFile = Out(p.stem().string() + ".dxf");
        ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
        std::string out;
        auto found = PeerCheck(python, settings.OutputFile, LayerExportName(0, layer->GetName()), out);
        EXPECT_EQ(found["audit_errors"], "0") << out;
        EXPECT_EQ(found["inserts"], std::to_string(CountOfType(*layer, ITEM_FLASH))) << out;
        EXPECT_EQ(found["undefined_blocks"], "0") << out;
        EXPECT_EQ(found["other_layer"], "0") << out;
        EXPECT_EQ(found["layer_defined"], "1") << out;
        ++checked;
    }
    EXPECT_EQ(checked, dxftest::kMinnowBoardLayers);
}

TEST_F(DxfReadBackTest, TwoLayersReadBackByTheImport)
{
    if (!fs::is_directory(MinnowBoard()))
        GTEST_SKIP() << "no test data";
    struct Case {
        const char* file;
        int mode;
        double unitsPerPerimeter;  // the XOR allowed per database unit of perimeter
    };
    // Polylines carry six decimals of an inch (2.54 units); the hatches' edges are written "%g",
    // five decimals at 8 inches.
    // The peer checks the hatches too, when it is there.
    const std::string python = PeerPython();
    const Case cases[] = {
        {"MinnowMax_spc.art", kDxfPolyline, 2.54},
        {"MinnowMax_smc_GAF.art", kDxfPolyline, 2.54},
        {"MinnowMax_spc.art", kDxfHatch, 25.4},
        {"MinnowMax_smc_GAF.art", kDxfHatch, 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mode == kDxfHatch ? " as Hatch" : " as Polyline"));
        Load(MinnowBoard() / c.file);
        tagDXF_EXPORT settings;
        settings.PolygonMode = c.mode;
        settings.OutputFile = Out("back.dxf");
        ASSERT_TRUE(ExportDxfFile(*m_design, settings, false));
        if (!python.empty()) {
            std::string out;
            auto found = PeerCheck(python, settings.OutputFile,
                                   LayerExportName(0, m_design->GetLayer(0)->GetName()), out);
            EXPECT_EQ(found["audit_errors"], "0") << out;
            EXPECT_EQ(found["other_layer"], "0") << out;
        }
        tagDXFIMPORT in;
        in.PlaceAtOrigin = 0;
        ASSERT_TRUE(ImportDxfFile(*m_design, 1, settings.OutputFile, in));
        CLayer* source = m_design->GetLayer(0);
        CLayer* back = m_design->GetLayer(1);
        std::unique_ptr<CZandroPolyList> before = MakePolyList(*source, PolyListMode{}, true, 0);
        std::unique_ptr<CZandroPolyList> after = MakePolyList(*back, PolyListMode{}, true, 0);
        ASSERT_TRUE(before && after);
        std::unique_ptr<CZandroPolyList> x(before->XOR(after.get(), 3));
        const double allowed = before->Perimeter(true) * c.unitsPerPerimeter;
        const double area = x ? std::fabs(x->Area()) : 0.0;
        EXPECT_LE(area, allowed) << "area " << std::fabs(before->Area()) << " / " << std::fabs(after->Area());
        EXPECT_GT(std::fabs(after->Area()), 0.0);
        EXPECT_LE(std::fabs(std::fabs(before->Area()) - std::fabs(after->Area())), allowed);
    }
}
