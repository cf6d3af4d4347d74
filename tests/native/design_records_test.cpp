// The records of a design file's item data: the lines written for each item kind, the modal
// records, properties, and every kind read back equal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignRecords.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Looks for a fragment in the log's entries. A negative type accepts an entry of any type;
// otherwise the entry's numeric type must match as well.
bool RecordsLogHas(const std::string& text, int type = -1)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos && (type < 0 || static_cast<int>(e.type) == type))
            return true;
    return false;
}

// A design of its own: a table with an aperture list.
struct tagRECORDSDESIGN {
    // The aperture list has to exist before the table, which receives it as a raw pointer. Reset
    // and InitAllLayers then give the layers that the tests reach by index.
    tagRECORDSDESIGN()
    {
        apertures = std::make_unique<CApertureList>(false);
        table = std::make_unique<CLayerTable>(apertures.get());
        table->Reset(0);
        table->InitAllLayers(false);
    }
    // The table goes first, while the aperture list it was given a pointer to still exists. The
    // explicit reset keeps that order even if the members are declared differently one day.
    ~tagRECORDSDESIGN() { table.reset(); }
    std::unique_ptr<CApertureList> apertures;
    std::unique_ptr<CLayerTable> table;
};

// Tests here work on designs of their own instead of the session's table, so an original and its
// copy read back can be alive side by side and be compared item by item.
class DesignRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clean session comes first, and the providers that item code reaches through global
        // pointers are installed on top of it.
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
    }
    void TearDown() override
    {
        // The designs are destroyed while the session and the providers are still in place, and
        // the global pointers are cleared last. m_library is a member of the fixture, so its
        // pointer must not outlive the test.
        m_designs.clear();
        ResetSession();
        SetNcTools(nullptr);
        SetNcItems(nullptr);
        SetMillRouts(nullptr);
        SetDesignLayers(nullptr);
    }

    // Gives each design the same two round apertures, D10 of 1000 and D11 of 2000, so records
    // naming them mean the same in the original and in the copy. The returned reference stays
    // valid when more designs are added, because the vector moves its pointers and not the
    // designs.
    tagRECORDSDESIGN& NewDesign()
    {
        m_designs.push_back(std::make_unique<tagRECORDSDESIGN>());
        tagRECORDSDESIGN& d = *m_designs.back();
        d.apertures->SetAperture(10, d.apertures->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
        d.apertures->SetAperture(11, d.apertures->CreateAperture(ApShapeRound, 2000, 2000, 0, -1));
        return d;
    }

    // Returns just the item records, without header, aperture or tool sections. Whatever else a
    // reader needs, such as layer types or a tool table, has to be set up by the test.
    static std::string Write(CLayerTable& table)
    {
        CDesignFileContext ctx(&table);
        std::string out;
        EXPECT_TRUE(WriteLayerItems(ctx, out, 0));
        return out;
    }

    // Reads item records (without the section lines) into the design.
    static void Read(tagRECORDSDESIGN& d, const std::string& records)
    {
        CDesignFileContext ctx(d.table.get());
        // The closing $End ends the section for the reader, so tests pass bare records and must
        // not add it themselves.
        ctx.MainReader().OpenText(records + "$End\n");
        EXPECT_TRUE(ReadLayerItems(ctx));
    }

    // Collects live items in slot order and skips slots without one, so the indexes used in the
    // tests follow the order of adding or reading. The pointers are borrowed from the layer and
    // end with the design.
    static std::vector<CDbItem*> Items(CLayer* layer)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i)
            if (CItemSlot* s = layer->GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }

    pxtest::TempFolder m_folder{"design-records"};
    CNcToolLibrary m_library;
    std::vector<std::unique_ptr<tagRECORDSDESIGN>> m_designs;
};

// Negative values are written as the unsigned number with the same 32 bits: -100 becomes
// 4294967296 - 100 = 4294967196, which is ffffff9c. INT32_MIN and INT32_MAX cover both ends of the
// range.
TEST_F(DesignRecordsTest, HexNumbersAreThirtyTwoBitsTwosComplement)
{
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {1000, "3e8"}, {-100, "ffffff9c"}, {INT32_MIN, "80000000"}, {INT32_MAX, "7fffffff"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexText(c.value), c.text);
        // Starts at 7, a value none of the cases has, so a parse that reports success without
        // storing a result is noticed.
        int32_t back = 7;
        ASSERT_TRUE(ParseHex(c.text, back));
        EXPECT_EQ(back, c.value) << c.text;
    }
    int32_t v = 0;
    // Empty text is refused and not taken as zero, and so is text that starts with no hexadecimal
    // digit.
    EXPECT_FALSE(ParseHex("", v));
    EXPECT_FALSE(ParseHex("xyz", v));
}

TEST_F(DesignRecordsTest, FlashAndDrawWriteTheirModalRecords)
{
    tagRECORDSDESIGN& d = NewDesign();
    CLayer* layer = d.table->GetLayer(0);
    ASSERT_TRUE(layer->AddFlash({1000, 2000}, 10, 0, 0, 0, false));
    ASSERT_TRUE(layer->AddDraw({0, 0}, {1000, 1000}, 10, 0, 0, 0, false));
    // Coordinates are hexadecimal, so 1000 2000 is written as 3e8 7d0. The draw shares layer, net
    // and aperture with the flash before it, so just its D2 record is added; the other records
    // stay in force until one changes.
    EXPECT_EQ(Write(*d.table), "L1\nI0\nN0\nF0\nA10\nD1\n3e8 7d0\nD2\n0 0 3e8 3e8\n");
}

TEST_F(DesignRecordsTest, EachLayersFirstGerberItemNamesItsDCode)
{
    // The reader keeps the D-code of the layer before: a first item of D-code -1 must say so.
    tagRECORDSDESIGN& d = NewDesign();
    // A polygon read before any D-code record has none (-1).
    Read(d, "L2\nD4\n4 1 0\n0 0 N\n64 0 N\n64 64 N\n0 0 N\n");
    // Added after the polygon but on the layer written first, so D10 is the D-code in force when
    // the writer reaches L2.
    ASSERT_TRUE(d.table->GetLayer(0)->AddFlash({1000, 2000}, 10, 0, 0, 0, false));
    const std::string written = Write(*d.table);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // check. The A-1 after the second F0 is what keeps D10 from passing to the polygon.
    EXPECT_EQ(written.rfind("L1\nI0\nN0\nF0\nA10\nD1\n3e8 7d0\nL2\nI0\nN0\nF0\nA-1\nD4\n", 0), 0u) << written;
    tagRECORDSDESIGN& back = NewDesign();
    Read(back, written);
    const auto items = Items(back.table->GetLayer(1));
    ASSERT_EQ(items.size(), 1u);
    // Had the A-1 record been left out, the polygon would have come back with the flash's D-code
    // 10.
    EXPECT_EQ(items[0]->GetDCodeValue(), -1);
    EXPECT_EQ(Write(*back.table), written);
}

TEST_F(DesignRecordsTest, NegativeCoordinatesReadBack)
{
    tagRECORDSDESIGN& d = NewDesign();
    ASSERT_TRUE(d.table->GetLayer(0)->AddFlash({-100, -2}, 10, 0, 0, 0, false));
    const std::string text = Write(*d.table);
    // -100 is ffffff9c and -2 is fffffffe. Both use all eight digits, so a parser limited to the
    // positive signed range would fail on them.
    EXPECT_NE(text.find("ffffff9c fffffffe\n"), std::string::npos);
    tagRECORDSDESIGN& back = NewDesign();
    Read(back, text);
    auto items = Items(back.table->GetLayer(0));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetLocation(), TPt<int>(-100, -2));
}

// Builds one layer of artwork and one of NC items, writes both, reads the text into a second
// design and compares the items pairwise. A new item kind belongs in this test; add it after the
// polygon on the first layer, whose index is used further down.
TEST_F(DesignRecordsTest, EveryItemKindReadsBackEqual)
{
    tagRECORDSDESIGN& d = NewDesign();
    CLayerTable& t = *d.table;
    CLayer* art = t.GetLayer(0);
    art->Type = LT_TOP;
    CLayer* nc = t.GetLayer(1);
    nc->Type = LT_NC;
    // The NC items below name tools 1 and 2 of this table, so it is filled and attached to the
    // layer before they are added.
    CNCToolTable* tools = t.NewNCToolTable("Drills", 0);
    ASSERT_NE(tools, nullptr);
    tools->AddSimpleTool(1, 0, 500, 0, 0);
    tools->AddSimpleTool(2, 0, 800, 0, 0);
    nc->SetNCToolTable(tools);

    const uint64_t net = StringId("GND");
    ASSERT_TRUE(art->AddFlash({1000, 2000}, 10, 0, net, StringId("user text"), false));
    ASSERT_TRUE(art->AddDraw({0, 0}, {1000, -1000}, 11, 0x80, 0, 0, false));
    ASSERT_TRUE(art->AddArc({0, 0}, {500, 0}, {1000, 0}, true, 10, 0, net, 0, false));
    {
        // The two voids differ on purpose: the first has plain corners, while the middle corner of
        // the second sets both optional arguments of AddCrn, so both forms of a corner line are
        // written and read.
        CDbPoly poly(0, 0, 10000, 10000);
        poly.SetDCode(10);
        poly.SetRaster(true);
        CPolygon* v1 = poly.AddVoid();
        for (TPt<int> p : {TPt<int>(1000, 1000), TPt<int>(2000, 1000), TPt<int>(2000, 2000)})
            v1->AddCrn(p);
        v1->Close(true);
        CPolygon* v2 = poly.AddVoid();
        v2->AddCrn({5000, 5000});
        v2->AddCrn({6000, 5500}, true, true);
        v2->AddCrn({7000, 5000});
        v2->Close(true);
        ASSERT_TRUE(art->AddItem(&poly, 0, false, true));
    }
    {
        CDbText text(10);
        text.SetLocation({3000, 4000});
        text.SetHeight(10000);
        // One line holds quotes and the other a backslash, the two characters that need escaping
        // inside a quoted string.
        text.AddLine("first \"quoted\" line");
        text.AddLine("second\\line");
        ASSERT_TRUE(art->AddItem(&text, 0, false, true));
    }
    ASSERT_TRUE(nc->AddDrill({100, 200}, 1, 1, 0, net, 0, false));
    ASSERT_TRUE(nc->AddSlot({0, 0}, {5000, 0}, 2, 0, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrilledCircle({10000, 10000}, 20000, 1, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrilledText({-5000, 300}, "AB12", true, 2, 1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddMilledCircle({40000, 40000}, 30000, true, false, 2, 0, 0, 0, 0, false));
    {
        // Each segment starts where the one before ended: a line to (10000, 0), an arc to (10000,
        // 10000), then a line back to x = 0. The feed rate has a fraction, so it cannot pass
        // through an integer unnoticed.
        CDbMillPath path(2, 1, 300);
        path.AddLine({0, 0}, {10000, 0}, false);
        path.AddArc({10000, 0}, {10000, 5000}, {10000, 10000}, false, false);
        path.AddLine({10000, 10000}, {0, 10000}, false);
        path.SetFeedRate(12.5);
        ASSERT_TRUE(nc->AddItem(&path, 0, false, true));
    }
    // Properties of every kind on the last item.
    CDbItem* last = nc->GetLastItem();
    // The list is created on demand. Being attached to the last item, its records also stand at
    // the very end of the item data.
    CPropertyList* props = last->EnsurePropertyList();
    props->SetText(StringId("Note"), "a \"quoted\" value");
    props->SetInteger(StringId("Count"), -5);
    props->SetReal(StringId("Ratio"), 1234.5678);  // more digits than "%g" writes
    props->SetBoolean(StringId("Flag"), 1);
    props->SetInteger(StringId("$$UID"), 77);

    const std::string text = Write(t);
    tagRECORDSDESIGN& back = NewDesign();
    // The written text holds item records alone, so the second design needs a table of the same
    // name and matching layer types before the drills, slots and mill paths are read into it.
    back.table->NewNCToolTable("Drills", 0);
    // Layer types travel in the header.
    back.table->GetLayer(0)->Type = LT_TOP;
    back.table->GetLayer(1)->Type = LT_NC;
    Read(back, text);
    for (int n : {0, 1}) {
        auto a = Items(t.GetLayer(n));
        auto b = Items(back.table->GetLayer(n));
        ASSERT_EQ(a.size(), b.size()) << "layer " << n << "\n" << text;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Items of two designs differ by their owner; compare a copy given the original's.
            std::unique_ptr<CDbItem> copy(b[i]->Clone());
            copy->SetOwner(a[i]->GetOwner());
            EXPECT_TRUE(a[i]->IsEqual(*copy)) << "layer " << n << " item " << i << " type " << a[i]->GetType() << "\n"
                                              << text;
            // Net, user data and flags are compared one by one too, so a difference in them is
            // reported by its own values instead of as a failed IsEqual.
            EXPECT_EQ(a[i]->GetNet(), b[i]->GetNet());
            EXPECT_EQ(a[i]->GetUserData(), b[i]->GetUserData());
            EXPECT_EQ(a[i]->GetFlags(), b[i]->GetFlags());
        }
    }
    {
        const CPropertyList* backProps = back.table->GetLayer(1)->GetLastItem()->GetPropertyList();
        ASSERT_NE(backProps, nullptr);
        const CUserProp* ratio = backProps->Find(StringId("Ratio"));
        ASSERT_NE(ratio, nullptr);
        // An exact comparison is intended: \"%g\" would give 1234.57, and the file must carry
        // enough digits to return the same double.
        EXPECT_EQ(ratio->GetReal(), 1234.5678) << text;
    }
    auto polys = Items(back.table->GetLayer(0));
    // Index 3 follows from the order of adding on the first layer: flash, draw, arc, polygon. The
    // type is asserted first because the cast below does no checking.
    ASSERT_EQ(polys[3]->GetType(), ITEM_POLY);
    EXPECT_EQ(static_cast<CDbPoly*>(polys[3])->GetVoidCount(), 2);
    // A second write of what was read is the same text.
    EXPECT_EQ(Write(*back.table), text);
}

// Some records act on the item instead of being stored as given. User text starting with VIA:
// leaves no user data, ^STEPAREA sets the step index and ^VIA sets a flag.
TEST_F(DesignRecordsTest, RecordsWithAMeaningOfTheirOwn)
{
    tagRECORDSDESIGN& d = NewDesign();
    Read(d,
         "L1\nA10\nU\"VIA:x\"\nD1\n0 0\nU\"kept\"\nD1\n10 10\nD4\n4 1 0\n0 0 N\n64 0 N\n64 64 N\n0 64 N\n"
         "P I \"^STEPAREA\" 10\nP S \"^VIA\" \"\"\n");
    auto items = Items(d.table->GetLayer(0));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetUserData(), 0u);
    EXPECT_EQ(items[1]->GetUserData(), StringId("kept"));
    EXPECT_EQ(items[2]->GetStepIndex(), 16);
    EXPECT_TRUE(items[2]->GetFlags() & IF_HIGH);
    // Both properties were turned into item state, so no list was created for them and a later
    // save cannot write them twice.
    EXPECT_EQ(items[2]->GetPropertyList(), nullptr);
}

TEST_F(DesignRecordsTest, ALayerPastTheTableGrowsIt)
{
    tagRECORDSDESIGN& d = NewDesign();
    const int count = d.table->GetCount();
    // Layer numbers in the file start at 1 and table indexes at 0. With a table of count layers,
    // L(count + 2) is index count + 1, which leaves one untouched layer between the old end and
    // the new one.
    Read(d, "L" + std::to_string(count + 2) + "\nA10\nD1\n0 0\n");
    ASSERT_GE(d.table->GetCount(), count + 2);
    EXPECT_EQ(Items(d.table->GetLayer(count + 1)).size(), 1u);
}

TEST_F(DesignRecordsTest, AVoidWithoutPolygonIsLoggedAndDropped)
{
    tagRECORDSDESIGN& d = NewDesign();
    // A contour line gives corner count, filled and void. \"3 1 1\" is a void with no polygon
    // before it, and \"2 1 0\" is a filled polygon with two corners, one short of the minimum.
    // Each is dropped with its own message, and the corner lines after it must still be consumed.
    Read(d, "L2\nA10\nD4\n3 1 1\n0 0 N\n64 0 N\n64 64 N\nD4\n2 1 0\n0 0 N\n10 0 N\n");
    EXPECT_TRUE(Items(d.table->GetLayer(1)).empty());
    EXPECT_TRUE(RecordsLogHas("Orphaned polygon void ignored in layer 2 at ", 3));
    EXPECT_TRUE(
        RecordsLogHas("Raster filled polygon with less than minimum of 3 unique points discarded from layer 2"));
}

TEST_F(DesignRecordsTest, LongPropertiesAndQuotesReadBackWhole)
{
    tagRECORDSDESIGN& d = NewDesign();
    ASSERT_TRUE(d.table->GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
    // 2000 characters plus a tail of quotes, a backslash and apostrophes make 2012, long enough to
    // show a fixed line buffer of ordinary size. The property name has quotes as well, since names
    // are escaped like values.
    std::string value(2000, 'x');
    value += " \"end\" \\ 'q'";
    d.table->GetLayer(0)->GetLastItem()->EnsurePropertyList()->SetText(StringId("Long \"name\""), value.c_str());
    const std::string text = Write(*d.table);
    tagRECORDSDESIGN& back = NewDesign();
    Read(back, text);
    auto items = Items(back.table->GetLayer(0));
    ASSERT_EQ(items.size(), 1u);
    const CUserProp* p = items[0]->GetPropertyList()->Find(StringId("Long \"name\""));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(StringPtr(p->GetString())), value);
}

TEST_F(DesignRecordsTest, NetsComeFromTheStringTableOrByName)
{
    tagRECORDSDESIGN& d = NewDesign();
    CDesignFileContext ctx(d.table.get());
    ctx.hasStringTable = true;
    // Entries count from 1, so N9 is the ninth string, strings[8], which is VCC.
    ctx.strings = {"$$UID", "$$UD", "a", "b", "c", "d", "e", "f", "VCC"};
    // D1 is given once and stays in force, so each coordinate line adds a flash with the net
    // current at that point: N9 by number, N99 past the nine entries, a quoted name, and N0 for no
    // net.
    ctx.MainReader().OpenText("L1\nA10\nD1\nN9\n0 0\nN99\n1 1\nN\"GND\"\n2 2\nN0\n3 3\n$End\n");
    ASSERT_TRUE(ReadLayerItems(ctx));
    auto items = Items(d.table->GetLayer(0));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetNet(), StringId("VCC"));
    EXPECT_EQ(items[1]->GetNet(), StringId("VCC"));  // an entry beyond the table leaves it
    EXPECT_EQ(items[2]->GetNet(), StringId("GND"));
    EXPECT_EQ(items[3]->GetNet(), 0u);

    // Without a string table the digits are the name.
    tagRECORDSDESIGN& e = NewDesign();
    Read(e, "L1\nA10\nD1\nN12\n0 0\n");
    EXPECT_EQ(Items(e.table->GetLayer(0))[0]->GetNet(), StringId("12"));
}

TEST_F(DesignRecordsTest, SourceFormatsAndProducerName)
{
    // The lookup ignores case but wants the whole name: \"odb++\" is found, while the shortened
    // \"ODB\" is not.
    EXPECT_EQ(SourceFormatFromName("odb++"), kSourceOdb);
    EXPECT_EQ(SourceFormatFromName("ODB"), kSourceNone);
    EXPECT_EQ(SourceFormatFromName("IPC-2581"), kSourceIpc2581);
    EXPECT_STREQ(SourceFormatName(7), "N/A");
    EXPECT_STREQ(SourceFormatName(kSourcePadsAscii), "PADS ASCII");
    tagRECORDSDESIGN& d = NewDesign();
    CDesignFileContext ctx(d.table.get());
    EXPECT_EQ(ctx.ProducerName(), "Pradelix");
    // A producer name is cut to 79 characters, whatever the length given.
    ctx.SetProducerName(std::string(100, 'p'));
    EXPECT_EQ(ctx.ProducerName(), std::string(79, 'p'));
    EXPECT_EQ(&ctx.Table(), d.table.get());
    // A context made without a table works on the session's current one, not on a design made by
    // this test.
    CDesignFileContext current;
    EXPECT_EQ(&current.Table(), GetLayerTable());
}

}  // namespace

TEST_F(DesignRecordsTest, OldFilesCleanFilledPolygonsOnceTheirVoidsHaveJoined)
{
    // Records which polygons reach the engine, with how many voids they had by then.
    struct Engine final : CNullItemPolygons {
        bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>&) override
        {
            // The count is taken at the moment of the call, which is what tells whether the voids
            // had already joined their polygon. Returning false reports that no replacement
            // polygons were made.
            seen.push_back(static_cast<const CDbPoly*>(poly)->GetVoidCount());
            return false;
        }
        std::vector<int> seen;
    };
    // A filled square with one void, a stroked outline, a second filled square on another layer.
    const std::string records = "L1\nA10\nD4\n5 1 0\n0 0 N\n3e8 0 N\n3e8 3e8 N\n0 3e8 N\n0 0 N\n"
                                "5 1 1\n64 64 N\nc8 64 N\nc8 c8 N\n64 c8 N\n64 64 N\n"
                                "F0\nD4\n3 0 0\n0 0 N\n3e8 0 N\n3e8 3e8 N\n"
                                "L2\nD4\n4 1 0\n0 0 N\n3e8 0 N\n3e8 3e8 N\n0 0 N\n";
    const struct {
        int major, minor;
        // One number per polygon cleaned, in file order. The filled square arrives with its void
        // (1) and the one on L2 without (0); the stroked outline is never sent. Cleaning applies
        // up to version 13.0 and stops at 13.1.
        std::vector<int> cleaned;
    } cases[] = {{13, 0, {1, 0}}, {12, 5, {1, 0}}, {13, 1, {}}, {16, 9, {}}};
    for (const auto& c : cases) {
        Engine engine;
        SetItemPolygons(&engine);
        tagRECORDSDESIGN& d = NewDesign();
        // The version normally comes from the header, which Read does not see, so it is set on the
        // table before the records are read.
        d.table->versionMajor = c.major;
        d.table->versionMinor = c.minor;
        Read(d, records);
        // Taken out before anything else happens, because the engine is a local of this loop and
        // the global pointer would otherwise outlive it.
        SetItemPolygons(nullptr);
        EXPECT_EQ(engine.seen, c.cleaned) << c.major << "." << c.minor;
    }
}

TEST_F(DesignRecordsTest, DrawsWithAnApertureThatCannotDrawAreReportedOncePerDCode)
{
    tagRECORDSDESIGN& d = NewDesign();
    d.apertures->SetAperture(12, d.apertures->CreateAperture(ApShapeOctagon, 1000, 1000, 0, -1));
    // D12 is an octagon used for two draws, D10 a round aperture that may draw, and D5 lies below
    // the lowest valid D-code, 10.
    Read(d, "L1\nA12\nD2\n0 0 64 0\n0 64 64 64\nA10\nD2\n0 0 64 0\nA5\nD2\n0 0 10 0\n");
    int reports = 0;
    // Adds 1 for each entry whose whole text and type match, so a second report for the second D12
    // draw would make it 2.
    for (const auto& e : LogEntries())
        reports += e.text == "D12 not valid for draws. Should use only Round/Sq/Rect." && e.type == 1;
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(RecordsLogHas("D10 not valid"));
    EXPECT_TRUE(RecordsLogHas("D5 invalid, out of range (10 - 30000) of valid dcodes.", 1));
    // The messages cost no items: two draws of D12, one of D10 and one of D5 are all kept.
    EXPECT_EQ(Items(d.table->GetLayer(0)).size(), 4u);
}

TEST_F(DesignRecordsTest, AnOpenContourWordReadsBackAsWritten)
{
    // "No" and "0x" begin like the open words "N" and "0": the contour is an open one, written
    // back with "0", never as a filled polygon that the next read would drop or turn into a void.
    for (const char* word : {"No", "0x"}) {
        SCOPED_TRACE(word);
        tagRECORDSDESIGN& d = NewDesign();
        // Two corners and a void mark of 1: taken as filled, this contour would be an orphaned
        // void and would be discarded.
        Read(d, std::string("L1\nD4\n2 ") + word + " 1\n0 0 N\n64 0 N\n");
        auto items = Items(d.table->GetLayer(0));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FALSE(static_cast<CDbPoly*>(items[0])->IsRaster());
        const std::string written = Write(*d.table);
        // The open contour loses its void mark as well, so \"2 No 1\" is written as \"2 0 0\".
        EXPECT_NE(written.find("2 0 0\n"), std::string::npos) << written;
        tagRECORDSDESIGN& back = NewDesign();
        Read(back, written);
        EXPECT_EQ(Write(*back.table), written);
    }
}
