// The Bom of a step: from the design's bill of materials, from its parts, from a panel's boards.
#include <gtest/gtest.h>

#include "SectionFixture.h"
#include "io/ipc2581/write/BomSection.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "model/UserProp.h"
#include "pxdb/Bom.h"
#include "support/FakeImageDesigns.h"

namespace {

// A step's Bom can come from a bill stored in the design, from the placed parts or from the boards
// of a panel. ModelBom makes the first kind and Resistor the second; the panel test builds its own
// boards. Each test then calls WriteStepBom and looks for pieces of the text.
class BomSectionTest : public SectionTest {
protected:
    // A bill of one item with one reference designator and, when asked, one textual characteristic.
    std::unique_ptr<pxdb::CBom> ModelBom(bool characteristic, bool stepRef = true)
    {
        auto bom = std::make_unique<pxdb::CBom>(StringId("MyBom"));
        bom->SetAssembly(StringId("Asm"));
        bom->SetRevision(StringId("2"));
        if (stepRef)
            bom->AddStepRef(StringId("stepA"));
        // The quantity is 3 although only R1 is listed, so the tests can tell that the stored
        // value is written and not a count. The angle brackets in the description must come out
        // escaped. The item and its members are handed over as raw pointers, and no test deletes
        // them.
        auto* item = new pxdb::CBomItem(StringId("OEM1"), StringId("3"), 8, StringId("ELECTRICAL"), StringId("IPN1"),
                                        StringId("Res <1k>"), 0);
        item->SetPackageRef(StringId("R0603"));
        item->AddRefDes(new pxdb::CBomItemInstance(StringId("R1"), StringId("R0603"), true, StringId("TOP")));
        if (characteristic)
            item->AddCharacteristic(new pxdb::CBomItemTextualCharacteristic(StringId("ELECTRICAL"), StringId("SRC"),
                                                                            StringId("VALUE"), StringId("1k")));
        bom->AddItem(item);
        return bom;
    }
    // A footprint R0603 of two pins with device RES_0603, used by the given parts.
    CDevice* Resistor(const std::vector<const char*>& parts, bool top = true)
    {
        // All the parts named share one footprint and one device, which is what puts them into a
        // single item later. Calling this twice would make a second footprint of the same name.
        CFootPrint* fp = Footprint("R0603", {Pin("1", 0, 0), Pin("2", 160000, 0)});
        CDevice* device = fp->NewDevice("RES_0603");
        for (const char* refDes : parts)
            Part(refDes, fp, device, top);
        return device;
    }
};

TEST_F(BomSectionTest, NothingWithoutTheBomSectionFlag)
{
    // The design has a bill and a part, so only the section flag can be the cause of the empty
    // output.
    m_design->SetBom(ModelBom(true));
    Resistor({"R1"});
    Opt().sections[SECTION_BOM_AVL] = false;
    WriteStepBom(C());
    EXPECT_EQ(Text(), "");
}

TEST_F(BomSectionTest, NothingForAStepWithoutBillOrParts)
{
    // Not even an empty Bom element is written when there is nothing to list.
    WriteStepBom(C());
    EXPECT_EQ(Text(), "");
}

TEST_F(BomSectionTest, ModelBomAttributesByRevision)
{
    struct Case {
        int revision;
        std::string item;
        std::string refDes;
    };
    // Revision 1 differs most: the pin count is called numberIO, packageRef stands on the item,
    // and RefDes has only name and populate. The others put the package and layer on each RefDes.
    // Only revision 0 adds internalPartNumber, although the bill holds one in each case.
    const Case cases[] = {
        // C as the reader reads it: B1's attributes and the internal part number.
        {0,
         "<BomItem OEMDesignNumberRef=\"OEM1\" quantity=\"3\" pinCount=\"8\" category=\"ELECTRICAL\" "
         "internalPartNumber=\"IPN1\" description=\"Res &lt;1k&gt;\">",
         "<RefDes name=\"R1\" packageRef=\"R0603\" populate=\"true\" layerRef=\"TOP\" />"},
        {1,
         "<BomItem OEMDesignNumberRef=\"OEM1\" quantity=\"3\" numberIO=\"8\" category=\"ELECTRICAL\" "
         "description=\"Res &lt;1k&gt;\" packageRef=\"R0603\">",
         "<RefDes name=\"R1\" populate=\"true\" />"},
        {2,
         "<BomItem OEMDesignNumberRef=\"OEM1\" quantity=\"3\" pinCount=\"8\" category=\"ELECTRICAL\" "
         "description=\"Res &lt;1k&gt;\">",
         "<RefDes name=\"R1\" packageRef=\"R0603\" populate=\"true\" layerRef=\"TOP\" />"},
        {3,
         "<BomItem OEMDesignNumberRef=\"OEM1\" quantity=\"3\" pinCount=\"8\" category=\"ELECTRICAL\" "
         "description=\"Res &lt;1k&gt;\">",
         "<RefDes name=\"R1\" packageRef=\"R0603\" populate=\"true\" layerRef=\"TOP\" />"},
    };
    // Set once for all cases; writing leaves the bill as it was, so each round can use it again.
    m_design->SetBom(ModelBom(false));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.revision);
        Begin();
        Opt().revision = k.revision;
        WriteStepBom(C());
        const std::string text = Text();
        EXPECT_NE(text.find("<Bom name=\"MyBom\">\n    <BomHeader assembly=\"Asm\" revision=\"2\">\n"
                            "        <StepRef name=\"stepA\" />\n    </BomHeader>\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(k.item), std::string::npos) << text;
        EXPECT_NE(text.find(k.refDes), std::string::npos) << text;
        // An item without characteristics writes no Characteristics element.
        EXPECT_EQ(text.find("Characteristics"), std::string::npos);
    }
}

TEST_F(BomSectionTest, CharacteristicsByModeAndLevel)
{
    struct Case {
        int mode;
        int level;
        bool textual;
    };
    // The textual entry depends on mode and level: assembly writes it at level 3 but not at 2,
    // test at 3 but not at 1. Fabrication leaves it out even at level 3, while full and
    // user-defined mode write it at level 1.
    const Case cases[] = {
        {IPC2581_MODE_FULL, 1, true},     {IPC2581_MODE_USERDEF, 1, true},      {IPC2581_MODE_DESIGN, 2, true},
        {IPC2581_MODE_ASSEMBLY, 3, true}, {IPC2581_MODE_ASSEMBLY, 2, false},    {IPC2581_MODE_TEST, 3, true},
        {IPC2581_MODE_TEST, 1, false},    {IPC2581_MODE_FABRICATION, 3, false}, {IPC2581_MODE_BOM, 1, false},
    };
    m_design->SetBom(ModelBom(true));
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << "/" << k.level);
        Begin();
        Opt().functionMode = k.mode;
        Opt().functionLevel = k.level;
        WriteStepBom(C());
        const std::string text = Text();
        // The element itself is always there, with the first characteristic's category.
        EXPECT_EQ(Count(text, "<Characteristics category=\"ELECTRICAL\">"), 1) << text;
        EXPECT_EQ(Count(text,
                        "<Textual definitionSource=\"SRC\" textualCharacteristicName=\"VALUE\" "
                        "textualCharacteristicValue=\"1k\" />"),
                  k.textual ? 1 : 0)
            << text;
    }
}

TEST_F(BomSectionTest, MeasuredAndRangedNumbersWithOneDecimal)
{
    m_design->SetBom(ModelBom(false));
    pxdb::CBom* bom = m_design->GetBom();
    // The bill now belongs to the design, so the item is reached through it and changed in place.
    pxdb::CBomItem* item = *bom->GetFirstBomItem();
    // One decimal, rounded by the binary value. 4.75 and 0.25 are exact halves and go to the even
    // digit, giving 4.8 and 0.2. 0.05 is stored slightly above a half and becomes 0.1.
    item->AddCharacteristic(new pxdb::CBomItemMeasuredCharacteristic(StringId("EL"), StringId("S"), StringId("R"), 4.75,
                                                                     StringId("OHM"), 0.05, 0.25));
    item->AddCharacteristic(new pxdb::CBomItemRangedCharacteristic(StringId("EL"), StringId("S"), StringId("T"), -40,
                                                                   85, StringId("CEL"), 0, 1));
    // The quotes in the value would end the attribute early, so they have to be written as &quot;.
    item->AddCharacteristic(
        new pxdb::CBomItemEnumeratedCharacteristic(StringId("EL"), StringId("S"), StringId("P"), StringId("\"x\"")));
    WriteStepBom(C());
    const std::string text = Text();
    EXPECT_NE(text.find("<Measured definitionSource=\"S\" measuredCharacteristicName=\"R\" "
                        "measuredCharacteristicValue=\"4.8\" engineeringUnitOfMeasure=\"OHM\" "
                        "engineeringNegativeTolerance=\"0.1\" engineeringPositiveTolerance=\"0.2\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Ranged definitionSource=\"S\" rangedCharacteristicName=\"T\" "
                        "rangedCharacteristicLowerValue=\"-40.0\" rangedCharacteristicUpperValue=\"85.0\" "
                        "engineeringUnitOfMeasure=\"CEL\" engineeringNegativeTolerance=\"0.0\" "
                        "engineeringPositiveTolerance=\"1.0\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Enumerated definitionSource=\"S\" enumeratedCharacteristicName=\"P\" "
                        "enumeratedCharacteristicValue=\"&quot;x&quot;\" />"),
              std::string::npos)
        << text;
    // The category is the first characteristic's.
    EXPECT_NE(text.find("<Characteristics category=\"EL\">"), std::string::npos);
}

TEST_F(BomSectionTest, BillWithoutStepReferenceNamesTheStep)
{
    m_design->SetBom(ModelBom(false, false));
    // C() returns the same context until the next Begin, so a name changed here is the one the
    // writer sees. It is written as it stands, with its capitals.
    C().steps[0].name = "My_Board";
    WriteStepBom(C());
    EXPECT_NE(Text().find("<StepRef name=\"My_Board\" />"), std::string::npos);
}

TEST_F(BomSectionTest, PartsGiveOneItemPerDevice)
{
    CDevice* device = Resistor({"R1", "R2"});
    device->description = "Resistor";
    device->value = "10k";
    // The same device on another footprint and on the other side. It still counts towards the one
    // item, so the quantity is 3, and only the RefDes shows the difference.
    Part("R3", Footprint("R0805", {Pin("1", 0, 0), Pin("2", 200000, 0)}), device, false);
    WriteStepBom(C());
    const std::string text = Text();
    // What a design without a stored bill and without Bom properties gets: BOM_ and the step's
    // name, and fixed texts for assembly and revision.
    EXPECT_NE(text.find("<Bom name=\"BOM_board\">\n    <BomHeader assembly=\"Assembly1\" revision=\"1.0\">\n"
                        "        <StepRef name=\"board\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<BomItem OEMDesignNumberRef=\"RES_0603\" quantity=\"3\" pinCount=\"2\" "
                        "category=\"ELECTRICAL\" description=\"Resistor\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<RefDes name=\"R1\" packageRef=\"R0603\" populate=\"true\" layerRef=\"Top\" />"),
              std::string::npos)
        << text;
    // A part of another footprint names its own; a bottom part the bottom layer.
    EXPECT_NE(text.find("<RefDes name=\"R3\" packageRef=\"R0805\" populate=\"true\" layerRef=\"Bottom\" />"),
              std::string::npos)
        << text;
    // DEVICE_TYPE comes from the device's description and COMP_VALUE from its value. The source is
    // the default, as the design has no OriginalSoftware property.
    EXPECT_NE(text.find("<Characteristics category=\"ELECTRICAL\">\n"
                        "            <Textual definitionSource=\"Pradelix\" textualCharacteristicName=\"DEVICE_TYPE\" "
                        "textualCharacteristicValue=\"Resistor\" />\n"
                        "            <Textual definitionSource=\"Pradelix\" textualCharacteristicName=\"COMP_VALUE\" "
                        "textualCharacteristicValue=\"10k\" />\n"
                        "        </Characteristics>"),
              std::string::npos)
        << text;
}

TEST_F(BomSectionTest, RevisionAPartItemAndRefDes)
{
    Resistor({"R1"});
    // The same differences as for a stored bill in revision A, here for an item made from parts.
    Opt().revision = 1;
    WriteStepBom(C());
    const std::string text = Text();
    // The device has no description, yet the attribute is written, empty.
    EXPECT_NE(text.find("<BomItem OEMDesignNumberRef=\"RES_0603\" quantity=\"1\" numberIO=\"2\" "
                        "category=\"ELECTRICAL\" description=\"\" packageRef=\"R0603\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<RefDes name=\"R1\" populate=\"true\" />"), std::string::npos) << text;
}

TEST_F(BomSectionTest, NoBomEntryDeviceWritesNothing)
{
    CFootPrint* fp = Footprint("R0603", {Pin("1", 0, 0)});
    // The name itself marks the device as one to leave out. The Bom and its header are still
    // written, without items.
    CDevice* skipped = fp->NewDevice("<no BOM entry>");
    Part("R1", fp, skipped);
    WriteStepBom(C());
    const std::string text = Text();
    EXPECT_NE(text.find("<Bom name=\"BOM_board\">"), std::string::npos);
    EXPECT_EQ(text.find("BomItem"), std::string::npos) << text;
}

TEST_F(BomSectionTest, DeviceWithOnlyACategoryWritesAnEmptyCharacteristics)
{
    CDevice* device = Resistor({"R1"});
    // A category set on the device replaces the usual ELECTRICAL, both on the item and on its
    // characteristics.
    device->category = StringId("MECHANICAL");
    WriteStepBom(C());
    const std::string text = Text();
    EXPECT_NE(text.find("category=\"MECHANICAL\" description=\"\">"), std::string::npos) << text;
    // With no value, description or tolerance there is nothing to put inside, but the element is
    // still opened and closed on lines of its own, not written in the short form.
    EXPECT_NE(text.find("<Characteristics category=\"MECHANICAL\">\n        </Characteristics>"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Textual"), std::string::npos);
}

TEST_F(BomSectionTest, DesignPropertiesRenameTheBom)
{
    Resistor({"R1"});
    // Each of the four Bom properties replaces one default: the name, the assembly, the revision
    // and the step reference, which would otherwise be "board".
    CPropertyList* props = m_design->EnsurePropertyList();
    props->SetText(StringId("Bom_name"), "Main");
    props->SetText(StringId("Bom_Assembly"), "A9");
    props->SetText(StringId("Bom_Revision"), "7");
    props->SetText(StringId("Bom_StepRef"), "pcb");
    // Gives the source of the characteristics: cut at the underscore and put in capitals, it
    // becomes ALLEGRO.
    props->SetText(StringId("OriginalSoftware"), "allegro_17.4");
    // The device that Resistor has just made, as the library holds no other footprint. Its
    // tolerance is the one value set, so the COMP_TOL entry has something to write.
    CDevice* device = Library().footprints.front()->devices.front().get();
    device->tolerance = "1%";
    WriteStepBom(C());
    const std::string text = Text();
    EXPECT_NE(text.find("<Bom name=\"Main\">\n    <BomHeader assembly=\"A9\" revision=\"7\">\n"
                        "        <StepRef name=\"pcb\" />"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("definitionSource=\"ALLEGRO\" textualCharacteristicName=\"COMP_TOL\""), std::string::npos)
        << text;
}

// Needs only a design with a property list, so it runs without the fixture, and each round has a
// design of its own.
TEST(BomCharacteristicSource, CutAndUpperCased)
{
    // Every character of the cut set ends the name.
    for (const char* cut : {"_", "0", "9", ",", ".", ";", ":", "(", ")", "/"}) {
        SCOPED_TRACE(cut);
        // The cut character and what follows it are dropped: "Ki_x" gives "Ki" and then "KI". Of
        // the digits, only 0 and 9 are tried.
        std::string value = std::string("Ki") + cut + "x";
        CLayerTable design;
        design.EnsurePropertyList()->SetText(StringId("OriginalSoftware"), value.c_str());
        EXPECT_EQ(CharacteristicSource(design), "KI");
    }
    CLayerTable design;
    // A hyphen is not in the cut set, so the name stays whole and is only put in capitals.
    design.EnsurePropertyList()->SetText(StringId("OriginalSoftware"), "kicad-x");
    EXPECT_EQ(CharacteristicSource(design), "KICAD-X");
}

TEST_F(BomSectionTest, PanelQuantitiesAddUpPerBoard)
{
    // The boards are designs of their own beside the panel m_design, which has only panel blocks
    // and no parts. One part is enough to make this board count as one with parts.
    CLayerTable* board = NewTable();
    CFootPrint* fp = GetFootPrintLibrary(*board).NewFootPrint();
    fp->name = "R";
    auto* part = new CPartBlock(board);
    part->Id = 1;
    part->RefDes = "R1";
    board->RegisterBlock(part);
    CLayerTable* empty = NewTable();
    // Stands in for loading board files, so the paths below need not exist.
    CFakeImageDesigns designs;
    CInstalledImageDesigns installed(designs);
    // One board stepped 3 by 4 and then 2 by 1, and a board without parts.
    auto* first = new CPanelBlock(m_design);
    first->GetImage().FileName = "/boards/My Board.prdx";
    m_design->RegisterBlock(first);
    ASSERT_TRUE(designs.LoadInto(*first, *board));
    auto* second = new CPanelBlock(m_design);
    // A second block with the same file name. Their instances must add up to one item, so items go
    // by board and not by block.
    second->GetImage().FileName = "/boards/My Board.prdx";
    m_design->RegisterBlock(second);
    ASSERT_TRUE(designs.LoadInto(*second, *board));
    auto* bare = new CPanelBlock(m_design);
    // A board without parts, placed once below; it must neither get an item nor raise the quantity
    // of the other.
    bare->GetImage().FileName = "bare.prdx";
    m_design->RegisterBlock(bare);
    ASSERT_TRUE(designs.LoadInto(*bare, *empty));
    // Steps of 10000000 are 100 mm. A failed ASSERT in here leaves only the lambda, so the test
    // would go on with fewer instances and then fail on the quantity.
    auto place = [&](CPanelBlock* block, int columns, int rows) {
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                ASSERT_NE(m_design->AddInstance(block, CTransform(), TPt<int>(i * 10000000, j * 10000000)), nullptr);
    };
    // 3 x 4 instances and 2 x 1 more make the quantity of 14; counting the bare board as well
    // would give 15.
    place(first, 3, 4);
    place(second, 2, 1);
    place(bare, 1, 1);
    // Revision C names the board as B1 does (the reader reads it so) and gives the part number too.
    const struct {
        int revision;
        const char* item;
    } cases[] = {
        {IPC2581_REV_C,
         "<BomItem OEMDesignNumberRef=\"my_board\" quantity=\"14\" category=\"MATERIAL\" "
         "internalPartNumber=\"my_board\">\n"},
        {IPC2581_REV_A, "<BomItem OEMDesignNumberRef=\"my_board\" quantity=\"14\" category=\"MATERIAL\">\n"},
        {IPC2581_REV_B, "<BomItem OEMDesignNumberRef=\"my_board\" quantity=\"14\" category=\"MATERIAL\">\n"},
        {IPC2581_REV_B1, "<BomItem OEMDesignNumberRef=\"my_board\" quantity=\"14\" category=\"MATERIAL\">\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.revision);
        Begin();
        Opt().revision = k.revision;
        WriteStepBom(C());
        const std::string text = Text();
        EXPECT_EQ(Count(text, "<BomItem "), 1) << text;
        // A board item has no pin count and no description, and its Characteristics is written in
        // the short form, unlike the empty one of a device.
        EXPECT_NE(text.find(std::string(k.item) + "        <Characteristics category=\"MATERIAL\" />"),
                  std::string::npos)
            << text;
    }
    // The blocks are taken out while the loader and the board designs they were loaded from still
    // exist; m_design belongs to the fixture and outlives the loader.
    m_design->RemoveBlock(first);
    m_design->RemoveBlock(second);
    m_design->RemoveBlock(bare);
}

}  // namespace
