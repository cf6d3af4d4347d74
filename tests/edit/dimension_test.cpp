// Dimensions: the value text with its placeholders and escapes, the fitting of text and arrows,
// the graphic as one hidden custom aperture flashed on its layer, the "$Dimensions" records going
// round the design file (dropped and refused records logged, orphaned graphics reported), and
// the undo of the list with its graphics and apertures.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomFromLayer.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/StrokeFont.h"
#include "commands/edit/Dimension.h"
#include "commands/edit/DimensionDialogs.h"
#include "commands/edit/Erase.h"
#include "commands/edit/Undo.h"
#include "commands/edit/UndoItems.h"
#include "core/Session.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignMerge.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTableListener.h"
#include "layers/LayerShapes.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/Dimensions.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Builds small designs in memory and follows dimensions through text, fitting, design file, merge
// and undo. A dimension joins a record in the design's list, a hidden custom aperture, a flash of
// it on the "Drawing" layer and two marked anchor items, so the tests check that these appear and
// vanish together. Most tests call Design, then MakeCurrent, then AddDimension, which works in one
// undo frame. Lengths are integers with 2540000 to the inch, which is 100000 to the millimeter.
constexpr int kIn = 2540000;

// Finds the text anywhere within an entry. Tests restart the log just before the step they check,
// so that an older entry cannot match.
bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The recorder and the model are members handed to global services as plain pointers, so TearDown
// has to unregister them before they are destroyed. Designs stay in the two vectors until then,
// which lets a test hold several at once, such as one that is written and one that reads it back.
class DimensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetUndoRecorder(&m_recorder);
        SetDesignLayers(&LayerTableDesignLayers());
        SetDimensions(&m_model);
        // The model is registered twice, as the dimension service and as a listener of the layer
        // tables; TearDown has to undo both.
        AddLayerTableListener(&m_model);
        RegisterDimensionUndoKinds();
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
        InitDimensions();
    }
    void TearDown() override
    {
        // The order matters: no table may be current when the tables go, and the tables go before
        // the aperture lists, since each was built on a plain pointer to its list. The listener
        // and the services are still in place while that happens.
        SetCurrentLayerTable(nullptr);
        m_tables.clear();
        m_lists.clear();
        RemoveLayerTableListener(&m_model);
        SetDimensions(nullptr);
        SetDesignLayers(nullptr);
        SetUndoRecorder(nullptr);
        ResetSession();
    }

    // A design: two round flashes one inch apart on layer 1 and a "Drawing" layer 2.
    CLayerTable& Design(int apart = kIn, bool items = true)
    {
        // Lists and tables are held by pointer, so a reference returned earlier stays valid when a
        // second design makes the vectors grow.
        m_lists.push_back(std::make_unique<CApertureList>(false));
        m_tables.push_back(std::make_unique<CLayerTable>(m_lists.back().get()));
        CLayerTable& t = *m_tables.back();
        t.Reset(0);
        t.InitAllLayers(false);
        // A layer whose ID is still 0 gets a unique one; IDs already set are kept.
        for (int n = 0; n < t.GetCount(); ++n)
        if (CLayer* l = t.GetLayer(n); l && l->ID == 0)
            l->ID = GetEnvironment().NextUniqueId(false);
        CApertureList& list = *m_lists.back();
        // D10 is a round of 50000 units, which is 0.5 mm.
        list.SetAperture(10, list.CreateAperture(ApShapeRound, 50000, 50000, 0, -1));
        t.GetLayer(0)->Type = LT_TOP;
        t.GetLayer(1)->Type = LT_DRAWING;
        // Without items the design is an empty target for reading a file, whose own flashes then
        // fill it.
        if (items) {
            EXPECT_TRUE(t.GetLayer(0)->AddFlash({0, 0}, 10, 0, 0, 0, false));
            EXPECT_TRUE(t.GetLayer(0)->AddFlash({apart, 0}, 10, 0, 0, 0, false));
        }
        t.RefreshAllLayers(true);
        return t;
    }

    // Resetting the undo list last makes the first UndoLast of a test take back the test's own
    // frame and nothing of the set-up. As the ASSERT sits in a helper, its failure leaves only the
    // helper and the test goes on.
    void MakeCurrent(CLayerTable& t)
    {
        SetCurrentLayerTable(&t);
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
    }

    // Both indices count from 0, while the comments here number layers from 1: index 1 is the
    // "Drawing" layer 2.
    CDbItem* Item(CLayerTable& t, int layer, int slot) { return t.GetLayer(layer)->GetSlot(slot)->item; }

    // A horizontal dimension between the two flashes, its line half an inch above them.
    CDimension Between(CLayerTable& t)
    {
        CDimension d;
        d.HasText = true;
        d.Text = "<>";
        d.TextSettings.FontType = 1;
        d.TextSettings.FontName = StringId("Stroke-Dimension");
        EXPECT_TRUE(GetItemRefPoints(*Item(t, 0, 0), {0, 0}, d, d.First));
        // The pick point is fixed at one inch, so this helper fits designs with the default
        // spacing.
        EXPECT_TRUE(GetItemRefPoints(*Item(t, 0, 1), {kIn, 0}, d, d.Second));
        DimensionPolyline(d, {kIn / 2, kIn / 2});
        return d;
    }

    // Adds the dimension as the command does, in one frame.
    void AddDimension(CLayerTable& t, CDimension d)
    {
        BeginUndoFrame();
        // The graphic is made before the record is stored, because the record carries the D-code
        // of the aperture made for it. The dimension is passed by value, so the caller's copy does
        // not learn that D-code; tests read it from DesignDimensions.
        ASSERT_TRUE(GenerateDimension(t, d, *t.GetLayer(1)));
        AddDimensionToList(t, d);
        EndUndoFrame("Add Dimension");
    }

    // Deleted items can still hold a slot, so the slot count alone would be too high. Each slot
    // adds 1 only if its item is live and not marked deleted.
    int LiveItems(CLayer& layer)
    {
        int n = 0;
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            n += layer.GetSlot(i)->HasLiveItem() && !layer.GetSlot(i)->IsDeleted();
        return n;
    }

    pxtest::TempFolder m_folder{"dimensions"};
    CUndoRecorder m_recorder;
    CDimensionModel m_model;
    // Handed out only by the merge test, which also takes it back.
    CNcToolLibrary m_tools;
    std::vector<std::unique_ptr<CApertureList>> m_lists;
    std::vector<std::unique_ptr<CLayerTable>> m_tables;
};

TEST_F(DimensionTest, TheTemplateFillsTheValueInBothSystemsAndMakesItsEscapes)
{
    // With units 0 and three digits, one inch fills <> with 1.000" and turns [[]] into [25.400mm].
    GetDesignEnv().Units = 0;
    DimensionProperties().digits = 3;
    struct tagCASE {
        const char* text;
        const char* expected;
    };
    // Hexadecimal 41 and octal 101 are both 65, the letter A. What is not a placeholder or a known
    // escape stays as typed, such as a single < or \q, while \x without digits leaves just the
    // backslash.
    const tagCASE cases[] = {
        {"L=<> [[]]", "L=1.000\" [25.400mm]"},
        {"\\x41\\101", "AA"},
        {"<", "<"},
        {"a\\qb", "a\\qb"},
        {"\\x", "\\"},
        {"\\\"\\'\\?\\\\", "\"'?\\"},
    };
    for (const tagCASE& c : cases)
        EXPECT_EQ(ExpandDimensionTemplate(c.text, kIn, false), c.expected) << c.text;
    CDimension d;
    d.First.Ax = 0;
    d.Second.Ax = kIn;
    d.HasText = true;
    // An empty template still shows the bare value; only HasText being false gives no lines.
    d.Text = "";
    EXPECT_EQ(DimensionTextLines(d, false), std::vector<std::string>{"1.000\""});
    d.HasText = false;
    EXPECT_TRUE(DimensionTextLines(d, false).empty());
    // Two digits and "in": 1.5 inch reads 1.50in; digits 0 are the shortest form.
    DimensionProperties().digits = 2;
    DimensionProperties().imperial = "in";
    EXPECT_EQ(FormatDimensionValue(1.5 * kIn, false), "1.50in");
    DimensionProperties().digits = 0;
    EXPECT_EQ(FormatDimensionValue(1.5 * kIn, false), "1.5in");
}

TEST_F(DimensionTest, ArrowsGoOutsideWhenTheTextAndArrowsDoNotFitAndTheTextLeavesTheLine)
{
    tagDIMTEXTBOX box;
    box.width = static_cast<long>(0.8 * kIn);
    box.height = kIn / 5;
    struct tagCASE {
        double apart;
        unsigned inside;
        unsigned location;
    };
    // The text is 0.8 inch wide. At 1.2 inch, text and arrows both fit; at 1.0 the text still fits
    // but the arrows go outside; at 0.7 the text is wider than the gap and leaves the line as
    // well.
    for (const tagCASE c : {tagCASE{1.0, 0, 1}, tagCASE{1.2, 1, 1}, tagCASE{0.7, 0, 0}}) {
        CDimension d;
        d.Second.Ax = static_cast<int>(c.apart * kIn);
        d.LineY = kIn;  // the first item lies below the line
        FitDimensionText(d, box);
        EXPECT_EQ(d.ArrowsInside, c.inside) << c.apart;
        EXPECT_EQ(d.TextLocation, c.location) << c.apart;
    }
}

TEST_F(DimensionTest, AGraphicIsOneHiddenCustomFlashAtTheOrigin)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    ASSERT_EQ(CountDimensions(t), 1);
    const CDimension& d = DesignDimensions(t)[0].dim;
    CDbItem* graphic = DimensionGraphic(t, d);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->GetType(), ITEM_FLASH);
    EXPECT_EQ(graphic->GetLocation(), TPt<int>(0, 0));
    EXPECT_TRUE(graphic->GetFlags() & IF_DIMENSION_GRAPHIC);
    // The D-code lies in the hidden range, apart from the D10 that the design's own flashes use.
    EXPECT_GE(d.DCode, kFirstHiddenDCode);
    const CAperture* ap = t.GetApertureList()->GetAt(d.DCode);
    ASSERT_NE(ap, nullptr);
    ASSERT_TRUE(ap->IsCustom());
    EXPECT_EQ(t.GetApertureList()->GetCustomAp(d.DCode)->name.rfind("Dimension", 0), 0u);
    EXPECT_TRUE(Item(t, 0, 0)->GetFlags() & IF_DIMENSION_ANCHOR);
    EXPECT_TRUE(Item(t, 0, 1)->GetFlags() & IF_DIMENSION_ANCHOR);
    // The aperture spans the dimension: from the first item's extension line to the second's, and
    // up past the line.
    CCustomAp* def = t.GetApertureList()->GetCustomAp(d.DCode);
    EXPECT_GE(def->GetWidth(), kIn);
    EXPECT_GT(def->GetHeight(), kIn / 2);
}

TEST_F(DimensionTest, UndoOfAddDimensionRemovesFlashApertureAndRecordAndRedoBringsThemBack)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    // Copied as a number, because the undo removes the record it is read from.
    const int dcode = DesignDimensions(t)[0].dim.DCode;
    ASSERT_EQ(LiveItems(*t.GetLayer(1)), 1);
    UndoLast(false);
    EXPECT_EQ(CountDimensions(t), 0);
    EXPECT_EQ(LiveItems(*t.GetLayer(1)), 0);
    EXPECT_FALSE(t.GetApertureList()->IsDefined(dcode, true));
    EXPECT_FALSE(Item(t, 0, 0)->GetFlags() & IF_DIMENSION_ANCHOR);
    RedoNext(false);
    ASSERT_EQ(CountDimensions(t), 1);
    EXPECT_EQ(LiveItems(*t.GetLayer(1)), 1);
    EXPECT_NE(DimensionGraphic(t, DesignDimensions(t)[0].dim), nullptr);
    // The D-code is read from the restored record and not taken from the number saved above, so
    // redo is not bound to the same one.
    EXPECT_TRUE(t.GetApertureList()->IsDefined(DesignDimensions(t)[0].dim.DCode, true));
    EXPECT_TRUE(Item(t, 0, 0)->GetFlags() & IF_DIMENSION_ANCHOR);
}

TEST_F(DimensionTest, DeletingAMeasuredItemTakesItsDimensionInTheSameFrame)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    ASSERT_TRUE(DeleteOneItem(*t.GetLayer(0), *Item(t, 0, 1)));
    EXPECT_EQ(CountDimensions(t), 0);
    EXPECT_EQ(LiveItems(*t.GetLayer(1)), 0);
    // A single undo brings back the item, the record and the graphic, which shows that the
    // deletion put them into one frame.
    UndoLast(false);
    EXPECT_EQ(CountDimensions(t), 1);
    EXPECT_EQ(LiveItems(*t.GetLayer(0)), 2);
    EXPECT_EQ(LiveItems(*t.GetLayer(1)), 1);
}

TEST_F(DimensionTest, AMovedItemTakesItsDimensionAlong)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    CDbItem* second = Item(t, 0, 1);
    // The change is made on a clone that the test keeps owning; UpdateItem gets the old item and
    // the changed copy together. The second flash goes from 1 to 2 inches, so the measured length
    // doubles, and undo halves it again.
    std::unique_ptr<CDbItem> moved(second->Clone());
    moved->SetLocation({2 * kIn, 0});
    ASSERT_TRUE(t.GetLayer(0)->UpdateItem(second, moved.get(), true, false, true));
    EXPECT_DOUBLE_EQ(DimensionLength(DesignDimensions(t)[0].dim), 2.0 * kIn);
    UndoLast(false);
    EXPECT_DOUBLE_EQ(DimensionLength(DesignDimensions(t)[0].dim), 1.0 * kIn);
}

TEST_F(DimensionTest, TheRecordsGoRoundTheDesignFile)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    CDimension d = Between(t);
    d.Text = "L=<> [[]]";
    d.First.Arrow = 7;
    d.BoxText = 1;
    AddDimension(t, d);
    CDesignFileContext ctx(&t);
    const std::string text = DesignFileText(ctx);
    const std::size_t at = text.find("$Dimensions\n");
    ASSERT_NE(at, std::string::npos);
    const std::string section = text.substr(at, text.find("$End\n", at) - at);
    // Two digits stand for one character: 4c is L, 3d is =, 3c3e is <>. Written this way, the
    // space in the template (20) cannot split the record, whose fields are separated by spaces.
    EXPECT_NE(section.find("4c3d3c3e205b5b5d5d"), std::string::npos) << section;  // the template, hex

    // The target starts without items, so the two measured flashes can only come from the file.
    CLayerTable& back = Design(kIn, false);
    CDesignFileContext backCtx(&back);
    ASSERT_EQ(ReadDesignText(backCtx, text), 1);
    ASSERT_EQ(CountDimensions(back), 1);
    const CDimension& r = DesignDimensions(back)[0].dim;
    const CDimension& w = DesignDimensions(t)[0].dim;
    EXPECT_EQ(r.Text, w.Text);
    EXPECT_EQ(r.First.Arrow, 7u);
    EXPECT_EQ(r.BoxText, 1u);
    EXPECT_EQ(r.LineY, w.LineY);
    EXPECT_EQ(r.First.Ax, w.First.Ax);
    EXPECT_EQ(r.Second.Ax, w.Second.Ax);
    EXPECT_EQ(r.TextSettings.FontName, w.TextSettings.FontName);
    EXPECT_NE(DimensionGraphic(back, r), nullptr);
    EXPECT_NE(DimensionItem(back, r.First), nullptr);
    EXPECT_NE(DimensionItem(back, r.Second), nullptr);
    // Written again, the records read the same.
    CDesignFileContext again(&back);
    const std::string second = DesignFileText(again);
    const std::size_t at2 = second.find("$Dimensions\n");
    auto records = [](const std::string& s, std::size_t from) {
        std::string body = s.substr(from, s.find("$End\n", from) - from);
        // The result starts at the newline that ends the count line; this does no harm, as the
        // fields are found by spaces.
        return body.substr(body.find('\n', body.find('\n') + 1));  // past the name and count lines
    };
    auto withoutDcode = [](std::string s) {
        // Field 7 (the D-code) is the dimension's own aperture, made again on every read.
        std::size_t p = 0;
        // Six steps past a space lead to the seventh field. Only the first record is trimmed,
        // which is enough for the single dimension here.
        for (int i = 0; i < 6; ++i)
            p = s.find(' ', p) + 1;
        return s.erase(p, s.find(' ', p) - p);
    };
    EXPECT_EQ(withoutDcode(records(second, at2)), withoutDcode(records(text, at)));
}

TEST_F(DimensionTest, ADimensionOfAnItemNotWrittenIsLeftOut)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    // The second item deleted without its dimension: the file has no number for it.
    t.GetLayer(0)->DeleteItem(Item(t, 0, 1), false, true, true);
    CDesignFileContext ctx(&t);
    const std::string text = DesignFileText(ctx);
    const std::size_t at = text.find("$Dimensions\n");
    ASSERT_NE(at, std::string::npos);
    // The 19 characters are 12 for the name line, 2 for the line with 1 and 5 for the end line, so
    // no record stands between them.
    EXPECT_EQ(text.substr(at, 19), "$Dimensions\n1\n$End\n") << text.substr(at, 200);
}

TEST_F(DimensionTest, RecordsThatDoNotReadAreRefusedAndLogged)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    CDesignFileContext ctx(&t);
    const std::string text = DesignFileText(ctx);
    const std::size_t at = text.find("$Dimensions\n");
    // Skips the name line and the count line to reach the first record.
    const std::size_t first = text.find('\n', text.find('\n', at) + 1) + 1;
    const std::size_t end = text.find('\n', first);
    const std::string record = text.substr(first, end - first);
    // Fields count from 0, so field 6 is the D-code. Each call changes a fresh copy of the good
    // record, which leaves one wrong field per case.
    auto replaceField = [&](int field, const std::string& value) {
        std::string r = record;
        std::size_t p = 0;
        for (int i = 0; i < field; ++i)
            p = r.find(' ', p) + 1;
        return r.replace(p, r.find(' ', p) - p, value);
    };
    struct tagCASE {
        std::string record;
        const char* logged;
    };
    // The numbers are hexadecimal. 7 lies below the lowest D-code 10 and ffffff far above 29999,
    // while 2710 is 10000, in range but used by no item. In field 0, 400 is item number 1024,
    // which this small design does not have.
    const tagCASE cases[] = {
        {replaceField(6, "7"), "D7 out of range"},
        {replaceField(6, "ffffff"), "out of range (10 - 29999)"},
        {replaceField(10, "f"), "arrow style out of range"},
        {replaceField(2, "zz"), "is not a hexadecimal number"},
        {"1 2 3 4 5 6 7 8 9 a b", "30 numbers and a text expected"},
        {replaceField(6, "2710"), "no item uses its D-code"},
        {replaceField(0, "400"), "a dimensioned item is missing"},
    };
    for (const tagCASE& c : cases) {
        SCOPED_TRACE(c.logged);
        std::string bad = text;
        bad.replace(first, end - first, c.record);
        CLayerTable& back = Design(kIn, false);
        CDesignFileContext backCtx(&back);
        RestartLog();
        // A bad record does not fail the file: the read still gives 1, and only the dimension is
        // missing, with its reason in the log.
        ASSERT_EQ(ReadDesignText(backCtx, bad), 1);
        EXPECT_EQ(CountDimensions(back), 0);
        EXPECT_TRUE(LogHas(c.logged));
    }
}

TEST_F(DimensionTest, AGraphicOfACustomNamedDimensionWithoutARecordIsReportedAsOrphaned)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    // A shown custom aperture named like a dimension's, flashed on the "Drawing" layer.
    CLayer scratch(LF_TEMPORARY, &t, 0);
    scratch.Init(false);
    ASSERT_TRUE(scratch.AddDraw({0, 0}, {kIn, 0}, 10, 0, 0, 0, false));
    CLayerShapes shapes(scratch);
    TPt<int> origin(0, 0);
    const int d = CreateCustomApFromLayer(shapes, *t.GetApertureList(), "Dimension5", -1, &origin, false);
    ASSERT_GE(d, 10);
    // The flash carries the flag of a dimension graphic although the list has no record for it,
    // and this makes it an orphan.
    ASSERT_TRUE(t.GetLayer(1)->AddFlash({0, 0}, d, IF_DIMENSION_GRAPHIC, 0, 0, false));
    const CCustomAp* def = static_cast<const CApCustom*>(t.GetApertureList()->GetAt(d))->GetCustomAp();
    ASSERT_NE(def, nullptr);
    RestartLog();
    ReportOrphanedDimensions(t);
    const std::string expected = "Orphaned Dimension D" + std::to_string(d) + ":" + def->name + " found on layer " +
        t.GetLayer(1)->GetLabel() + ".";
    EXPECT_TRUE(LogHas(expected)) << expected;
    // The report also clears the flag, so what is left is an ordinary flash.
    EXPECT_FALSE(Item(t, 1, 0)->GetFlags() & IF_DIMENSION_GRAPHIC);
    // A dimension's own graphic is no orphan.
    AddDimension(t, Between(t));
    RestartLog();
    ReportOrphanedDimensions(t);
    // The colon closes the number, so that a longer D-code starting with the same digits would not
    // match.
    EXPECT_FALSE(LogHas("Orphaned Dimension D" + std::to_string(DesignDimensions(t)[0].dim.DCode) + ":"));
}

TEST_F(DimensionTest, PropertiesAndOptionsGoToTheTemplateAndTheDimensioningSection)
{
    CDimPropDialog props;
    EXPECT_EQ(props.Digits, 4);
    EXPECT_EQ(props.Imperial, "\"");
    props.Digits = 7;
    // A refused OK leaves the dialog usable: the same object is corrected and accepted below.
    EXPECT_FALSE(props.Ok());
    props.Digits = 2;
    props.Imperial = "in";
    ASSERT_TRUE(props.Ok());
    EXPECT_EQ(FormatDimensionValue(1.5 * kIn, false), "1.50in");
    CDimensionOptionsDialog options(GetDesignEnv().Dimension);
    EXPECT_DOUBLE_EQ(options.PreviewAngle(true), 0.0);
    options.ArrowsInside = false;
    // Arrows outside turn the first preview arrow by about half a turn, slightly over 3 in
    // radians, while the second stays at 0.
    EXPECT_GT(options.PreviewAngle(true), 3.0);
    EXPECT_DOUBLE_EQ(options.PreviewAngle(false), 0.0);
    options.Arrow1 = 12;
    // Text that is not a length is refused with a message naming the field and the text. The
    // corrected 0.5 is read as inches and stored as 1270000 units.
    options.BaselineOffset = "x";
    std::string error;
    EXPECT_FALSE(options.Ok(error));
    EXPECT_EQ(error, "Baseline Dimension Offset: \"x\" is not a length.");
    options.BaselineOffset = "0.5";
    ASSERT_TRUE(options.Ok(error)) << error;
    EXPECT_EQ(GetDesignEnv().Dimension.First.Arrow, 12u);
    EXPECT_EQ(GetDesignEnv().Dimension.BaselineOffset, kIn / 2);
    SaveDimensionSettings();
    // Read back into fresh values.
    InitDimensions();
    LoadDimensionSettings();
    EXPECT_EQ(DimensionProperties().digits, 2);
    EXPECT_EQ(DimensionProperties().imperial, "in");
    EXPECT_EQ(GetDesignEnv().Dimension.First.Arrow, 12u);
    EXPECT_EQ(GetDesignEnv().Dimension.BaselineOffset, kIn / 2);
}

TEST_F(DimensionTest, AMergedDesignsDimensionsAreReadAgainstTheMergedItemsAndLeaveTheDesignsOwn)
{
    // The fixture does not set these NC services, so this test sets them for the merge and takes
    // them out at its end.
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&m_tools);
    CLayerTable& incoming = Design();
    MakeCurrent(incoming);
    AddDimension(incoming, Between(incoming));
    const std::string path = m_folder / "incoming.prdx";
    {
        CDesignFileContext ctx(&incoming);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the merge opens it.
        std::ofstream(path, std::ios::binary) << DesignFileText(ctx);
    }
    CLayerTable& design = Design();
    MakeCurrent(design);
    AddDimension(design, Between(design));
    // Forgets the frame of the design's own dimension, so that the undo below takes back the
    // merge.
    ASSERT_TRUE(ResetUndo());
    // A copy and not a reference, as the merge works on the list that holds the record.
    const CDimension own = DesignDimensions(design)[0].dim;
    CDesignFileContext ctx(&design);
    TRct<int> extents;
    RestartLog();
    ASSERT_TRUE(PrepareMergeDesign(ctx, path, false, extents));
    // The offset puts the incoming flashes two inches above the design's own.
    ASSERT_TRUE(MergeDesignFile(ctx, path, {0, 2 * kIn}));
    // The merge takes no "Drawing" layer, so the incoming graphic is not there: its dimension is
    // dropped with its reason, and the design's own keeps its graphic and aperture.
    EXPECT_TRUE(LogHas("Dimension of D" + std::to_string(own.DCode) + " dropped: no item uses its D-code."));
    ASSERT_EQ(CountDimensions(design), 1);
    EXPECT_NE(DimensionGraphic(design, DesignDimensions(design)[0].dim), nullptr);
    // Both designs are built alike, so the dropped dimension had the same D-code as this one.
    // Dropping it must not take away the aperture still in use here.
    EXPECT_TRUE(design.GetApertureList()->IsDefined(own.DCode, true));
    // Two own flashes and two merged ones; a single undo brings the count back to 2.
    EXPECT_EQ(LiveItems(*design.GetLayer(0)), 4);
    UndoLast(false);
    EXPECT_EQ(LiveItems(*design.GetLayer(0)), 2);
    EXPECT_EQ(CountDimensions(design), 1);
    EXPECT_TRUE(design.GetApertureList()->IsDefined(own.DCode, true));
    SetNcTools(nullptr);
    SetNcItems(nullptr);
    SetMillRouts(nullptr);
}

TEST_F(DimensionTest, AnItemMovedToAnotherLayerTakesItsDimensionsAndOneUndoPutsThemBack)
{
    CLayerTable& t = Design();
    MakeCurrent(t);
    AddDimension(t, Between(t));
    CDbItem* old = Item(t, 0, 1);
    // The move as an editor makes it: a copy on layer 3, the dimensions to it, the old one gone.
    BeginUndoFrame();
    std::unique_ptr<CDbItem> copy(old->Clone());
    ASSERT_TRUE(t.GetLayer(2)->AddItem(copy.get(), 0, true, true));
    // The clone still belongs to the test, so the layer's own item has to be fetched before
    // dimensions are tied to it.
    CDbItem* moved = t.GetLayer(2)->GetLastItem();
    // This has to come before the deletion: deleting an item that is still measured would take its
    // dimension along.
    Dimensions().UpdateItemDimensions(old, moved, true);
    ASSERT_TRUE(t.GetLayer(0)->DeleteItem(old, true, true, true));
    EndUndoFrame("Edit Item");
    const CDimension& d = DesignDimensions(t)[0].dim;
    EXPECT_EQ(DimensionItem(t, d.Second), moved);
    EXPECT_TRUE(moved->GetFlags() & IF_DIMENSION_ANCHOR);
    EXPECT_NE(DimensionGraphic(t, d), nullptr);
    UndoLast(false);
    ASSERT_EQ(CountDimensions(t), 1);
    const CDimension& back = DesignDimensions(t)[0].dim;
    // The item is looked up again instead of comparing with the old pointer, which the deletion
    // and the undo may have outdated.
    EXPECT_EQ(DimensionItem(t, back.Second), Item(t, 0, 1));
    EXPECT_TRUE(Item(t, 0, 1)->GetFlags() & IF_DIMENSION_ANCHOR);
    EXPECT_NE(DimensionGraphic(t, back), nullptr);
    EXPECT_EQ(LiveItems(*t.GetLayer(2)), 0);
}

}  // namespace
