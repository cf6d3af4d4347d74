// The coupon window's impedance definitions: loading definition files with their notes, the offer
// of the empty slots, and the selection dialog that lists only what a slot can take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZCouponFixture.h"
#include "core/StringTable.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupFiles.h"
#include "panel/coupons/ImpedanceDefs.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

// Makes a definition with a fixed line width and structure, so that tests vary only name,
// transmission and impedance. The caller owns it, unless it is passed to File.
CSUEImpDef* Def(const char* name, int transmission, double ohms)
{
    auto* d = new CSUEImpDef();
    d->name = StringId(name);
    d->transmission = transmission;
    d->structure = 5;
    d->impedance.SetValue(ohms, SUE_INTEGER);
    d->lineWidth.SetValue(0.1, SUE_MM);
    return d;
}

// Runs without a screen: message boxes and file dialogs go to the headless port, where the tests
// read them back.
class ImpedanceDefsTest : public ZCouponTest {
protected:
    void SetUp() override
    {
        ZCouponTest::SetUp();
        SetHeadless(true);
        HeadlessUiPort().SetEcho(false);
        // The port's message list may already hold entries, so boxes are counted from this mark.
        m_boxesBefore = HeadlessUiPort().Messages().size();
    }
    void TearDown() override
    {
        for (CSUEImpDef* d : m_written)
            delete d;
        ZCouponTest::TearDown();
    }
    // A definition file of the named definitions (transmission 1 unless given).
    std::string File(const char* fileName, std::vector<CSUEImpDef*> defs)
    {
        const std::string path = dir / fileName;
        EXPECT_TRUE(WriteImpedanceDefFile(path, defs));
        // The fixture takes the definitions over and frees them in TearDown. They must not be
        // deleted by the test or passed in twice.
        m_written.insert(m_written.end(), defs.begin(), defs.end());
        return path;
    }
    std::size_t Boxes() const { return HeadlessUiPort().Messages().size() - m_boxesBefore; }
    // Needs at least one recorded message, so check Boxes first.
    HeadlessMessageRecord LastBox() const { return HeadlessUiPort().Messages().back(); }

    pxtest::TempFolder dir{"impdefs"};

private:
    std::vector<CSUEImpDef*> m_written;
    std::size_t m_boxesBefore = 0;
};

TEST_F(ImpedanceDefsTest, NewDefinitionsLoadWithoutANote)
{
    const std::string path = File("two.txt", {Def("A", 1, 50), Def("B", 2, 90)});
    CCouponImpedanceDefs defs;
    const auto r = defs.LoadFile(path);
    EXPECT_TRUE(r.read);
    EXPECT_EQ(2, r.count);
    EXPECT_EQ(2, r.added);
    // Set when the load brings definitions into a list that had none.
    EXPECT_TRUE(r.firstDefinitions);
    EXPECT_EQ(2u, defs.List().size());
    EXPECT_EQ(0u, Boxes());
}

TEST_F(ImpedanceDefsTest, DuplicatesAreCountedInANote)
{
    const std::string first = File("first.txt", {Def("A", 1, 50), Def("B", 2, 90)});
    const std::string more = File("more.txt", {Def("A", 1, 50), Def("B", 2, 90), Def("C", 1, 75)});
    CCouponImpedanceDefs defs;
    ASSERT_TRUE(defs.LoadFile(first).read);

    auto r = defs.LoadFile(first);
    EXPECT_TRUE(r.read);
    EXPECT_EQ(0, r.added);
    EXPECT_FALSE(r.firstDefinitions);
    // The first load showed no box, so this is the only one. A note appears when something was
    // ignored.
    ASSERT_EQ(1u, Boxes());
    EXPECT_EQ("Read 2 definitions from " + first +
                  ", all were duplicates of exising definitions and were ignored.",
              LastBox().request.text);
    EXPECT_EQ("Note", LastBox().request.caption);
    EXPECT_EQ(MsgIcon::Information, LastBox().request.icon);

    // Of the 3 definitions read, A and B are already listed, which leaves 1 added and 2 ignored.
    r = defs.LoadFile(more);
    EXPECT_EQ(1, r.added);
    ASSERT_EQ(2u, Boxes());
    EXPECT_EQ("Read 3 definitions from " + more + ", added 1 definitions, ignored 2 duplicates.",
              LastBox().request.text);
    EXPECT_EQ(3u, defs.List().size());
}

TEST_F(ImpedanceDefsTest, AnUnreadableFileLeavesTheListAsItWas)
{
    CCouponImpedanceDefs defs;
    ASSERT_TRUE(defs.LoadFile(File("one.txt", {Def("A", 1, 50)})).read);
    // A failed load must neither empty the list nor add to it.
    const auto r = defs.LoadFile(dir / "missing.txt");
    EXPECT_FALSE(r.read);
    EXPECT_EQ(1u, defs.List().size());
}

TEST_F(ImpedanceDefsTest, TheFileIsChosenAsTheStackupEditorChoosesIt)
{
    CCouponImpedanceDefs defs;
    // An empty answer stands for a cancelled dialog. Answers are queued before Load, which takes
    // them when it asks for the file.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(defs.Load().read);
    EXPECT_EQ("Load Impedance Definition File", HeadlessUiPort().FileDialogs().back().title);
    const std::string path = File("chosen.txt", {Def("A", 1, 50)});
    HeadlessUiPort().PushFileAnswer(path);
    EXPECT_TRUE(defs.Load().read);
    EXPECT_EQ(1u, defs.List().size());
}

TEST_F(ImpedanceDefsTest, EmptySlotsOfferDefinitionsOnlyOnceThereAreSome)
{
    MakeDesign(3);
    CZCoupon& z = NewCoupon();
    std::vector<CCoupon*> coupons{&z};
    CCouponImpedanceDefs defs;
    // The refresh is given only the coupons and not defs, so it learns from state outside its
    // arguments whether definitions exist.
    RefreshEmptySlotOffers(coupons);
    for (int slot = 0; slot < z.GetSlotCount(); ++slot)
        EXPECT_EQ(0u, z.GetElement(slot)->GetSetFrom()) << slot;

    ASSERT_TRUE(defs.LoadFile(File("one.txt", {Def("A", 1, 50)})).firstDefinitions);
    // The offers are refreshed again after loading; the test does not rely on LoadFile to do that
    // for the coupons.
    RefreshEmptySlotOffers(coupons);
    for (int slot = 0; slot < z.GetSlotCount(); ++slot)
        EXPECT_EQ(StringId("<Set From>"), z.GetElement(slot)->GetSetFrom()) << slot;
}

TEST_F(ImpedanceDefsTest, ASlotIsOfferedOnlyTheTransmissionTypesItCanTake)
{
    MakeDesign(3);
    CZCoupon& z = NewCoupon();
    // The numbers stand for single-ended, edge-coupled and broadside, and L2 with two free
    // neighbours can take them all.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), AllowedTransmissions(z, Slot(1, 1)));
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    z.ChangeElementKind(Slot(2, 1), kZElementSingleEnded);
    // Both neighbours of L2 hold traces in the upper band: no broadside partner there.
    const std::vector<int> allowed = AllowedTransmissions(z, Slot(1, 1));
    EXPECT_EQ((std::vector<int>{1, 2}), allowed);

    std::vector<CSUEImpDef*> list{Def("S", 1, 50), Def("E", 2, 100), Def("B", 3, 85), Def("O", 0, 40)};
    CImpDefSelectionDlg dlg(list, allowed);
    // The list has four definitions, but B needs a broadside partner and O has type 0, so S and E
    // remain in list order.
    ASSERT_EQ(2u, dlg.rows.size());
    EXPECT_EQ("S", dlg.rows[0].texts[0]);
    EXPECT_EQ("SINGLE_ENDED", dlg.rows[0].texts[1]);
    EXPECT_EQ("MICROSTRIP_MASK_COVERED", dlg.rows[0].texts[2]);
    EXPECT_EQ(list[0]->impedance.Text(), dlg.rows[0].texts[3]);
    EXPECT_EQ("E", dlg.rows[1].texts[0]);
    // Even with all three types allowed O is left out, which gives 3 rows and not 4.
    EXPECT_EQ(3u, CImpDefSelectionDlg(list, {1, 2, 3}).rows.size());
    EXPECT_TRUE(CImpDefSelectionDlg(list, {}).rows.empty());
    for (CSUEImpDef* d : list)
        delete d;
}

TEST_F(ImpedanceDefsTest, AtMostOneRowIsChosenAndOkWithoutOneIsCancel)
{
    std::vector<CSUEImpDef*> list{Def("S", 1, 50), Def("T", 1, 60), Def("U", 1, 70)};
    CImpDefSelectionDlg dlg(list, {1});
    // Without a chosen row Ok fails and chosen stays null, so callers can treat it like Cancel.
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ(nullptr, dlg.chosen);

    // The clicks move the choice from row 0 to 2 to 1 and then take it away. Check box and row
    // click follow the same rule, so two rows are never chosen together.
    dlg.ClickCheckBox(0);
    dlg.ClickRow(2);  // another row: it alone is chosen
    EXPECT_FALSE(dlg.rows[0].chosen);
    EXPECT_TRUE(dlg.rows[2].chosen);
    dlg.ClickCheckBox(1);
    EXPECT_TRUE(dlg.rows[1].chosen);
    EXPECT_FALSE(dlg.rows[2].chosen);
    dlg.ClickRow(1);  // the chosen row again: none chosen
    EXPECT_FALSE(dlg.rows[1].chosen);
    EXPECT_FALSE(dlg.Ok());
    dlg.ClickCheckBox(7);  // outside the rows: nothing
    dlg.ClickRow(7);

    dlg.ClickRow(1);
    ASSERT_TRUE(dlg.Ok());
    // The dialog hands out the pointer from the list and no copy, so the definitions have to
    // outlive its use. Row 1 is list[1] here because no definition was filtered out.
    EXPECT_EQ(list[1], dlg.chosen);

    const auto& columns = CImpDefSelectionDlg::Columns();
    EXPECT_STREQ("Diff Pair Spacing", columns[5].title);
    EXPECT_EQ(120, columns[5].width);
    EXPECT_TRUE(columns[3].rightAligned);
    EXPECT_FALSE(columns[2].rightAligned);
    for (CSUEImpDef* d : list)
        delete d;
}

}  // namespace
