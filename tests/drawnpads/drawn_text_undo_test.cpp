// One undo takes a conversion's texts away and gives the strokes back, on the program's own design
// with the real undo history.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "commands/edit/CustomExplode.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "fab/drawn/CharDefs.h"
#include "fab/drawn/CharLearning.h"
#include "fab/drawn/StrDef.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace {

// The design here is the program's own, reached through GetLayerTable, and the recorder is the
// real one. These are global, so SetUp installs them in order and TearDown has to take every one
// out again.
class DrawnTextUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetUndoRecorder(&m_recorder);
        Design().Reset(0);
        Design().InitAllLayers(false);
        // Both flags are set before the history is started by ResetUndo, so that the edits in the
        // tests are recorded.
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        // Learning calls this hook when it meets a custom aperture. The graphic is laid on the
        // given layer at the origin, neither turned nor mirrored.
        SetCharGraphicExploder([](CLayer& layer, const CCustomAp& def) {
            return AddCustomGraphic(layer, def, TPt<int>(0, 0), 0, false, false);
        });
        pen = Design().GetApertureList()->FindOrAddRound(1000, true);
    }
    void TearDown() override
    {
        SetCharGraphicExploder(nullptr);
        ResetSession();
        // The recorder is a member of this fixture and ends with it, so the global pointer must be
        // cleared here. It stays in place until the session has been reset.
        SetUndoRecorder(nullptr);
        SetDesignLayers(nullptr);
    }
    static CLayerTable& Design() { return *GetLayerTable(); }
    std::vector<CDbItem*> Draw(CLayer& on, const std::vector<std::array<int, 4>>& s, int x)
    {
        std::vector<CDbItem*> out;
        for (const auto& d : s) {
            // Points are given in steps of 1000 units and x moves the whole character. The
            // pointers collected belong to the layer.
            on.AddDraw(TPt<int>(x + d[0] * 1000, d[1] * 1000), TPt<int>(x + d[2] * 1000, d[3] * 1000), pen, 0, 0, 0,
                       false);
            out.push_back(on.GetLastItem());
        }
        return out;
    }
    // One entry for each item, its type and box, in browsing order. Comparing two pictures
    // therefore also finds items that came back in another order.
    static std::vector<std::string> Picture(CLayer& layer)
    {
        std::vector<std::string> out;
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
            const TRct<int> r = item->GetExtents();
            out.push_back(std::to_string(item->GetType()) + ":" + std::to_string(r.x1) + "," + std::to_string(r.y1) +
                          "," + std::to_string(r.x2) + "," + std::to_string(r.y2));
        }
        return out;
    }

    // The layer as the Gerber writer writes it: the same bytes for the same items in the same order.
    std::string Bytes(int layer)
    {
        const std::string path = m_folder / "layer.gbr";
        // The header's time from one clock, so that two writes a second apart agree.
        const CFixedClock clock(1700000000, 0);
        SetClock(&clock);
        CGerberWriter writer(EnvFormats().Output(kFormatKindGerber));
        EXPECT_TRUE(writer.WriteGerberLayer(Design(), layer, path));
        // The clock is a local object, so the global pointer to it has to go before the function
        // returns.
        SetClock(nullptr);
        // Read as binary so that line ends reach the comparison unchanged.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    pxtest::TempFolder m_folder{"drawntext"};
    CUndoRecorder m_recorder;
    int pen = -1;
};

TEST_F(DrawnTextUndoTest, OneUndoGivesTheStrokesBack)
{
    const std::vector<std::array<int, 4>> l = {{0, 0, 0, 6}, {0, 0, 4, 0}};
    const std::vector<std::array<int, 4>> t = {{2, 0, 2, 6}, {0, 6, 4, 6}};
    CLayer& layer = *Design().GetLayer(0);
    // The samples are drawn on a second layer, so layer 0 holds only the strokes to be converted.
    CLayer& learn = *Design().GetLayer(1);
    CCharDefs set(Design());
    ASSERT_TRUE(set.AddCharDef('L', Draw(learn, l, 0), false, 0));
    ASSERT_TRUE(set.AddCharDef('T', Draw(learn, t, 10000), false, 0));
    Draw(layer, t, 0);
    // The T ends at 4000 and the L begins at 6000, near enough for the two to be read as one
    // string.
    Draw(layer, l, 6000);
    // Learning is over, so the history is started again and the count of 1 below belongs to the
    // conversion alone.
    ASSERT_TRUE(ResetUndo());
    const std::vector<std::string> before = Picture(layer);
    SetStrokeFont(set, set.Font());
    ASSERT_EQ(ConvertDrawnText(set, 0, 0, false, false, layer.GetExtents(true)), 1);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Drawn Text Conversion");
    // Four strokes have given way to a single text item.
    EXPECT_EQ(Picture(layer).size(), 1u);
    UndoLast(false);
    EXPECT_EQ(Picture(layer), before);
}

// Real silkscreens: learning names the first groups offered, the conversion replaces what it
// finds, and one undo gives the layer back as it was.
TEST_F(DrawnTextUndoTest, RealSilkscreens)
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    // A variable that is set but empty counts as unset, and the path built into the program is
    // used.
    const std::filesystem::path data = std::filesystem::path(env && *env ? env : PRADELIX_SHARED_TESTDATA) / "gerber";
    const std::filesystem::path files[] = {data / "kicad8-g4-arena-top" / "arena_top_12-12-F_Silkscreen.gto",
                                           data / "eagle-arduino-uno" / "arduino-uno.plc"};
    int tried = 0;
    for (const auto& file : files) {
        // Files that are not there are passed over. The test is skipped only when none was found.
        if (!std::filesystem::exists(file))
            continue;
        ++tried;
        CLayer& layer = *Design().GetLayer(0);
        // Both files go through the same layer, so what the first one left must be cleared.
        layer.Clear(false);
        layer.Init(false);
        ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, &layer)) << file;
        ASSERT_TRUE(ResetUndo());
        const std::vector<std::string> before = Picture(layer);
        const std::string bytes = Bytes(0);
        CCharDefs set(Design());
        int asked = 0;
        SetCharConfirmPort([&asked](CD2TCharConfirmDlg& dlg) {
            // The string below has twelve letters, so the thirteenth group ends the learning; this
            // also keeps the index within it.
            if (asked >= 12)
                return static_cast<int>(CD2TCharConfirmDlg::kIdAbort);
            // Groups are named in the order offered, whatever they look like. The texts found are
            // therefore not real words, and only their number and place are checked.
            dlg.OnOk(std::string(1, "ABCDEFGHJKLM"[asked++]));
            return static_cast<int>(CD2TCharConfirmDlg::kIdOk);
        });
        IdentifyAutomatically(set, 0, 100000, 150000, false);
        // The function refers to a counter that ends with this round of the loop, so it must not
        // stay installed.
        SetCharConfirmPort(nullptr);
        ASSERT_TRUE(ResetUndo());
        // learning numbered the groups in the items' nets and cleared them again
        EXPECT_EQ(Picture(layer), before) << file;
        // With nothing learned there is nothing to convert. The file has still shown that learning
        // leaves the layer unchanged.
        if (set.IsEmpty())
            continue;
        SetStrokeFont(set, set.Font());
        const int strings = ConvertDrawnText(set, 0, 0, true, false, layer.GetExtents(true));
        EXPECT_GT(strings, 0) << file;
        // Each text starts over the strokes it replaced: inside the box of the items gone.
        std::multiset<std::string> kept;
        for (const std::string& entry : Picture(layer))
            kept.insert(entry);
        TRct<int> gone = TRct<int>::Empty();
        for (const std::string& entry : before) {
            if (const auto it = kept.find(entry); it != kept.end()) {
                // Erases by position, which removes one entry only, so each item still on the
                // layer cancels exactly one from before. Entries left without a partner are the
                // strokes replaced.
                kept.erase(it);
                continue;
            }
            TRct<int> r;
            // The type is read and skipped; the other four numbers are the box, in the order
            // Picture writes them.
            ASSERT_EQ(std::sscanf(entry.c_str(), "%*d:%d,%d,%d,%d", &r.x1, &r.y1, &r.x2, &r.y2), 4);
            gone.Union(r);
        }
        int texts = 0;
        layer.ResetBrowser(false);
        for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
            if (item->GetType() != ITEM_TEXT)
                continue;
            ++texts;
            const TPt<int> at = static_cast<CDbText*>(item)->GetLocation();
            // The box is that of all replaced strokes together, so this is a loose bound for each
            // single text. If nothing was replaced, any text fails it.
            EXPECT_TRUE(!gone.IsEmpty() && at.x >= gone.x1 && at.x <= gone.x2 && at.y >= gone.y1 && at.y <= gone.y2)
                << file << ": " << static_cast<CDbText*>(item)->GetLines()[0];
        }
        EXPECT_EQ(texts, strings) << file;
        if (strings > 0) {
            ASSERT_GE(GetUndoCount(), 1);
            EXPECT_EQ(GetUndoCaption(0), "Drawn Text Conversion");
            UndoLast(false);
            // Exploding polylines can be a step of its own beneath the conversion. It is
            // recognised by its caption and undone too, as the strokes would otherwise stay in
            // their exploded form.
            if (GetUndoCount() > 0 && GetUndoCaption(0) == "Draw To Text Explode Polylines")
                UndoLast(false);
        }
        EXPECT_EQ(Picture(layer), before) << file;
        // The picture holds only types and boxes. The written file also shows differences in
        // apertures or coordinates that leave the boxes the same.
        EXPECT_EQ(Bytes(0), bytes) << file << ": one undo gives the layer back byte for byte";
    }
    if (tried == 0)
        GTEST_SKIP() << "no shared test data";
}

}  // namespace
