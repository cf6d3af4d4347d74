// The footprint window's OK on associated parts: a footprint turned from surface to through-hole
// re-binds its parts, and what that cannot find goes to the "Footprint SMD/THD Change" list with
// the log line and the warning.
#include <gtest/gtest.h>

#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "assembly/AssociationDesign.h"
#include "assembly/parts/PartAssociation.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/FootPrintLibraryWindow.h"

namespace {

// Adds one lookup to the association fixture, whose Layer, Flash, Footprint and Part helpers and
// m_table the tests use directly.
class FootPrintWindowPartsTest : public assemblytest::AssociationDesignTest {
protected:
    FootPrintWindowPartsTest() : AssociationDesignTest("fpwindowparts") {}
    // The first list with exactly this name wins, and null entries are skipped. nullptr means no
    // such list exists, which a test can tell from a list with no entries.
    const CAnalysisErrorList* List(const std::string& name) const
    {
        for (const CAnalysisErrorList* l : AnalysisResults().lists)
            if (l && std::string(StringPtr(l->name)) == name)
                return l;
        return nullptr;
    }
};

TEST_F(FootPrintWindowPartsTest, AMountChangeThatCannotBindGoesToTheSmdThdList)
{
    CLayer* top = Layer(0, LT_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    CFootPrint* fp = Footprint();
    // The pins start as surface before the parts are associated, so the later switch to
    // through-hole is a real change.
    for (CPin& pin : fp->pins)
        pin.mountType = PIN_MOUNT_SURFACE;
    CPartBlock* part = Part(1, fp->number);
    AssociateParts(*m_table);
    // The part must hold pins at first, or a later failure to bind would prove nothing about the
    // mount change.
    ASSERT_FALSE(part->GetPins().empty());
    HeadlessUiPort().Clear();
    {
        CFootPrintLibraryWindow window(*m_table, kFootPrintPage);
        window.Open();
        // A row that is not found stays -1 and stops at ASSERT_GE, before the cast to size_t.
        int row = -1;
        for (size_t i = 0; i < window.Rows().size(); ++i)
            if (window.Rows()[i].kind == kRowMountType)
                row = static_cast<int>(i);
        ASSERT_GE(row, 0);
        EXPECT_FALSE(window.ChooseMountType(row, true)) << "already surface: nothing";
        // false asks for through-hole, true for surface.
        ASSERT_TRUE(window.ChooseMountType(row, false));
        EXPECT_EQ(window.Rows()[static_cast<size_t>(row)].value, "Thru Hole");
        ASSERT_TRUE(window.Ok());
        window.Close();
    }
    const CAnalysisErrorList* list = List("Footprint SMD/THD Change");
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->GetCount(), 0);
    EXPECT_TRUE(assemblytest::LogHas("SMD setting change created errors."));
    // One matching message among several is enough, but its text must match in full.
    bool warned = false;
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        warned = warned || m.request.text ==
                               "SMD setting change resulted in errors when the part instances were reconfigured, "
                               "check analysis errors.";
    EXPECT_TRUE(warned);
}

TEST_F(FootPrintWindowPartsTest, NoChangeLeavesNoList)
{
    CLayer* top = Layer(0, LT_TOP);
    Flash(top, 45000, 50000);
    Flash(top, 55000, 50000);
    CFootPrint* fp = Footprint();
    Part(1, fp->number);
    AssociateParts(*m_table);
    CFootPrintLibraryWindow window(*m_table, kFootPrintPage);
    window.Open();
    ASSERT_TRUE(window.Ok());
    window.Close();
    // An OK without a mount change must not even create an empty list.
    EXPECT_EQ(List("Footprint SMD/THD Change"), nullptr);
    EXPECT_FALSE(assemblytest::LogHas("SMD setting change created errors."));
}

}  // namespace
