// The library footprint an IPC component's pins fit, and the footprint pins it lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/AssociationDesign.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/IpcComponent.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

constexpr int kRound = 10;   // 1,000 round, the fixture's
constexpr int kSquare = 14;  // 8,000 square: beyond the tolerance of the round pad
// Indexed by pin number minus one. The three points form an L with unequal arms, so no two pins
// can change places without a fit failing.
const TPt<int> kPins[] = {{0, 0}, {10000, 0}, {0, 5000}};
const TPt<int> kAt(50000, 40000);

class ComponentMatchTest : public assemblytest::AssociationDesignTest {
protected:
    ComponentMatchTest() : AssociationDesignTest("componentmatch") {}
    void SetUp() override
    {
        // The base set-up has to run first, as the aperture list and the layer used below come
        // from it.
        AssociationDesignTest::SetUp();
        m_apertures.SetShape(kSquare, ApShapeSquare, 8000, 8000, ApTypeThruHole, -1);
        m_top = Layer(0, LT_TOP);
        // Flashes reach as far as their pads, as in a design read from its file.
        SetTrueSizeExtents(true);
    }
    void TearDown() override
    {
        // Switched back so that the setting doesn't reach the tests that follow.
        SetTrueSizeExtents(false);
        AssociationDesignTest::TearDown();
    }
    // Builds a footprint with pins named "1" to "3" at kPins and hands it to the library. The
    // returned pointer is borrowed, as ownership moves with AddFootPrint.
    CFootPrint* ThreePins(const std::string& name)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> pins(3);
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            pins[i].location = kPins[i];
            pins[i].aperture = pins[i].placedAperture = kRound;
        }
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp));
    }
    // Flashes a pad on the top layer and returns its item, read from the last slot, which relies
    // on a new flash being appended.
    CDbItem* PadAt(const TPt<int>& at, int dcode)
    {
        EXPECT_TRUE(m_top->AddFlash(at, dcode, 0, 0, 0, false));
        return m_top->GetSlot(m_top->GetSlotCount() - 1)->item;
    }
    CLayer* m_top = nullptr;
};

struct Pin {
    const char* name;
    TPt<int> offset;  // from the footprint pin of the same place
};

}  // namespace

TEST_F(ComponentMatchTest, TheFirstFootprintWhosePinsFitWithinTheToleranceIsFound)
{
    // A fits as well as B but is marked deleted, so it has to be passed over. C fits too and comes
    // later, so getting B shows that the first match wins.
    ThreePins("A")->deleted = 1;
    CFootPrint* wanted = ThreePins("B");
    ThreePins("C");
    struct Case {
        const char* what;
        std::vector<Pin> pins;
        int padOfPin2;  // D-code of the pad under the second component pin; 0: none
        bool found;
        // Compared only when found is true. Two listed pins don't fit at all, yet three with "1"
        // twice do, and then "2" is reported as missing.
        std::vector<std::string> missing;
    } cases[] = {
        {"all in place", {{"1", {}}, {"2", {}}, {"3", {}}}, kRound, true, {}},
        {"listed in another order", {{"3", {}}, {"2", {}}, {"1", {}}}, kRound, true, {}},
        {"pin 3 at the tolerance", {{"1", {}}, {"2", {}}, {"3", {2540, 0}}}, kRound, true, {}},
        {"pin 3 at the tolerance in y", {{"1", {}}, {"2", {}}, {"3", {0, -2540}}}, kRound, true, {}},
        {"pin 3 beyond the tolerance", {{"1", {}}, {"2", {}}, {"3", {2541, 0}}}, kRound, false, {}},
        {"pin 3 beyond the tolerance in y", {{"1", {}}, {"2", {}}, {"3", {0, -2541}}}, kRound, false, {}},
        {"a pin without pad matches by place", {{"1", {}}, {"2", {}}, {"3", {}}}, 0, true, {}},
        {"another pad", {{"1", {}}, {"2", {}}, {"3", {}}}, kSquare, false, {}},
        {"a pin too few", {{"1", {}}, {"2", {}}}, kRound, false, {}},
        {"a name the footprint has not", {{"1", {}}, {"2", {}}, {"9", {}}}, kRound, false, {}},
        // The second "1" lies within the tolerance of pin 1: pin 2 has no component pin.
        {"a name twice", {{"1", {}}, {"1", {1000, 0}}, {"3", {}}}, kRound, true, {"2"}},
    };
    int across = 0;
    // Case 2, for instance, starts at (250000, 40000), and its pin 3, moved by 2540, lands on
    // (252540, 45000).
    for (const Case& c : cases) {
        // Each case on its own pads, far from the others'.
        const TPt<int> origin = kAt + TPt<int>(100000 * across++, 0);
        CIPCComponent component;
        std::vector<tagCATALOGPIN> asked;
        for (size_t i = 0; i < c.pins.size(); ++i) {
            // Names other than "1" and "3" go to place 1. Pin "9" therefore sits exactly where pin
            // 2 belongs, and its name alone makes the case fail.
            const int place = c.pins[i].name == std::string("1") ? 0 : c.pins[i].name == std::string("3") ? 2 : 1;
            const TPt<int> at = origin + kPins[place] + c.pins[i].offset;
            // Chosen by position in the list, not by pin name. In the two cases that change the
            // pad, the second entry is pin "2".
            const int dcode = i == 1 ? c.padOfPin2 : kRound;
            if (dcode)
                PadAt(at, dcode);
            component.pins.emplace_back(c.pins[i].name, at, 1);
            asked.push_back({c.pins[i].name, at, true, false});
        }
        const CFootPrint* fp = GetFootPrintLibrary(*m_table).FindForComponent(component, 2540);
        EXPECT_EQ(fp, c.found ? wanted : nullptr) << c.what;
        // Filled beforehand, so a call that appended to the vector instead of replacing its
        // content would fail the comparison.
        std::vector<std::string> missing = {"left over"};
        // The catalogue gets the same names and places as a plain list and has to reach the same
        // verdict as the component search.
        EXPECT_EQ(FootPrintCatalog().GetFootprintPinsMissing(asked, 2540, missing), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(missing, c.missing) << c.what;
        }
    }
}
