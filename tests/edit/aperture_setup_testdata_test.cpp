// Every set of gerbv's examples read as one design (skipped when the test data is absent) opens in
// the aperture set-up: the shape tree and the D-Code View hold the same D-codes, a walk over them
// selects each on its page, and Cancel (or OK with nothing changed) leaves the list as it was.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapeTree.h"
#include "apertures/Aperture.h"
#include "commands/edit/ApDcodeList.h"
#include "commands/edit/ApertureSetup.h"
#include "gerber/GerberTestdata.h"
#include "gerber/SetReaderFixture.h"
#include "io/FormatRegistry.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> SetupTreeDCodes(const CApShapeTree& tree)
{
    std::vector<int> out;
    for (const auto& root : tree.Roots())
        for (const auto& group : root->children)
            for (int d : CApShapeTree::GroupDCodes(*group))
                out.push_back(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ListLook(const CApertureList& list)
{
    std::vector<std::string> out;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (const CAperture* a = list.GetAt(d))
            out.push_back(std::to_string(d) + " " + a->GetSizeText(false, true) + " " +
                          std::to_string(a->GetRotation()) + " " + std::to_string(a->GetType()) + " " +
                          std::to_string(a->GetUseCount()) + " " + std::to_string(a->IsMirrored()));
    return out;
}

class ApertureSetupTestdataTest : public GerberSetReaderTest {};

TEST_F(ApertureSetupTestdataTest, EachGerbvSetOpensWithTheSameDCodesInBothViews)
{
    const std::vector<fs::path> sets = GerbvExampleSets();
    if (sets.empty())
        GTEST_SKIP() << "no gerbv example sets in the shared test data";
    std::size_t rows = 0;
    for (const fs::path& set : sets) {
        SCOPED_TRACE(set.string());
        ReadSet(set);
        CApertureList& list = Apertures();
        // OK counts the uses anew: from the same counts, nothing changes.
        list.CountUsage();
        const std::vector<std::string> before = ListLook(list);
        for (const bool ok : {false, true}) {
            CApertureSetupModel model(list, list.GetFirstDCode());
            model.Start();
            CApDcodeListModel view(list, model);
            view.Fill();
            std::vector<int> listed = view.Rows();
            EXPECT_EQ(SetupTreeDCodes(model.Tree()), listed);
            rows += listed.size();
            for (int d : listed) {
                model.SelectDCode(d);
                if (list.GetShape(d) >= 0) {
                    EXPECT_EQ(model.ShapeTab(), list.GetShape(d)) << "D" << d;
                }
            }
            if (ok)
                EXPECT_TRUE(model.Ok());
            else
                model.Cancel();
            EXPECT_EQ(ListLook(list), before) << (ok ? "OK" : "Cancel");
        }
    }
    EXPECT_GT(rows, sets.size());
}

}  // namespace
