// The stack-up of a real IPC-2581 file as the board: a new CITC and a new D coupon check clean,
// generate and export, and after the design was saved with their stored sets and opened again
// the coupons rebuilt from them write the same stored sets. Skipped when the shared test data
// is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coupons/CouponSpecTools.h"
#include "io/gerber/FileFormat.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "native/DesignTableFixture.h"
#include "panel/coupons/CitcCoupon.h"
#include "io/nc/NcImport.h"
#include "model/DbItem.h"
#include "panel/coupons/CouponDesign.h"
#include "panel/coupons/CouponWindow.h"
#include "io/native/StackupFile.h"
#include "layers/StackupSections.h"
#include "panel/coupons/CouponExportDialog.h"
#include "panel/coupons/DCoupon.h"
#include "platform/UiPort.h"
#include "support/GerberLayerFile.h"

namespace {

namespace fs = std::filesystem;

// Answers the signal layer count question with no at once, so preparing a design never waits for a
// dialog.
class NoQuestion final : public ISignalLayerCountQuestion {
public:
    bool Ask(CSignalLayerCountDlg&) override { return false; }
};

// Gives every test an empty main layer table as its board. The tests fill it from the stack-up
// file and prepare a coupon design from it.
class Testcase9Coupons : public DesignTableFixture {
protected:
    Testcase9Coupons() : DesignTableFixture("testcase9coupons") {}
    void SetUp() override
    {
        // The base fixture is set up first, because the table fetched next belongs to the
        // environment it prepares.
        DesignTableFixture::SetUp();
        m_board = GetMainLayerTable();
        m_board->Reset(0);
        m_board->InitAllLayers(false);
        // The stack-up import is called with nothing but a path, and the design is then prepared
        // from m_board, so the current table and m_board have to be the same one.
        SetCurrentLayerTable(m_board);
    }
    // Builds a coupon design from the board as it is at the moment of the call, which is why it is
    // called again after the board was reopened. A failure is reported but the design is still
    // returned, so callers never get a null pointer.
    std::unique_ptr<CCouponDesign> Prepare()
    {
        auto d = std::make_unique<CCouponDesign>();
        NoQuestion no;
        EXPECT_TRUE(PrepareCouponDesign(*d, *m_board, -1, &no));
        return d;
    }
    // The main layer table, fetched and not created here, so the fixture does not delete it.
    CLayerTable* m_board = nullptr;
};

TEST_F(Testcase9Coupons, NewCitcAndDCouponsCheckGenerateExportAndReopenEqual)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    if (!fs::exists(path))
        GTEST_SKIP() << "testcase9-revc-stackup.xml is not in the shared test data";
    ASSERT_TRUE(ImportIpc2581Stackup(&path));
    std::unique_ptr<CCouponDesign> design = Prepare();
    // The coupons hold a pointer to the design. Declared after it, they are destroyed before it.
    std::vector<std::unique_ptr<CCoupon>> coupons;
    coupons.emplace_back(new CCITCCoupon(1, design.get()));
    coupons.emplace_back(new CDCoupon(1, design.get(), design->thruDrillLayer));
    const fs::path out = fs::path(m_folder.Path()) / "export";
    fs::create_directories(out);
    // Each coupon goes through check, drawing, export and clearing by itself. Expectations are
    // used so that a failure of the first coupon still lets the second run.
    for (auto& c : coupons) {
        std::string message;
        EXPECT_TRUE(c->Check(message)) << c->name << ": " << message;
        EXPECT_TRUE(c->Generate()) << c->name;
        std::string error;
        EXPECT_TRUE(c->ExportGerberNC(out.string(), EnvFormats().Output(kFormatKindGerber),
                                      EnvFormats().Output(kFormatKindDrill), &error))
            << c->name << ": " << error;
        EXPECT_TRUE(fs::is_directory(out / c->exportFolder)) << c->name;
        // Both coupons draw on the layers of the one design. Without clearing, the second export
        // would carry the first coupon's items too.
        c->ClearLayers();
    }
    // Stored with the design as the window's OK stores them (the drill layers the CITC coupon made
    // go to the board), saved and opened again.
    CopyCouponLayersToBoard(*design, *m_board);
    // Old coupon sets go before the new ones are written, so the file holds exactly one set for
    // each coupon.
    RemoveCouponSpecs(DesignReqSets());
    std::vector<pxdb::CReqSet*> written;
    for (auto& c : coupons)
        written.push_back(c->WriteSpec(DesignReqSets()));
    TList<pxdb::CReqSet*> before;
    for (pxdb::CReqSet* s : written) {
        ASSERT_NE(s, nullptr);
        // Copies to compare with after the design is gone.
        auto* copy = new pxdb::CReqSet(s->name);
        for (auto it = s->GetFirstEntry(); it; ++it)
            copy->entries.AddTail(pxdb::CopyReqSetEntry(**it));
        before.AddTail(copy);
    }
    const std::string file = (fs::path(m_folder.Path()) / "board.pdx").string();
    {
        CDesignFileContext ctx(m_board);
        ASSERT_TRUE(SaveDesignFile(ctx, file));
    }
    // Coupons first and then their design, since they point into it.
    coupons.clear();
    design.reset();
    m_board->Reset(0);
    m_board->InitAllLayers(false);
    // With the board reset and the list emptied, whatever is found after the reading can only have
    // come from the file.
    DesignReqSets().DeleteAllObjects();
    {
        CDesignFileContext ctx(m_board);
        // ReadDesignFile reports success with 1, so the result is compared and not just tested for
        // being non-zero.
        ASSERT_EQ(ReadDesignFile(ctx, file), 1);
        ctx.ReleaseLock(false);
    }
    design = Prepare();
    TList<pxdb::CReqSet*> after;
    int rebuilt = 0;
    for (auto it = DesignReqSets().GetFirst(); it; ++it) {
        // Sets that are not a coupon's give a null pointer and are passed over, so the design may
        // hold other sets as well.
        std::unique_ptr<CCoupon> c(CouponFromStored(design.get(), **it));
        if (!c)
            continue;
        ++rebuilt;
        // Written to a list of its own and not to the design's, which is being walked at this
        // point.
        c->WriteSpec(after);
    }
    EXPECT_EQ(rebuilt, 2);
    // The loop below stops at the end of the shorter list, so the counts have to be equal first.
    // It pairs the sets by position, which means the order must survive the saving too.
    ASSERT_EQ(after.GetCount(), before.GetCount());
    for (auto a = before.GetFirst(), b = after.GetFirst(); a && b; ++a, ++b)
        EXPECT_TRUE(pxtest::SameReqSet(**a, **b)) << StringPtr((*a)->name);
    pxtest::DeleteSets(before);
    pxtest::DeleteSets(after);
}

// The same through the Coupon Setup window: a CITC and a D coupon added, OK, the design saved and
// opened again, and the window opened again shows both tabs with the sets they were stored as.
TEST_F(Testcase9Coupons, TheWindowKeepsItsCouponsAcrossSaveAndReopen)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    if (!fs::exists(path))
        GTEST_SKIP() << "testcase9-revc-stackup.xml is not in the shared test data";
    ASSERT_TRUE(ImportIpc2581Stackup(&path));
    NoQuestion no;
    // One setup serves both windows, so the second differs from the first only in what the board
    // and the stored sets hold.
    SCouponWindowSetup setup;
    setup.board = m_board;
    setup.question = &no;
    // The window reads stack-up text through this callback.
    setup.readStackup = [](std::string_view text, CStackupLoadModel& model) { return ReadStackupText(text, model); };
    TList<pxdb::CReqSet*> before;
    {
        // The window is gone before the design is saved, so only what Ok stored can reach the
        // file.
        CCouponWindow window(setup);
        window.Open();
        ASSERT_NE(window.AddCoupon(kCouponCitc), nullptr);
        ASSERT_NE(window.AddCoupon(kCouponD), nullptr);
        ASSERT_TRUE(window.Ok());
    }
    // The copies are taken from the design's own list and not from the window, and limited to
    // coupon sets, so the count of 2 below is not disturbed by others.
    for (auto it = DesignReqSets().GetFirst(); it; ++it)
        if (CouponTypeOfReqSet(**it) != kCouponInvalid) {
            auto* copy = new pxdb::CReqSet((*it)->name);
            for (auto e = (*it)->GetFirstEntry(); e; ++e)
                copy->entries.AddTail(pxdb::CopyReqSetEntry(**e));
            before.AddTail(copy);
        }
    ASSERT_EQ(before.GetCount(), 2);
    const std::string file = (fs::path(m_folder.Path()) / "window.pdx").string();
    {
        CDesignFileContext ctx(m_board);
        ASSERT_TRUE(SaveDesignFile(ctx, file));
    }
    m_board->Reset(0);
    m_board->InitAllLayers(false);
    ResetDesignStackup();
    {
        CDesignFileContext ctx(m_board);
        ASSERT_EQ(ReadDesignFile(ctx, file), 1);
        ctx.ReleaseLock(false);
    }
    CCouponWindow again(setup);
    again.Open();
    // An assertion, because the tab texts and coupons below are fetched by index.
    ASSERT_EQ(again.TabCount(), 2);
    EXPECT_EQ(again.TabText(0), "CITC Coupon 1");
    EXPECT_EQ(again.TabText(1), "D Coupon 1");
    TList<pxdb::CReqSet*> after;
    // Each coupon of the reopened window writes its set anew, so the comparison covers what the
    // window rebuilt and not just the sets as they were read.
    for (int i = 0; i < again.TabCount(); ++i)
        again.Coupon(i)->WriteSpec(after);
    ASSERT_EQ(after.GetCount(), 2);
    for (auto a = before.GetFirst(), b = after.GetFirst(); a && b; ++a, ++b)
        EXPECT_TRUE(pxtest::SameReqSet(**a, **b)) << StringPtr((*a)->name);
    ASSERT_TRUE(again.Cancel());
    pxtest::DeleteSets(before);
    pxtest::DeleteSets(after);
}

TEST_F(Testcase9Coupons, TheWindowsExportWritesASubFolderPerCouponThatReadsBack)
{
    const std::string path =
        std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/testcase9-revc-stackup.xml";
    if (!fs::exists(path))
        GTEST_SKIP() << "testcase9-revc-stackup.xml is not in the shared test data";
    ASSERT_TRUE(ImportIpc2581Stackup(&path));
    // The export goes through a dialog, so the test switches to headless operation before anything
    // can ask the user.
    SetHeadless(true);
    HeadlessUiPort().SetEcho(false);
    std::unique_ptr<CCouponDesign> design = Prepare();
    std::vector<std::unique_ptr<CCoupon>> coupons;
    coupons.emplace_back(new CCITCCoupon(1, design.get()));
    coupons.emplace_back(new CDCoupon(1, design.get(), design->thruDrillLayer));
    // The export takes plain pointers; coupons keeps the ownership and has to stay alive until the
    // end of the test.
    std::vector<CCoupon*> list;
    for (auto& c : coupons)
        list.push_back(c.get());

    // What each coupon draws, per layer: flashes on Gerber layers, hits on the drill layer.
    struct Drawn {
        int layer;
        int count;
    };
    std::vector<std::vector<Drawn>> drawn;
    CLayerTable& t = design->Layers();
    for (CCoupon* c : list) {
        ASSERT_TRUE(c->Generate()) << c->name;
        std::vector<Drawn> layers;
        // Only layers with something on them are noted, in layer order, and each of them is later
        // expected to have a file.
        for (int n = 0; n < t.GetCount(); ++n)
            if (CLayer* l = t.GetLayer(n); l && !l->IsEmpty(true))
                layers.push_back({n, l->CountItems(false, l->IsNCLayer() ? ITEM_DRILL : ITEM_FLASH)});
        drawn.push_back(layers);
        // The layers are empty again when the export starts, so the content of the files has to
        // come from the coupons being drawn during the export.
        c->ClearLayers();
    }

    const fs::path out = fs::path(m_folder.Path()) / "window-export";
    fs::create_directories(out);
    SCouponExportResult result;
    // The function takes the user's place in the dialog: it picks the folder and presses OK, and
    // its result decides whether the export goes on.
    ASSERT_TRUE(RunCouponGerberNcExport(
        list, list.front(),
        [&](CExportCouponGbrNCDlg& dlg) {
            dlg.ChooseDestination(out.string());
            return dlg.Ok();
        },
        &result));
    // Every coupon tried was also exported; comparing only one of the numbers would not show a
    // coupon left out or failed.
    EXPECT_EQ(2, result.exported);
    EXPECT_EQ(2, result.attempted);

    // Unused layers at the end of the board take the files, a fresh one each.
    CLayerTable* readBack = m_board;
    // Declared outside the loop over the coupons and counted down for each file, so the second
    // coupon goes on where the first stopped and no layer is used twice.
    int spareIndex = readBack->GetCount() - 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const fs::path folder = out / list[i]->exportFolder;
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(fs::is_directory(folder));
        std::size_t files = 0;
        for (const Drawn& d : drawn[i]) {
            // The design's layer has been cleared, but its file name and whether it is an NC layer
            // are still needed here.
            CLayer& layer = *t.GetLayer(d.layer);
            const fs::path file = folder / layer.File;
            SCOPED_TRACE(file.string());
            ASSERT_TRUE(fs::is_regular_file(file));
            ++files;
            CLayer* spare = readBack->GetLayer(spareIndex--);
            ASSERT_NE(nullptr, spare);
            // Items already on the layer would be added to the count of those read from the file.
            ASSERT_TRUE(spare->IsEmpty(true));
            if (layer.IsNCLayer()) {
                spare->Type = LT_NC;
                // The output format is used for reading as well, because the file is one the
                // program has just written.
                tagFILEFORMAT f = EnvFormats().Output(kFormatKindDrill);
                ASSERT_TRUE(ImportNCFile(file.string(), *spare, f, true, nullptr, true, false));
                EXPECT_EQ(d.count, spare->CountItems(false, ITEM_DRILL));
            } else {
                spare->Type = LT_TOP;
                ASSERT_TRUE(pxtest::LoadGerberLayerFile(file, spare));
                EXPECT_EQ(d.count, spare->CountItems(false, ITEM_FLASH));
            }
            EXPECT_FALSE(spare->IsEmpty(true));
        }
        // Compares the files checked with all entries of the folder, so a file nobody expected is
        // noticed too. If six layers were drawn, the folder must hold exactly six entries.
        EXPECT_EQ(files, static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())));
    }
}

}  // namespace
