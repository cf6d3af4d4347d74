// The pin-name uniqueness check of footprints, its analysis error, and the catalogue through which
// analysis errors name footprints and pins by number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using PinPairList = std::vector<std::pair<int, int>>;

// Any entry that contains the text counts, including one from an earlier check. To expect that a
// message is absent, restart the log first.
bool PinCheckLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

// The checks reach the design through session-wide pointers: design layers, current layer table
// and part catalogue. SetUp points them at this fixture's objects, and TearDown takes them back.
class PinNameCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // Set before the table is made and withdrawn after it is destroyed, so the table does not
        // outlive its design layers.
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        SetPartCatalog(&FootPrintCatalog());
    }
    // The session is reset while the table still exists, and the pointer to the current table is
    // cleared before the table goes, so that it never points at a destroyed one.
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignLayers(nullptr);
    }

    // GetFootPrintLibrary makes the table's library when there is none yet, so a test of the state
    // without a library must not call this or Add first.
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_table); }
    // An empty string leaves the pin unnamed, with name 0. The library takes the footprint over,
    // and the returned pointer is good until RemoveFootPrint.
    CFootPrint* Add(const std::string& name, const std::vector<std::string>& pinNames)
    {
        auto fp = std::make_unique<CFootPrint>(&Library());
        fp->name = name;
        std::vector<CPin> pins(pinNames.size());
        for (std::size_t i = 0; i < pins.size(); ++i)
            pins[i].name = pinNames[i].empty() ? 0 : StringId(pinNames[i]);
        fp->SetPins(std::move(pins));
        return Library().AddFootPrint(std::move(fp));
    }
    // A part of the design that uses the footprint.
    void AddPart(int id, const CFootPrint& fp)
    {
        // The part is filled by its own reader from lines in memory. For id 1 and footprint number
        // 7 they are "Id 1", "FootPrintId 7", "RefDes U1" and "$End".
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(fp.number),
                                                "RefDes U" + std::to_string(id), "$End"};
        std::size_t next = 0;
        ASSERT_TRUE(part->Read([&](std::string& line) {
            // Reports the end of the input, so that a reader asking for more lines cannot run past
            // the vector.
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_table->RegisterBlock(part);
    }
    // The cast is unchecked and the pointer is used at once, so the index must be within the list
    // and the entry must come from the pin-name check.
    static const CFPUniquePinNameError& Error(const CAnalysisErrorList& list, int i)
    {
        return *static_cast<const CFPUniquePinNameError*>(list.GetAt(i));
    }

    pxtest::TempFolder m_folder{"fppinnames"};
    CApertureList m_apertures{false};
    // Declared after m_apertures, whose address it holds, so it would also be destroyed first
    // without the reset in TearDown.
    std::unique_ptr<CLayerTable> m_table;
};

// In two characters all three names read "A1", giving the pairs (0, 1), (0, 2) and (1, 2). They
// are gathered in one error, and the check returns true because it found something.
TEST_F(PinNameCheckTest, PinsAgreeingInTheirFirstCharactersGiveOneErrorWithEveryPair)
{
    CFootPrint* fp = Add("QFP3", {"A1", "A10", "A11"});
    CAnalysisErrorList list;
    EXPECT_TRUE(fp->CheckUniquePinNames(list, 2));
    ASSERT_EQ(list.GetCount(), 1);
    const CFPUniquePinNameError& e = Error(list, 0);
    EXPECT_EQ(e.GetType(), 142);
    EXPECT_EQ(e.footprintId, fp->number);
    EXPECT_EQ(e.characters, 2);
    EXPECT_EQ(e.pinPairs, (PinPairList{{0, 1}, {0, 2}, {1, 2}}));
    const std::string record = std::to_string(fp->number) + ", 2 (0, 1) (0, 2) (1, 2)";
    EXPECT_EQ(e.FormatData(false), record);

    // Written in file form and read back: the same footprint, length and pairs in order.
    CFPUniquePinNameError back;
    back.ReadData(e.FormatData(true).c_str());
    EXPECT_EQ(back.footprintId, e.footprintId);
    EXPECT_EQ(back.characters, 2);
    EXPECT_EQ(back.pinPairs, e.pinPairs);
    EXPECT_EQ(back.FormatData(false), record);

    // Compared in three characters the names differ.
    CAnalysisErrorList none;
    // A name shorter than the compared length is taken whole: "A1" differs from "A10" and "A11".
    EXPECT_FALSE(fp->CheckUniquePinNames(none, 3));
    EXPECT_TRUE(none.IsEmpty());
}

// Pairs hold pin indexes and not names: with "VCC" between them, "GND1" and "GND12" are reported
// as (0, 2). A length beyond the names, such as 100, compares them in full.
TEST_F(PinNameCheckTest, TheComparedLengthDecides)
{
    const struct {
        std::vector<std::string> names;
        int length;
        PinPairList pairs;
    } cases[] = {
        {{"GND1", "GND12"}, 4, {{0, 1}}},
        {{"GND1", "GND12"}, 5, {}},
        {{"GND1", "VCC", "GND12", "GND13"}, 4, {{0, 2}, {0, 3}, {2, 3}}},
        {{"GND1", "VCC", "GND12", "GND13"}, 5, {}},
        {{"GND12", "VCC", "GND123"}, 5, {{0, 2}}},
        // Pins without a name are their indexes: "1" and the name "1" agree.
        {{"", "1", "B"}, 1, {}},
        {{"1", "", "X"}, 1, {{0, 1}}},
        {{"A", "A"}, 100, {{0, 1}}},
    };
    for (const auto& c : cases) {
        CFootPrint* fp = Add("T", c.names);
        CAnalysisErrorList list;
        EXPECT_EQ(fp->CheckUniquePinNames(list, c.length), !c.pairs.empty()) << c.names.size() << " " << c.length;
        // A footprint with no pairs adds no empty error to the list.
        ASSERT_EQ(list.GetCount(), c.pairs.empty() ? 0 : 1);
        if (!c.pairs.empty()) {
            EXPECT_EQ(Error(list, 0).pinPairs, c.pairs) << c.names.size() << " " << c.length;
        }
        // Removed so that the next case can add its own "T"; fp must not be used after this.
        Library().RemoveFootPrint(fp);
    }
}

// A refused length returns false, just as unique names do, so the log entry is what tells the two
// apart.
TEST_F(PinNameCheckTest, ALengthBelowOneIsRefused)
{
    CFootPrint* fp = Add("T", {"A", "B"});
    CAnalysisErrorList list;
    EXPECT_FALSE(fp->CheckUniquePinNames(list, 0));
    EXPECT_FALSE(fp->CheckUniquePinNames(list, -3));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(PinCheckLogHas("pin names cannot be compared in 0 characters"));
}

// 448 pins of one name make 100,128 pairs: 100,000 are listed and the rest counted in the log.
TEST_F(PinNameCheckTest, PairsPastTheLimitAreCountedNotListed)
{
    // 447 pins make 447 x 446 / 2 = 99,681 pairs, just under the limit, and 448 make 100,128,
    // which is 128 over it.
    for (const int pins : {447, 448}) {
        CFootPrint* fp = Add("BIG", std::vector<std::string>(static_cast<std::size_t>(pins), "P"));
        CAnalysisErrorList list;
        // Keeps each round's messages apart, as the absence of one is checked too.
        RestartLog();
        EXPECT_TRUE(fp->CheckUniquePinNames(list, 4));
        ASSERT_EQ(list.GetCount(), 1);
        const PinPairList& pairs = Error(list, 0).pinPairs;
        if (pins == 447) {
            EXPECT_EQ(pairs.size(), 447u * 446u / 2u);
            EXPECT_FALSE(PinCheckLogHas("further pairs"));
        } else {
            EXPECT_EQ(pairs.size(), kMaxPinNamePairs);
            EXPECT_TRUE(
                PinCheckLogHas("Footprint BIG: 128 further pairs of pins whose names agree in the first 4 characters "
                               "are not listed (100000 are)."));
        }
        // The pairs found first are the ones kept when the list is cut.
        EXPECT_EQ(pairs.front(), std::make_pair(0, 1));
        Library().RemoveFootPrint(fp);
    }
}

// The library's result has the opposite sense to the footprint's: true means that no names clash.
// Footprints that no part uses are passed over, which is why the first list stays empty.
TEST_F(PinNameCheckTest, TheLibraryChecksTheFootPrintsThatPartsUse)
{
    CFootPrint* used = Add("USED", {"A1", "A10"});
    CFootPrint* unused = Add("UNUSED", {"B1", "B10"});
    Add("CLEAN", {"C1", "D1"});
    CAnalysisErrorList list;
    EXPECT_TRUE(Library().CheckUniquePinNames(list, 2));
    EXPECT_TRUE(list.IsEmpty());
    AddPart(1, *used);
    // A second part on the same footprint must not produce a second error.
    AddPart(2, *used);
    EXPECT_FALSE(Library().CheckUniquePinNames(list, 2));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Error(list, 0).footprintId, used->number);
    AddPart(3, *unused);
    // A part uses it now, but a footprint marked as deleted is skipped, so the count stays at 1.
    unused->SetDeleted(true);
    CAnalysisErrorList again;
    EXPECT_FALSE(Library().CheckUniquePinNames(again, 2));
    EXPECT_EQ(again.GetCount(), 1);
}

// The error stores numbers and looks the names up when its text is made. The unnamed pin appears
// as its index, 1, and so agrees with "1A" and "1B" in one character.
TEST_F(PinNameCheckTest, TheErrorNamesItsFootPrintAndPinsThroughTheLibrary)
{
    CFootPrint* fp = Add("QFP3", {"1A", "", "1B"});
    CAnalysisErrorList list;
    ASSERT_TRUE(fp->CheckUniquePinNames(list, 1));
    CFPUniquePinNameError& e = *static_cast<CFPUniquePinNameError*>(list.GetAt(0));
    EXPECT_EQ(e.pinPairs, (PinPairList{{0, 1}, {0, 2}, {1, 2}}));
    // No part needed: the footprint is found by number.
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.GetDescription(0),
              "Footprint QFP3: Pin names not unique in first 1 characters:\n\n"
              "  1A -> 1\n  1A -> 1B\n  1 -> 1B\n");
    EXPECT_EQ(e.GetRuleText(), "Number of characters: 1");
    AddPart(4, *fp);
    EXPECT_TRUE(e.IsValid());

    CFPUniquePinNameError unknown;
    // No footprint has the number read here, so the description falls back to the placeholder.
    unknown.ReadData("3e7, 4 (0, 1)");
    EXPECT_EQ(unknown.GetDescription(0), "???\n");
    // Deleting has the same effect on an error that could be described before, even though a part
    // still refers to the footprint.
    fp->SetDeleted(true);
    EXPECT_EQ(e.GetDescription(0), "???\n");
}

TEST_F(PinNameCheckTest, TheCatalogueFindsFootPrintsAndPinsByNumber)
{
    IPartCatalog& catalog = FootPrintCatalog();
    std::string name;
    // No library yet: nothing is found, and none is made.
    EXPECT_FALSE(catalog.GetFootprintName(*m_table, 1, name));
    EXPECT_EQ(FindFootPrintLibrary(*m_table), nullptr);
    CFootPrint* fp = Add("SOT23", {"G", "", "D"});
    ASSERT_TRUE(catalog.GetFootprintName(*m_table, fp->number, name));
    EXPECT_EQ(name, "SOT23");
    // One past the number of the sole footprint is unknown.
    EXPECT_FALSE(catalog.GetFootprintName(*m_table, fp->number + 1, name));
    const struct {
        int pin;
        bool found;
        const char* name;
    } pins[] = {{0, true, "G"}, {1, true, "1"}, {2, true, "D"}, {3, false, ""}, {-1, false, ""}};
    for (const auto& p : pins) {
        // A fresh string for each pin, so a failed lookup must leave it empty. The unnamed pin 1
        // is found and named by its index, while 3 and -1 lie outside the three pins.
        std::string pinName;
        EXPECT_EQ(catalog.GetFootprintPinName(*m_table, fp->number, p.pin, pinName), p.found) << p.pin;
        EXPECT_EQ(pinName, p.name) << p.pin;
    }
    std::string other;
    EXPECT_FALSE(catalog.GetFootprintPinName(*m_table, fp->number + 1, 0, other));
    // The null catalogue knows no footprint.
    CNullPartCatalog null;
    EXPECT_FALSE(null.GetFootprintName(*m_table, fp->number, other));
    EXPECT_FALSE(null.GetFootprintPinName(*m_table, fp->number, 0, other));
}

}  // namespace
