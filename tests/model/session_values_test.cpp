// The items' run-long values: each is a session value that a reset puts back to its default; the
// installed ports are wiring and stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FakeDesign.h"
#include "model/Browse.h"
#include "model/DesignExtents.h"
#include "model/GerberItems.h"
#include "model/UserProp.h"
#include "model/ViewState.h"

namespace {

class SessionValuesTest : public CFakeDesignTest {};

// One session value: change moves it off its default, atDefault tells whether the reset brought it
// back, and what names it in a failure message.
struct SessionCase {
    const char* what;
    std::function<void()> change;
    std::function<bool()> atDefault;
};

// A segment that meets the drawing limits only while they are narrowed to (0,0)-(100,100).
bool CrossesNarrowedLimits() { return ViewState().SegmentCrossesDrawLimits(TPt<int>(10, 10), TPt<int>(20, 20)); }

TEST_F(SessionValuesTest, EveryValueReturnsToItsDefault)
{
    const SessionCase cases[] = {
        {"item compare mask", [] { SetItemCompareMask(0); }, [] { return GetItemCompareMask() == 0xFFFFu; }},
        {"true-size extents", [] { SetTrueSizeExtents(true); }, [] { return !GetTrueSizeExtents(); }},
        {"extents with repeats", [] { SetExtentsIncludeRepeats(true); }, [] { return !ExtentsIncludeRepeats(); }},
        {"shadow-layer mode", [] { SetShadowLayerMode(true); }, [] { return !GetShadowLayerMode(); }},
        {"current select filter", [] { CurrentSelectFilter().SetDCodesFromText("10"); },
         [] { return CurrentSelectFilter().dcodeText == "All"; }},
        {"group select filter", [] { GroupSelectFilter().SetToolsFromText("3"); },
         [] { return GroupSelectFilter().toolText == "All"; }},
        {"store block limit", [] { CItemStore::SetMaxBlockCount(3); },
         [] { return CItemStore::GetMaxBlockCount() == kMaxStoreBlocks; }},
        {"design properties", [] { SetDesignPropertyList(new CPropertyList); },
         [] { return GetDesignPropertyList() == nullptr; }},
        {"drawing limits", [] { ViewState().SetDrawLimitsToRect(TRct<int>(0, 0, 100, 100)); },
         [] {
             // Read before the restore below, which may itself change the limits. The second check
             // then shows that the reset dropped the saved limits too; a saved set left behind
             // could come back here.
             const bool narrowed = CrossesNarrowedLimits();
             ViewState().RestoreDrawLimits();  // nothing saved is left to take back
             return !narrowed && !CrossesNarrowedLimits();
         }},
    };
    for (const SessionCase& c : cases) {
        c.change();
        // The reset under test. The one after the check gives the next case a clean start, since
        // atDefault may itself touch the state, as the drawing limits case does.
        ResetSession();
        EXPECT_TRUE(c.atDefault()) << c.what;
        ResetSession();
    }
    // Each of the nine values changed above must also be registered by name. The list may hold
    // further names, so membership is checked and not its size.
    const std::vector<std::string> names = SessionValueNames();
    for (const char* name : {"model.itemCompareMask", "model.trueSizeExtents", "model.extentsIncludeRepeats",
                             "model.shadowLayerMode", "model.currentSelectFilter", "model.groupSelectFilter",
                             "model.storeMaxBlocks", "model.designProperties", "model.drawLimits"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(SessionValuesTest, InstalledPortsOutliveAReset)
{
    ResetSession();
    // Compared by address: these must be the very objects the fixture installed, not equal ones.
    EXPECT_EQ(&DesignLayers(), &design);
    EXPECT_EQ(&ItemPolygons(), &polygons);
    CDbFlash f(TPt<int>(0, 0), 10);
    ASSERT_NE(design.Add(0, f), nullptr);
    // Shows the wiring in use: after the reset, a stored item still finds its layer in the same
    // design.
    EXPECT_EQ(design.Store(0).ItemAt(0)->GetLayer(), design.Layer(0));
}

}  // namespace
