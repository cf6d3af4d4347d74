// An image design's apertures and custom definitions merged into a panel's list: names kept,
// linked or renamed, D-codes kept, found or moved, rotated copies, clean-up of unused ones and
// the count of D-codes a merge needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "core/Session.h"
#include "panel/ImageMerge.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

CGraphic Dot(int diameter)
{
    CGraphic g;
    auto* c = new tagADCIRCLE;
    c->diameter = diameter;
    g.Append(c);
    return g;
}

class ImageMergeTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // A custom aperture at D-code d of the list on a new definition of that name.
    static void Custom(CApertureList& list, int d, const std::string& name, int diameter, int uses = 1)
    {
        const int def = list.AddCustomAp(name, Dot(diameter));
        ASSERT_GE(def, 0);
        ASSERT_TRUE(list.SetAperture(d, new CApCustom(def, ApTypeThruHole, &list)));
        list.GetAt(d)->SetUseCount(uses);
    }
    static void Shape(CApertureList& list, int d, int shape, int w, int h, int uses = 1, int rotation = 0)
    {
        ASSERT_TRUE(list.SetShape(d, shape, w, h, ApTypeThruHole, -1));
        if (rotation)
            list.GetAt(d)->SetRotation(rotation);
        list.GetAt(d)->SetUseCount(uses);
    }
    static std::string Names(const CApertureList& list)
    {
        std::string out;
        for (const CCustomAp* def : list.Definitions())
            if (def && def->graphic)
                out += def->name + (def->renamedTo.empty() ? "" : ">" + def->renamedTo) + " ";
        return out;
    }
    static std::string DefinitionAt(const CApertureList& list, int d)
    {
        auto* c = dynamic_cast<CApCustom*>(list.GetAt(d));
        const CCustomAp* def = c ? c->GetCustomAp() : nullptr;
        return def ? def->name : "";
    }

    pxtest::TempFolder m_folder{"image-merge"};
    CApertureList m_panel{true};
    CApertureList m_image{true};
};

}  // namespace

TEST_F(ImageMergeTest, CustomDefinitionsAreAddedLinkedOrRenamed)
{
    struct tagCase {
        const char* what;
        std::vector<std::pair<std::string, int>> panel;  // name, dot diameter
        std::string after;   // the panel's definitions with their links after the merge
        std::string target;  // the definition the image's D10 lands on
    };
    const tagCase cases[] = {
        {"a free name", {}, "PAD ", "PAD"},
        {"an equal one", {{"PAD", 500}}, "PAD ", "PAD"},
        {"an unlike one", {{"PAD", 700}}, "PAD>PAD-M2 PAD-M2 ", "PAD-M2"},
        {"an equal -FP1", {{"PAD", 700}, {"PAD-FP1", 500}}, "PAD>PAD-FP1 PAD-FP1 ", "PAD-FP1"},
        {"-M2 taken by another", {{"PAD", 700}, {"PAD-M2", 900}}, "PAD>PAD-M3 PAD-M2 PAD-M3 ", "PAD-M3"},
        {"an equal -M2 of an earlier merge", {{"PAD", 700}, {"PAD-M2", 500}}, "PAD>PAD-M2 PAD-M2 ", "PAD-M2"},
    };
    for (const tagCase& c : cases) {
        SCOPED_TRACE(c.what);
        CApertureList panel(true);
        CApertureList image(true);
        int d = 20;
        for (const auto& [name, size] : c.panel)
            Custom(panel, d++, name, size);
        Custom(image, 10, "PAD", 500);
        CApMergeTable table;
        ASSERT_TRUE(MergeApertures(image, panel, 0, table));
        EXPECT_EQ(Names(panel), c.after);
        EXPECT_EQ(DefinitionAt(panel, table.Translate(10)), c.target);
        ClearCustomApLinks(panel);
        EXPECT_EQ(Names(panel).find('>'), std::string::npos);
    }
}

TEST_F(ImageMergeTest, DCodesStayMoveOrFindTheirEqual)
{
    Shape(m_image, 10, ApShapeRound, 1000, 1000);    // equal at its own D-code
    Shape(m_image, 11, ApShapeSquare, 2000, 2000);   // equal at D15
    Shape(m_image, 12, ApShapeRound, 3000, 3000);    // D12 taken by another: the first free, 13
    Shape(m_image, 14, ApShapeRound, 5000, 5000, 0); // unused: not merged
    Shape(m_image, 16, ApShapeRound, 4000, 4000);    // free in the panel: keeps 16
    Shape(m_panel, 10, ApShapeRound, 1000, 1000);
    Shape(m_panel, 11, ApShapeOblong, 2000, 1000);
    Shape(m_panel, 12, ApShapeOctagon, 3000, 3000);
    Shape(m_panel, 15, ApShapeSquare, 2000, 2000);
    CApMergeTable table;
    ASSERT_TRUE(MergeApertures(m_image, m_panel, 0, table));
    EXPECT_EQ(table.Translate(10), 10);
    EXPECT_EQ(table.Translate(11), 15);
    EXPECT_EQ(table.Translate(12), 13);
    EXPECT_EQ(table.Translate(14), 14);
    EXPECT_EQ(table.Translate(16), 16);
    EXPECT_FALSE(m_panel.IsDefined(14));
    EXPECT_EQ(m_panel.GetAt(13)->GetWidth(), 3000);
    EXPECT_EQ(m_panel.GetAt(13)->GetWorkMark(), kMergedApertureMark);
    EXPECT_EQ(m_panel.GetAt(16)->GetWorkMark(), kMergedApertureMark);
    EXPECT_EQ(m_panel.GetAt(10)->GetWorkMark(), 0);

    // Only merged apertures that no item uses go again.
    m_panel.GetAt(16)->SetUseCount(2);
    DeleteUnusedMergedApertures(m_panel);
    EXPECT_FALSE(m_panel.IsDefined(13));
    EXPECT_TRUE(m_panel.IsDefined(16));
    EXPECT_EQ(m_panel.GetAt(16)->GetWorkMark(), 0);
    EXPECT_TRUE(m_panel.IsDefined(10));
    EXPECT_TRUE(m_panel.IsDefined(12));
}

TEST_F(ImageMergeTest, TurnedItemsTakeTurnedApertures)
{
    Shape(m_image, 10, ApShapeRectangle, 2000, 1000);
    Shape(m_image, 11, ApShapeBullet, 2000, 1000, 1, 30000);
    Shape(m_panel, 10, ApShapeRectangle, 2000, 1000);
    Shape(m_panel, 20, ApShapeRectangle, 2000, 1000, 1, 90000);
    CApMergeTable table;
    ASSERT_TRUE(MergeApertures(m_image, m_panel, 90000, table));
    EXPECT_EQ(table.Translate(10), 20);
    const int d11 = table.Translate(11);
    ASSERT_TRUE(m_panel.IsDefined(d11));
    EXPECT_EQ(m_panel.GetAt(d11)->GetRotation(), 120000);
    // A mirrored aperture turns the other way.
    CApertureList image(true);
    Shape(image, 10, ApShapeBullet, 2000, 1000);
    image.GetAt(10)->SetMirror(true);
    CApertureList panel(true);
    ASSERT_TRUE(MergeApertures(image, panel, 90000, table));
    EXPECT_EQ(panel.GetAt(table.Translate(10))->GetRotation(), 270000);
}

TEST_F(ImageMergeTest, FreeDCodes)
{
    Shape(m_panel, 10, ApShapeRound, 1000, 1000);
    Shape(m_panel, 11, ApShapeRound, 2000, 2000);
    EXPECT_EQ(FindFreeMergeDCode(m_panel, 30), 30);
    EXPECT_EQ(FindFreeMergeDCode(m_panel, 10), 12);
    for (int d = 12; d <= kLastUserDCode; ++d)
        ASSERT_TRUE(m_panel.SetShape(d, ApShapeRound, 100 + d, 100 + d, ApTypeThruHole, -1));
    EXPECT_EQ(FindFreeMergeDCode(m_panel, 10), -1);
    EXPECT_EQ(CountFreeUserDCodes(m_panel), 0);

    // With every user D-code taken only an aperture equal to one of them can be merged.
    Shape(m_image, 10, ApShapeRound, 2000, 2000);
    EXPECT_EQ(CountMergeDCodesNeeded(m_image, m_panel, {0}), 0);
    EXPECT_TRUE(CanMergeApertures(m_image, m_panel, {0}));
    Shape(m_image, 11, ApShapeSquare, 2000, 2000);
    Custom(m_image, 12, "PAD", 500);
    EXPECT_EQ(CountMergeDCodesNeeded(m_image, m_panel, {0}), 2);
    // The square turned a quarter is the same square; the new definition's D-code is needed at
    // each angle once.
    EXPECT_EQ(CountMergeDCodesNeeded(m_image, m_panel, {0, 90000, 0}), 3);
    EXPECT_FALSE(CanMergeApertures(m_image, m_panel, {0}));
    CApMergeTable table;
    EXPECT_FALSE(MergeAperture(m_image, m_panel, 11, 0, table));
}
