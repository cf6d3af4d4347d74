// A real board as an image of an advanced panel (skipped when the shared test data is absent): its
// Gerber layers and drill files loaded and saved as a design, placed on a panel by MinimumSpace,
// drawn at each instance, and written as Gerber (a step and repeat per pattern) and Excellon; read
// back flattened, every flash and hit of the image stands at every instance, as in the Gerber of
// the same panel flattened by its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "geom/Polygon.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberWriter.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/NcImport.h"
#include "model/NcToolMap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ImageDesignPort.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "nc/tools/NCToolTable.h"
#include "panel/ImageLayerMap.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelFlatten.h"
#include "panel/RegPatterns.h"
#include "platform/UiPort.h"
#include "shell/Document.h"
#include "shell/ImportCommands.h"
#include "shell/WindowDialogs.h"
#include "support/GerberDefinitions.h"
#include "view/LayerDraw.h"
#include "view/RecordingDrawPort.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kInchUnits = 2540000;

fs::path SharedData()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AcceptingImports final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowFormatsDiffer(const std::vector<tagFORMATROW>&, int&) override { return true; }
    bool ShowGerberImportFormat(CGerberImportFormatModel&) override { return true; }
    bool ShowNCImport(CNCImportDlg& dialog) override { return dialog.Ok(); }
    bool ShowImportWizard(CImportWizardSheet&) override { return false; }
};

// A flash or hit by its place. The files are written in millimetres with five decimals, the
// database unit: within half a step of that grid is the place itself, step and repeat included.
struct tagGRIDITEM {
    long long x, y;
    int tool;
    bool operator<(const tagGRIDITEM& o) const { return std::tie(x, y, tool) < std::tie(o.x, o.y, o.tool); }
    bool operator==(const tagGRIDITEM& o) const = default;
};

std::ostream& operator<<(std::ostream& os, const tagGRIDITEM& g)
{
    return os << "{" << g.x << "," << g.y << " T" << g.tool << "}";
}

long long OnGrid(int v) { return v; }

std::vector<tagGRIDITEM> GridItems(const CLayer& layer, bool nc)
{
    std::vector<tagGRIDITEM> out;
    if (!layer.HasStorage())
        return out;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        const CItemSlot* s = const_cast<CLayer&>(layer).GetSlot(k);
        if (!s || !s->HasLiveItem())
            continue;
        const CDbItem& item = *s->item;
        if (nc ? item.GetType() != ITEM_DRILL : item.GetType() != ITEM_FLASH)
            continue;
        const TPt<int> p = item.GetLocation();
        out.push_back({OnGrid(p.x), OnGrid(p.y), nc ? item.GetTool() : 0});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The image layer's flashes (drill hits) at every live instance: moved by the anchor offset, then
// placed by the instance; NC tools as the image has them.
std::vector<tagGRIDITEM> ExpectedAtInstances(const CPanelBlock& block, const CLayer& image, bool nc)
{
    std::vector<tagGRIDITEM> out;
    const TPt<int> anchor = block.GetOutlineOffset();
    for (const CDbInstance* instance : block.GetInstances()) {
        const CItemSlot* slot = instance->GetStoreSlot();
        if (!slot || slot->IsDeleted())
            continue;
        for (int64_t k = 0; k < image.GetSlotCount(); ++k) {
            const CItemSlot* s = const_cast<CLayer&>(image).GetSlot(k);
            if (!s || !s->HasLiveItem())
                continue;
            const CDbItem& item = *s->item;
            if (nc ? item.GetType() != ITEM_DRILL : item.GetType() != ITEM_FLASH)
                continue;
            TPt<int> p = item.GetLocation();
            p = TPt<int>(p.x + anchor.x, p.y + anchor.y);
            instance->GetTransform().Transform(p);
            out.push_back({OnGrid(p.x), OnGrid(p.y), nc ? item.GetTool() : 0});
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The step-and-repeat statements of the text that step (not the reset of one copy).
int SteppedStatements(const std::string& text)
{
    int n = 0;
    for (size_t at = text.find("%SRX"); at != std::string::npos; at = text.find("%SRX", at + 4))
        n += text.compare(at, 17, "%SRX1Y1I0.0J0.0*%") != 0 ? 1 : 0;
    return n;
}

tagFILEFORMAT GerberOut()
{
    tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
    out.dialect = kDialectRS274X;
    out.integerDigits = 4;
    out.decimalDigits = 5;
    out.metric = 1;
    out.mode = kModeAbsolute;
    out.zeroSuppression = kZeroLeading;
    out.comments = 0;
    out.formatFlags = 0;
    return out;
}

// The written Gerber text read onto a fresh layer with every step and repeat made items.
std::vector<tagGRIDITEM> ReadGerberFlattened(const std::string& path)
{
    CApertureList apertures(true);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    CLayer* layer = table.GetLayer(0);
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags = (format->formatFlags | kFmtOwnCopy | kFmtFlattenSR) & ~kFmtSRToCustoms;
    layer->importFormat = format;
    layer->SetFile(path.c_str());
    const std::string text = FileText(path);
    CMemoryByteSource source(text);
    CGerberReader reader;
    EXPECT_GT(reader.Read(source, layer, nullptr, false, 0, layer->File), 0) << path;
    return GridItems(*layer, false);
}

}  // namespace

class PanelBoardTestdataTest : public shelltest::ProgramDialogsTest<AcceptingImports> {
protected:
    PanelBoardTestdataTest() : ProgramDialogsTest("panelboard") {}
    // The board's Gerber layers and drill files imported into the current design, saved.
    bool SaveImageDesign(const fs::path& gerbers, const fs::path& drills, const std::string& path)
    {
        std::vector<std::string> layers;
        for (const auto& e : fs::directory_iterator(gerbers))
            if (e.path().extension() != ".gbrjob")
                layers.push_back(e.path().string());
        std::sort(layers.begin(), layers.end());
        CLayerTable& design = *GetLayerTable();
        FileDialogReply reply;
        reply.ok = true;
        reply.files = layers;
        HeadlessUiPort().PushFileDialogReply(reply);
        ImportGerberFilesCommand(design);
        std::vector<fs::path> programs;
        for (const auto& e : fs::directory_iterator(drills))
            programs.push_back(e.path());
        std::sort(programs.begin(), programs.end());
        for (const fs::path& p : programs) {
            HeadlessUiPort().PushFileAnswer(p.string());
            OnFileImportNC(design);
        }
        // The types the user gives the layers before the design serves as an image.
        const std::pair<const char*, int> types[] = {
            {"F_Cu", LT_TOP},           {"B_Cu", LT_BOTTOM},        {"F_Silkscreen", LT_SILK_TOP},
            {"B_Silkscreen", LT_SILK_BOT}, {"F_Mask", LT_MASK_TOP}, {"B_Mask", LT_MASK_BOT},
            {"F_Paste", LT_PASTE_TOP},  {"B_Paste", LT_PASTE_BOT}, {"Edge_Cuts", LT_BORDER},
        };
        for (int n = 0; n < design.GetCount(); ++n)
            for (const auto& [name, type] : types)
                if (design.GetLayer(n)->LyrName.find(name) != std::string::npos)
                    design.GetLayer(n)->SetType(type, false);
        return SaveDesignAs(design, path) == DocumentSave::Saved;
    }

    // The board's image added to the panel as the set-up adds it: its layers mapped by type onto
    // the panel's layers set up for a two-sided board with two drill layers, laid out by
    // MinimumSpace in the rectangle with the LowerLeft anchor, and applied (its instances placed,
    // the NC tool maps made: the panel's empty drill tables take the image's tools).
    CPanelBlock* PlaceBoard(CLayerTable& panel, const std::string& path, const TRct<int>& rect)
    {
        const int panelTypes[] = {LT_TOP,      LT_BOTTOM,   LT_SILK_TOP,  LT_SILK_BOT,  LT_MASK_TOP,
                                  LT_MASK_BOT, LT_PASTE_TOP, LT_PASTE_BOT, LT_NC,        LT_NC};
        for (int n = 0; n < static_cast<int>(std::size(panelTypes)); ++n)
            panel.GetLayer(n)->SetType(panelTypes[n], false);
        PanelLyrTypeTable().Init(&panel, true);
        PanelImageList list;
        CPanelImage* image = AddPanelImage(list, path, &panel);
        if (!image || !image->Block)
            return nullptr;
        CPanelBlock* block = image->Block;
        image->Anchor = ANCHOR_LOWER_LEFT;
        image->ApplyAnchor();
        image->Layout.Type = LAYOUT_MINIMUM_SPACE;
        image->LayoutCopies(rect, LAYOUT_KEEP_MIRROR);
        PanelLyrTypeTable().Commit(&panel);
        ApplyPanelImages(list, &panel);
        return block;
    }

    // What the panel's save must keep of a block: each live instance's place and transform, the
    // anchor offset, the image layers' panel layers and the NC tool maps.
    static std::vector<std::string> Placement(const CPanelBlock& block)
    {
        std::vector<std::string> out;
        for (const CDbInstance* i : block.GetInstances()) {
            const CItemSlot* slot = i->GetStoreSlot();
            if (!slot || slot->IsDeleted())
                continue;
            const CTransform& t = i->GetTransform();
            out.push_back("at " + std::to_string(i->GetLocation().x) + "," + std::to_string(i->GetLocation().y) + " " +
                          std::to_string(t.GetX()) + "," + std::to_string(t.GetY()) + "," +
                          std::to_string(t.GetAngle()) + "," + std::to_string(t.GetFlags()));
        }
        std::sort(out.begin(), out.end());
        out.push_back("anchor " + std::to_string(block.GetOutlineOffset().x) + "," +
                      std::to_string(block.GetOutlineOffset().y));
        for (const auto& l : block.GetImage().LayerMap.All())
            out.push_back("layer " + std::to_string(l->number) + " on " +
                          std::to_string(GetPanelLayerNumber(block.GetImage().LayerMap, block.GetOwner(), l->number)));
        for (const CNCToolMap& m : block.NCToolMaps())
            out.push_back("tools of " + std::to_string(m.ImageLayer()) + ": " + std::to_string(m.Cells().size()));
        return out;
    }
};

TEST_F(PanelBoardTestdataTest, ABoardPlacedOnAPanelIsDrawnAndWrittenAtEveryInstance)
{
    const fs::path gerbers = SharedData() / "gerber" / "kicad8-g4-arena-top";
    const fs::path drills = SharedData() / "drill" / "kicad8-g4-arena-top";
    if (!fs::is_directory(gerbers) || !fs::is_directory(drills))
        GTEST_SKIP() << "no shared test data";
    const std::string imagePath = m_folder / "arena.prdx";
    ASSERT_TRUE(SaveImageDesign(gerbers, drills, imagePath));

    // The panel: a new design with the board's block laid out by MinimumSpace in an 18 x 24 inch
    // panel.
    ASSERT_TRUE(NewDocument(*GetLayerTable()));
    CLayerTable& panel = *GetLayerTable();
    CPanelBlock* placed = PlaceBoard(panel, imagePath, TRct<int>(0, 0, 18 * kInchUnits, 24 * kInchUnits));
    ASSERT_NE(placed, nullptr);

    // Saved and opened again: the same instances, locations and layer and tool maps.
    const std::vector<std::string> before = Placement(*placed);
    ASSERT_FALSE(before.empty());
    const std::string panelPath = m_folder / "panel.prdx";
    ASSERT_EQ(SaveDesignAs(panel, panelPath), DocumentSave::Saved);
    ASSERT_EQ(OpenDocumentFile(panelPath, *GetLayerTable()), DocumentOpen::Opened);
    ASSERT_EQ(&panel, GetLayerTable());
    CPanelBlock* block = nullptr;
    for (CBlock* b : panel.GetBlocks())
        if (b && b->GetKind() == BLOCK_PANEL)
            block = static_cast<CPanelBlock*>(b);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Placement(*block), before);
    CLayerTable* image = block->GetImageDesign();
    ASSERT_NE(image, nullptr);
    const std::vector<CDbInstance*> instances = block->GetInstances();
    // The board is about 9 inches square: one column of two copies, one pattern.
    ASSERT_GE(instances.size(), 2u);
    std::vector<CRegPattern> patterns;
    ASSERT_TRUE(FindRegPatterns(&panel, patterns));
    EXPECT_LT(patterns.size(), instances.size());

    // The panel layers the image feeds: the top copper layer and the drill layers.
    int copper = -1;
    std::vector<int> ncLayers;
    for (int n = 0; n < panel.GetCount(); ++n) {
        const int i = block->ImageLayerOf(n);
        if (i < 0)
            continue;
        const CLayer* from = image->GetLayer(i);
        if (from->Type == LT_NC)
            ncLayers.push_back(n);
        else if (copper < 0 && from->Type == LT_TOP)
            copper = n;
    }
    ASSERT_GE(copper, 0);
    ASSERT_FALSE(ncLayers.empty());
    const CLayer& imageCopper = *image->GetLayer(block->ImageLayerOf(copper));

    // Drawn: the copper layer over the whole panel shows the image's first flash at every instance.
    {
        CHeadlessViewHost host([](int w, int h) -> std::unique_ptr<CDrawPort> {
            return std::make_unique<CRecordingDrawPort>(w, h, 0);
        });
        SetViewHost(&host);
        const ViewWindowId window = host.AddWindow(360, 480);
        SetCurrentView(window, false);
        SetViewWindowRect(TRct<int>(0, 0, 18 * kInchUnits, 24 * kInchUnits));
        NewScale();
        auto& port = static_cast<CRecordingDrawPort&>(*host.WindowPort(window));
        port.Fill(0);
        panel.GetLayer(copper)->Visibility = 1;
        tagDRAWLAYERARGS args;
        args.abortable = false;
        args.useBitmaps = false;
        EXPECT_FALSE(DrawLayer(panel.GetLayer(copper), port, args));
        TPt<int> first;
        for (int64_t k = 0; k < imageCopper.GetSlotCount(); ++k)
            if (const CDbItem* it = const_cast<CLayer&>(imageCopper).GetItem(static_cast<int>(k));
                it && it->GetType() == ITEM_FLASH) {
                first = it->GetLocation();
                break;
            }
        for (const CDbInstance* instance : instances) {
            TPt<int> at(first.x + block->GetOutlineOffset().x, first.y + block->GetOutlineOffset().y);
            instance->GetTransform().Transform(at);
            const CPoint px = WorldToPixel(at);
            EXPECT_NE(port.Pixel(px.x, px.y), 0u) << at.x << "," << at.y;
        }
        SetViewHost(nullptr);
    }

    // The panel's own fiducials on the copper layer, flashed with the panel's D10 (a 1 mm disc),
    // which the image's D10 is not.
    std::vector<tagGRIDITEM> expected = ExpectedAtInstances(*block, imageCopper, false);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(panel.GetApertureList()->SetShape(10, ApShapeRound, kInchUnits / 25, kInchUnits / 25, 0, -1));
    for (const TPt<int>& at : {TPt<int>(kInchUnits / 2, kInchUnits / 2), TPt<int>(35 * kInchUnits / 2, kInchUnits / 2),
                               TPt<int>(kInchUnits / 2, 47 * kInchUnits / 2)}) {
        ASSERT_TRUE(panel.GetLayer(copper)->AddFlash(at, 10, 0, 0, 0, false));
        expected.push_back({OnGrid(at.x), OnGrid(at.y), 0});
    }
    std::sort(expected.begin(), expected.end());

    // Gerber: one step and repeat per pattern of more than one copy, every flash at every instance;
    // each D-code defined once, before it is used.
    const std::string gerber = m_folder / "panel-copper.gbr";
    {
        tagFILEFORMAT out = GerberOut();
        CGerberWriter writer(out);
        ASSERT_TRUE(writer.WriteGerberLayer(panel, copper, gerber));
    }
    int stepped = 0;
    for (const CRegPattern& p : patterns)
        stepped += static_cast<long long>(p.countX) * p.countY > 1 ? 1 : 0;
    EXPECT_EQ(SteppedStatements(FileText(gerber)), stepped);
    EXPECT_EQ(GerberDefinitionFaults(FileText(gerber)), std::vector<std::string>());
    EXPECT_EQ(ReadGerberFlattened(gerber), expected);

    // Excellon: every hit of each drill layer at every instance, under the panel tool of its tool.
    for (int n : ncLayers) {
        SCOPED_TRACE(panel.GetLayer(n)->LyrName);
        tagFILEFORMAT drill = EnvFormats().Output(kFormatKindDrill);
        drill.dialect = kNcExcellon2;
        drill.metric = 1;
        drill.integerDigits = 4;
        drill.decimalDigits = 5;
        drill.zeroSuppression = kZeroLeading;
        std::string program;
        ASSERT_TRUE(ExportNCLayerText(drill, *panel.GetLayer(n), {}, program));
        CApertureList apertures(true);
        CLayerTable back(&apertures);
        back.Reset(0);
        back.InitAllLayers(false);
        tagFILEFORMAT in = drill;
        tagNCIMPORTOPTIONS options;
        ImportNCData(program, "back.drl", *back.GetLayer(0), in, true, nullptr, true, false, options);
        const CLayer& imageDrill = *image->GetLayer(block->ImageLayerOf(n));
        std::vector<tagGRIDITEM> hits = ExpectedAtInstances(*block, imageDrill, true);
        ASSERT_FALSE(hits.empty());
        // The program numbers the panel's tools; sizes name them alike on both sides.
        auto sized = [](std::vector<tagGRIDITEM> items, CLayer& layer) {
            for (tagGRIDITEM& g : items)
                g.tool = layer.GetNCToolSize(g.tool);
            std::sort(items.begin(), items.end());
            return items;
        };
        EXPECT_EQ(sized(GridItems(*back.GetLayer(0), true), *back.GetLayer(0)),
                  sized(hits, const_cast<CLayer&>(imageDrill)));
    }

    // The panel flattened by its block writes the same flashes.
    ASSERT_TRUE(FlattenPanelBlock(*block, &panel));
    const std::string flat = m_folder / "flat-copper.gbr";
    {
        tagFILEFORMAT out = GerberOut();
        CGerberWriter writer(out);
        ASSERT_TRUE(writer.WriteGerberLayer(panel, copper, flat));
    }
    EXPECT_EQ(SteppedStatements(FileText(flat)), 0);
    EXPECT_EQ(ReadGerberFlattened(flat), expected);
}
