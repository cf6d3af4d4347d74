// The footprint library, part blocks, the bill-of-materials link, panel data and panel blocks,
// read back with the native reader.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>

#include "appsvc/LogList.h"
#include "core/Log.h"
#include "io/native/DesignFile.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Bom.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "writer/LibrarySummary.h"
#include "writer/WriterFixture.h"

using namespace kelvane;

namespace {

// A footprint with one pin whose pad is a rectangle of 1.0 by 0.5 mm (no hole: an SMD part).
pxdb::CFootprint* Footprint(pxdb::CPcbDomain& d, const char* name)
{
    auto* pad = new pxdb::CPrimitive(StringId("R"));
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(pxdb::CPrimitive::PS_RECTANGLE);
    EXPECT_TRUE(pad->Do(pxdb::DoAction::Set, pxdb::PropId::Shape, v));
    // 100000 stands for 1.0 mm, so a length unit is a hundred-thousandth of a millimetre. The file
    // has lengths in hex: this width reads 186a0 there, and the height of 50000 reads c350.
    v = pxdb::VARIABLE::Int(100000);
    EXPECT_TRUE(pad->Do(pxdb::DoAction::Set, pxdb::PropId::Width, v));
    v = pxdb::VARIABLE::Int(50000);
    EXPECT_TRUE(pad->Do(pxdb::DoAction::Set, pxdb::PropId::Height, v));
    pad->SetLayer(1);
    EXPECT_TRUE(d.AddObject(pad));
    auto* stack = new pxdb::CPadStack(StringId("PS"));
    SetObj(*stack, pxdb::PropId::Pads, pad);
    EXPECT_TRUE(d.AddObject(stack));
    auto* pin = new pxdb::CFootprintPin(StringId("1"));
    pin->GetLoc().SetOrigin(1000, 0);
    SetObj(*pin, pxdb::PropId::PadStack, stack);
    EXPECT_TRUE(d.AddObject(pin));
    auto* fp = new pxdb::CFootprint(StringId(name));
    SetObj(*fp, pxdb::PropId::FootprintPins, pin);
    EXPECT_TRUE(d.AddObject(fp));
    return fp;
}

// Makes a component on the layer of the given number and adds it to the domain. A null footprint
// leaves the property unset, which the bill-of-materials test uses for U4.
pxdb::CComp* Comp(pxdb::CPcbDomain& d, const char* name, pxdb::CFootprint* fp, int layer)
{
    auto* comp = new pxdb::CComp(StringId(name));
    comp->SetLayer(layer);
    if (fp)
        SetObj(*comp, pxdb::PropId::Footprint, fp);
    EXPECT_TRUE(d.AddObject(comp));
    return comp;
}

}  // namespace

// Covers the numbering of footprints and part blocks, the GenCAD placement rules and the reading
// back of the whole library. Components refer to footprints by Id in the file, so two footprints
// of one name must end up under a single Id.
TEST_F(WriterTest, FootprintsAreWrittenOnceByNameAndPartsNameThemById)
{
    pxdb::CPcbDomain d;
    Format(d, SF_GENCAD);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    AddLayer(d, "Mask", pxdb::LU_SOLDERMASK, pxdb::SURF_TOP);
    pxdb::CFootprint* sot = Footprint(d, "SOT \"23\"");
    pxdb::CFootprint* twin = Footprint(d, "SOT \"23\"");
    // 34 footprints go in, but the twin shares Id 1 with the first, so F2 to F33 take the Ids 2 to
    // 33 and each of these names shows its own Id.
    for (int i = 2; i <= 33; ++i)
        Footprint(d, ("F" + std::to_string(i)).c_str());
    // Mirrored in y at 90 degrees: GenCAD's placement becomes a mirror in x.
    pxdb::CComp* u1 = Comp(d, "U1", sot, 1);
    u1->GetLoc() = CTransform(2000, 3000, 90000, false, true);
    SetInt(*u1, pxdb::PropId::PartHeight, 160);
    pxdb::CComp* u2 = Comp(d, "U2", twin, 1);
    u2->GetLoc() = CTransform(0, 0, 90000, true, false);
    Comp(d, "M1", sot, 2);  // a mask layer holds no parts
    Comp(d, "U3", sot, 1);

    const std::string path = Path("library.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("$FootPrintLibrary\n\t$FootPrint\n\t\tId\t1\n\t\tName\t\"SOT \\\"23\\\"\"\n\t\tSMD\tY\n"
                        "\t\tTolerance\t9ec\n"),
              std::string::npos)
        << text;
    // Outside IPC-2581 a pin's pad is the round pad of its smaller size.
    EXPECT_NE(text.find("\t\t$Pin\t\"1\"\n\t\t\tLocation\t3e8 0\n\t\t\tDrillSize\t0\n"
                        "\t\t\tAperture\tRound\tc350 c350\tSMT\t0\tc350\n\t\t\tMountType\tSURFACE\n\t\t$End\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("\t\tId\t34\n"), std::string::npos);  // the twin is the first one
    EXPECT_NE(text.find("\t\tId\t33\n\t\tName\t\"F33\"\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tName\t\"F33_Device\"\n\t\t\tRefDesPrefix\t\"RD\"\n\t\t\tColor\t993\n"),
              std::string::npos);
    // Location and height are in hex and the angle is in decimal: 2000 and 3000 read 7d0 bb8, the
    // part height of 160 reads a0, and 90 degrees stays 90000.
    EXPECT_NE(text.find("$Blocks\n$PartBlock\n\tId\t1\n\tDeviceId\t1\n\tFootPrintId\t1\n\tTop\tY\n\tMirrorX\tY\n\tMirrorY\tN\n"
                        "\tRefDes\t\"U1\"\n\tAngle\t90000\n\tLocation\t7d0 bb8\n\tUnassociated\tY\n\tDrlLyr\t0\n\tWeight\t0\n"
                        "\tHeight\ta0\n\tStandoff\t0\n\tMountType\tUNDEF\n\tPopulate\tyes\n\tIPC2581Part\t\n$End\n"),
              std::string::npos)
        << text;
    // U2 is mirrored in x from the start, and its 90 degrees come out as 270, whereas U1, mirrored
    // in y, keeps its 90.
    EXPECT_NE(text.find("\tRefDes\t\"U2\"\n\tAngle\t270000\n"), std::string::npos);
    EXPECT_EQ(text.find("\"M1\""), std::string::npos);
    EXPECT_NE(text.find("$PartBlock\n\tId\t3\n\tDeviceId\t1\n"), std::string::npos);  // U3: M1 used no number

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    // Four components went in; M1 on the mask layer gives no block, which leaves U1, U2 and U3.
    EXPECT_EQ(back.CountPartBlocks(), 3);
    EXPECT_NE(back.FindPartBlockByName("U2"), nullptr);
    // The section reads whole into the design's library.
    const tagLIBRARYSUMMARY library = SummarizeLibrary(back, 1);
    ASSERT_TRUE(library.found);
    EXPECT_EQ(library.footprints, 33u);
    EXPECT_EQ(library.name, "SOT \"23\"");
    EXPECT_GT(library.pins, 0u);
    EXPECT_TRUE(library.firstPinHasHiddenPad);
    EXPECT_EQ(library.firstPinMount, 3) << "surface";
    // The file's 9ec is 2540 in decimal. The test sets no tolerance on the footprint, so this is
    // the value a plain footprint is written with.
    EXPECT_EQ(library.tolerance, 2540);
    EXPECT_EQ(library.devices, 1u);
    EXPECT_EQ(library.firstDevice, 1);
    // A return value of 1 is not taken as enough: no log entry may speak of content that was not
    // read or was dropped.
    for (const char* log : {"does not read", "were dropped"})
        for (const tagBXLOG& e : LogEntries())
            EXPECT_EQ(e.text.find(log), std::string::npos) << e.text;
}

// Three cases meet here: U1 is listed in the bill without a package, U2 is listed for a package
// other than its footprint, and U3 is not listed. What the writer links for U2 has to be undone
// when the call ends, while the links of U1 and U3 stay.
TEST_F(WriterTest, ComponentsAreLinkedToTheBillAndNoLinkOutlivesTheCall)
{
    pxdb::CPcbDomain d;
    Format(d, SF_IPC2581);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    pxdb::CFootprint* fp = Footprint(d, "SOT");
    pxdb::CComp* u1 = Comp(d, "U1", fp, 1);
    pxdb::CComp* u2 = Comp(d, "U2", fp, 1);
    pxdb::CComp* u3 = Comp(d, "U3", fp, 1);
    Comp(d, "U4", nullptr, 1);  // no footprint: left unlinked, said in the log
    auto* bom = new pxdb::CBom(StringId("BOM"));
    auto* own = new pxdb::CBomItem(StringId("OEM-1"), StringId("1"), 2, StringId("cat"), StringId("IPN-1"),
                                   StringId("desc"), StringId("cls"));
    // The false is the populate flag of this one reference. It reaches the component through the
    // link and appears as "Populate no" in the part block.
    own->AddRefDes(new pxdb::CBomItemInstance(StringId("U1"), 0, false, 0));
    bom->AddItem(own);
    // Listed for another package: U2 gets a copy of it for the call.
    auto* other = new pxdb::CBomItem(StringId("OEM-1"), StringId("1"), 0, 0, StringId("IPN-2"), 0, 0);
    other->SetPackageRef(StringId("QFP"));
    other->AddRefDes(new pxdb::CBomItemInstance(StringId("U2"), 0, true, 0));
    bom->AddItem(other);
    d.AddBom(bom);

    const std::string path = Path("bom.prdx");
    std::string logged;
    LogSink oldSink = SetLogSink([&](LOGENTRYTYPE, const std::string& line) { logged += line + "\n"; });
    const bool written = EmitBXD(&d, path.c_str(), nullptr);
    // The old sink goes back before the first assertion. A failed ASSERT leaves the test at once,
    // and the lambda would then stay installed with a reference to a local string that is gone.
    SetLogSink(oldSink);
    ASSERT_TRUE(written);
    EXPECT_NE(logged.find("component \"U4\" has no footprint"), std::string::npos) << logged;
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(u1->GetBomItem(), own);
    EXPECT_FALSE(u1->IsPopulate());
    // The item named no package, so linking it to U1 gave it the name of U1's footprint.
    EXPECT_EQ(own->GetPackageRef(), StringId("SOT"));
    EXPECT_EQ(u2->GetBomItem(), nullptr);  // the copy went with the call
    ASSERT_NE(u3->GetBomItem(), nullptr);
    EXPECT_EQ(u3->GetBomItem()->GetInternalPartNumber(), StringId("<no BOM entry>"));
    // The two are U1's own item and the "<no BOM entry>" item of U3. The copy made for U2 must be
    // gone from the footprint's list as well as from the component.
    EXPECT_EQ(fp->GetBomItems().GetCount(), 2);
    // Devices by number: the copy of the same number is made unique; "<no BOM entry>" is the
    // footprint's own device.
    EXPECT_NE(text.find("\t\t\tName\t\"OEM-1\"\n\t\t\tNumber\t\"OEM-1\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tName\t\"OEM-1_1\"\n\t\t\tNumber\t\"OEM-1\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\tName\t\"SOT_Device\"\n\t\t\tRefDesPrefix"), std::string::npos) << text;
    EXPECT_NE(text.find("\tRefDes\t\"U1\"\n"), std::string::npos);
    EXPECT_NE(text.find("\tPopulate\tno\n"), std::string::npos);
    // Under IPC-2581 the pin's offset of 1000 (3e8) is in Transform and Location is zero. The
    // GenCAD test expects the same offset in Location.
    EXPECT_NE(text.find("\t\t$Pin\t\"1\"\n\t\t\tLocation\t0 0\n\t\t\tTransform\t3e8 0 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tAperture\tRectangle\t186a0 c350\tSMT\t0\t\n"), std::string::npos) << text;
}

namespace {

// Makes a step repeated 2 by 3 at a pitch of 1000 by 2000, turned by 90 degrees, and puts it in
// the panel's list. The callers take the returned pointer into a unique_ptr, and the object has to
// live as long as writes still go through that list.
pxdb::COdbStepRepeat* Repeat(pxdb::CPcbDomain& owner, pxdb::CPanel& panel, const char* step, bool flip)
{
    auto* r = new pxdb::COdbStepRepeat;
    r->name = StringId(step);
    r->dx = 1000;
    r->dy = 2000;
    r->nx = 2;
    r->ny = 3;
    r->angle = 90000;
    r->flip = flip;
    panel.GetOdbStepHdr().repeats.AddTail(r);
    (void)owner;
    return r;
}

}  // namespace

// The repeat gives 2 * 3 = 6 places: x 0 with y 0, 2000 and 4000 (0, 7d0, fa0), then x 1000 (3e8)
// with the same three. The 90 degrees of the step come out as 360000 - 90000 = 270000.
TEST_F(WriterTest, AStepRepeatedTwoByThreeIsOnePanelBlockOfSixImages)
{
    pxdb::CPcbDomain d;
    auto* panel = new pxdb::CPanel(StringId("panel"));
    ASSERT_TRUE(d.AddObject(panel));
    Format(d, SF_ODB);
    // Positive layers (an ODB++ layer without the flag is a negative plane).
    SetInt(*AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP), pxdb::PropId::LayerFlags, 1);
    SetInt(*AddLayer(d, "Bottom", pxdb::LU_SIGNAL, pxdb::SURF_BOTTOM), pxdb::PropId::LayerFlags, 1);
    std::vector<std::unique_ptr<pxdb::COdbStepRepeat>> keep;
    keep.emplace_back(Repeat(d, *panel, "pcb/a", false));
    keep.emplace_back(Repeat(d, *panel, "pcb/a", true));
    // These two end up at the two ends of MarginEdgeSpace: left first and top last, with the unset
    // sides as zeros between them, "1, 0, 0, 4".
    panel->GetOdbStepHdr().leftActive = 1;
    panel->GetOdbStepHdr().topActive = 4;

    const std::string path = Path("panel.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // The test sets no panel size. The hex values are 45720000 and 58420000, which at 100000 a
    // millimetre make 457.2 by 584.2 mm, or 18 by 23 inches.
    EXPECT_NE(text.find("$PanelData\n\tSize\t2b9a1c0, 37b6b20\n"), std::string::npos) << text;
    // A step name becomes a file name here, so the slash of "pcb/a" turns into an underscore.
    EXPECT_NE(
        text.find("\t$PanelBlock\n\t\t$Image\n\t\t\tFileName\t\"pcb_a.prdx\"\n\t\t\tCreated\tThu Dec 17 10:00:00 2026\n"
                  "\t\t\tAnchor\tOrigin\n\t\t\tExtents\t0, 0, 0, 0\n\t\t\tFlags\t1, 1, 1, 0, 0\n"),
        std::string::npos)
        << text;
    // x slowest; an ODB++ angle turns the other way.
    EXPECT_NE(
        text.find("\t\t\t\t$ImageLocs\n\t\t\t\t\t6\n\t\t\t\t\t0, 0, 270000, 0, 0\n\t\t\t\t\t0, 7d0, 270000, 0, 0\n"
                  "\t\t\t\t\t0, fa0, 270000, 0, 0\n\t\t\t\t\t3e8, 0, 270000, 0, 0\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t\t\tMarginEdgeSpace\t1, 0, 0, 4\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\t\t1, 2, \"Top\"\n\t\t\t\t\t2, 1, \"Bottom\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t\t\t\t0, 0, 270000, 1, 1\n"), std::string::npos);  // the flipped entry's block
    // This is the last of the six places: x is (2 - 1) * 1000 = 3e8 and y is (3 - 1) * 2000 = fa0.
    // Transform has the angle in hex, 41eb0, where the list of places has the same 270000 in
    // decimal.
    EXPECT_NE(text.find("\t\t$Instance\n\t\t\tLocation\t3e8,fa0\n\t\t\tTransform\t3e8,fa0, 41eb0, 0, 0\n"),
              std::string::npos);
    EXPECT_TRUE(keep[0]->written && keep[1]->written);

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    EXPECT_TRUE(back.ContainsPanelBlocks());
    // Written once: a second write of the same panel repeats no block.
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    EXPECT_EQ(ReadWholeFile(path).find("$PanelBlock"), std::string::npos);
}

namespace {

// The text of a section from its head line to the "$End" line at its own depth (its head alone
// when a nested section's end cannot be told; "" when absent).
std::string SectionText(const std::string& text, const std::string& head, std::size_t from = 0)
{
    // The line break is part of the search, so the head must run to the end of its line:
    // "$FootPrint" does not match "$FootPrintLibrary".
    const std::size_t at = text.find(head + "\n", from);
    if (at == std::string::npos)
        return {};
    int depth = 0;
    std::size_t pos = at;
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        std::string line = text.substr(pos, eol - pos);
        // Nested sections are indented, so the tabs go before the line is judged. A line of tabs
        // alone, or an empty one, is erased whole and counts for nothing.
        line.erase(0, line.find_first_not_of('\t'));
        if (line.rfind("$End", 0) == 0) {
            // The head line itself raises the depth to 1, so the "$End" that brings it back to 0
            // is the section's own. The returned text includes that line and its line break.
            if (--depth == 0)
                return text.substr(at, eol + 1 - at);
        } else if (!line.empty() && line[0] == '$' && line.rfind("$Flipped", 0) != 0) {
            // Any other line that begins with "$" opens a section and is matched by an "$End".
            // Counting a "$Flipped" line too would leave the depth above zero at the section's
            // real end.
            ++depth;
        }
        if (eol == std::string::npos)
            break;
        pos = eol + 1;
    }
    // Text that runs out while the section is still open gives an empty string as well, which is
    // why the test below asserts that the first section is not empty before it compares.
    return {};
}

}  // namespace

// Follows one design through several texts: the writer's, the one saved after reading that, and
// one saved after reading the saved text. Net data and part blocks must equal the writer's text at
// once. The footprint library only has to stay the same from one save to the next.
TEST_F(WriterTest, APopulatedDomainSavedAgainKeepsItsKeptSectionsByteForByte)
{
    pxdb::CPcbDomain d;
    auto* panel = new pxdb::CPanel(StringId("panel"));
    ASSERT_TRUE(d.AddObject(panel));
    auto* host = new pxdb::CHostInfo;
    SetInt(*host, pxdb::PropId::HostFormat, SF_IPC2581);
    // This group is the source of the "$PhyNetData" section headed "G1" that is compared below;
    // its one net has a single point left at its defaults.
    pxdb::CPhyNetGroup group;
    group.name = StringId("G1");
    pxdb::CPhyNet phy;
    phy.name = StringId("GND");
    phy.points.push_back(pxdb::CPhyNetPoint{});
    group.nets.push_back(phy);
    host->AddPhyNetGroup(group);
    d.SetHostInfo(host);
    SetInt(*AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP), pxdb::PropId::LayerFlags, 1);
    pxdb::CFootprint* fp = Footprint(d, "SOT");
    Comp(d, "U1", fp, 1)->GetLoc().SetOrigin(500, 600);
    auto* net = new pxdb::CNet(StringId("GND"));
    auto* pour = new pxdb::CPolygon;
    // The first corner comes again at the end, so the pour is a closed triangle given by four
    // corners. Each corner is an object of its own and is added to the domain before it is used.
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(100, 0), TPt<int>(100, 100), TPt<int>(0, 0)}) {
        auto* c = new pxdb::CPolyCrn(p);
        ASSERT_TRUE(d.AddObject(c));
        pour->AddCorner(c);
    }
    pour->SetLayer(1);
    ASSERT_TRUE(d.AddObject(pour));
    net->AddChild(pour);
    ASSERT_TRUE(d.AddObject(net));
    auto* custom = new pxdb::CShape(StringId("PADX"));
    ASSERT_TRUE(d.AddObject(custom));
    auto* square = new pxdb::CPolygon;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(50, 0), TPt<int>(50, 50), TPt<int>(0, 0)}) {
        auto* c = new pxdb::CPolyCrn(p);
        ASSERT_TRUE(d.AddObject(c));
        square->AddCorner(c);
    }
    ASSERT_TRUE(d.AddObject(square));
    custom->AddChild(square);
    // PADX has no layer of its own and reaches layer 1 through this parent shape. Its name must
    // survive writing and reading, as the lookup of the custom aperture further down shows.
    auto* orphans = new pxdb::CShape(StringId("Orphan features"));
    orphans->SetLayer(1);
    orphans->AddChild(custom);
    ASSERT_TRUE(d.AddObject(orphans));
    auto repeat = std::unique_ptr<pxdb::COdbStepRepeat>(Repeat(d, *panel, "pcb", false));

    const std::string path = Path("populated.prdx");
    // The import's aperture texts: the pad's size as its parameters.
    SetGetApPropertiesCallback([](pxdb::CDbObj*) { return strdup("186a0 c350"); });
    const bool emitted = EmitBXD(&d, path.c_str(), nullptr);
    // The callback is not tied to this domain, so it is cleared before the assertion; a failed
    // write would otherwise leave it set for the tests that run later.
    SetGetApPropertiesCallback(nullptr);
    ASSERT_TRUE(emitted);
    const std::string text = ReadWholeFile(path);
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    ASSERT_EQ(ReadDesignText(ctx, text + "$LogData\n$End\n"), 1);
    EXPECT_GE(ctx.Apertures()->FindCustomAp("PADX"), 0);
    const std::string again = DesignFileText(ctx);
    // The footprint library is the design's own now: read whole, and written so that a second
    // save gives the first one's section.
    std::string log;
    // The log is gathered just to be shown if the footprint count is wrong.
    for (const tagBXLOG& e : LogEntries())
        log += e.text + "\n";
    EXPECT_EQ(SummarizeLibrary(back, 1).footprints, 1u) << log;
    CLayerTable& third = NewTable();
    CDesignFileContext& thirdCtx = NewContext(third);
    // The program's own saved text is read as it stands, whereas the writer's text above has an
    // empty "$LogData" section added first.
    ASSERT_EQ(ReadDesignText(thirdCtx, DesignFileText(ctx)), 1);
    EXPECT_EQ(SectionText(DesignFileText(thirdCtx), "$FootPrintLibrary"),
              SectionText(DesignFileText(ctx), "$FootPrintLibrary"));
    // These two sections are held to the writer's text byte for byte. The head "$PartBlock" finds
    // the first block, and with U1 as the lone component that is the whole of them.
    for (const char* head : {"$PhyNetData \"G1\" N", "$PartBlock"}) {
        const std::string first = SectionText(text, head);
        ASSERT_FALSE(first.empty()) << head << "\n" << text;
        EXPECT_EQ(SectionText(again, head), first) << head << "\n" << again;
    }
    // The panel record is read into the design's record and written in the program's order.
    ASSERT_FALSE(SectionText(text, "$PanelData").empty()) << text;
    EXPECT_EQ(SectionText(again, "$PanelData"),
              "$PanelData\n\tSize\t2b9a1c0, 37b6b20\n\tToolingOffset\t0, 0\n\tBorderOffset\t0, 0\n\tCreateBorder\tNo\n"
              "\tUseBorder\tYes\n\tOrigin\tLowerLeft\n\t$PanelLayerSets\n\t$End\n$End\n")
        << again;
    EXPECT_NE(again.find("\t$PanelBlock\n\t\t$Image\n\t\t\tFileName\t\"pcb.prdx\"\n"), std::string::npos) << again;
}

// The usage numbers become words in the file: 1 reads "REFDES" and 6 reads "PIN_ONE". The two
// markings also cover both kinds of object, an outline written point by point and a primitive
// written as an aperture.
TEST_F(WriterTest, MarkingsAreWrittenAndTheirObjectsStayTheDomains)
{
    pxdb::CPcbDomain d;
    Format(d, SF_GENCAD);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    pxdb::CFootprint* fp = Footprint(d, "SOT");
    auto* outline = new pxdb::CPolygon;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(10, 0), TPt<int>(10, 10)}) {
        auto* c = new pxdb::CPolyCrn(p);
        ASSERT_TRUE(d.AddObject(c));
        outline->AddCorner(c);
    }
    ASSERT_TRUE(d.AddObject(outline));
    pxdb::CPackageMarking m;
    m.usage = 1;
    m.object = outline;
    m.location = TPt<int>(5, 6);
    fp->AddSilkMarking(m);
    auto* round = new pxdb::CPrimitive;
    SetInt(*round, pxdb::PropId::Shape, pxdb::CPrimitive::PS_CIRCLE);
    // The circle gets a width and no height, and the file still has both sizes of the round
    // aperture as 7d0, which is 2000.
    SetInt(*round, pxdb::PropId::Width, 2000);
    ASSERT_TRUE(d.AddObject(round));
    // The struct is used again, so the location of 5, 6 carries over to the second marking. The
    // silkscreen marking keeps usage 1, as its expected text shows.
    m.usage = 6;
    m.object = round;
    fp->AddAssemblyMarking(m);
    const std::string path = Path("markings.prdx");
    // Written twice: the domain's outline is still there for the second write (and its end).
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
        const std::string text = ReadWholeFile(path);
        EXPECT_NE(
            text.find("\t\t$SilkScreen\n\t\t\t$Marking\n\t\t\t\tUsage\t\"REFDES\"\n\t\t\t\tLocation\t5 6\n"
                      "\t\t\t\tTransform\t0 0 0 0\n\t\t\t\tOutline 3\n\t\t\t\t\t0 0\n\t\t\t\t\ta 0\n\t\t\t\t\ta a\n"
                      "\t\t\t$End\n\t\t$End\n"),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("\t\t\t\tUsage\t\"PIN_ONE\"\n"), std::string::npos);
        EXPECT_NE(text.find("\t\t\t\tAperture\tRound\t7d0 7d0\tThruHole\t0\t\n"), std::string::npos) << text;
    }
    // The marking refers to the domain's own polygon, so two writes must leave it with the three
    // corners it had.
    EXPECT_EQ(outline->CornerCount(), 3);
}

TEST_F(WriterTest, AFailedWriteLeavesThePanelsStepsToWriteAgain)
{
    pxdb::CPcbDomain d;
    auto* panel = new pxdb::CPanel(StringId("panel"));
    ASSERT_TRUE(d.AddObject(panel));
    Format(d, SF_ODB);
    auto repeat = std::unique_ptr<pxdb::COdbStepRepeat>(Repeat(d, *panel, "pcb", false));
    // A folder in the file's place: the file cannot be put there.
    const std::string path = Path("taken");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    // The inner folder keeps the outer one from being empty, so a plain remove cannot clear the
    // path to make room for the file.
    ASSERT_EQ(mkdir((path + "/inside").c_str(), 0700), 0);
    EXPECT_FALSE(EmitBXD(&d, path.c_str(), nullptr));
    // The flag keeps a step out of later writes, so it may be set only once the file is in place.
    // Set any earlier, the good write below would have no "$PanelBlock".
    EXPECT_FALSE(repeat->written);
    const std::string good = Path("panel.prdx");
    ASSERT_TRUE(EmitBXD(&d, good.c_str(), nullptr));
    EXPECT_NE(ReadWholeFile(good).find("$PanelBlock"), std::string::npos);
    EXPECT_TRUE(repeat->written);
}

// GenCAD components keep the devices they name: a footprint's first device under the footprint's
// Id, each further one under an Id after every footprint's; a footprint no component names a
// device of has its own one.
TEST_F(WriterTest, GenCADComponentsKeepTheirDevicesByName)
{
    pxdb::CPcbDomain d;
    Format(d, SF_GENCAD);
    AddLayer(d, "Top", pxdb::LU_SIGNAL, pxdb::SURF_TOP);
    pxdb::CFootprint* resistor = Footprint(d, "R0603");
    pxdb::CFootprint* plain = Footprint(d, "TP");
    auto device = [&](const char* name) {
        auto* dev = new pxdb::CDevice(StringId(name));
        EXPECT_TRUE(d.AddObject(dev));
        return dev;
    };
    pxdb::CDevice* tenK = device("RES-10K");
    pxdb::CDevice* oneK = device("RES-1K");
    const struct {
        const char* name;
        pxdb::CFootprint* fp;
        pxdb::CDevice* device;
        const char* expected;
    } parts[] = {{"R1", resistor, tenK, "RES-10K"},
                 {"R2", resistor, oneK, "RES-1K"},
                 {"R3", resistor, tenK, "RES-10K"},
                 {"TP1", plain, nullptr, "TP_Device"}};
    for (const auto& p : parts) {
        pxdb::CComp* comp = Comp(d, p.name, p.fp, 1);
        // TP1 names no device, so its footprint falls back to one of its own, called after the
        // footprint: "TP_Device".
        if (p.device)
            SetObj(*comp, pxdb::PropId::Device, p.device);
    }
    const std::string path = Path("devices.prdx");
    ASSERT_TRUE(EmitBXD(&d, path.c_str(), nullptr));
    const std::string text = ReadWholeFile(path);
    // R0603 is footprint 1 and TP is footprint 2. RES-10K is the first device named on R0603 and
    // takes Id 1, TP's own device takes 2, and RES-1K comes after both footprints with 3. R3 names
    // RES-10K again and adds no device.
    EXPECT_NE(text.find("\t\t$Device\n\t\t\tId\t1\n\t\t\tName\t\"RES-10K\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t$Device\n\t\t\tId\t3\n\t\t\tName\t\"RES-1K\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\t$Device\n\t\t\tId\t2\n\t\t\tName\t\"TP_Device\"\n"), std::string::npos) << text;

    // The part blocks in component order, each naming its device's Id.
    for (const auto& [block, device] : {std::pair{1, 1}, {2, 3}, {3, 1}, {4, 2}})
        EXPECT_NE(text.find("$PartBlock\n\tId\t" + std::to_string(block) + "\n\tDeviceId\t" + std::to_string(device) + "\n"),
                  std::string::npos)
            << block;
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text + "$LogData\n$End\n"), 1);
    EXPECT_EQ(back.CountPartBlocks(), 4);
}
