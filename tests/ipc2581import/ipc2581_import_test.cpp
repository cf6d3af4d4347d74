// The IPC-2581 front ends, headless: the step list and the site's step rule, the design import
// with its stack-up and requirement sets, the zoom to the site's layer types, the stack-up and
// requirement-set imports, the commands' dialogs and the open chain's reader.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/import/cad/EdaImport.h"
#include "io/import/cad/ImportOptions.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/ipc2581/write/Ipc2581Options.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/writer/Kelvane.h"
#include "io/native/DesignFile.h"
#include "io/native/NativeFormat.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "layers/Stackup.h"
#include "native/DesignTableFixture.h"
#include "netlist/DesignNets.h"
#include "netlist/external/ExternalNets.h"
#include "panel/PanelData.h"
#include "platform/Clock.h"
#include "io/native/ImageDesigns.h"
#include "platform/UiPort.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "support/BomSummary.h"
#include "pxdb/Layers.h"
#include "pxdb/PropNumbers.h"
#include "pxdb/Props.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

// The root folder is a macro from the build, so the result is only a path. Nothing here checks
// that the file exists; IPC_CASE_OR_SKIP does that for the tests that need a consortium file.
std::string ConsortiumCase(const char* name)
{
    return std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/" + name;
}

// Declares `var` in the calling test's own scope, which is why the macro is not wrapped in a
// block. GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body:
// in a helper it would leave only the helper. The caller's semicolon ends the streamed message.
#define IPC_CASE_OR_SKIP(var, name)                                                                                    \
    const std::string var = ConsortiumCase(name);                                                                      \
    if (!std::filesystem::exists(var))                                                                                 \
    GTEST_SKIP() << name << " is not in the shared test data"

// Joins the log's entries, one per line. Most tests stream it into an assertion, so that a failed
// import shows the reason the program logged.
std::string Ipc2581LogText()
{
    std::string out;
    for (const tagBXLOG& e : LogEntries())
        out += e.text + "\n";
    return out;
}

// The document's side: the file read by the native reader into the current table.
class CIpcTestHost final : public IImportedDesignHost {
public:
    // Keeps a reference, not a copy: the table has to outlive the host. The fixture sees to that
    // by taking the table before it builds the host.
    explicit CIpcTestHost(CLayerTable& table) : m_table(table) {}
    // Takes the place of the program's open command. Only a result of 1 from the native reader
    // counts as opened; with any other result neither the design name nor the counter changes, so
    // `opens` counts successful opens and a failed import can be checked with `opens == 0`.
    bool OpenDesignFile(const std::string& path) override
    {
        CDesignFileContext ctx(&m_table);
        if (ReadDesignFile(ctx, path) != 1)
            return false;
        ctx.ReleaseLock(false);
        // The tests compare this name with the path the import should have given the design.
        GetDesignEnv().DesignName = path;
        ++opens;
        return true;
    }
    // Returns the path unchanged, so the name of an imported design can be predicted:
    // "testcase3-revc-full.xml" has to open as "testcase3-revc-full.prdx" in the same folder.
    std::string UniqueDesignPath(const std::string& path) override { return path; }
    int opens = 0;

private:
    CLayerTable& m_table;
};

// Stands in for the drawing view and keeps each window it is asked to show, in order. The zoom
// tests read both the rectangle and the number of requests from it.
class CRecordingView final : public IImportView {
public:
    void ShowWindow(const TRct<int>& window) override { windows.push_back(window); }
    void RefreshLayers() override { ++refreshes; }
    std::vector<TRct<int>> windows;
    int refreshes = 0;
};

// Gives each test an emptied main layer table, a host that opens designs into it and a view that
// records zooms. The host, the view and the image designs are registered through global setters as
// plain pointers to members of this object, so TearDown has to withdraw them before the object is
// destroyed.
class Ipc2581Import : public DesignTableFixture {
protected:
    Ipc2581Import() : DesignTableFixture("ipc2581import") {}
    void SetUp() override
    {
        DesignTableFixture::SetUp();
        // The program's own table: the physical nets of an opened design go only to it.
        m_table = GetMainLayerTable();
        // The main table is shared by all tests in the process. Without the reset, layers left by
        // an earlier test would show up in the layer counts and name searches.
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table);
        // Built only after m_table is set, because the host binds a reference to the table.
        m_host = std::make_unique<CIpcTestHost>(*m_table);
        SetImportedDesignHost(m_host.get());
        SetImportView(&m_view);
        SetImageDesigns(&m_imageDesigns);
    }
    void TearDown() override
    {
        // The registrations are withdrawn before the base class tears down and before the members
        // go, so no global keeps a pointer into a finished test.
        SetImageDesigns(nullptr);
        SetImportView(nullptr);
        SetImportedDesignHost(nullptr);
        DesignTableFixture::TearDown();
    }
    // Writes `text` into the test's folder and returns the full path. The stream is a temporary,
    // so it is flushed and closed at the end of its statement and the file is complete when the
    // path is returned.
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = m_folder / name;
        // Binary mode keeps line ends and bytes such as 0xFF exactly as the test gives them.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A site folder holding site.ini with the given "Import 2581" entries.
    void Site(const std::string& entries)
    {
        const std::string site = m_folder / "site";
        std::filesystem::create_directories(site);
        // Opening the stream truncates the file, so a second call within a test replaces the
        // earlier entries instead of adding to them.
        std::ofstream(site + "/site.ini") << "[Import 2581]\n" << entries;
        Options().folders.site = site;
    }
    // Counts the layers in use rather than the table's size, since the table also holds unused
    // slots after InitAllLayers.
    int UsedLayers() const
    {
        int n = 0;
        for (int i = 0; i < m_table->GetCount(); ++i)
            n += !m_table->GetLayer(i)->IsUnused();
        return n;
    }

    // Not owned: this is the program's main table, borrowed for the length of the test.
    CLayerTable* m_table = nullptr;
    std::unique_ptr<CIpcTestHost> m_host;
    CRecordingView m_view;
    CNativeImageDesigns m_imageDesigns;
};

// One board step and one panel step. The panel's tag is upper case, with extra spaces and single
// quotes, and it counts as a panel because it holds a StepRepeat. That leaves "pcb" as the one
// step the site rule may choose.
const std::string kBoardAndPanel = "<IPC-2581 revision=\"C\">\n<Ecad><CadData>\n"
                                   "<Step name=\"pcb\"><Profile/></Step>\n"
                                   "<STEP   name='pnl'><StepRepeat stepRef=\"pcb\"/></STEP>\n"
                                   "</CadData></Ecad></IPC-2581>\n";

// ---- The step list and the site's step rule -----------------------------------------------------

TEST_F(Ipc2581Import, StepListFindsStepsOfEveryWritingAndMarksPanels)
{
    // Each row pairs a piece of file text with the names expected from it, in file order. A panel
    // carries the suffix " [panel]" in its list name.
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"<Step name=\"pcb\"></Step><STEP   name='pnl'><StepRepeat/></STEP>", {"pcb", "pnl [panel]"}},
        {"<Step\n  name=\"next line\"></Step>", {"next line"}},
        // Only an upper-case S starts the step repeat.
        {"<Step name=\"a\"><stepRepeat/></Step>", {"a"}},
        // The end of CadData and a byte 0xFF end the scan.
        {"<Step name=\"a\"></Step></CadData><Step name=\"b\"></Step>", {"a"}},
        {"<Step name=\"a\"></Step>\xff<Step name=\"b\"></Step>", {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // The return value has to agree with the list, so both are compared: the first row gives 2
        // and {"pcb", "pnl [panel]"}.
        EXPECT_EQ(GetIpc2581StepList(Write("steps.xml", c.text), names), (int)c.names.size()) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
    }
    std::vector<std::string> none;
    // A file that cannot be opened counts as having no steps: the result is 0 and the list stays
    // empty.
    EXPECT_EQ(GetIpc2581StepList(m_folder / "missing.xml", none), 0);
    EXPECT_TRUE(none.empty());
}

// The rule answers with a name only when the site asks for it and exactly one step is not a panel.
// An empty answer means that no choice was made.
TEST_F(Ipc2581Import, SiteRulePicksTheOnlyBoardStep)
{
    const std::string one = Write("one.xml", kBoardAndPanel);
    // Without a site file, or with the entry off, the reader decides.
    EXPECT_EQ(SiteChosenIpc2581Step(one), "");
    Site("Open First Non Panel Step=0\n");
    EXPECT_EQ(SiteChosenIpc2581Step(one), "");
    Site("Open First Non Panel Step=1\n");
    EXPECT_EQ(SiteChosenIpc2581Step(one), "pcb");
    // Two board steps and no panel: the rule does not simply take the first one, "a", but leaves
    // the choice open.
    const std::string two = Write("two.xml", "<Step name=\"a\"></Step><Step name=\"b\"></Step>");
    EXPECT_EQ(SiteChosenIpc2581Step(two), "");
}

// ---- The zoom to the site's layer types ---------------------------------------------------------

TEST_F(Ipc2581Import, LayerTypesVisibleShowsThoseOnlyAndTheirExtentsPlusATwentieth)
{
    CLayer* top = m_table->GetLayer(0);
    CLayer* inner = m_table->GetLayer(1);
    CLayer* bottom = m_table->GetLayer(2);
    top->SetLyrName("top");
    top->SetType(LT_TOP, false);
    inner->SetLyrName("inner");
    inner->SetType(LT_INNER, false);
    bottom->SetLyrName("bottom");
    bottom->SetType(LT_BOTTOM, false);
    ASSERT_TRUE(top->AddDraw({0, 0}, {100000, 0}, 10, 0, 0, 0, false));
    // The inner layer is far wider than the other two, 1800000 against 100000. If its extents
    // slipped into the union, the window check below would fail clearly.
    ASSERT_TRUE(inner->AddDraw({-900000, 0}, {900000, 0}, 10, 0, 0, 0, false));
    ASSERT_TRUE(bottom->AddDraw({0, 200000}, {0, 400000}, 10, 0, 0, 0, false));
    Site("Layer Types Visible=Top, Bottom\n");

    // Sets the visibility of the layers from the site entry and then asks the view for a window,
    // which the recording view keeps for the checks below.
    ZoomToVisibleLayerTypes(*m_table, kImport2581Section);
    EXPECT_EQ(top->Visibility, 1);
    EXPECT_EQ(bottom->Visibility, 1);
    EXPECT_EQ(inner->Visibility, 0);
    const TRct<int> a = top->GetExtents(true), b = bottom->GetExtents(true);
    TRct<int> u(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
    // The margin is a twentieth of the union's width and height, added on each side. Going by the
    // centre lines alone the union is 100000 by 400000, giving margins of 5000 and 20000. The test
    // works from GetExtents instead, so that whatever the draws add to the extents is included.
    const int dx = (u.x2 - u.x1) / 20, dy = (u.y2 - u.y1) / 20;
    ASSERT_EQ(m_view.windows.size(), 1u);
    EXPECT_EQ(m_view.windows[0].x1, u.x1 - dx);
    EXPECT_EQ(m_view.windows[0].y1, u.y1 - dy);
    EXPECT_EQ(m_view.windows[0].x2, u.x2 + dx);
    EXPECT_EQ(m_view.windows[0].y2, u.y2 + dy);

    // An empty entry hides everything and keeps the view.
    Site("Layer Types Visible=\n");
    ZoomToVisibleLayerTypes(*m_table, kImport2581Section);
    EXPECT_EQ(top->Visibility, 0);
    // Still one window: with nothing visible there are no extents to zoom to, so the view is not
    // called a second time.
    EXPECT_EQ(m_view.windows.size(), 1u);

    // Without a site file: the first layer with data.
    Options().folders.site.clear();
    // With no site folder the entry is absent, which is a different case from an empty entry: here
    // a layer is shown and the view is called again.
    ZoomToVisibleLayerTypes(*m_table, kImport2581Section);
    EXPECT_EQ(top->Visibility, 1);
    EXPECT_EQ(inner->Visibility, 0);
    EXPECT_EQ(m_view.windows.size(), 2u);
}

// ---- Stack-up layers from a domain --------------------------------------------------------------

// A domain layer of the reader: its use, side, polarity and properties as the reader sets them.
pxdb::CSingleLayer* AddDomainLayer(pxdb::CPcbDomain& d, const char* name, int use, int side, bool positive = true)
{
    pxdb::CSingleLayer* layer = d.CreateLayer(StringId(name));
    // Properties are addressed by number and looked up first. The ASSERT returns from the lambda
    // only, so an unknown number fails the test but the remaining properties are still set.
    auto set = [&](int number, pxdb::VARIABLE v) {
        const auto id = pxdb::PropIdOfNumber(number);
        ASSERT_TRUE(id);
        layer->Do(pxdb::DoAction::Set, *id, v);
    };
    set(106, pxdb::VARIABLE::Int(use));
    set(188, pxdb::VARIABLE::Int(side));
    set(91, pxdb::VARIABLE::Bool(positive));
    return layer;
}

// Two named drawing layers stand in the table before four domain layers arrive. Three of those
// become table layers at the top in domain order, and the old ones follow in their former order,
// so five layers are in use at the end.
TEST_F(Ipc2581Import, StackupLayersGoToTheTopAndUsedLayersMoveBelow)
{
    for (int i = 0; i < 2; ++i) {
        m_table->GetLayer(i)->SetLyrName(i ? "old2" : "old1");
        m_table->GetLayer(i)->SetType(LT_DRAWING, false);
    }
    // Context and properties outlive the domain, which only points at them.
    pxdb::CContext black(0);
    // A user property whose name is the colour entry and whose value is the colour as decimal
    // text; the mask layer's flash colour is expected to read back as 255.
    pxdb::CUserProp flash(StringId("^FlashColor"));
    flash.SetValue(StringId("255"));
    pxdb::CPropertyList maskProps;
    maskProps.AddProp(&flash);
    pxdb::CPcbDomain d(StringId("d"));
    // The domain's layers in the database's codes, as the reader makes them.
    pxdb::CSingleLayer* top = AddDomainLayer(d, "TOP", pxdb::LU_MIXED, pxdb::SURF_TOP);
    // A layer of unknown use and no side gets no place in the table: it is absent from the names
    // checked below, and the count of used layers is 5, not 6.
    AddDomainLayer(d, "BoardProfile", pxdb::LU_UNKNOWN, pxdb::SURF_NONE);
    // The side is left open on purpose; the layer's type has to come from the "BOT" in its name.
    pxdb::CSingleLayer* unknown = AddDomainLayer(d, "LAYER_BOT", pxdb::LU_MIXED, pxdb::SURF_NONE);
    pxdb::CSingleLayer* mask = AddDomainLayer(d, "SM", pxdb::LU_SOLDERMASK, pxdb::SURF_BOTTOM);
    pxdb::VARIABLE c = pxdb::VARIABLE::Object(&black);
    top->Do(pxdb::DoAction::Set, pxdb::PropId::Context, c);
    mask->SetUserPropList(&maskProps);

    // Filled by the call with the table index of each placed layer, looked up by the domain
    // layer's own number. LAYER_BOT lands at index 1 because the profile layer before it takes no
    // slot.
    std::vector<int> placed;
    ASSERT_TRUE(AddStackupLayers(*m_table, d, &placed)) << Ipc2581LogText();
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "TOP");
    EXPECT_STREQ(m_table->GetLayer(1)->GetName(), "LAYER_BOT");
    EXPECT_STREQ(m_table->GetLayer(2)->GetName(), "SM");
    EXPECT_STREQ(m_table->GetLayer(3)->GetName(), "old1");
    EXPECT_STREQ(m_table->GetLayer(4)->GetName(), "old2");
    EXPECT_EQ(UsedLayers(), 5);
    EXPECT_EQ(m_table->GetLayer(0)->Type, LT_TOP);
    // A signal layer of unknown side takes the side its name implies.
    EXPECT_EQ(m_table->GetLayer(1)->Type, LT_BOTTOM);
    EXPECT_EQ(m_table->GetLayer(2)->Type, LT_MASK_BOT);
    // Colour 0 is red; "^FlashColor" gives the flash colour, the draw colour stays the layer's.
    EXPECT_EQ(ColorFromIndex((int)m_table->GetLayer(0)->FlashColor), 0xFF0000u);
    EXPECT_EQ(ColorFromIndex((int)m_table->GetLayer(0)->DrawColor), 0xFF0000u);
    EXPECT_EQ(ColorFromIndex((int)m_table->GetLayer(2)->FlashColor), 255u);
    EXPECT_EQ(ColorFromIndex((int)m_table->GetLayer(2)->DrawColor), 128u);
    EXPECT_EQ(placed[(std::size_t)unknown->GetLayerNumber()], 1);
    // The mask layer lets go of the property list, and the top layer of the context below, so the
    // domain holds no pointers to the test's locals when it is destroyed.
    mask->SetUserPropList(nullptr);
    pxdb::VARIABLE noContext = pxdb::VARIABLE::Object(nullptr);
    top->Do(pxdb::DoAction::Set, pxdb::PropId::Context, noContext);
}

// The link runs through names. The table layer "TOP" carries a SpecRef property naming a
// requirement set, and the stack-up layer of the same name has to receive that set. Resolving
// twice must leave one reference, not two.
TEST_F(Ipc2581Import, SpecRefAttachesTheNamedSetToTheStackupLayerOnce)
{
    // The tree is built by hand, layer into group into stack-up, and the finished stack-up is
    // handed to the design. The design works on these same objects, so `layer` can be inspected
    // after the resolve.
    auto* stackup = new pxdb::CStackup("S", 0, 0, 0, pxdb::kMeasuredLaminate, "");
    auto* group = new pxdb::CStackupGroup("G", 0, 0, 0, "");
    auto* layer = new pxdb::CStackupLayer("TOP", 0, 0, 0, 1, "");
    group->layers.AddTail(layer);
    stackup->groups.AddTail(group);
    SetDesignStackup(stackup);
    // With `true` the set is created when the name is not known yet. The count of 1 at the end
    // shows that resolving found this set by name and did not make another.
    pxdb::CReqSet* reqSet = FindReqSet(StringId("SPEC_TOP"), true);
    m_table->GetLayer(0)->SetLyrName("TOP");
    m_table->GetLayer(0)->SetType(LT_TOP, false);
    DocumentDesignContext(*m_table).LayerProperties(0).AddProp(
        std::make_unique<CUserProp>(StringId("SpecRef"), StringId("SPEC_TOP")));
    ResolveSpecRefs(*m_table);
    // The second call meets a layer that already has the set and has to recognise it.
    ResolveSpecRefs(*m_table);
    ASSERT_EQ(layer->reqSets.GetCount(), 1);
    EXPECT_EQ(*layer->reqSets.GetFirst(), reqSet);
    EXPECT_EQ(DesignReqSets().GetCount(), 1);
}

// ---- The real files -----------------------------------------------------------------------------

TEST_F(Ipc2581Import, Testcase3OpensAsADesignWithItsStackupAndSets)
{
    IPC_CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    // The import names its design after the source and puts it in the same folder, so the source
    // is copied into the test's folder first and the shared test data stays untouched.
    const std::string source = m_folder / "testcase3-revc-full.xml";
    std::filesystem::copy_file(path, source);
    CImportOffspring importer(source, false);
    // The log may already hold errors, so the check compares the count before and after the import
    // instead of expecting zero.
    const long errors = GetLogErrorCount();
    ASSERT_TRUE(importer.Execute()) << Ipc2581LogText();
    // The pads' "^PADPROP" numbers are written as flags, not looked up as texts.
    EXPECT_EQ(GetLogErrorCount(), errors);
    EXPECT_EQ(m_host->opens, 1);
    // Execute goes through an intermediate design file, which must be gone once the design is
    // open.
    EXPECT_FALSE(std::filesystem::exists(importer.TempPath()));
    EXPECT_EQ(importer.StepName(), "test-3_r2.-17_4");
    EXPECT_EQ(GetDesignEnv().DesignName, m_folder / "testcase3-revc-full.prdx");
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_STREQ(StringPtr(DesignStackup()->name), "PRIMARY");
    EXPECT_EQ(DesignReqSets().GetCount(), 11);
    // Two layers that must exist whatever their position in the table, so the whole table is
    // searched and each flag collects its hits with `|=`.
    bool profile = false, phyNet = false;
    for (int i = 0; i < m_table->GetCount(); ++i) {
        const std::string name = m_table->GetLayer(i)->GetName();
        profile |= name == "BoardProfile";
        phyNet |= name == "IPC2581 PhyNet";
    }
    EXPECT_TRUE(profile);
    EXPECT_TRUE(phyNet);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_EQ(GetExternalNets()->Nets().size(), 261u);
    EXPECT_EQ(DesignNetList(*m_table).size(), 261u);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 42u);
    // The bill the reader gives is the design's, whole.
    std::string readBom;
    {
        // The source is parsed a second time, without the import, to get the reader's own bill as
        // the reference. The summary is taken as text before DeleteDomains, since the bill belongs
        // to the domain that goes there.
        TList<pxdb::CPcbDomain*> domains;
        ASSERT_TRUE(ParseOffspringFile(domains, source.c_str(), "test-3_r2.-17_4", false, false, nullptr));
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        ASSERT_NE(domain, nullptr);
        auto bom = domain->GetFirstBom();
        // Both the position and the pointer stored at it are checked before the bill is used.
        ASSERT_TRUE(bom && *bom);
        readBom = BomSummary(**bom);
        DeleteDomains(domains);
    }
    ASSERT_NE(m_table->GetBom(), nullptr) << Ipc2581LogText();
    EXPECT_STREQ(StringPtr(m_table->GetBom()->GetName()), "BOM_test-3_r2.-17_4");
    EXPECT_NE(readBom.find("\n  refdes "), std::string::npos) << readBom;
    // The file's designators carry their package (a revision C file, read by the B1 rules).
    EXPECT_NE(readBom.find("\n  refdes J1 package=ELECTROMECH populate=1 layer=TOP\n"), std::string::npos) << readBom;
    EXPECT_NE(readBom.find("\n  char "), std::string::npos) << readBom;
    EXPECT_EQ(BomSummary(*m_table->GetBom()), readBom);
    // What the importer took from the reader went to the design.
    EXPECT_EQ(importer.ImportedStackup(), nullptr);
    EXPECT_TRUE(importer.ImportedReqSets().empty());

    // Saved and opened again, the design keeps its stack-up and requirement sets.
    const std::string saved = m_folder / "saved.prdx";
    {
        CDesignFileContext ctx(m_table);
        ASSERT_TRUE(SaveDesignFile(ctx, saved)) << Ipc2581LogText();
    }
    // The stack-up in memory is dropped before the reopen. Otherwise the checks below could pass
    // on the imported one without the file having kept anything.
    ResetDesignStackup();
    // Opened as a design of its own, not over the imported one (its external nets go with it).
    DeleteExternalNets();
    m_table->Reset(0);
    m_table->InitAllLayers(false);
    ASSERT_TRUE(m_host->OpenDesignFile(saved)) << Ipc2581LogText();
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_STREQ(StringPtr(DesignStackup()->name), "PRIMARY");
    EXPECT_EQ(DesignReqSets().GetCount(), 11);
    EXPECT_EQ(DesignNetList(*m_table).size(), 261u);
    EXPECT_EQ(m_table->GetPartBlocks().size(), 42u);
    ASSERT_NE(m_table->GetBom(), nullptr) << Ipc2581LogText();
    EXPECT_EQ(BomSummary(*m_table->GetBom()), readBom);
}

// The bill of an opened board, saved and opened again, written by the IPC-2581 writer and read
// back: the same items, designators, populate flags and characteristics.
TEST_F(Ipc2581Import, Testcase3BillComesBackFromTheWriter)
{
    IPC_CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    const std::string source = m_folder / "testcase3-revc-full.xml";
    std::filesystem::copy_file(path, source);
    CImportOffspring importer(source, false);
    ASSERT_TRUE(importer.Execute()) << Ipc2581LogText();
    ASSERT_NE(m_table->GetBom(), nullptr) << Ipc2581LogText();
    // The bill is compared as a text summary, which outlives the table reset, the reopen and every
    // domain parsed below.
    const std::string opened = BomSummary(*m_table->GetBom());
    const std::string saved = m_folder / "saved-for-export.prdx";
    {
        CDesignFileContext ctx(m_table);
        ASSERT_TRUE(SaveDesignFile(ctx, saved)) << Ipc2581LogText();
    }
    ResetDesignStackup();
    DeleteExternalNets();
    m_table->Reset(0);
    m_table->InitAllLayers(false);
    ASSERT_TRUE(m_host->OpenDesignFile(saved)) << Ipc2581LogText();
    ASSERT_NE(m_table->GetBom(), nullptr) << Ipc2581LogText();
    // Saving and reopening must not change the bill. This is an ASSERT because the comparisons
    // after the export would mean nothing if the starting point already differed.
    ASSERT_EQ(BomSummary(*m_table->GetBom()), opened);

    // Revision A has neither package nor layer on a designator (its package is the item's): it
    // loses the designators' sides and packages by design; the other revisions carry the whole bill.
    const std::string withoutSides = std::regex_replace(
        std::regex_replace(opened, std::regex(" package=[^ ]* populate="), " package= populate="),
        std::regex(" layer=[^\n]*"), " layer=");
    // Shows that the patterns matched something. If the summary's wording changed, they would
    // quietly do nothing and the text expected for revision A would equal the full bill.
    ASSERT_NE(withoutSides, opened);
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        SCOPED_TRACE(testing::Message() << "revision " << revision);
        CIpc2581Options options;
        options.metric = true;
        options.revision = revision;
        options.functionMode = IPC2581_MODE_FULL;
        options.functionLevel = 1;
        // Every section is switched on, so the bill is not left out by an export option.
        options.sections.fill(true);
        const std::string written = m_folder / ("written" + std::to_string(revision) + ".xml");
        COffspringExporter(options).Run(written, false, false);
        std::string text;
        {
            // Read within a block, so the stream is closed before the reader opens the same file.
            std::ifstream in(written, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::size_t at = text.find("<Step name=\"");
        ASSERT_NE(at, std::string::npos);
        // The searched text `<Step name="` is 12 characters long, so the name starts at `at + 12`
        // and runs to the next quote. With `at` at 100 and the name pcb, it starts at 112, the
        // closing quote is at 115 and the length is 115 - 100 - 12 = 3.
        const std::string step = text.substr(at + 12, text.find('"', at + 12) - at - 12);
        TList<pxdb::CPcbDomain*> domains;
        ASSERT_TRUE(ParseOffspringFile(domains, written.c_str(), step.c_str(), false, false, nullptr));
        pxdb::CPcbDomain* domain = domains.GetCount() ? *domains.GetFirst() : nullptr;
        ASSERT_NE(domain, nullptr);
        auto bom = domain->GetFirstBom();
        ASSERT_TRUE(bom && *bom);
        // Taken as text before the domains are deleted, for the same reason as in the test above.
        const std::string readBack = BomSummary(**bom);
        DeleteDomains(domains);
        EXPECT_EQ(readBack, revision == IPC2581_REV_A ? withoutSides : opened);
    }
}

// The design file an import writes, its lines without the writing time; the file is removed.
std::string Ipc2581WrittenDesign(const std::string& source)
{
    // The design's identifiers come from the clock: both writes start at one tick.
    CFixedClock clock(CFixedClock::MakeTime(2026, 5, 4, 12, 34, 56), 4096);
    // The clock is a local object registered by pointer, so the registration has to be withdrawn
    // before the function returns.
    SetClock(&clock);
    std::string out;
    CImportOffspring importer(source, false);
    // Import alone is called, not Execute: it leaves the written design at TempPath, where it can
    // be read. On failure the result stays empty, which the caller checks for.
    if (importer.Import()) {
        std::ifstream in(importer.TempPath(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (line.find("Created") == std::string::npos)
                out += line + "\n";
    }
    // Removing a file that was never written is not an error, so this line also serves the failed
    // import.
    std::filesystem::remove(importer.TempPath());
    SetClock(nullptr);
    return out;
}

TEST_F(Ipc2581Import, TwoImportsAfterAResetWriteTheSameDesign)
{
    IPC_CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    // Both runs start from a reset session. Anything counted or cached during the first import
    // would otherwise carry over into the second and show up as a difference.
    ResetSession();
    const std::string first = Ipc2581WrittenDesign(path);
    ASSERT_FALSE(first.empty()) << Ipc2581LogText();
    ResetSession();
    const std::string second = Ipc2581WrittenDesign(path);
    // Finds the first position where the texts differ, or the end of the shorter one. The message
    // then shows up to 160 characters from the start of that line in each text. On the first line
    // rfind gives npos, and npos + 1 wraps to 0, the start of the text.
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    // Compared inside EXPECT_TRUE, so a failure prints the two short excerpts and not both whole
    // design files.
    EXPECT_TRUE(first == second) << "first difference: " << first.substr(first.rfind('\n', at) + 1, 160) << " / "
                                 << second.substr(second.rfind('\n', at) + 1, 160);
}

// Writes a small file with one layer per row and checks what each becomes once the design is open:
// its type, its function code and its side code. Different words can lead to one result: INTERNAL
// and INNER both give side 3, while LEGEND and SILKSCREEN keep separate codes, 17 and 41, but both
// become silk screen types.
TEST_F(Ipc2581Import, LayersOpenWithTheTypeFunctionAndSideTheFileGivesThem)
{
    // Bottom layers first: the side decides, not the order.
    const struct {
        const char* name;
        const char* function;
        const char* side;
        int type, code, sideCode;
    } cases[] = {
        {"BOT", "CONDUCTOR", "BOTTOM", LT_BOTTOM, 14, 2},
        {"TOP", "CONDUCTOR", "TOP", LT_TOP, 14, 1},
        {"IN1", "CONDUCTOR", "INTERNAL", LT_INNER, 14, 3},
        {"IN2", "SIGNAL", "INNER", LT_INNER, 39, 3},
        {"GND", "PLANE", "INTERNAL", LT_INNER, 19, 3},
        {"SMB", "SOLDERMASK", "BOTTOM", LT_MASK_BOT, 22, 2},
        {"SMT", "SOLDERMASK", "TOP", LT_MASK_TOP, 22, 1},
        {"SSB", "SILKSCREEN", "BOTTOM", LT_SILK_BOT, 41, 2},
        {"SST", "LEGEND", "TOP", LT_SILK_TOP, 17, 1},
        {"PMB", "PASTEMASK", "BOTTOM", LT_PASTE_BOT, 18, 2},
        {"PMT", "PASTEMASK", "TOP", LT_PASTE_TOP, 18, 1},
        {"SPT", "SOLDERPASTE", "TOP", LT_PASTE_TOP, 10, 1},
        {"DRL", "DRILL", "ALL", LT_NC, 15, 5},
        {"RT", "ROUT", "BOTH", LT_NC, 20, 4},
        {"CTOP", "COMPONENT_TOP", "TOP", LT_DRAWING, 33, 1},
        {"DOC", "DOCUMENT", "NONE", LT_UNDEFINED, 42, 6},
        {"ASSY", "ASSEMBLY", "TOP", LT_UNDEFINED, 24, 1},
        {"VC", "V_CUT", "NOTAPPLICABLE", LT_VSCORE, 21, 6},
    };
    std::string layers, features;
    for (const auto& c : cases) {
        layers += std::string("<Layer name=\"") + c.name + "\" layerFunction=\"" + c.function + "\" side=\"" + c.side +
            "\" polarity=\"POSITIVE\"/>";
        // Each layer gets one line of its own, so none of them reaches the import empty.
        features += std::string("<LayerFeature layerRef=\"") + c.name +
            "\"><Set><Features><Line startX=\"0\" startY=\"0\" endX=\"1\" endY=\"0\"><LineDesc lineEnd=\"ROUND\" "
            "lineWidth=\"0.1\"/></Line></Features></Set></LayerFeature>";
    }
    const std::string file = Write("layers.xml", "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\"><Content/><Ecad>"
                                                 "<CadHeader units=\"MILLIMETER\"/><CadData>" +
                                                     layers + "<Step name=\"pcb\">" + features +
                                                     "</Step></CadData></Ecad></IPC-2581>\n");
    // The return value alone does not tell that a design was opened: the macro call also returns
    // true for an empty file name. The separate flag does.
    bool opened = false;
    ASSERT_TRUE(ImportIpc2581FromMacro(file, "pcb", &opened));
    ASSERT_TRUE(opened) << Ipc2581LogText();
    for (const auto& c : cases) {
        CLayer* layer = nullptr;
        // Layers are found by name, because the import need not keep the file's order; the search
        // stops at the first match.
        for (int i = 0; i < m_table->GetCount() && !layer; ++i)
            if (std::string(m_table->GetLayer(i)->GetName()) == c.name)
                layer = m_table->GetLayer(i);
        ASSERT_NE(layer, nullptr) << c.name;
        EXPECT_EQ(layer->Type, c.type) << c.name;
        EXPECT_EQ(layer->Function, c.code) << c.name;
        EXPECT_EQ(layer->Side, c.sideCode) << c.name;
        // The program names them as the file's words (of one code, the first).
        EXPECT_EQ(ParseLayerFunction(CLayerFunctionName(layer->Function)), c.code) << c.name;
        EXPECT_EQ(ParseLayerSide(LayerSideName(layer->Side)), c.sideCode) << c.name;
    }
}

TEST_F(Ipc2581Import, Testcase3LayersOpenAsTopBottomAndInnerCopper)
{
    IPC_CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    bool opened = false;
    // An empty step name leaves the choice of the step to the import.
    ASSERT_TRUE(ImportIpc2581FromMacro(path, "", &opened));
    ASSERT_TRUE(opened) << Ipc2581LogText();
    std::map<std::string, const CLayer*> byName;
    for (int i = 0; i < m_table->GetCount(); ++i)
        byName[m_table->GetLayer(i)->GetName()] = m_table->GetLayer(i);
    const struct {
        const char* name;
        int type;
        const char* function;
        const char* side;
    } cases[] = {
        {"TOP", LT_TOP, "CONDUCTOR", "TOP"},           {"BOTTOM", LT_BOTTOM, "CONDUCTOR", "BOTTOM"},
        {"GND", LT_INNER, "PLANE", "INTERNAL"},        {"DRILL_1-6", LT_NC, "DRILL", "ALL"},
        {"fab", LT_UNDEFINED, "DOCUMENT", "NONE"},     {"DIELECTRIC_INDEX_2", LT_UNDEFINED, "DIELPREG", "INTERNAL"},
    };
    for (const auto& c : cases) {
        // Checked before the subscript below, because operator[] on a map would insert a null
        // pointer for an unknown name and the next line would follow it.
        ASSERT_TRUE(byName.count(c.name)) << c.name;
        const CLayer* l = byName[c.name];
        EXPECT_EQ(l->Type, c.type) << c.name;
        EXPECT_STREQ(CLayerFunctionName(l->Function), c.function) << c.name;
        EXPECT_STREQ(LayerSideName(l->Side), c.side) << c.name;
    }
}

TEST_F(Ipc2581Import, AKicadQfnPartWithADictionaryContourPadOpens)
{
    // The exposed pad a dictionary contour, the silk screen's markings nested and by reference:
    // the write used to read the reader's freed shapes.
    const std::string file = std::string(PRADELIX_TEST_DATA) + "/ipc2581/kicad8_qfn.xml";
    // Taken before the import, so that only errors logged by this file count.
    const long errors = GetLogErrorCount();
    bool opened = false;
    ASSERT_TRUE(ImportIpc2581FromMacro(file, "qfn", &opened));
    ASSERT_TRUE(opened) << Ipc2581LogText();
    EXPECT_EQ(GetLogErrorCount(), errors) << Ipc2581LogText();
    EXPECT_EQ(m_table->GetPartBlocks().size(), 1u);
    std::set<std::string> names;
    for (int i = 0; i < m_table->GetCount(); ++i)
        names.insert(m_table->GetLayer(i)->GetName());
    // A std::set holds a name once at most, so this count is 1 for a layer that exists and 0
    // otherwise.
    for (const char* layer : {"F.Cu", "B.Cu", "F.SilkS", "drill"})
        EXPECT_EQ(names.count(layer), 1u) << layer;
}

TEST_F(Ipc2581Import, Testcase11OpensWithPartsOnFiveLayersAndItsNets)
{
    IPC_CASE_OR_SKIP(path, "testcase11-rdgflx-revc-full.xml");
    const std::string source = m_folder / "testcase11.xml";
    std::filesystem::copy_file(path, source);
    CImportOffspring importer(source, false);
    ASSERT_TRUE(importer.Execute()) << Ipc2581LogText();
    EXPECT_EQ(m_host->opens, 1);
    std::set<std::string> names;
    for (int i = 0; i < m_table->GetCount(); ++i)
        names.insert(m_table->GetLayer(i)->GetName());
    // The flex layers, the rigid board's layers and the two layers the import adds itself, the
    // profile and the physical nets, all have to arrive in one design.
    for (const char* layer : {"TOP", "INT_1", "INT_4", "FLEX_1", "FLEX_2", "BoardProfile", "IPC2581 PhyNet"})
        EXPECT_EQ(names.count(layer), 1u) << layer;
    EXPECT_EQ(m_table->GetPartBlocks().size(), 78u);
    ASSERT_NE(GetExternalNets(), nullptr);
    EXPECT_EQ(GetExternalNets()->Nets().size(), 116u);
}

// A panel of 10 x 8 inches repeating a board of 2 x 1.
const std::string kPanelOfBoards =
    "<?xml version=\"1.0\"?>\n<IPC-2581 revision=\"C\"><Content/><Ecad><CadHeader units=\"INCH\"/><CadData>"
    "<Step name=\"pcb\"><Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"2\" y=\"0\"/>"
    "<PolyStepSegment x=\"2\" y=\"1\"/><PolyStepSegment x=\"0\" y=\"1\"/></Polygon></Profile></Step>"
    "<Step name=\"pnl\"><Profile><Polygon><PolyBegin x=\"0\" y=\"0\"/><PolyStepSegment x=\"10\" y=\"0\"/>"
    "<PolyStepSegment x=\"10\" y=\"8\"/><PolyStepSegment x=\"0\" y=\"8\"/></Polygon></Profile>"
    "<StepRepeat stepRef=\"pcb\" x=\"1\" y=\"1\" nx=\"2\" ny=\"3\" dx=\"3\" dy=\"2\" angle=\"0\" "
    "mirror=\"false\"/></Step></CadData></Ecad></IPC-2581>\n";

// Reads the size through the panel's written form instead of its fields, so the test sees what a
// saved design would hold. The result runs from the tab before "Size" up to the line end, and is
// empty without a panel record or without a size line.
std::string PanelSizeLine(const CLayerTable& table)
{
    const CPanelData* panel = GetPanelData(table);
    if (!panel)
        return {};
    std::string record;
    panel->Write(record);
    const std::size_t at = record.find("\tSize\t");
    return at == std::string::npos ? std::string() : record.substr(at, record.find('\n', at) - at);
}

// Builds the line as the panel record writes it: lower-case hexadecimal without a prefix. std::hex
// stays set on the stream, so it applies to both numbers: 45720000 and 58420000 give "2b9a1c0,
// 37b6b20".
std::string HexSizeLine(long long w, long long h)
{
    std::ostringstream text;
    text << "\tSize\t" << std::hex << w << ", " << h;
    return text.str();
}

// The panel's size must follow from the layers' extents after the import, in memory and in the
// saved file.
TEST_F(Ipc2581Import, AnImportedPanelTakesTheSizeOfItsLayers)
{
    const std::string file = Write("panel.xml", kPanelOfBoards);
    bool opened = false;
    ASSERT_TRUE(ImportIpc2581FromMacro(file, "pnl", &opened));
    ASSERT_TRUE(opened) << Ipc2581LogText();
    ASSERT_TRUE(DesignHasPanelInstances(*m_table));
    const TRct<int> e = m_table->GetExtents(true);
    // The profile's outline is at least the panel's 10 x 8 inches.
    EXPECT_GE(e.x2 - e.x1, 25400000);
    EXPECT_GE(e.y2 - e.y1, 20320000);
    EXPECT_EQ(PanelSizeLine(*m_table), HexSizeLine(e.x2 - e.x1, e.y2 - e.y1));
    // The size must not be the pair that the next test puts into a record by hand.
    EXPECT_NE(PanelSizeLine(*m_table), "\tSize\t2b9a1c0, 37b6b20");
    // Saved, the design keeps the size.
    const std::string saved = m_folder / "panel.prdx";
    {
        CDesignFileContext ctx(m_table);
        ASSERT_TRUE(SaveDesignFile(ctx, saved)) << Ipc2581LogText();
    }
    // The saved design is searched as plain text for the same size line, so the check does not
    // depend on the native reader.
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(HexSizeLine(e.x2 - e.x1, e.y2 - e.y1)), std::string::npos);
}

// The counterpart of the test above: UpdateImportedPanelSize may act only where the design places
// panel images. It returns false and writes nothing, first without a panel record and then with a
// record but no images.
TEST_F(Ipc2581Import, ABoardOrAPanelRecordWithoutPanelImagesKeepsItsSize)
{
    const std::string file = Write("panel.xml", kPanelOfBoards);
    // The file is the same, but the board step is opened instead of the panel, so the design has
    // no panel instances.
    ASSERT_TRUE(ImportIpc2581FromMacro(file, "pcb"));
    EXPECT_FALSE(DesignHasPanelInstances(*m_table));
    EXPECT_FALSE(UpdateImportedPanelSize(*m_table));
    EXPECT_EQ(PanelSizeLine(*m_table), "");
    // A record read from a file whose work layer places no panel image stays as it was.
    CPanelData& record = SetPanelData(*m_table, std::make_unique<CPanelData>());
    // Fixed values that do not match the small board's extents, so an unwanted update would show
    // in the size line.
    record.sizeX = 0x2b9a1c0;
    record.sizeY = 0x37b6b20;
    EXPECT_FALSE(UpdateImportedPanelSize(*m_table));
    EXPECT_EQ(PanelSizeLine(*m_table), "\tSize\t2b9a1c0, 37b6b20");
}

// The same file goes through the generic reader interface instead of the importer. Sniff has to
// recognise it, and Read has to bring the stack-up and the requirement sets along with the layers.
TEST_F(Ipc2581Import, Testcase3OpensThroughTheOpenChainsReader)
{
    IPC_CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    auto reader = MakeIpc2581FormatReader();
    FileProbe probe;
    // Only the path is filled in; the reader gets nothing else about the file from this test.
    probe.path = path;
    EXPECT_EQ(reader->Sniff(probe), SniffResult::Sure);
    ASSERT_TRUE(reader->Read(probe, *m_table)) << Ipc2581LogText();
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_STREQ(StringPtr(DesignStackup()->name), "PRIMARY");
    EXPECT_EQ(DesignReqSets().GetCount(), 11);
    FileProbe other;
    // Well-formed XML with another root element: the XML header alone must not be enough to claim
    // a file.
    other.path = Write("plain.xml", "<?xml version=\"1.0\"?>\n<Other/>\n");
    EXPECT_EQ(reader->Sniff(other), SniffResult::No);
}

// The stack-up import fills an empty table with one layer per stack-up entry, from the top mask at
// index 0 to the bottom mask at index 14, which makes 15 layers in use.
TEST_F(Ipc2581Import, StackupOfTestcase9IntoAnEmptyDesign)
{
    IPC_CASE_OR_SKIP(path, "testcase9-revc-stackup.xml");
    ASSERT_TRUE(ImportIpc2581Stackup(&path)) << Ipc2581LogText();
    EXPECT_EQ(UsedLayers(), 15);
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_STREQ(StringPtr(DesignStackup()->name), "PRIMARY");
    EXPECT_EQ(DesignStackup()->thickness, 171660);
    EXPECT_EQ(DesignReqSets().GetCount(), 15);
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "SOLDERMASK_TOP");
    EXPECT_EQ(m_table->GetLayer(0)->Type, LT_MASK_TOP);
    EXPECT_EQ(m_table->GetLayer(2)->Type, LT_TOP);
    EXPECT_EQ(m_table->GetLayer(12)->Type, LT_BOTTOM);
    // Each layer's type, function and side as the file gives them (its paste layers are
    // SOLDERPASTE).
    const struct {
        int index, type, function, side;
    } cases[] = {{1, LT_PASTE_TOP, 10, 1}, {2, LT_TOP, 14, 1},       {3, LT_UNDEFINED, 7, 3}, {4, LT_INNER, 14, 3},
                 {6, LT_INNER, 19, 3},     {12, LT_BOTTOM, 14, 2},   {13, LT_PASTE_BOT, 10, 2},
                 {14, LT_MASK_BOT, 22, 2}};
    for (const auto& c : cases) {
        const CLayer* l = m_table->GetLayer(c.index);
        EXPECT_EQ(l->Type, c.type) << l->GetName();
        EXPECT_EQ(l->Function, c.function) << l->GetName();
        EXPECT_EQ(l->Side, c.side) << l->GetName();
    }
}

// A refused import must leave the design as it was. Each part it could have changed is checked:
// the stack-up, the requirement sets and the layers.
TEST_F(Ipc2581Import, AFullTableRefusesTheStackupAndChangesNothing)
{
    IPC_CASE_OR_SKIP(path, "testcase9-revc-stackup.xml");
    m_table->Grow(kMaxLayerCount);
    ASSERT_EQ(m_table->GetCount(), kMaxLayerCount);
    // Growing the table is not enough, since unused slots could still take the new layers. Naming
    // and typing each one makes all of them count as used.
    for (int i = 0; i < m_table->GetCount(); ++i) {
        m_table->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
        m_table->GetLayer(i)->SetType(LT_DRAWING, false);
    }
    auto* before = new pxdb::CStackup("BEFORE", 5, 0, 0, pxdb::kMeasuredLaminate, "");
    SetDesignStackup(before);
    EXPECT_FALSE(ImportIpc2581Stackup(&path));
    // Compares the pointers, not the contents: the design must still hold the very object set
    // above.
    EXPECT_EQ(DesignStackup(), before);
    EXPECT_EQ(DesignReqSets().GetCount(), 0);
    EXPECT_STREQ(m_table->GetLayer(0)->GetName(), "L0");
    const std::string log = Ipc2581LogText();
    EXPECT_NE(log.find("Not enough room in layer table."), std::string::npos) << log;
    // The headless port records message boxes instead of showing them. The user gets a short text
    // there, while the actual reason stands in the log.
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().request.text, "Import Stackup Failed.\nSee Log for more information.");
}

TEST_F(Ipc2581Import, SpecsOfTestcase9IntoAList)
{
    IPC_CASE_OR_SKIP(path, "testcase9-revc-stackup.xml");
    // The sets go into the caller's list and not into the design, so this test has to delete them
    // itself.
    TList<pxdb::CReqSet*> sets;
    ASSERT_TRUE(ImportIpc2581Specs(sets, &path)) << Ipc2581LogText();
    EXPECT_EQ(sets.GetCount(), 15);
    for (auto it = sets.GetFirst(); it; ++it)
        delete *it;
}

// ---- The commands' dialogs ----------------------------------------------------------------------

TEST_F(Ipc2581Import, CancelledFileDialogIsTrueCancelledOptionsFalse)
{
    // An empty answer plays the user cancelling the file dialog. That counts as a normal end: the
    // command returns true and the options dialog is not shown.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    int shown = 0;
    EXPECT_TRUE(ImportIpc2581(
        nullptr, [&](CImportEdaDialogModel&) { return ++shown, true; }, nullptr));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(m_host->opens, 0);

    const std::string file = Write("f.xml", kBoardAndPanel);
    HeadlessUiPort().PushFileAnswer(file);
    // Leaving the options dialog with false makes the command return false, and nothing is opened
    // even though the file was chosen and Assign succeeded.
    EXPECT_FALSE(ImportIpc2581(
        nullptr,
        [&](CImportEdaDialogModel& d) {
            ++shown;
            EXPECT_EQ(d.Title(), "Import IPC-2581");
            EXPECT_EQ(d.Section(), "IPC-2581");
            EXPECT_TRUE(d.Assign());
            return false;
        },
        nullptr));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_host->opens, 0);
}

// With the option set, the third argument, a question about the Shift key, decides whether the
// dialog appears.
TEST_F(Ipc2581Import, ShiftOnlyOptionShowsTheDialogOnlyWithShift)
{
    ProfilePutInt("IPC-2581", "ImportOptionsShiftKeyOnly", 1);
    const std::string file = Write("f.xml", "not an IPC-2581 file");
    int shown = 0;
    auto show = [&](CImportEdaDialogModel&) { return ++shown, false; };
    // The result is true although the file cannot be imported: without the dialog nobody
    // cancelled, and the return value does not report the import's failure.
    EXPECT_TRUE(ImportIpc2581(&file, show, [] { return false; }));
    EXPECT_EQ(shown, 0);
    // Now the dialog is shown and `show` answers false, so the command ends as cancelled. The
    // counter goes from 0 to 1.
    EXPECT_FALSE(ImportIpc2581(&file, show, [] { return true; }));
    EXPECT_EQ(shown, 1);
}

// The bill callback lives only while the IPC-2581 import writes its design: a design written later
// (another format's import) carries no bill section, however the import ended.
TEST_F(Ipc2581Import, TheBillCallbackEndsWithTheImport)
{
    pxdb::CPcbDomain domain;
    // The domain does have a bill, so if the callback were still registered, the design written
    // below would contain the bill section.
    domain.AddBom(new pxdb::CBom(StringId("b")));
    const std::string later = m_folder / "later.prdx";
    // Writes the domain as a later import would and looks for the embedded section in the file.
    // EXPECT is used inside because ASSERT needs a function that returns nothing, and this one
    // returns bool.
    const auto laterHasBill = [&] {
        EXPECT_TRUE(EmitBXD(&domain, later.c_str(), nullptr));
        std::ifstream in(later, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find("$EmbeddedXML") != std::string::npos;
    };
    const std::string file = std::string(PRADELIX_TEST_DATA) + "/ipc2581/kicad8_qfn.xml";
    bool opened = false;
    ASSERT_TRUE(ImportIpc2581FromMacro(file, "qfn", &opened));
    ASSERT_TRUE(opened) << Ipc2581LogText();
    EXPECT_FALSE(laterHasBill());
    // The second way out: the file breaks off in malformed markup, so the import fails. The
    // callback must be gone on this path too.
    CImportOffspring failing(Write("bad.xml", "<IPC-2581 revision=\"C\"><<<"), false);
    EXPECT_FALSE(failing.Execute());
    EXPECT_FALSE(laterHasBill());
}

// The failure has to end in the log with its closing line, and the host must not have been asked
// to open a half-written design.
TEST_F(Ipc2581Import, AFailedImportLogsImportFailedAndOpensNothing)
{
    const std::string file = Write("bad.xml", "<IPC-2581 revision=\"C\"><<<");
    CImportOffspring importer(file, false);
    EXPECT_FALSE(importer.Execute());
    EXPECT_EQ(m_host->opens, 0);
    const auto log = LogEntries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "Import Failed.");
    // An empty file name is no error for the macro command: it returns true.
    EXPECT_TRUE(ImportIpc2581FromMacro(""));
}

}  // namespace
