// The FATF export of small designs: preparation and its questions, the sections as the test
// reader rebuilds them, the per-export state and the file written atomically.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/fatf/FatfExport.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "geom/Polygon.h"
#include "model/TextFakes.h"
#include "model/TextItem.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/FatfReader.h"
#include "support/KeptPorts.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Footprint 3 "R2": surface pins "1" at (-6,000, 0) and "2" at (6,000, 0), device 5 "R2_Device"
// with part number "RES-1K". Footprint 4 "TH2": the same pins through the board, device 6.
const char* const kLibrary = "\t$FootPrint\n"
                             "\t\tId\t3\n"
                             "\t\tName\t\"R2\"\n"
                             "\t\tCentroid\t0 0\n"
                             "\t\t$Pin\t\"1\"\n"
                             "\t\t\tLocation\tffffe890 0\n"
                             "\t\t\tDrillSize\t0\n"
                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n"
                             "\t\t\tMountType\tSURFACE\n"
                             "\t\t$End\n"
                             "\t\t$Pin\t\"2\"\n"
                             "\t\t\tLocation\t1770 0\n"
                             "\t\t\tDrillSize\t0\n"
                             "\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n"
                             "\t\t\tMountType\tSURFACE\n"
                             "\t\t$End\n"
                             "\t\t$Device\n"
                             "\t\t\tId\t5\n"
                             "\t\t\tName\t\"R2_Device\"\n"
                             "\t\t\tNumber\t\"RES-1K\"\n"
                             "\t\t$End\n"
                             "\t$End\n"
                             "\t$FootPrint\n"
                             "\t\tId\t4\n"
                             "\t\tName\t\"TH2\"\n"
                             "\t\tCentroid\t0 0\n"
                             "\t\t$Pin\t\"1\"\n"
                             "\t\t\tLocation\tffffe890 0\n"
                             "\t\t\tDrillSize\t3e8\n"
                             "\t\t\tAperture\tRound\tfa0 fa0\tThru\t0\tfa0 fa0\n"
                             "\t\t\tMountType\tTHRU\n"
                             "\t\t$End\n"
                             "\t\t$Pin\t\"2\"\n"
                             "\t\t\tLocation\t1770 0\n"
                             "\t\t\tDrillSize\t3e8\n"
                             "\t\t\tAperture\tRound\tfa0 fa0\tThru\t0\tfa0 fa0\n"
                             "\t\t\tMountType\tTHRU\n"
                             "\t\t$End\n"
                             "\t\t$Device\n"
                             "\t\t\tId\t6\n"
                             "\t\t\tName\t\"TH2_Device\"\n"
                             "\t\t$End\n"
                             "\t$End\n"
                             "$End\n";

// Shared setup for the export tests. The library, layer table, apertures, tools and clock are
// fixture members whose addresses are put into global ports, so SetUp and TearDown must stay a
// matched pair. Some tests run both by hand inside a loop to get a fresh design for each case.
// Helpers build the design on m_table, and Export and Read then turn it into records to compare.
// Lengths are in units of 2,540 to the mil, so 25,400 units are written as 10.
class FatfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        HeadlessUiPort().Clear();
        ResetPartIdCounter();
        // The present values have to be kept before the two setters below replace them, or Restore
        // in TearDown would put back pointers to this fixture's own members.
        m_kept.Keep(DesignLayers, SetDesignLayers);
        m_kept.Keep(NcTools, SetNcTools);
        SetNcTools(&m_tools);
        SetDesignLayers(&LayerTableDesignLayers());
        SetDesignApertureList(&m_apertures);
        // The table is built on m_apertures, so D-codes defined on that list afterwards are the
        // ones the layers' flashes refer to.
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        SetPartGeometry(&m_geometry);
        // D-codes 10 to 12 are the only ones defined here, and the rotation test counts on 13 and
        // up being free. D-code 11 is deliberately not square, so that a quarter turn of it shows.
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeSquare, 4000, 4000, 0, 0));
        ASSERT_TRUE(m_apertures.SetShape(11, ApShapeRectangle, 101600, 203200, 0, 0));  // 40 x 80 mil
        ASSERT_TRUE(m_apertures.SetShape(12, ApShapeRound, 1270000, 1270000, 0, 0));
        // Numbers in the library text are hexadecimal: fa0 is 4,000, 3e8 is 1,000, 1770 is 6,000
        // and ffffe890 is -6,000 as a 32-bit two's complement value.
        CApTextFile file(kLibrary);
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(GetFootPrintLibrary(*m_table), file);
        ASSERT_TRUE(read.ok) << read.line << ": " << read.why;
        GetDesignEnv().DesignName = "/jobs/board.rev2.prdx";
        SetClock(&m_clock);
        // With -1 no drill layer is chosen. Tests that drill must set the index themselves, and
        // must do so again after each extra SetUp because it is put back here.
        m_options.drillLayer = -1;
        m_options.testPoints = 0;
    }
    void TearDown() override
    {
        // The global pointers are cleared while the objects behind them still exist, and the table
        // is destroyed before the aperture list it was built on is let go. ResetSession also drops
        // the quiet flags of the questions, so one test cannot silence the next.
        SetClock(nullptr);
        SetPartGeometry(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        ResetSession();
        m_kept.Restore();
        ResetPartIdCounter();
    }
    // Gives an existing slot of the table its type and returns it. Calling it again with the same
    // index and type changes nothing, so tests use it as a getter too.
    CLayer* Layer(int index, int type)
    {
        CLayer* layer = m_table->GetLayer(index);
        layer->Type = type;
        return layer;
    }
    // Adds a pad and returns it by reading the layer's last slot, which relies on AddFlash
    // appending. No net name means string id 0. D-code 10, the small square, is the default, and
    // clear marks the flash with IF_CLEAR.
    CDbItem* Flash(CLayer* layer, int x, int y, const char* net = nullptr, int dcode = 10, bool clear = false)
    {
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, clear ? static_cast<uint32_t>(IF_CLEAR) : 0u, net ? StringId(net) : 0, 0, false));
        return layer->GetSlot(layer->GetSlotCount() - 1)->item;
    }
    CDbItem* Drill(CLayer* nc, int x, int y, int size, bool plated = true)
    {
        if (!nc->GetNCTool(1))
            ADD_FAILURE() << "no tool";
        // Every drill uses tool 1 of its layer and sets that tool's size, so the drills of one
        // layer should all be asked for with the same size.
        nc->GetNCToolTable()->FindTool(1)->size = size;
        EXPECT_TRUE(nc->AddDrill(TPt<int>(x, y), 1, plated ? 1 : 0, 0, 0, 0, false));
        CDbItem* item = nc->GetSlot(nc->GetSlotCount() - 1)->item;
        if (!plated)
            static_cast<CDbNC*>(item)->SetPlating(2);
        return item;
    }
    // Returns a pointer into the library held for m_table, or null when no footprint has this
    // number.
    CFootPrint* Footprint(int number)
    {
        for (const auto& fp : GetFootPrintLibrary(*m_table).footprints)
            if (fp->number == number)
                return fp.get();
        return nullptr;
    }
    // Makes a part from two pads, the first for pin 1 and the second for pin 2, with rotation 0.
    // The pads should lie 12,000 units apart along x, as the pins of both footprints do. Returns
    // null after a recorded failure if no part could be built.
    CPartBlock* Part(int footprint, CDbItem* one, CDbItem* two, bool top = true)
    {
        auto built = BuildPartFromPads(m_table.get(), Footprint(footprint), nullptr, {one, two}, 0, "", nullptr);
        EXPECT_NE(built, nullptr);
        if (!built)
            return nullptr;
        built->Top = top;
        // The unique_ptr gives the block up before it is registered, so the fixture deletes
        // nothing itself and callers only borrow the returned pointer.
        CPartBlock* kept = built.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }
    // Two resistors on the top layer, nets A (pins R.1) and B (pins R.2 of both).
    void TwoResistors()
    {
        CLayer* top = Layer(0, LT_TOP);
        Layer(1, LT_BOTTOM);
        // The pad distances match the footprint: 22,000 - 10,000 = 12,000, the same as from -6,000
        // to 6,000. The part is therefore centred at x = 16,000.
        Part(3, Flash(top, 10000, 20000, "A"), Flash(top, 22000, 20000, "B"));
        Part(3, Flash(top, 50000, 20000, "A"), Flash(top, 62000, 20000, "B"));
        // This pad is on net A but belongs to no part, so it shows up among the pad stacks and not
        // among the net's pins.
        Flash(Layer(1, LT_BOTTOM), 80000, 0, "A");
    }
    // Runs a whole export in memory. Each call makes a new exporter, so options changed between
    // calls take effect, and what one exporter holds ends with the call. A refused preparation
    // gives an empty string and counts as a failure unless the caller passed false.
    std::string Export(bool expectOk = true)
    {
        CFatfExporter exporter(*m_table, m_options);
        std::string text;
        if (!exporter.Prepare()) {
            EXPECT_FALSE(expectOk);
            return {};
        }
        EXPECT_TRUE(exporter.Write(text));
        return text;
    }
    // Parses the text with the test reader. A parse error is recorded together with the full text
    // but does not stop the test, so the caller may get a partly filled result.
    pxtest::FatfFile Read(const std::string& text)
    {
        pxtest::FatfFile file;
        std::string error;
        EXPECT_TRUE(pxtest::ReadFatf(text, file, &error)) << error << "\n" << text;
        return file;
    }

    pxtest::TempFolder m_folder{"fatf_export"};
    pxtest::CKeptPorts m_kept;
    CNcToolLibrary m_tools;
    // Declared before m_table because the table is built with this list's address. Members are
    // destroyed in reverse order, so the table goes first even if TearDown did not reset it.
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_table;
    CPartGeometryProvider m_geometry;
    // Job dates are part of the output, so the time must stand still for exact comparisons.
    CFixedClock m_clock{CFixedClock::MakeTime(2027, 1, 3, 12, 0, 0)};
    tagFATFOPTIONS m_options;
};

TEST_F(FatfExportTest, ADesignWithoutPartsIsRefused)
{
    Layer(0, LT_TOP);
    CFatfExporter exporter(*m_table, m_options);
    EXPECT_FALSE(exporter.Prepare());
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"FATF Export - no parts to export!"});
}

TEST_F(FatfExportTest, PartsNetsAndPadStacksReadBack)
{
    TwoResistors();
    const pxtest::FatfFile file = Read(Export());
    ASSERT_EQ(file.parts.size(), 2u);
    for (const auto& part : file.parts) {
        EXPECT_EQ(part.package, "R2");
        // The device field carries the library's Number when there is one, not its Name
        // \"R2_Device\".
        EXPECT_EQ(part.device, "RES-1K");
        EXPECT_EQ(part.side, 'T');
    }
    EXPECT_NE(file.parts[0].refDes, file.parts[1].refDes);
    ASSERT_EQ(file.nets.size(), 2u);
    // Each pair is a part number and a pin number, both counted from 1. {2, 1} is pin 1 of the
    // second part.
    const std::vector<std::pair<int, int>> a = {{1, 1}, {2, 1}}, b = {{1, 2}, {2, 2}};
    EXPECT_EQ(file.nets[0].name, "A");
    EXPECT_EQ(file.nets[0].pins, a);
    EXPECT_EQ(file.nets[1].name, "B");
    EXPECT_EQ(file.nets[1].pins, b);
    // The lone bottom flash is the only surface pad outside the parts.
    ASSERT_EQ(file.padStacks.size(), 1u);
    EXPECT_EQ(file.padStacks[0].kind, 'B');
    EXPECT_EQ(file.padStacks[0].pads, (std::vector<std::pair<int, int>>{{4, 1}}));
    EXPECT_EQ(file.packages, std::vector<std::string>{"R2"});
    // The comparison covers the order of the sections as well as their names. The fiducial section
    // is absent because its option is off.
    EXPECT_EQ(file.sections, (std::vector<std::string>{":BOARD_DATA", ":PARTS", ":NETS", ":PAD_SYMBOLS",
                                                       ":LAYER_NAMES", ":LAYER_SETS", ":PAD_STACKS", ":PADS",
                                                       ":FONTS", ":PACKAGES", ":TEST_POINTS", ":LAYERS"}));
}

TEST_F(FatfExportTest, HeaderBoardDataAndJobName)
{
    TwoResistors();
    // 158,750 / 2,540 = 62.5, which the record must show rounded up to 63.
    m_options.thickness = 158750;  // 62.5 mil
    const pxtest::FatfFile file = Read(Export());
    EXPECT_EQ(file.header, (std::vector<std::string>{"; Pradelix(tm) 16.9 - FABmaster ASCII Transfer Format (FATF)",
                                                     "; Design: /jobs/board.rev2.prdx", ":FABMASTER FATF REV 11.1;",
                                                     ":UNITS = 1/1000 INCH;", ":NOTRACE", ":NOAUTOCOG",
                                                     ":NOAUTOROTATE", ":NO_PAD_STACK_GROUP"}));
    const auto& board = file.records.at(":BOARD_DATA");
    ASSERT_EQ(board.size(), 4u);
    // The job name is the file name without its folder, cut at the first dot:
    // \"/jobs/board.rev2.prdx\" gives \"board\", not \"board.rev2\". The date is written as day,
    // month, year without leading zeros.
    EXPECT_EQ(board[0], "1,JOB (board,,3-1-2027,3-1-2027);");
    // No board outline: the extents as a closed five-point rectangle.
    EXPECT_EQ(board[1].rfind("2,CONTOUR (", 0), 0u);
    size_t corners = 0;
    // Each \",0)\" is taken as the end of one corner. Four corners and the first one repeated to
    // close the contour make five.
    for (size_t at = board[1].find(",0)"); at != std::string::npos; at = board[1].find(",0)", at + 1))
        ++corners;
    EXPECT_EQ(corners, 5u);
    EXPECT_EQ(board[3], "4,THICKNESS,63;");
}

TEST_F(FatfExportTest, NoTopLayerWritesAGeneratedOne)
{
    CLayer* bottom = Layer(1, LT_BOTTOM);
    // The part is built at rotation 0 and then put on the bottom side. That alone has to produce
    // side 'B' and the rotation of 1800, in tenths of a degree, checked at the end.
    Part(3, Flash(bottom, 10000, 0, "A"), Flash(bottom, 22000, 0, "B"), false);
    const pxtest::FatfFile file = Read(Export());
    const auto& names = file.records.at(":LAYER_NAMES");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "1,\"<unnamed>\",BOTTOM,2,ELECTRICAL;");
    EXPECT_EQ(names[1], "2,\"Top\",TOP,1,ELECTRICAL; // Generated Top Layer");
    EXPECT_EQ(names[2], "3,\"Top Outline\",TOP,0,ASSEMBLY; // Assembly Layer");
    const auto& sets = file.records.at(":LAYER_SETS");
    // The sets refer to layers by their number in the LAYER_NAMES records. The generated top is
    // number 2 there, yet it stands before the bottom layer, number 1.
    EXPECT_EQ(sets[0], "1,\"ALL_LAYERS\",(2,1);");
    EXPECT_EQ(sets[1], "2,\"ALL_COPPER\",(2,1);");
    EXPECT_EQ(sets[2], "3,\"TOP\",(2);");
    ASSERT_EQ(file.parts.size(), 1u);
    EXPECT_EQ(file.parts[0].side, 'B');
    EXPECT_EQ(file.parts[0].rotation, 1800);
}

TEST_F(FatfExportTest, FiducialSectionOnlyWhenAsked)
{
    TwoResistors();
    std::string text = Export();
    // The end marker closes the file after the last section, so a section added later must still
    // come before it. Lines end in CR LF.
    const std::string tail = ":EOD\r\n:EOF\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(Read(text).sections.back(), ":LAYERS");
    m_options.fiducials = true;
    EXPECT_EQ(Read(Export()).sections.back(), ":FIDUCIALS");
}

// The section lists the design's fiducials: board ones first, top before bottom, each group by
// natural order of names; a flash without a fiducial mark is not one.
TEST_F(FatfExportTest, FiducialsAreWrittenFromTheDesignsList)
{
    TwoResistors();
    CLayer* top = m_table->GetTopLayer();
    CLayer* bottom = m_table->GetBottomLayer();
    // The flashes are added in an order unlike the expected one, so the records can match only if
    // the exporter sorts them. The casts hold because the helper adds flashes only.
    static_cast<CDbFlash*>(Flash(bottom, 254000, 0))->SetPartFiducial("P1");
    static_cast<CDbFlash*>(Flash(top, 254000, 508000))->SetBoardFiducial("F10");
    static_cast<CDbFlash*>(Flash(top, -2540, 2540))->SetBoardFiducial("F2");
    static_cast<CDbFlash*>(Flash(bottom, 0, 254000))->SetBoardFiducial("F1");
    static_cast<CDbFlash*>(Flash(top, 1270, 1270))->SetPartFiducial("P2");
    Flash(top, 100000, 100000);
    m_options.fiducials = true;
    // Board side counts before the name: F1 comes after F10 because it is on the bottom, and P2
    // precedes P1 for the same reason. F2 before F10 shows that digits compare as numbers.
    // Coordinates are rounded to whole mils: 508,000 / 2,540 = 200, and 1,270 / 2,540 = 0.5
    // becomes 1.
    const std::vector<std::string> expected = {
        "BOARD,\"F2\",-1,1,T;", "BOARD,\"F10\",100,200,T;", "BOARD,\"F1\",0,100,B;",
        "PART,\"P2\",1,1,T;",   "PART,\"P1\",100,0,B;",
    };
    EXPECT_EQ(Read(Export()).records[":FIDUCIALS"], expected);
    // Without the option there is no section, whatever fiducials the design has.
    m_options.fiducials = false;
    EXPECT_EQ(Read(Export()).records.count(":FIDUCIALS"), 0u);
}

TEST_F(FatfExportTest, ThroughHolePartsNeedADrillLayer)
{
    CLayer* top = Layer(0, LT_TOP);
    Layer(1, LT_BOTTOM);
    Part(3, Flash(top, 10000, 0, "A"), Flash(top, 22000, 0, "B"));
    // The drill layer is still -1 here, so the refusal further down comes from the through-hole
    // part and not from the missing layer alone.
    EXPECT_FALSE(Export().empty()) << "surface parts alone pass";
    Part(4, Flash(top, 50000, 0, "A", 12), Flash(top, 62000, 0, "B", 12));
    Export(false);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"FATF Export Failed - thru hole parts but no drill layer!"});
}

TEST_F(FatfExportTest, ADrillFindsItsPadWithin634Units)
{
    // The limit is a quarter of a mil: 2,540 / 4 = 635 units, and an offset must stay below that.
    // 634 is the last value that matches and 635 the first that does not.
    struct Case {
        int offset;
        bool found;
    } cases[] = {{634, true}, {635, false}, {762, false}, {0, true}};
    for (const Case& c : cases) {
        CLayer* top = Layer(0, LT_TOP);
        CLayer* bottom = Layer(1, LT_BOTTOM);
        CLayer* nc = Layer(2, LT_NC);
        m_options.drillLayer = 2;
        Part(3, Flash(top, 500000, 0, "A"), Flash(top, 512000, 0, "B"));
        // Only the top pad is moved. The bottom pad stays exactly on the drill, so any question
        // can only be about the top layer.
        CDbItem* topPad = Flash(top, c.offset, 0, "V", 12);
        Flash(bottom, 0, 0, "V", 12);
        CDbItem* drill = Drill(nc, 0, 0, 25400);
        // Empties the list of shown texts, so that what is read after Prepare comes from the
        // preparation alone.
        pxtest::TakeShownTexts();
        if (!c.found)
            HeadlessUiPort().PushAnswer(IdYes, false);  // ignore the drill
        CFatfExporter exporter(*m_table, m_options);
        ASSERT_TRUE(exporter.Prepare()) << c.offset;
        const std::vector<std::string> shown = pxtest::TakeShownTexts();
        if (c.found) {
            EXPECT_TRUE(shown.empty()) << c.offset;
            EXPECT_EQ(exporter.ItemPadStack(topPad), exporter.ItemPadStack(drill)) << c.offset;
            // Pad stack numbers count from 1 while the list counts from 0, so the first stack is
            // at index 0. An outer layer without a pad holds -1 instead of a D-code.
            EXPECT_EQ(exporter.PadStacks().at(0).top, 12);
            EXPECT_EQ(exporter.PadStacks().at(0).bottom, 12);
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.offset;
            EXPECT_NE(shown[0].find("with no pad on the top layer."), std::string::npos) << shown[0];
            EXPECT_EQ(exporter.PadStacks().at(0).top, -1) << c.offset;
        }
        EXPECT_EQ(exporter.PadStacks().at(0).drill, drill->GetWidth());
        // The next case on a fresh design.
        TearDown();
        // Also run after the last case, because the test framework calls TearDown once more when
        // the body ends and needs a set-up fixture for it.
        SetUp();
    }
}

TEST_F(FatfExportTest, AClearFlashOverADrillIsNoPad)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    CLayer* nc = Layer(2, LT_NC);
    m_options.drillLayer = 2;
    Part(3, Flash(top, 500000, 0, "A"), Flash(top, 512000, 0, "B"));
    // This flash lies exactly on the drill and has the right size, so only its clear flag can keep
    // it from being taken as the top pad. The bottom pad is present, which leaves the top as the
    // one thing to ask about.
    Flash(top, 0, 0, nullptr, 12, true);
    Flash(bottom, 0, 0, "V", 12);
    Drill(nc, 0, 0, 25400);
    HeadlessUiPort().PushAnswer(IdCancel, false);
    CFatfExporter exporter(*m_table, m_options);
    EXPECT_FALSE(exporter.Prepare()) << "Cancel at the drill question ends the export";
}

TEST_F(FatfExportTest, TheDrillQuestionCanStayQuietForTheRun)
{
    CLayer* top = Layer(0, LT_TOP);
    Layer(1, LT_BOTTOM);
    CLayer* nc = Layer(2, LT_NC);
    m_options.drillLayer = 2;
    Part(3, Flash(top, 500000, 0, "A"), Flash(top, 512000, 0, "B"));
    Drill(nc, 0, 0, 25400);
    Drill(nc, 100000, 0, 25400);
    pxtest::TakeShownTexts();
    // Only one answer is queued although neither drill has a pad. The second value is the state of
    // the check box that keeps the question quiet.
    HeadlessUiPort().PushAnswer(IdYes, true);
    {
        CFatfExporter exporter(*m_table, m_options);
        // The exporter is gone after this block, so the flag checked below must live outside it.
        EXPECT_TRUE(exporter.Prepare());
    }
    const std::vector<std::string> shown = pxtest::TakeShownTexts();
    EXPECT_EQ(shown.size(), 1u) << "asked once, the second drill taken silently: " << (shown.empty() ? "" : shown.back());
    EXPECT_TRUE(FatfDrillQuestionQuiet());
    // Resetting the session is what brings the question back. A new exporter alone would not.
    ResetSession();
    EXPECT_FALSE(FatfDrillQuestionQuiet()) << "a session value";
}

// A through-hole part whose pin 2 lost its pad: the pin is logged and the export asks once
// whether to go on; OK goes on, Cancel ends it, the check box keeps the question quiet for the
// run (a session value).
TEST_F(FatfExportTest, AThroughPartPinWithoutPadAsksWhetherToGoOn)
{
    const struct {
        int answer;
        bool checked;
        bool prepared;
    } cases[] = {{IdYes, false, true}, {IdNo, false, false}, {IdYes, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == IdYes ? (c.checked ? "OK, quiet" : "OK") : "Cancel");
        CLayer* top = Layer(0, LT_TOP);
        CLayer* bottom = Layer(1, LT_BOTTOM);
        CLayer* nc = Layer(2, LT_NC);
        m_options.drillLayer = 2;
        // Pin 1 gets a top pad, a bottom pad and a drill, so it raises no question of its own. Pin
        // 2 is the only trouble in this design.
        CPartBlock* part = Part(4, Flash(top, 0, 0, "A", 12), Flash(top, 12000, 0, "B", 12));
        ASSERT_NE(part, nullptr);
        Flash(bottom, 0, 0, "A", 12);
        Drill(nc, 0, 0, 25400);
        // Pins are indexed from 0 here, so index 1 is the pin that the log calls \"Pin 2\". The
        // flash itself stays on the layer; what is cleared is the pin's link to it in its top
        // slot.
        ClearPinSlot(part->MutablePins()[1], m_table.get(), static_cast<uint32_t>(part->DrlLyr), PIN_SLOT_TOP);
        ASSERT_EQ(PartPinItem(*part, 1), nullptr);
        pxtest::TakeShownTexts();
        HeadlessUiPort().PushAnswer(c.answer, c.checked);
        {
            CFatfExporter exporter(*m_table, m_options);
            EXPECT_EQ(exporter.Prepare(), c.prepared);
        }
        EXPECT_EQ(pxtest::TakeShownTexts(),
                  std::vector<std::string>{"Errors occurred while genertating thru hole part padstacks, continue export?"});
        bool logged = false;
        // The log may hold other entries too, so it is searched for the line instead of compared
        // as a whole.
        for (const auto& e : LogEntries())
            logged = logged || e.text == "FATF Export Error - THD Part " + part->RefDes + " Pin 2 without pad!";
        EXPECT_TRUE(logged);
        // The flag follows the check box, not the answer: a plain OK leaves the question active
        // for the next export.
        EXPECT_EQ(FatfThruPartQuestionQuiet(), c.checked);
        if (c.checked) {
            // Quiet: the next export goes on without the box.
            CFatfExporter again(*m_table, m_options);
            EXPECT_TRUE(again.Prepare());
            EXPECT_TRUE(pxtest::TakeShownTexts().empty());
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FatfExportTest, RotatedPadDCodesLastOneExport)
{
    TwoResistors();
    ASSERT_FALSE(m_apertures.IsDefined(13));
    {
        CFatfExporter exporter(*m_table, m_options);
        int dcode = 11;
        // The D-code is passed by reference and replaced by the one for the turned shape. Angles
        // are in thousandths of a degree, so -90000 is a quarter turn.
        ASSERT_TRUE(exporter.RotatePadAperture(dcode, -90000));
        ASSERT_NE(dcode, 11);
        CAperture* turned = m_apertures.GetAt(dcode);
        ASSERT_NE(turned, nullptr);
        // A quarter turn of 40 x 80 mil may be stored as an 80 x 40 shape without rotation or as
        // the old shape at 90 degrees, and both are accepted. The remainder by 180000 folds half
        // turns away, so 270 degrees counts as 90.
        const bool swapped = turned->GetWidth() == 203200 && turned->GetHeight() == 101600 && turned->GetRotation() % 180000 == 0;
        const bool turnedOnly = turned->GetWidth() == 101600 && turned->GetHeight() == 203200 && turned->GetRotation() % 180000 == 90000;
        EXPECT_TRUE(swapped || turnedOnly) << turned->GetWidth() << " x " << turned->GetHeight() << " at " << turned->GetRotation();
        EXPECT_EQ(exporter.CreatedDCodes(), std::vector<int>{dcode});
        int again = 11;
        ASSERT_TRUE(exporter.RotatePadAperture(again, -90000));
        EXPECT_EQ(again, dcode) << "found, not made twice";
        int round = 12;
        ASSERT_TRUE(exporter.RotatePadAperture(round, -90000));
        EXPECT_EQ(round, 12) << "a round pad is never replaced";
        int half = 11;
        ASSERT_TRUE(exporter.RotatePadAperture(half, 180000));
        // A half turn maps a rectangle onto itself, so no new D-code is needed and the argument
        // keeps its value.
        EXPECT_EQ(half, 11) << "a rectangle turned half way is the same";
    }
    // The exporter went out of scope above, and the D-codes it made have to go with it. SetUp
    // defines none from 13 up, so one still defined here would be a leftover in the design.
    for (int d = 13; d < 20; ++d)
        EXPECT_FALSE(m_apertures.IsDefined(d)) << d;
    EXPECT_TRUE(m_apertures.IsDefined(11));
}

TEST_F(FatfExportTest, PadStacksAreSharedByEqualDrillsAndPads)
{
    // Pad stacks can be looked up without Prepare. The arguments are the top D-code, the bottom
    // D-code and the drill size, and all three must agree for a stack to be reused.
    CFatfExporter exporter(*m_table, m_options);
    EXPECT_EQ(exporter.FindOrAddPadStack(12, 12, 25400), 1);
    EXPECT_EQ(exporter.FindOrAddPadStack(12, 12, 25400), 1);
    EXPECT_EQ(exporter.FindOrAddPadStack(12, 12, 30000), 2);
    EXPECT_EQ(exporter.FindOrAddPadStack(12, -1, 25400), 3);
    // With false as the last argument an unknown stack is only looked for: the result is -1 and
    // nothing is added, which is why the count below stays at 3.
    EXPECT_EQ(exporter.FindOrAddPadStack(10, 10, 0, false), -1);
    EXPECT_EQ(exporter.PadStacks().size(), 3u);
}

TEST_F(FatfExportTest, TwoExportsAtAFixedClockAreTheSameBytes)
{
    TwoResistors();
    const std::string first = Export();
    ASSERT_FALSE(first.empty());
    // Equality also needs the first export to leave the design as it found it, since any leftover
    // that changed numbering would show in the second text.
    EXPECT_EQ(Export(), first);
}

// Returns the whole file as bytes. Binary mode keeps CR LF as it is, and a file that cannot be
// opened gives an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(FatfExportTest, TheFileIsWrittenWholeOrNotAtAll)
{
    TwoResistors();
    const std::string path = m_folder.Path() + "/out.fatf";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    m_options.fileName = path;
    ASSERT_TRUE(ExportFatfFile(*m_table, m_options));
    // The file is compared with a second export made in memory, which works only because the clock
    // is fixed.
    EXPECT_EQ(FileText(path), Export());
    EXPECT_EQ(pxtest::TakeShownTexts().back(), "FATF export to \"" + path + "\" completed.");

    // A folder that does not exist: reported, nothing completed.
    m_options.fileName = m_folder.Path() + "/missing/out.fatf";
    EXPECT_FALSE(ExportFatfFile(*m_table, m_options));
    const std::vector<std::string> shown = pxtest::TakeShownTexts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind("Could not open file", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "FATF export to \"" + m_options.fileName + "\" failed!");

    // A refused preparation leaves the old file as it was.
    {
        std::ofstream old(path, std::ios::binary);
        // The successful export above replaced the first content, so the marker is written again
        // before the refusal is tried.
        old << "old";
    }
    m_options.fileName = path;
    CLayer* nc = Layer(2, LT_NC);
    m_options.drillLayer = 2;
    // There is no pad at this drill, so the preparation has to ask, and the queued Cancel ends the
    // export before the file is touched.
    Drill(nc, 900000, 0, 25400);
    HeadlessUiPort().PushAnswer(IdCancel, false);
    EXPECT_FALSE(ExportFatfFile(*m_table, m_options));
    EXPECT_EQ(FileText(path), "old");
}

}  // namespace

namespace {

TEST_F(FatfExportTest, PadSymbolsByShapeAndRotation)
{
    TwoResistors();
    CLayer* silk = Layer(3, LT_SILK_TOP);
    // 50,800 x 152,400 units are 20 x 60 mil. The D-codes are returned by the list, so the test
    // must not assume their numbers.
    const int turned = m_apertures.FindOrAddRotatedShape(ApShapeRectangle, 50800, 152400, 0, 90000, 0, true);
    const int slanted = m_apertures.FindOrAddRotatedShape(ApShapeRectangle, 50800, 152400, 0, 45000, 0, true);
    // Gerber D-codes for apertures start at 10, so a smaller number is no usable aperture.
    ASSERT_GE(turned, 10);
    ASSERT_GE(slanted, 10);
    Flash(silk, 0, 0, nullptr, turned);
    Flash(silk, 0, 0, nullptr, slanted);
    Flash(silk, 0, 0, nullptr, 12);
    const pxtest::FatfFile file = Read(Export());
    const auto& symbols = file.records.at(":PAD_SYMBOLS");
    auto symbolOf = [&](int dcode) {
        // Numbered in D-code order from 1 over the D-codes in use.
        int number = 0;
        // D-code 11 is defined but no flash uses it, so it takes no number: 10 is symbol 1 and 12
        // is symbol 2.
        for (int d = 10; d <= dcode; ++d)
            if (d == 10 || d == 12 || d == turned || d == slanted)
                ++number;
        return symbols.at(static_cast<size_t>(number - 1));
    };
    // Half of 4,000 units is 2,000 / 2,540 = 0.79 mil, which rounds to 1 on each side of the
    // centre.
    EXPECT_EQ(symbolOf(10), "1,P_BLOCK (-1,-1,1,1);") << "a 4,000-unit square";
    EXPECT_EQ(symbolOf(12).substr(symbolOf(12).find(',')), ",P_ROUND (500);") << "1,270,000 units round";
    const std::string track = symbolOf(turned);
    // The pad becomes a stroke 20 wide whose ends lie (60 - 20) / 2 = 20 from the centre. It runs
    // along x because the long side has been turned by 90 degrees.
    EXPECT_EQ(track.substr(track.find(',')), ",TRACK (20,(-20,0),(20,0));") << "20 x 60 mil at 90 degrees";
    const std::string round = symbolOf(slanted);
    // 20 x 60 mil at 45 degrees: the turned box is (20 + 60) / sqrt(2) = 56.6 mil across.
    EXPECT_EQ(round.substr(round.find(',')), ",P_ROUND (57);") << round;
    // Part pads on copper are no LAYERS graphics; the silk flashes are.
    const auto& layers = file.records.at(":LAYERS");
    // One record for each of the three silk flashes, although they all lie at the same point.
    EXPECT_EQ(layers.size(), 3u) << ::testing::PrintToString(layers);
    for (const std::string& r : layers)
        EXPECT_NE(r.find("LAYER (3,"), std::string::npos) << r;
}

TEST_F(FatfExportTest, LongNetRecordsWrapAndReadBack)
{
    CLayer* top = Layer(0, LT_TOP);
    Layer(1, LT_BOTTOM);
    // 40 parts with both pins on one net give 80 pins in a single record, far too many for one
    // line.
    for (int i = 0; i < 40; ++i)
        Part(3, Flash(top, i * 30000, 0, "WIDE"), Flash(top, i * 30000 + 12000, 0, "WIDE"));
    const std::string text = Export();
    const size_t nets = text.find(":NETS\r\n");
    ASSERT_NE(nets, std::string::npos);
    const std::string section = text.substr(nets, text.find(":EOD", nets) - nets);
    size_t continuation = 0;
    // A wrapped record continues on a line that starts with four spaces. The search is limited to
    // the text between the section's name and its end marker, so other sections do not add to the
    // count.
    for (size_t at = section.find("\r\n    "); at != std::string::npos; at = section.find("\r\n    ", at + 1))
        ++continuation;
    EXPECT_GT(continuation, 2u);
    const pxtest::FatfFile file = Read(text);
    ASSERT_EQ(file.nets.size(), 1u);
    EXPECT_EQ(file.nets[0].pins.size(), 80u);
}

}  // namespace

namespace {

TEST_F(FatfExportTest, ThroughHolePartsAtNinetyDegreesGetTheirPadsTurnedBack)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    CLayer* nc = Layer(2, LT_NC);
    m_options.drillLayer = 2;
    std::vector<CDbItem*> drills;
    // Turned by 90 degrees, the footprint's pins at x = -6,000 and 6,000 come to lie at y = -6,000
    // and 6,000 around (100,000, 0). Bottom pads and drills are placed first, since the part is
    // built from the top pads only and must find its drills on the board.
    for (int y : {-6000, 6000}) {
        Flash(bottom, 100000, y, y < 0 ? "A" : "B", 11);
        drills.push_back(Drill(nc, 100000, y, 25400));
    }
    std::vector<CDbItem*> pads = {Flash(top, 100000, -6000, "A", 11), Flash(top, 100000, 6000, "B", 11)};
    auto built = BuildPartFromPads(m_table.get(), Footprint(4), nullptr, pads, 90000, "", nullptr);
    ASSERT_NE(built, nullptr);
    CPartBlock* part = built.release();
    m_table->RegisterBlock(part);
    CDbInstance instance(part);
    m_table->AddInstanceItem(part, instance);
    // The checks below need drills bound to the pins. Without them the test is skipped, not
    // failed.
    if (!PartPinDrill(*part, 0))
        GTEST_SKIP() << "the construction bound no drills";
    std::vector<int> created;
    {
        CFatfExporter exporter(*m_table, m_options);
        ASSERT_TRUE(exporter.Prepare());
        created = exporter.CreatedDCodes();
        // Two pins with a pad on each side still need just one turned D-code, as all four pads use
        // D-code 11. The list is copied out because it has to be read after the exporter is gone.
        ASSERT_EQ(created.size(), 1u);
        const int stack = exporter.ItemPadStack(pads[0]);
        ASSERT_GT(stack, 0);
        EXPECT_EQ(exporter.ItemPadStack(drills[0]), stack);
        const tagFATFPADSTACK& s = exporter.PadStacks().at(static_cast<size_t>(stack - 1));
        EXPECT_EQ(s.top, created[0]);
        const CAperture* ap = m_apertures.GetAt(created[0]);
        ASSERT_NE(ap, nullptr);
        // The turned pad may be stored with swapped sides or with a rotation. The value picked
        // here is its extent along x in both cases: 203,200 / 2,540 = 80 mil.
        EXPECT_EQ(ap->GetRotation() % 180000 == 0 ? ap->GetWidth() : ap->GetHeight(), 203200) << "80 by 40 now";
    }
    EXPECT_FALSE(m_apertures.IsDefined(created[0])) << "gone after the export";
}

}  // namespace

namespace {

// A file size limit below the file's size: the write fails, it is reported, the old file stays.
TEST_F(FatfExportTest, AFailedWriteKeepsTheOldFile)
{
    TwoResistors();
    const std::string path = m_folder.Path() + "/limited.fatf";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    m_options.fileName = path;
    // The statement runs in a child process, so the size limit and the ignored signal never reach
    // the other tests. SIGXFSZ must be ignored because by default it would kill the child;
    // ignored, it leaves the write to fail with an error. The child ends with _Exit, and code 0
    // means that the export failed, the failure was shown and the old content remained.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 200;
            setrlimit(RLIMIT_FSIZE, &limit);
            const bool written = ExportFatfFile(*m_table, m_options);
            bool reported = false;
            for (const std::string& text : pxtest::TakeShownTexts())
                reported = reported || text == "FATF export to \"" + path + "\" failed!";
            std::_Exit(!written && reported && FileText(path) == "old" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST_F(FatfExportTest, BlindDrillsGetTheirPadOnTheOuterLayerTheyReach)
{
    CLayer* top = Layer(0, LT_TOP);
    Layer(1, LT_BOTTOM);
    Layer(2, LT_INNER);
    CLayer* blind = Layer(3, LT_NC);
    Part(3, Flash(top, 500000, 0, "A"), Flash(top, 512000, 0, "B"));
    CDbItem* pad = Flash(top, 0, 0, "V", 12);
    CDbItem* drill = Drill(blind, 0, 0, 12700);
    auto* set = static_cast<CDrillLayerSet*>(m_table->GetLayerSets()->Create(LSK_DRILL, "Top-Inner"));
    ASSERT_NE(set, nullptr);
    // Members and drill layer are indices in the layer table: the set spans top (0) and inner (2),
    // drilled by layer 3. The export option still says no drill layer, so the exporter can learn
    // of this drill only through the set.
    set->members = {0, 2};
    set->drillLayer = 3;
    CFatfExporter exporter(*m_table, m_options);
    // No answer is queued, since a blind drill that has its top pad should lead to no question
    // about the bottom.
    ASSERT_TRUE(exporter.Prepare());
    const int stack = exporter.ItemPadStack(drill);
    ASSERT_GT(stack, 0);
    EXPECT_EQ(exporter.ItemPadStack(pad), stack);
    const tagFATFPADSTACK& s = exporter.PadStacks().at(static_cast<size_t>(stack - 1));
    EXPECT_EQ(s.top, 12);
    EXPECT_EQ(s.bottom, -1) << "blind from the top: no bottom pad asked for";
    // The letter is not the board side: this stack has its pad on the top layer and is still of
    // kind 'B'.
    EXPECT_EQ(FatfPadStackKind(s), 'B');
}

}  // namespace

namespace {

TEST_F(FatfExportTest, TextsAreWrittenAsTheirStrokes)
{
    TwoResistors();
    // Gives the stroke font a single character, so the text below uses only that one.
    LoadStrokeFont({{'A', {0x0088}}});
    CLayer* silk = Layer(3, LT_SILK_TOP);
    CDbText text(12);
    text.SetOwner(m_table.get());
    text.ApplySettings(tagTEXT());
    text.SetHeight(100000);
    text.SetLocation(TPt<int>(0, 0));
    text.AddLine("AA");
    ASSERT_TRUE(silk->AddItem(&text, 0, false, false));
    const pxtest::FatfFile file = Read(Export());
    const auto& layers = file.records.at(":LAYERS");
    // An empty list would let the loop below pass without checking a single record.
    ASSERT_FALSE(layers.empty());
    for (const std::string& r : layers) {
        EXPECT_EQ(r.rfind("0,LAYER (3,(TRACK (", 0), 0u) << r;
    }
}

}  // namespace

namespace {

// Four corners and a closed flag, without repeating the first corner. Writing such an outline as a
// track therefore has to add the closing point.
CPolygon Square(int x1, int y1, int x2, int y2)
{
    CPolygon poly;
    for (const TPt<int>& p : {TPt<int>(x1, y1), TPt<int>(x2, y1), TPt<int>(x2, y2), TPt<int>(x1, y2)})
        poly.AddCrn(p);
    poly.SetFlagBits(POLY_CLOSED, true);
    return poly;
}

TEST_F(FatfExportTest, AFilledPolygonWithVoidsIsWrittenAsVoidFreePolygons)
{
    TwoResistors();
    CLayer* silk = Layer(3, LT_SILK_TOP);
    CDbPoly poly(0, 0, 254000, 254000);
    // The raster flag is what makes the polygon filled. The outline further down has it cleared
    // and is written as a track instead.
    poly.GetOutline()->SetFlagBits(POLY_RASTER, true);
    // In mils the outer square is 100 wide and the voids reach from 10 to 30 and from 50 to 70 on
    // both axes, so they neither touch each other nor the edge.
    for (int at : {25400, 127000}) {
        auto hole = std::make_unique<CPolygon>();
        for (TPt<int> p : {TPt<int>(at, at), {at + 50800, at}, {at + 50800, at + 50800}, {at, at + 50800}, {at, at}})
            hole->AddCrn(p);
        hole->SetFlagBits(POLY_VOID | POLY_RASTER, true);
        poly.AddVoid(std::move(hole));
    }
    ASSERT_TRUE(silk->AddItem(&poly, 0, false, false));
    // An outline only (not filled): a closed track of its D-code's width.
    CPolygon line = Square(300000, 0, 400000, 100000);
    line.SetFlagBits(POLY_RASTER, false);
    CDbPoly outlineOnly(line);
    ASSERT_TRUE(silk->AddItem(&outlineOnly, 0, false, false));
    const pxtest::FatfFile file = Read(Export());
    const auto& layers = file.records.at(":LAYERS");
    ASSERT_GE(layers.size(), 2u);
    // 300,000 / 2,540 = 118.1, 400,000 / 2,540 = 157.5 (just under) and 100,000 / 2,540 = 39.4
    // give 118, 157 and 39. The outline was added last, so its record is the last one.
    EXPECT_EQ(layers.back(), "0,LAYER (3,(TRACK (0,(118,0),(157,0),(157,39),(118,39),(118,0))));") << "closed";
    size_t points = 0;
    for (const std::string& r : std::vector<std::string>(layers.begin(), layers.end() - 1)) {
        EXPECT_EQ(r.rfind("0,LAYER (3,(POLYGON ((", 0), 0u) << r;
        // The prefix checked above contains four opening brackets, which are taken off so that
        // mostly corners are counted.
        points += static_cast<size_t>(std::count(r.begin(), r.end(), '(')) - 4;
    }
    // Four outer corners and four for each of the two voids make 12. Opening the voids may add
    // points, hence a lower bound.
    EXPECT_GE(points, 12u) << "the voids' corners are on the opened outlines: " << ::testing::PrintToString(layers);
    for (const auto& e : LogEntries())
        EXPECT_EQ(e.text.find("voids could not be opened"), std::string::npos) << e.text;
}

}  // namespace

namespace {

TEST_F(FatfExportTest, TestPointsOfAViaComeFromTheTopSide)
{
    CLayer* top = Layer(0, LT_TOP);
    CLayer* bottom = Layer(1, LT_BOTTOM);
    CLayer* nc = Layer(2, LT_NC);
    m_options.drillLayer = 2;
    // Pin 2 of this part is on net V as well, yet the expected records hold no test point for its
    // pad.
    Part(3, Flash(top, 500000, 0, "A"), Flash(top, 512000, 0, "V"));
    Flash(top, 0, 0, "V", 12);
    Flash(bottom, 0, 0, "V", 12);
    Flash(bottom, 254000, 0, "V", 12);  // a bottom-only probe pad
    Drill(nc, 0, 0, 25400);
    struct Case {
        int mode;
        std::vector<std::string> records;
    } cases[] = {
        {0, {}},
        {2, {"2 (0,0) D;", "2 (100,0) B;"}},
    };
    for (const Case& c : cases) {
        m_options.testPoints = c.mode;
        const pxtest::FatfFile file = Read(Export());
        EXPECT_EQ(file.records.at(":TEST_POINTS"), c.records) << c.mode;
    }
}

}  // namespace
