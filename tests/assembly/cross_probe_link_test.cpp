// The cross-probe link run against a fake CAD side on a fixed clock: the command on and off with
// its poll and timer, the map made or asked for first, the probes sent for parts, pins, items and
// windows, the CAD side's probes acted on, and the environment reset stopping the poll.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/CrossProbeLayerMapDialog.h"
#include "assembly/parts/CrossProbeLink.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

const std::string kLinkLibrary = "$FootPrintLibrary\n" + assemblytest::TwoPadFootprintSection("3", "R2") + "$End\n";

// The CAD side: it takes each request of a query in the view's wait and answers it, or not.
struct FakeCadView final : ICrossProbeView {
    TRct<int> CurrentWindow() override { return current; }
    void SetViewWindow(const TRct<int>& w) override
    {
        windows.push_back(w);
        linkOnWhenZoomed.push_back(GetDesignEnv().CrossProbe.Enabled);
    }
    int HighlightPart(const std::string& refDes) override
    {
        parts.push_back(refDes);
        return refDes == "U7" ? 7 : -1;
    }
    int HighlightNet(const std::string& net) override
    {
        nets.push_back(net);
        return -1;
    }
    void ReleaseHighlight(int slot) override { released.push_back(slot); }
    void Wait(int ms) override
    {
        ++waits;
        if (onWait)
            onWait();
        clock->AdvanceMs(static_cast<uint64_t>(ms));
    }
    CFixedClock* clock = nullptr;
    std::function<void()> onWait;
    TRct<int> current{0, 0, 100, 100};
    std::vector<TRct<int>> windows;
    std::vector<bool> linkOnWhenZoomed;
    std::vector<std::string> parts, nets;
    std::vector<int> released;
    int waits = 0;
};

struct FakeWindow final : ICrossProbeWindow {
    void StartPollTimer() override { ++starts; }
    void StopPollTimer() override { ++stops; }
    bool RunLayerMapDialog(CLayerTable&) override
    {
        ++dialogs;
        return dialogAnswer;
    }
    int starts = 0, stops = 0, dialogs = 0;
    bool dialogAnswer = false;
};

class CrossProbeLinkTest : public assemblytest::PartDesignTest {
protected:
    CrossProbeLinkTest() : PartDesignTest("cross_probe_link", {.catalog = false, .designApertures = true}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        SetClock(&m_clock);
        m_view.clock = &m_clock;
        SetCrossProbeView(&m_view);
        SetCrossProbeWindow(&m_window);
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRectangle, 4000, 4000, 0, 0));
        TypeLayers({LT_TOP, LT_BOTTOM});
        m_layers[0]->LyrName = "TOP";
        m_layers[1]->LyrName = "BOTTOM";
        ReadLibrary(kLinkLibrary);
    }
    void TearDown() override
    {
        CrossProbeEnvironmentReset();
        SetCrossProbeWindow(nullptr);
        SetCrossProbeView(nullptr);
        SetClock(nullptr);
        PartDesignTest::TearDown();
    }
    CPartBlock* Part(const char* name, const TPt<int>& at)
    {
        CDbItem* one = Flash(0, TPt<int>(at.x - 6000, at.y), 10);
        CDbItem* two = Flash(0, TPt<int>(at.x + 6000, at.y), 10);
        auto part = std::make_unique<CPartBlock>(m_table.get());
        part->Id = TakeNextPartId();
        part->FootPrintId = 3;
        part->DeviceId = 5;
        part->Top = true;
        part->RefDes = name;
        part->Location = at;
        std::vector<tagPARTPIN> pins(2);
        BindPinSlotAs(pins[0], *one, PIN_SLOT_TOP, part->Id);
        BindPinSlotAs(pins[1], *two, PIN_SLOT_TOP, part->Id);
        part->SetPins(pins);
        m_pads = {one, two};
        return Keep(std::move(part));
    }
    void MapTop()
    {
        DesignCrossProbeMap() = {{static_cast<uint32_t>(m_layers[0]->ID), false, {"ETCH/TOP", "PIN/TOP"}}};
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Request() const { return Read(CrossProbeExchange().RequestPath()); }
    static bool LogHas(const std::string& text)
    {
        for (const auto& e : LogEntries())
            if (e.text == text)
                return true;
        return false;
    }
    // The CAD side answers the query in the file with the reply, then takes the request.
    void AnswerQueriesWith(const std::string& reply)
    {
        m_view.onWait = [reply] {
            Write(CrossProbeExchange().ReplyPath(), reply);
            std::remove(CrossProbeExchange().RequestPath().c_str());
        };
    }

    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    FakeCadView m_view;
    FakeWindow m_window;
    std::vector<CDbItem*> m_pads;  // the last part's
};

TEST_F(CrossProbeLinkTest, TheCommandSwitchesTheLinkAndItsPoll)
{
    MapTop();
    Write(CrossProbeExchange().ReplyPath(), "stale\n");
    CrossProbeToggle(*m_table);
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-Probing: On"));
    EXPECT_EQ(Request(), "\"!\" \"SendOnZoom\" \"Yes\"\n\"!\" \"StrictLayerControl\" \"No\"\n");
    EXPECT_FALSE(CrossProbeExchange().ReadReply());  // a stale probe is not acted on
    EXPECT_TRUE(CrossProbeLinkPoll().Running());
    EXPECT_EQ(m_window.starts, 1);
    CrossProbeToggle(*m_table);
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-Probing: Off"));
    EXPECT_FALSE(CrossProbeLinkPoll().Running());
    EXPECT_EQ(m_window.stops, 1);
}

TEST_F(CrossProbeLinkTest, AnEmptyMapIsAskedForFirst)
{
    // Nobody answers: the automatic map has no names, the box asks, Cancel leaves the link off.
    HeadlessUiPort().PushAnswer(IdCancel);
    CrossProbeToggle(*m_table);
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Allegro system not responding."));
    EXPECT_FALSE(LogHas("Cross-Probing: Off"));
    EXPECT_EQ(m_window.starts, 0);
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Please map layers before cross-probing.");
    EXPECT_EQ(DesignCrossProbeMap().size(), 2u);  // one entry without names per layer in use
    // OK opens the map dialog; its Cancel leaves the link off too.
    DesignCrossProbeMap().clear();
    HeadlessUiPort().PushAnswer(IdOk);
    CrossProbeToggle(*m_table);
    EXPECT_EQ(m_window.dialogs, 1);
    EXPECT_FALSE(CrossProbeActive());
    // Its OK switches the link on, with the warning about the empty map.
    DesignCrossProbeMap().clear();
    HeadlessUiPort().PushAnswer(IdOk);
    m_window.dialogAnswer = true;
    CrossProbeToggle(*m_table);
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-probe layer map is empty. Layer visibility will not be synchronized."));
}

TEST_F(CrossProbeLinkTest, TheFilmRecordsMapTheLayers)
{
    AnswerQueriesWith("\"TOP_FILM\" \"ETCH/TOP\" \"PIN/TOP\"\n");
    CrossProbeToggle(*m_table);
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-probe - layers auto mapped to Allegro artwork/film records."));
    ASSERT_FALSE(CrossProbeFilmRecords().empty());
    EXPECT_EQ(CrossProbeFilmRecords()[0].name, "TOP");  // renamed after its ETCH layer
    ASSERT_EQ(DesignCrossProbeMap().size(), 2u);
    EXPECT_EQ(DesignCrossProbeMap()[0].cadLayers, (std::vector<std::string>{"ETCH/TOP", "PIN/TOP"}));
    EXPECT_TRUE(DesignCrossProbeMap()[1].cadLayers.empty());
}

TEST_F(CrossProbeLinkTest, TheLayerQueryListsClassAndSubclass)
{
    AnswerQueriesWith("(\"TOP\" \"ETCH\") (\"BOTTOM\" \"PIN\")\n");
    EXPECT_TRUE(CrossProbeGetLayers(true));
    EXPECT_EQ(CrossProbeCadLayers(), (std::vector<std::string>{"ETCH/TOP", "PIN/BOTTOM"}));
    // The CAD side takes the request and leaves no reply.
    m_view.onWait = [] { std::remove(CrossProbeExchange().RequestPath().c_str()); };
    EXPECT_FALSE(CrossProbeGetLayers(true));
    EXPECT_TRUE(LogHas("Allegro system not responding correctly."));
    EXPECT_TRUE(CrossProbeCadLayers().empty());
}

TEST_F(CrossProbeLinkTest, TheCadSidesProbesActEveryHalfSecond)
{
    Part("U7", TPt<int>(100000, 0));
    MapTop();
    CrossProbeToggle(*m_table);
    Write(CrossProbeExchange().ReplyPath(), "(\"PIN/TOP\" \"No\")\n(1000.9 -5.9) (20 30)\nPIN U7:12\n");
    m_clock.AdvanceMs(499);
    EXPECT_FALSE(CrossProbeTimerTick(*m_table));
    m_clock.AdvanceMs(1);
    ASSERT_TRUE(CrossProbeTimerTick(*m_table));
    EXPECT_EQ(m_view.windows, (std::vector<TRct<int>>{TRct<int>(1000, -5, 20, 30)}));
    EXPECT_EQ(m_view.linkOnWhenZoomed, (std::vector<bool>{false}));  // nothing is sent back
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_EQ(m_view.parts, (std::vector<std::string>{"U7"}));
    EXPECT_EQ(m_layers[0]->Visibility, 0);  // its CAD layers hidden
    // The same part again keeps one slot; a visible CAD layer shows the layer again.
    Write(CrossProbeExchange().ReplyPath(), "(\"ETCH/TOP\" \"Yes\")\n\nCOMPONENT U7\n");
    m_clock.AdvanceMs(500);
    ASSERT_TRUE(CrossProbeTimerTick(*m_table));
    EXPECT_NE(m_layers[0]->Visibility, 0);
    EXPECT_EQ(CrossProbeLinkPoll().HighlightSlots(), (std::vector<int>{7}));
    // A new design's environment reset stops the poll and its timer and releases the slot.
    CrossProbeEnvironmentReset();
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_FALSE(CrossProbeLinkPoll().Running());
    EXPECT_EQ(m_window.stops, 1);
    EXPECT_EQ(m_view.released, (std::vector<int>{7}));
}

TEST_F(CrossProbeLinkTest, ProbesSentForPartsPinsAndItems)
{
    CPartBlock* u7 = Part("U7", TPt<int>(100000, 0));
    MapTop();
    m_layers[0]->SetVisible(1, false);
    CrossProbeToggle(*m_table);
    // A pin of the part.
    ASSERT_TRUE(CrossProbeSend(*m_table, *m_pads[1], false, nullptr));
    EXPECT_NE(Request().find("\"PIN\" \"U7.2\"\n"), std::string::npos) << Request();
    EXPECT_EQ(Request().substr(0, Request().find('\n')), "(\"ETCH/TOP\" \"Yes\") (\"PIN/TOP\" \"Yes\") ");
    // An arc of no part: its extents widened by a fifth each way; the view zooms there without
    // a second record.
    ASSERT_TRUE(m_layers[1]->AddArc(TPt<int>(0, 500), TPt<int>(0, 0), TPt<int>(0, -500), true, 10, 0, 0, 0, false));
    CDbItem* arc = m_layers[1]->GetSlot(m_layers[1]->GetSlotCount() - 1)->item;
    const TRct<int> e = arc->GetExtents();
    m_view.windows.clear();
    m_view.linkOnWhenZoomed.clear();
    ASSERT_TRUE(CrossProbeSend(*m_table, *arc, false, nullptr));
    const TRct<int> wide(e.x1 - (e.x2 - e.x1) / 5, e.y1 - (e.y2 - e.y1) / 5, e.x2 + (e.x2 - e.x1) / 5,
                         e.y2 + (e.y2 - e.y1) / 5);
    char line[96];
    std::snprintf(line, sizeof line, "(%d %d) (%d %d)\n\"GRAPHIC\" \"<NONE>\"\n", wide.x1, wide.y1, wide.x2, wide.y2);
    EXPECT_NE(Request().find(line), std::string::npos) << Request();
    EXPECT_EQ(m_view.windows, (std::vector<TRct<int>>{wide}));
    EXPECT_EQ(m_view.linkOnWhenZoomed, (std::vector<bool>{false}));
    EXPECT_TRUE(CrossProbeActive());
    // The part from a part dialog: its instance as a component.
    ASSERT_TRUE(CrossProbeSendPart(*m_table, *u7));
    EXPECT_NE(Request().find("\"COMPONENT\" \"U7\"\n"), std::string::npos) << Request();
    // A window and a net by name.
    ASSERT_TRUE(CrossProbeSendWindow(*m_table, TRct<int>(-1, -2, 3, 4)));
    EXPECT_NE(Request().find("(-1 -2) (3 4)\n\"GRAPHIC\" \"<NONE>\"\n"), std::string::npos);
    ASSERT_TRUE(CrossProbeSendNet(*m_table, "GND", TRct<int>(1, 2, 3, 4)));
    EXPECT_NE(Request().find("(1 2) (3 4)\n\"NET\" \"GND\"\n"), std::string::npos);
    // Off: a part dialog sends nothing.
    CrossProbeToggle(*m_table);
    EXPECT_FALSE(CrossProbeSendPart(*m_table, *u7));
}

TEST_F(CrossProbeLinkTest, StartOnOpenNeedsAMap)
{
    GetDesignEnv().CrossProbe.EnableOnStartup = true;
    CrossProbeStartOnOpen(*m_table);
    EXPECT_FALSE(CrossProbeActive());
    EXPECT_TRUE(LogHas("Cross-probe auto start disabled. Map layers before cross-probing using Options|Configure|Cross "
                       "Probe."));
    MapTop();
    CrossProbeStartOnOpen(*m_table);
    EXPECT_TRUE(CrossProbeActive());
    EXPECT_TRUE(CrossProbeLinkPoll().Running());
}

}  // namespace

namespace {

class CrossProbeMapDialogTest : public CrossProbeLinkTest {
protected:
    // The CAD side answers each query after its key.
    void Answer(const std::string& layers, const std::string& films)
    {
        m_view.onWait = [layers, films] {
            const std::string request = Read(CrossProbeExchange().RequestPath());
            const bool isLayers = request.find("GetLayers") != std::string::npos;
            if (!(isLayers ? layers : films).empty())
                Write(CrossProbeExchange().ReplyPath(), isLayers ? layers : films);
            std::remove(CrossProbeExchange().RequestPath().c_str());
        };
    }
    static std::vector<std::string> Names(const CCrossProbeLayerMapDialog& d, int cam)
    {
        return d.CamTree()[static_cast<std::size_t>(cam)].cadLayers;
    }
};

TEST_F(CrossProbeMapDialogTest, TheTreesShowTheCadSidesLayersAndTheMap)
{
    Answer("(\"TOP\" \"ETCH\") (\"BOTTOM\" \"ETCH\") (\"TOP\" \"PIN\") (\"GND\" \"ETCH\")\n", "");
    MapTop();
    CCrossProbeLayerMapDialog d(*m_table);
    ASSERT_EQ(d.CadTree().size(), 3u);  // a class that comes back gets a second item
    EXPECT_EQ(d.CadTree()[0].name, "ETCH");
    EXPECT_EQ(d.CadTree()[0].subclasses, (std::vector<std::string>{"TOP", "BOTTOM"}));
    EXPECT_EQ(d.CadTree()[1].name, "PIN");
    EXPECT_EQ(d.CadTree()[2].subclasses, (std::vector<std::string>{"GND"}));
    ASSERT_EQ(d.CamTree().size(), 1u);  // the map's entries, not every layer
    EXPECT_EQ(d.CamTree()[0].name, "TOP");
    EXPECT_TRUE(d.IsMapped("PIN/TOP"));
    EXPECT_FALSE(d.IsMapped("ETCH/BOTTOM"));
}

TEST_F(CrossProbeMapDialogTest, DropsAndOkMakeTheMap)
{
    Answer("(\"TOP\" \"ETCH\") (\"BOTTOM\" \"PIN\")\n", "");
    CCrossProbeLayerMapDialog d(*m_table);
    ASSERT_EQ(d.CamTree().size(), 2u);  // an empty map starts with every layer in use
    // Twice onto one layer maps it twice; a drop on a mapped name goes before it.
    EXPECT_TRUE(d.DropOnCam("ETCH/TOP", 0));
    EXPECT_TRUE(d.DropOnCam("ETCH/TOP", 0));
    EXPECT_TRUE(d.DropOnCam("PIN/BOTTOM", 0, 1));
    EXPECT_EQ(Names(d, 0), (std::vector<std::string>{"ETCH/TOP", "PIN/BOTTOM", "ETCH/TOP"}));
    EXPECT_FALSE(d.DropOnCam("ETCH/TOP", 2));
    // Dragged back: unmapped.
    EXPECT_TRUE(d.DropOnCad(0, 1));
    EXPECT_FALSE(d.DropOnCad(1, 0));
    d.Ok(10, 20, 300, 400);
    ASSERT_EQ(DesignCrossProbeMap().size(), 2u);
    EXPECT_EQ(DesignCrossProbeMap()[0].cadLayers, (std::vector<std::string>{"ETCH/TOP", "ETCH/TOP"}));
    EXPECT_EQ(CCrossProbeLayerMapDialog::StoredPlace(), (std::array<int, 4>{10, 20, 300, 400}));
    // A place that does not read is none.
    for (const char* text : {"10 20 300", "10 20 0 400", "1 2 3 99999999999", "a b c d"}) {
        ProfilePutString("Settings", "CrossProbeLayerMapDialogPos", text);
        EXPECT_FALSE(CCrossProbeLayerMapDialog::StoredPlace()) << text;
    }
    EXPECT_NE(WriteCrossProbeLayerMap(DesignCrossProbeMap(), *m_table).find("\t\t\"ETCH/TOP\"\n\t\t\"ETCH/TOP\"\n"),
              std::string::npos);
}

TEST_F(CrossProbeMapDialogTest, CancelPutsTheMapBack)
{
    MapTop();
    const CrossProbeLayerMap before = DesignCrossProbeMap();
    Answer("(\"BOTTOM\" \"ETCH\")\n", "");
    CCrossProbeLayerMapDialog d(*m_table);
    d.Clear();
    EXPECT_TRUE(DesignCrossProbeMap()[0].cadLayers.empty());
    d.DropOnCam("ETCH/BOTTOM", 1);
    d.Defaults();
    EXPECT_FALSE(d.Cancel(true));  // a drag holds the mouse
    EXPECT_TRUE(d.Cancel(false));
    EXPECT_EQ(DesignCrossProbeMap(), before);
}

TEST_F(CrossProbeMapDialogTest, TheButtonsRebuildTheMap)
{
    // Nobody answers: the film map has an entry without names per layer and is empty.
    CCrossProbeLayerMapDialog quiet(*m_table);
    EXPECT_TRUE(LogHas("Allegro system not responding."));
    quiet.MapToArtwork();
    ASSERT_EQ(DesignCrossProbeMap().size(), 2u);
    EXPECT_TRUE(CrossProbeLayerMapIsEmpty(DesignCrossProbeMap(), *m_table));
    // Defaults from the layer types, only names the CAD side listed.
    Answer("(\"TOP\" \"ETCH\") (\"BOTTOM\" \"PIN\") (\"TOP\" \"VIA CLASS\")\n",
           "\"TOP_FILM\" \"ETCH/TOP\" \"PIN/TOP\"\n");
    CCrossProbeLayerMapDialog d(*m_table);
    d.Defaults();
    EXPECT_EQ(Names(d, 0), (std::vector<std::string>{"ETCH/TOP", "VIA CLASS/TOP"}));
    EXPECT_EQ(Names(d, 1), (std::vector<std::string>{"PIN/BOTTOM"}));
    d.MapToArtwork();
    EXPECT_EQ(Names(d, 0), (std::vector<std::string>{"ETCH/TOP", "PIN/TOP"}));
    EXPECT_TRUE(Names(d, 1).empty());
}

}  // namespace
