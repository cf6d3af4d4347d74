// Every set of gerbv's examples read as one design (skipped when the test data is absent): the
// D-code tree by shape holds exactly the D-codes the aperture list defines or the items use, and
// each D-code's aperture loads into its shape's page and builds again.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "GerberTestdata.h"
#include "SetReaderFixture.h"
#include "apertures/ApShapePages.h"
#include "apertures/ApShapeTree.h"
#include "io/FormatRegistry.h"

namespace fs = std::filesystem;

namespace {

// Ignores whatever the tree reports, so that the test looks at the tree's own contents alone.
struct QuietTreeOwner final : IApShapeTreeOwner {
    void SelectDCode(int) override {}
    void SelectGroup(const std::vector<int>&) override {}
    void SetPreview(const CAperture*) override {}
    void RefreshDCodeList() override {}
    void Refresh() override {}
    void ApplyPage(bool) override {}
    int AddDCodes() override { return -1; }
};

struct QuietPageOwner final : IApShapePageOwner {
    bool AutoApply() const override { return false; }
    void ApplyPage() override {}
    void SetPreview(std::unique_ptr<CAperture>) override {}
};

// Gathers the D-codes two levels down, from each group under each root, and sorts them to match
// the ascending order in which the test builds its expected list. Duplicates stay in, so a D-code
// shown in two groups makes the comparison fail.
std::vector<int> TreeDCodes(const CApShapeTree& tree)
{
    std::vector<int> out;
    for (const auto& root : tree.Roots())
        for (const auto& group : root->children)
            for (int d : CApShapeTree::GroupDCodes(*group))
                out.push_back(d);
    std::sort(out.begin(), out.end());
    return out;
}

class ApertureTreeTestdataTest : public GerberSetReaderTest {};

TEST_F(ApertureTreeTestdataTest, EachGerbvSetShowsItsDCodesByShape)
{
    const std::vector<fs::path> sets = GerbvExampleSets();
    if (sets.empty())
        GTEST_SKIP() << "no gerbv example sets in the shared test data";
    std::size_t shown = 0;
    for (const fs::path& set : sets) {
        SCOPED_TRACE(set.string());
        ReadSet(set);
        CApertureList& list = Apertures();
        std::vector<CApShapeTree::Entry> table;
        std::vector<int> expected;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
            const int uses = list.GetUseCount(d);
            if (!list.IsDefined(d) && uses == 0)
                continue;
            table.push_back({d, uses});
            // A D-code that is defined without a shape and never used goes into the table but not
            // into the expected list: the tree must leave it out. One use is enough to expect it,
            // shape or not.
            if (list.GetShape(d) != ApShapeUndef || uses != 0)
                expected.push_back(d);
        }
        QuietTreeOwner treeOwner;
        CApShapeTree tree(list, treeOwner);
        tree.Populate(table);
        EXPECT_EQ(TreeDCodes(tree), expected);
        shown += expected.size();

        QuietPageOwner pageOwner;
        for (int d : expected) {
            const CAperture* ap = list.GetAt(d);
            // A D-code can be expected for its uses alone, so it may have no aperture to load.
            if (!ap)
                continue;
            std::unique_ptr<CShpPropPage> page = MakeShapePage(ap->GetShapeType(), list);
            if (!page)
                continue;
            page->LoadAperture(*ap);
            page->IsModified();
            std::unique_ptr<CAperture> built = page->BuildAperture();
            // Asserted, because the next check reads through the pointer.
            ASSERT_NE(built, nullptr) << "D" << d;
            EXPECT_EQ(built->GetShapeType(), ap->GetShapeType()) << "D" << d;
            page->ValueChanged(pageOwner);
        }
    }
    // Guards against a pass on empty lists: the sets together must show more D-codes than there
    // are sets.
    EXPECT_GT(shown, sets.size());
}

}  // namespace
