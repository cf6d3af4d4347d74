// Every set of gerbv's examples read as one design (skipped when the test data is absent): the
// D-code tree by shape holds exactly the D-codes the aperture list defines or the items use, and
// each D-code's aperture loads into its shape's page and builds again.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/ApShapePages.h"
#include "apertures/ApShapeTree.h"
#include "io/FormatRegistry.h"

namespace fs = std::filesystem;

namespace {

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

class ApertureTreeTestdataTest : public GerberReaderTest {};

TEST_F(ApertureTreeTestdataTest, EachGerbvSetShowsItsDCodesByShape)
{
    const fs::path root = GerberTestdataRoot() / "gerbv-examples";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    std::vector<fs::path> sets;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_directory())
            sets.push_back(e.path());
    std::sort(sets.begin(), sets.end());
    ASSERT_FALSE(sets.empty());
    std::size_t shown = 0;
    for (const fs::path& set : sets) {
        SCOPED_TRACE(set.string());
        TearDown();
        SetUp();
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(set))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        int n = 0;
        for (const fs::path& p : files) {
            if (n >= Design().GetCount())
                break;
            FileProbe probe;
            if (!CFormatRegistry::Probe(p.string(), probe))
                continue;
            gerber->Sniff(probe);
            CLayer* l = Layer(n++);
            l->importFormat = format;
            l->SetFile(p.c_str());
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
            ASSERT_NE(nullptr, source);
            CGerberReader r;
            r.Read(*source, l, nullptr, false, 0, p.string());
        }
        CApertureList& list = Apertures();
        std::vector<CApShapeTree::Entry> table;
        std::vector<int> expected;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
            const int uses = list.GetUseCount(d);
            if (!list.IsDefined(d) && uses == 0)
                continue;
            table.push_back({d, uses});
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
            if (!ap)
                continue;
            std::unique_ptr<CShpPropPage> page = MakeShapePage(ap->GetShapeType(), list);
            if (!page)
                continue;
            page->LoadAperture(*ap);
            page->IsModified();
            std::unique_ptr<CAperture> built = page->BuildAperture();
            ASSERT_NE(built, nullptr) << "D" << d;
            EXPECT_EQ(built->GetShapeType(), ap->GetShapeType()) << "D" << d;
            page->ValueChanged(pageOwner);
        }
    }
    EXPECT_GT(shown, sets.size());
}

}  // namespace
