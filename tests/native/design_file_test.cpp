// Opening and saving whole design files: a design made in code goes round unchanged, header keys
// take effect, versions and broken files are refused as the user should see it, kept sections go
// round verbatim, saves never damage the old file, and lock files guard an open design.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApPorts.h"
#include "apertures/ApShapes.h"
#include "apertures/Graphic.h"
#include "apertures/IntrinsicMatcher.h"
#include "appsvc/Env.h"
#include "appsvc/Color.h"
#include "appsvc/Options.h"
#include "appsvc/LogList.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/FormatRegistry.h"
#include "io/gerber/FileFormat.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/native/DesignHeader.h"
#include "io/native/DesignReader.h"
#include "io/native/NativeFormat.h"
#include "io/ReadLosses.h"
#include "layers/LayerSet.h"
#include "panel/PanelData.h"
#include "panel/PanelLayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "model/UndoRecorder.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/StatusBarFakes.h"
#include "support/TempFolder.h"
#include "DesignTableFixture.h"

namespace {

// A panel record as the program writes it for a new panel moved one inch to the left.
const std::string kPanelRecord =
    "$PanelData\n\tSize\t2b9a1c0, 3a22d00\n\tToolingOffset\t0, 0\n\tBorderOffset\tffd93e20, 0\n\tCreateBorder\tYes\n\tUseBorder\tNo\n\tOrigin\tLowerLeft\n\t$PanelLayerSets\n\t$End\n$End\n";

// Reads in binary so that CR, NUL and other bytes are compared exactly as written. A file that
// can't be opened gives an empty string instead of an error, so tests that care whether the file
// is there ask Exists as well.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary, so the file is flushed and closed at the end of the statement and the
// code under test can open it on the next line. Text already in the file is replaced, not appended
// to.
void FileWriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Looks for a fragment of any log entry, so callers leave out the parts of a message that vary. A
// negative type matches entries of every type. The log collects entries until it is reset, so a
// loop over cases calls ResetLogList first, or an entry of an earlier case could answer for a
// later one.
bool FileLogHas(const std::string& text, int type = -1)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos && (type < 0 || static_cast<int>(e.type) == type))
            return true;
    return false;
}

// The texts of the message boxes the headless port recorded, in order. They stay there until its
// Clear, just as log entries stay until ResetLogList.
std::vector<std::string> Boxes()
{
    std::vector<std::string> out;
    for (const auto& m : HeadlessUiPort().Messages())
        out.push_back(m.request.text);
    return out;
}

bool FileBoxShown(const std::string& text)
{
    for (const auto& b : Boxes())
        if (b.find(text) != std::string::npos)
            return true;
    return false;
}

const char* const kMinimalHeader = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";

// Tests take their tables and contexts from NewTable and NewContext of the base and their files
// from its temporary folder through Path. The usual proof is to write a design to text, read that
// into a fresh table and write it again: both texts must be equal. That covers whatever the writer
// puts out without naming each field.
class DesignFileTest : public DesignTableFixture {
protected:
    DesignFileTest() : DesignTableFixture("design-file") {}
    std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }

    // A design with every item kind, nets, properties, customs, tool tables and layer sets.
    CLayerTable& Generated()
    {
        // Layer 0 gets the copper items and layer 1 the drilling and milling ones. Other tests
        // count on the order here: the first items of layer 0 are plain flashes, and the last item
        // of layer 1 is the mill path.
        CLayerTable& t = NewTable();
        CApertureList& list = *t.GetApertureList();
        list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
        list.SetAperture(11, list.CreateAperture(ApShapeSquare, 2000, 2000, 0, -1));
        // A D-code a Gerber file used without defining it.
        list.SetAperture(12, list.CreateAperture(ApShapeUndef, 0, 0, 0, -1));
        CLayer* top = t.GetLayer(0);
        top->Type = LT_TOP;
        top->LyrName = "Top copper";
        top->File = "top.gbr";
        top->AddComment("made in code");
        CLayer* nc = t.GetLayer(1);
        nc->Type = LT_NC;
        nc->LyrName = "Drills";
        // The table is filled and put on the layer before any drill, slot or mill item is added,
        // so the items find tools 1 and 2 already there.
        CNCToolTable* tools = t.NewNCToolTable("Drills", 0);
        tools->AddSimpleTool(1, 0, 500, 0, 0);
        tools->AddSimpleTool(2, 0, 800, 0, 0);
        nc->SetNCToolTable(tools);
        // Twenty flashes over four nets: i % 4 gives NET0 to NET3 in turn, so the net changes from
        // each flash to the next and the writer can't carry one net over the whole run.
        for (int i = 0; i < 20; ++i)
            top->AddFlash({i * 1000, -i * 500}, 10, 0, StringId("NET" + std::to_string(i % 4)), 0, false);
        top->AddDraw({0, 0}, {5000, 5000}, 11, 0, StringId("NET1"), StringId("ud"), false);
        top->AddArc({0, 0}, {500, 0}, {1000, 0}, false, 10, 0, 0, 0, false);
        // A filled outline with a triangular void: three corners are added and Close makes it a
        // closed ring. Without the void, the round trip would say nothing about polygons that have
        // holes.
        CDbPoly poly(0, 0, 10000, 10000);
        poly.SetDCode(10);
        poly.SetRaster(true);
        CPolygon* v = poly.AddVoid();
        for (TPt<int> p : {TPt<int>(1000, 1000), TPt<int>(2000, 1000), TPt<int>(2000, 2000)})
            v->AddCrn(p);
        v->Close(true);
        top->AddItem(&poly, 0, false, true);
        // A full circle: the start, its centre and the start again.
        auto circle = std::make_unique<CPolygon>();
        circle->AddCrn(CPolyCrn(500, 1000, false, false));
        circle->AddCrn(CPolyCrn(1000, 1000, true, false));
        circle->AddCrn(CPolyCrn(500, 1000, false, false));
        // The polygon takes over the outline by move, so circle is empty from here on. The disc
        // uses D-code 12, the aperture left undefined above, so an item that refers to an
        // undefined shape goes round too.
        CDbPoly disc(std::move(circle));
        disc.SetDCode(12);
        top->AddItem(&disc, 0, false, true);
        // The quotes inside the text line check that a quoted string with quotes of its own is
        // written in a form the reader can take apart again.
        CDbText text(10);
        text.SetLocation({100, 100});
        text.SetHeight(20000);
        text.AddLine("Pradelix \"text\"");
        top->AddItem(&text, 0, false, true);
        // The property goes on the item the layer holds, fetched back with GetLastItem. Setting it
        // on the local text after the add would not be a change to the layer's item.
        top->GetLastItem()->EnsurePropertyList()->SetText(StringId("Owner"), "me");
        nc->AddDrill({100, 200}, 1, 1, 0, StringId("NET2"), 0, false);
        nc->AddSlot({0, 0}, {4000, 0}, 2, 0, 0, 0, 0, false);
        nc->AddDrilledCircle({9000, 9000}, 4000, 1, 1, 0, 0, 0, false);
        nc->AddDrilledText({0, 9000}, "X1", false, 2, 1, 0, 0, 0, false);
        nc->AddMilledCircle({20000, 20000}, 5000, false, true, 2, 0, 0, 0, 0, false);
        // Two segments that meet at (3000, 0), so the path must come back as one item with its
        // lines in order.
        CDbMillPath path(2, 2, 0);
        path.AddLine({0, 0}, {3000, 0}, false);
        path.AddLine({3000, 0}, {3000, 3000}, false);
        nc->AddItem(&path, 0, false, true);
        if (CLayerSetList* sets = t.GetLayerSets())
            if (CLayerSet* set = sets->Create(LSK_NORMAL, "Outer"))
                set->FromText("1,2");
        return t;
    }

};

// Equal texts alone would not show a value that the writer leaves out both times, so a few fields
// of the table read back are checked directly after the comparison.
TEST_F(DesignFileTest, AGeneratedDesignGoesRoundUnchanged)
{
    CLayerTable& design = Generated();
    const std::string first = DesignFileText(NewContext(design));
    ASSERT_FALSE(first.empty());
    // Pins the entry count of the string table and its first entry. A change to the names
    // Generated uses, or to which names go into the table, can show up here first; the whole text
    // is printed to make the difference easy to find.
    EXPECT_NE(first.find("$StringTable\n12\n\"$$UID\""), std::string::npos) << first;
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
    EXPECT_EQ(back.GetLayer(0)->LyrName, "Top copper");
    ASSERT_NE(back.GetApertureList()->GetAperture(12), nullptr);
    EXPECT_EQ(back.GetApertureList()->GetAperture(12)->GetShapeType(), ApShapeUndef);
    EXPECT_EQ(back.GetLayer(1)->Type, LT_NC);
    ASSERT_NE(back.GetLayerSets()->FindByName("Outer"), nullptr);
}

TEST_F(DesignFileTest, AnNcLayerWithoutATableYetIsWrittenWithTheTableItsRecordsName)
{
    // The layer's table is made when first asked for, which may be while its records are written.
    CLayerTable& t = NewTable();
    CApertureList& list = *t.GetApertureList();
    list.SetAperture(10, list.CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayer* nc = t.GetLayer(1);
    nc->Type = LT_NC;
    ASSERT_TRUE(nc->AddFlash({1000, 2000}, 10, 0, 0, 0, false));
    const std::string first = DesignFileText(NewContext(t));
    // The record that names a tool table starts with Z and a quote at the beginning of a line. The
    // search includes the line feed before it, so z points at that line feed and not at the Z.
    const std::size_t z = first.find("\nZ\"");
    ASSERT_NE(z, std::string::npos) << first;
    // Cuts out the name with its quotes: it starts two characters after the line feed and runs to
    // the end of the line. For "\nZ\"T\"\n" with z = 0 the next line feed is at 5, so 5 - 0 - 2 =
    // 3 characters are taken, the T and its two quotes.
    const std::string name = first.substr(z + 2, first.find('\n', z + 1) - z - 2);
    // The table must be listed before the items that name it. If it is not written at all, find
    // gives npos, which is greater than any position, so the check fails in that case as well.
    EXPECT_LT(first.find("\t" + name + " "), first.find("$LayerData")) << first;
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(DesignFileTest, NamesEndingInABackslashDoNotJoinTheNextLine)
{
    // A layer named after a file "\\.gbr" is called "\\"; a line's last backslash continues it.
    CLayerTable& t = NewTable();
    CLayer* top = t.GetLayer(0);
    top->Type = LT_TOP;
    top->LyrName = "\\";
    top->File = "gerber\\";
    top->AOTFile = "a b\\";
    const std::string first = DesignFileText(NewContext(t));
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(back.GetLayer(0)->LyrName, "\\");
    EXPECT_EQ(back.GetLayer(0)->File, "gerber\\");
    EXPECT_EQ(back.GetLayer(0)->AOTFile, "a b\\");
    // Visibility is another key of the same layer block. It is compared to show that no name
    // swallowed a neighbouring line of the block along with its own.
    EXPECT_EQ(back.GetLayer(0)->Visibility, top->Visibility);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(DesignFileTest, EveryNameGoesRoundWhateverItHolds)
{
    // Names of files and layers come from outside: comment marks, quotes, braces, blanks at the
    // ends, line breaks and other bytes must all come back, and none may make a record of its own.
    const std::string names[] = {
        "TOP#1.gbr",
        "a \"quoted\" name",
        "semi;colon",
        "  leading and trailing  ",
        "Ünïcödé ✓",
        "x\n$End\n$Layer\t7\n\tLyrName\tghost",
        "cr\rlf\n",
        "{braced}",
        "-",
        "tab\tinside",
        "'single'",
        "back\\slash\\",
        "\"",
        "#",
    };
    CLayerTable& t = NewTable();
    int n = 0;
    // Each name is used in three places: alone, at the end of a path and in front of an extension.
    // Marks at the start or end of a name are thus tried both at the edge of a value and inside
    // it.
    for (const std::string& name : names) {
        CLayer* layer = t.GetLayer(n++);
        layer->Type = LT_TOP;
        layer->LyrName = name;
        layer->File = "/boards/" + name;
        layer->AOTFile = name + ".aot";
    }
    const std::string first = DesignFileText(NewContext(t));
    ASSERT_FALSE(first.empty());
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    n = 0;
    for (const std::string& name : names) {
        const CLayer* layer = back.GetLayer(n++);
        EXPECT_EQ(layer->LyrName, name);
        EXPECT_EQ(layer->File, "/boards/" + name);
        EXPECT_EQ(layer->AOTFile, name + ".aot");
    }
    // No ghost layer, and the header holds no control character but the line ends and tabs.
    EXPECT_EQ(back.GetLayer(6)->LyrName, names[6]);
    // The sixth name holds a line that would close its block and a "$Layer 7" block after it.
    // Layer 7 of the file is index 6 of the table, so that is where a forged block would leave its
    // "ghost" name.
    const std::string header = first.substr(0, first.find("$EndHeader"));
    // The cast matters where char is signed: the UTF-8 bytes of the accented name would be
    // negative and count as below 0x20 without it.
    for (const char c : header)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') << static_cast<int>(c);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(DesignFileTest, NamesWrittenBareBeforeQuotingReadAsBefore)
{
    // What earlier saves wrote: bare values, a "#" starting a comment, a blank after a last
    // backslash, "-" for no name.
    const std::string text = std::string(kMinimalHeader).substr(0, std::strlen(kMinimalHeader) - 11) +
        "$Layer\t1\n\tFile\t\t/boards/TOP#1.gbr\n\tLyrName\tTOP#1\n$End\n" +
        "$Layer\t2\n\tFile\t\tgerber\\ \n\tLyrName\t-\n\tAOTFile\t\ta 'b' c\n$End\n$EndHeader\n";
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    // The bare "#" begins a comment, so only the text in front of it is the value. This is the old
    // behaviour being kept; today's writer has to quote such a name to get it back whole, which
    // the test above checks.
    EXPECT_EQ(t.GetLayer(0)->File, "/boards/TOP");
    EXPECT_EQ(t.GetLayer(0)->LyrName, "TOP");
    EXPECT_EQ(t.GetLayer(1)->File, "gerber\\");
    EXPECT_EQ(t.GetLayer(1)->LyrName, "");
    EXPECT_EQ(t.GetLayer(1)->AOTFile, "a 'b' c");
}

TEST_F(DesignFileTest, ANetNameEmptyAsTextIsNoNetAndGoesRoundUnchanged)
{
    // A flash whose net is a NUL (bare or quoted), or an empty quoted name: no net, written none.
    for (const std::string& net : {std::string("N\0\0" "0", 4), std::string("N\"\0x\"", 5), std::string("N\"\"")}) {
        // The length tells the three cases apart in a failure message: 4 for the bare NULs, 5 for
        // the quoted NUL and 3 for the empty quotes. The names themselves hold NULs and can't be
        // printed usefully. The explicit lengths in the list keep those NULs in the strings.
        SCOPED_TRACE(net.size());
        const std::string text = std::string(kMinimalHeader) + "$Apertures\nD10 \tRound\t3e8\t3e8\n$End\n" +
            "$LayerData\nL1\nI0\n" + net + "\nA10\nD1\n0 0\n$End\n";
        CLayerTable& t = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
        ASSERT_EQ(t.GetLayer(0)->GetSlotCount(), 1);
        // Net 0 means no net. The item itself must still be there, which the slot count shows;
        // only its net is dropped.
        EXPECT_EQ(t.GetLayer(0)->GetItem(0)->GetNet(), 0u);
        const std::string first = DesignFileText(NewContext(t));
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
        EXPECT_EQ(DesignFileText(NewContext(back)), first);
    }
}

namespace {

// The header up to its layers: the design's id and id counter, and one layer without an id.
std::string IdHeader(const char* designId, const char* counter)
{
    // Layer 1 has a name and a type but deliberately no ID line, so the reader has to make one
    // from the DesignID and UniqID given here.
    return std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$Environment\n\tDesignID\t\t") + designId +
        "\n\tUniqID\t\t" + counter + "\n$End\n$Layer\t1\n\tLyrName\tTop\n\tType\t\tTop\n$End\n$EndHeader\n";
}

}  // namespace

TEST_F(DesignFileTest, ALayerWithoutAnIdTakesItFromTheFileNotFromTheTableBefore)
{
    // The same file read into tables made under other counters gives the same design.
    const std::string text = IdHeader("0x100", "0x10");
    std::string written[2];
    for (int i = 0; i < 2; ++i) {
        // Each pass starts from another design id and counter, as if other designs had been open
        // before. If either value leaked into the read, the two written texts would differ.
        GetEnvironment().SetDesignId(i == 0 ? 0x5000u : 0x7000u);
        GetEnvironment().SetUniqueIdCounter(i == 0 ? 3u : 40u);
        CLayerTable& t = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
        // The counter of the file, 0x10, is advanced to 0x11 and added to the file's design id:
        // 0x100 + 0x11 = 0x111. The advanced counter is saved too, so the next layer does not get
        // the same id again.
        EXPECT_EQ(t.GetLayer(0)->ID, 0x111u);
        written[i] = DesignFileText(NewContext(t));
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_NE(written[0].find("\tID\t\t0x111\n"), std::string::npos);
    EXPECT_NE(written[0].find("\tUniqID\t\t0x11\n"), std::string::npos);
}

TEST_F(DesignFileTest, LayersTheHeaderDoesNotNameOweTheirIdsNothingFromTheTableBefore)
{
    // Layer 1 named with the id the table had given layer 5 before the read; layer 2 not named,
    // but filled by the layer data.
    std::string written[2];
    for (int i = 0; i < 2; ++i) {
        GetEnvironment().SetDesignId(i == 0 ? 0x5000u : 0x7000u);
        GetEnvironment().SetUniqueIdCounter(0);
        CLayerTable& t = NewTable();
        // Index 4 is layer 5 of the file's numbering. Its id comes from the counters set just
        // above and has to be known before the read, because the text is built around it.
        const uint32_t before = t.GetLayer(4)->ID;
        ASSERT_NE(before, 0u);
        // In the first pass the file gives layer 1 an id that this table already uses for layer 5,
        // so the read must deal with a clash between a named layer and one it does not mention.
        // The second pass has no clash and shows the plain case.
        const uint32_t given = i == 0 ? before : before - 0x2000;  // the second clashes with none
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(given));
        const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$Environment\n"
                                             "\tDesignID\t\t0x100\n\tUniqID\t\t0x10\n$End\n$Layer\t1\n\tID\t\t") +
            id + "\n$End\n$EndHeader\n$ApertureData\n10\n#\nD10 \tRound\t3e8\t3e8\tStandard\t0\tN\tTransparent\t\n"
                 "$End\n$LayerData\nL2\nI0\nA10\nD1\n0 0\n$End\n";
        ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
        EXPECT_EQ(t.GetLayer(0)->ID, given);
        // Layer 2 appears in the layer data alone, yet it takes the first id of the file's own
        // counter, 0x100 + 0x11, and not the one its table had given it.
        EXPECT_EQ(t.GetLayer(1)->ID, 0x111u);
        // The id written in the file wins: layer 1 keeps it, and layer 5, which the file does not
        // mention, must not go on holding the same one.
        EXPECT_NE(t.GetLayer(4)->ID, t.GetLayer(0)->ID);
        written[i] = DesignFileText(NewContext(t));
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), written[i]), 1);
        EXPECT_EQ(DesignFileText(NewContext(back)), written[i]);
    }
}

TEST_F(DesignFileTest, ALayerIdGivenAtTheTopOfTheRangeIsNeverNone)
{
    // The file's design id plus its counter wraps past 0, which is no id.
    const std::string text = IdHeader("0xffffffff", "0");
    // The counter goes from 0 to 1, and 0xffffffff + 1 is 0 in 32 bits. A layer left with 0 would
    // count as having no id, so the reader must end up with another value.
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    EXPECT_NE(t.GetLayer(0)->ID, 0u);
    const std::string first = DesignFileText(NewContext(t));
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(DesignFileTest, AnApertureOutsideTheUserDCodesIsSaidAndNotRead)
{
    // No save writes them; read, the list would hide them and the next save lose them.
    for (const int d : {0, 9, 10000, 29999}) {
        SCOPED_TRACE(d);
        const std::string text = std::string(kMinimalHeader) + "$ApertureData\n10\n#\nD" + std::to_string(d) +
            " \tRound\t3e8\t3e8\tStandard\t0\tN\tTransparent\t\n$End\n$LayerData\nL1\nI0\nA" + std::to_string(d) +
            "\nD1\n3e8 7d0\n$End\n";
        CLayerTable& t = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
        EXPECT_NE(t.GetApertureList()->GetShape(d), ApShapeRound);
        EXPECT_TRUE(FileLogHas("Aperture D" + std::to_string(d) + " at line 9 is not a user D-code (10 - 9999) and "
                               "was not read.",
                               LOG_WARNING));
        const std::string first = DesignFileText(NewContext(t));
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
        EXPECT_EQ(DesignFileText(NewContext(back)), first);
    }
}

TEST_F(DesignFileTest, APropertyRecordOfTheUserDataNameReadsAsTheUserDataRecord)
{
    // User data is written in its U record only: a property of its name must read as that does.
    struct Case {
        const char* record;
        const char* userData;  // null: none
    } const cases[] = {
        {"P I 2 1", nullptr}, {"P D \"$$UD\" 0.5", nullptr}, {"P S \"$$UD\" \"VIA:3\"", nullptr},
        {"P S \"$$UD\" \"\"", nullptr}, {"P S 2 \"R7\"", "R7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The same record stands before the layer, after the layer line and after the item. The
        // first two have no item in front of them, so they must be taken without failing the read;
        // the third belongs to the flash.
        const std::string text = std::string(kMinimalHeader) + "$LayerData\n" + c.record + "\nL1\n" + c.record +
            "\nI0\nA10\nD1\n0 0\n" + c.record + "\n$End\n";
        CLayerTable& t = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
        ASSERT_EQ(t.GetLayer(0)->GetSlotCount(), 1);
        const STRID ud = t.GetLayer(0)->GetItem(0)->GetUserData();
        // Only a plain text value becomes user data here. The integer, the decimal number, the
        // "VIA:3" text and the empty text all leave the item without any.
        if (c.userData)
            EXPECT_EQ(ud, StringId(c.userData));
        else
            EXPECT_EQ(ud, 0u);
        const std::string first = DesignFileText(NewContext(t));
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
        EXPECT_EQ(DesignFileText(NewContext(back)), first);
    }
}

TEST_F(DesignFileTest, ALayersFileKeepsItsCaseUnderTheLowerCaseFlag)
{
    GetEnvironment().Flags |= kFlagLowerCaseFileNames;
    const std::string text = std::string(kMinimalHeader).substr(0, std::strlen(kMinimalHeader) - 11) +
        "$Layer\t1\n\tFile\t\t/Boards/Top.GBR\n$End\n$EndHeader\n";
    CLayerTable& t = NewTable();
    // The flag is put back before anything is asserted. A failing ASSERT returns from the test at
    // once and would leave the flag set in the shared environment.
    const int read = ReadDesignText(NewContext(t), text);
    GetEnvironment().Flags &= ~kFlagLowerCaseFileNames;
    ASSERT_EQ(read, 1);
    EXPECT_EQ(t.GetLayer(0)->File, "/Boards/Top.GBR");
}

TEST_F(DesignFileTest, SaveOpenSaveIsByteIdenticalButForCreated)
{
    CLayerTable& design = Generated();
    ASSERT_TRUE(SaveDesignFile(NewContext(design), Path("a.prdx")));
    const std::string saved = ReadAll(Path("a.prdx"));
    EXPECT_TRUE(FileLogHas("Save successful."));
    // One hour passes, so the second save has another creation time. Without that the texts could
    // be equal throughout, and the check that they differ would prove nothing.
    m_clock.AdvanceMs(3'600'000);
    CLayerTable& back = NewTable();
    CDesignFileContext& ctx = NewContext(back);
    pxtest::ProgressRecorder bar;
    SetStatusBar(&bar);
    const int read = ReadDesignFile(ctx, Path("a.prdx"));
    // The bar is a local of this test, so the program's pointer to it is cleared before the first
    // assertion that could leave the function.
    SetStatusBar(nullptr);
    ASSERT_EQ(read, 1);
    EXPECT_TRUE(FileLogHas("Open successful."));
    // The read showed its progress to the end and left no level or busy state behind.
    ASSERT_EQ(bar.labels.size(), 1u);
    EXPECT_NE(bar.labels[0].find("Opening a.prdx"), std::string::npos) << bar.labels[0];
    ASSERT_FALSE(bar.positions.empty());
    // Positions may repeat but must not go back, and the last one is 100. Together with the depth
    // of 0 and the busy state below, this shows that each progress level begun by the read was
    // also ended.
    EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
    EXPECT_EQ(bar.positions.back(), 100);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_FALSE(IsBusy());
    ASSERT_TRUE(SaveDesignFile(ctx, Path("b.prdx")));
    std::string again = ReadAll(Path("b.prdx"));
    // Removes the Created key and its value but leaves the line feed, so all other lines keep
    // their place. The text is taken by value and the originals stay whole for the comparison
    // above. A text without the key would make erase throw, so the key must be in both files.
    auto dropCreated = [](std::string text) {
        const std::size_t at = text.find("\tCreated\t");
        return text.erase(at, text.find('\n', at) - at);
    };
    EXPECT_NE(again, saved);
    EXPECT_EQ(dropCreated(again), dropCreated(saved));
}

TEST_F(DesignFileTest, KeptSectionsAndHeaderBlocksGoRoundVerbatim)
{
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n") +
        "$LaterBlock\n\tPen\t1\n\t$Inner\n\t\tKey\tvalue\n\t$End\n$End\n$EndHeader\n" +
        "$StencilStepData\n\tThicknessData2 1 3b88 1 2 3 1 1 1 1 {} {} {} {} {}\n$End\n" + kPanelRecord +
        "$FootPrintLibrary\n$Footprint x\nline\n$End\n$End\n$Dimensions\ndim 1\n$End\n" +
        "$HoleCharts\nchart\n$End\n$ExternalNetData\nnets\n$End\n$NetList\nnl\n$End\n" +
        "$CrossProbe\n\t$LayerMap 1\n\t\t\"TOP\"\n\t$End\n$End\n$Mystery\nwhat\n$End\n" +
        "$PhyNetData \"n\" Y\nN \"A\"\n$End\n$EmbeddedXML\n<bom/>\n$End\n";
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    const std::string written = DesignFileText(NewContext(t));
    // Each piece is looked for by itself, so the order of the sections in the file is not tested
    // here. "$LaterBlock" is searched with the line feed before it, to be sure it starts a line;
    // its inner block shows that the first "$End" does not close the outer one.
    for (const char* kept :
         {"\n$LaterBlock\n\tPen\t1\n\t$Inner\n\t\tKey\tvalue\n\t$End\n$End\n",
          "$StencilStepData\n\tThicknessData2 1 3b88 1 2 3 1 1 1 1 {} {} {} {} {}\n$End\n", kPanelRecord.c_str(),
          "$FootPrintLibrary\n$Footprint x\nline\n$End\n$End\n", "$Dimensions\ndim 1\n$End\n",
          "$HoleCharts\nchart\n$End\n", "$ExternalNetData\nnets\n$End\n", "$NetList\nnl\n$End\n",
          "$CrossProbe\n\t$LayerMap 1\n\t\t\"TOP\"\n\t$End\n$End\n", "$Mystery\nwhat\n$End\n",
          "$PhyNetData \"n\" Y\nN \"A\"\n$End\n", "$EmbeddedXML\n<bom/>\n$End\n"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    // A second trip shows that the kept text is stable: nothing may be added to it or lost from it
    // each time the design is saved.
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);

    // A new design writes the empty forms.
    CLayerTable& fresh = NewTable();
    // The table was not read from any text, so these sections come from the writer alone. They are
    // written even when empty.
    const std::string empty = DesignFileText(NewContext(fresh));
    for (const char* form : {"$UserDefinedProperties\n$End\n", "$PanelData\n$End\n", "$Dimensions\n$End\n",
                             "$Redlining\n$End\n", "$ConstructionLines\n$End\n", "$NoteBalloons\n$End\n",
                             "$ExternalNetData\n$End\n", "$NetList\n$End\n", "$CrossProbe\n$End\n"})
        EXPECT_NE(empty.find(form), std::string::npos) << form;
}

// The footprint library section fills the design's library, which the writer then writes; a
// section that does not read leaves the library empty and goes back into the file as it was read.
TEST_F(DesignFileTest, TheFootprintLibraryIsReadIntoTheDesignOrKeptAsItWasRead)
{
    const std::string head = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";
    const std::string good = "$FootPrintLibrary\n\t$FootPrint\n\t\tId\t4\n\t\tName\t\"SO8\"\n\t$End\n$End\n";
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), head + good), 1);
    const CFootPrintLibrary* library = FindFootPrintLibrary(t);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->footprints.size(), 1u);
    EXPECT_EQ(library->footprints[0]->name, "SO8");
    EXPECT_EQ(library->footprints[0]->number, 4);
    const std::string written = DesignFileText(NewContext(t));
    EXPECT_NE(written.find("$FootPrintLibrary\n\t$FootPrint\n\t\tId\t4\n\t\tName\t\"SO8\"\n"), std::string::npos)
        << written;
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);

    const std::string bad = "$FootPrintLibrary\n\t$FootPrint\n\t\tId\t4\n\t\tBogus\t1\n\t$End\n$End\n";
    CLayerTable& b = NewTable();
    // The "$Dimensions" section after the bad library checks that the failure stays inside its own
    // section and the read goes on to a result of 1.
    ASSERT_EQ(ReadDesignText(NewContext(b), head + bad + "$Dimensions\n$End\n"), 1);
    const CFootPrintLibrary* none = FindFootPrintLibrary(b);
    EXPECT_TRUE(!none || none->footprints.empty());
    const std::string kept = DesignFileText(NewContext(b));
    // Searching for the section together with the "$Blocks" line after it shows that it went back
    // whole and in its proper place, with no second library written behind it.
    EXPECT_NE(kept.find(bad + "$Blocks\n"), std::string::npos) << kept;
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || (e.text.find("footprint library at line 6") != std::string::npos &&
                            e.text.find("line 9: footprint \"FP_") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(DesignFileTest, ThePanelSectionIsReadIntoTheDesignsRecord)
{
    const std::string head = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";
    const std::string blocks = "$Blocks\n$PartBlock\n\tId\t7\n\tmore\n$End\n$End\n";
    // An empty section: a default record, written back as the empty section.
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), head + "$PanelData\n$End\n" + blocks), 1);
    const CPanelData* record = GetPanelData(t);
    ASSERT_NE(record, nullptr);
    // The defaults are 18 by 24 inches: the units are 2540000 to the inch, and 18 x 2540000 =
    // 45720000, 24 x 2540000 = 60960000.
    EXPECT_EQ(record->sizeX, 45720000);
    EXPECT_EQ(record->sizeY, 60960000);
    EXPECT_EQ(record->origin, kPanelLowerLeft);
    EXPECT_EQ(record->borderOffset, TPt<int>(0, 0));
    EXPECT_NE(DesignFileText(NewContext(t)).find("$PanelData\n$End\n$Blocks\n"), std::string::npos);

    // A file without the section gives no record.
    CLayerTable& none = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(none), head + blocks), 1);
    EXPECT_EQ(GetPanelData(none), nullptr);

    // A pair that does not scan ends the record's read: the rest of the section is passed over
    // and the blocks after it are still read.
    CLayerTable& broken = NewTable();
    // The order of the lines matters. Size stands before the pair that doesn't scan and is taken;
    // Origin stands after it and is not. The inner "$PanelLayerSets" block has an "$End" of its
    // own, which must not be mistaken for the end of the section when the rest is passed over.
    ASSERT_EQ(ReadDesignText(NewContext(broken),
                             head + "$PanelData\n\tSize\t10, 20\n\tBorderOffset\tnothing\n\tOrigin\tCenter\n"
                                    "\t$PanelLayerSets\n\t$End\n$End\n" + blocks),
              1);
    ASSERT_NE(GetPanelData(broken), nullptr);
    // Sizes are hexadecimal in the file, so "10" is 16. The origin stays at its default because
    // its line came after the failure.
    EXPECT_EQ(GetPanelData(broken)->sizeX, 16);
    EXPECT_EQ(GetPanelData(broken)->origin, kPanelLowerLeft);
    const std::string written = DesignFileText(NewContext(broken));
    EXPECT_NE(written.find("$PartBlock\n\tId\t7\n"), std::string::npos) << written;
    // A part block is not kept word for word: the writer adds keys it knows, such as this empty
    // one, while the line it doesn't know follows them unchanged.
    EXPECT_NE(written.find("\tIPC2581Part\t\n\tmore\n$End\n"), std::string::npos) << written;

    // A second section gives a record of its own.
    CLayerTable& twice = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(twice), head + "$PanelData\n\tSize\t10, 20\n$End\n$PanelData\n\tOrigin\tCenter\n$End\n" +
                                                     blocks),
              1);
    ASSERT_NE(GetPanelData(twice), nullptr);
    // The size is the default again, not the 16 of the first section. The second section starts a
    // new record instead of adding to the one before.
    EXPECT_EQ(GetPanelData(twice)->sizeX, 45720000);
    EXPECT_EQ(GetPanelData(twice)->origin, kPanelCenter);

    // The record moved one inch to the left and with its optimiser block goes round unchanged.
    const std::string opt = "\t$PanelOptParms\n\t\tSymmetric\tYes, 1d1150\n\t\tMargin\t1740c0, 1740c0, f80c0, f80c0\n"
                            "\t\tSpacing\t136b00\n\t\tUtilization\t25, 90\n\t$End\n";
    // The border offset of this record is ffd93e20, which as a signed 32-bit number is -2540000,
    // one inch to the left. It checks that negative values are written and read in that form.
    std::string full = kPanelRecord;
    // The optimiser block goes in front of the layer sets because the result is compared as text,
    // and that is where the writer puts it.
    full.insert(full.find("\t$PanelLayerSets"), opt);
    CLayerTable& round = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(round), head + full + blocks), 1);
    ASSERT_NE(GetPanelData(round), nullptr);
    EXPECT_TRUE(GetPanelData(round)->optParms.set);
    const std::string again = DesignFileText(NewContext(round));
    EXPECT_NE(again.find(full + "$Blocks\n"), std::string::npos) << again;
}

// The panel's layer sets go round with the design: their rows are matched to the design's layers
// once the layers are read, and a saved layer whose number now has another type moves.
TEST_F(DesignFileTest, PanelLayerSetsAreMatchedToTheLayersOfTheDesignRead)
{
    CLayerTable& t = NewTable();
    t.GetLayer(0)->Type = LT_TOP;
    t.GetLayer(1)->Type = LT_BOTTOM;
    t.GetLayer(2)->Type = LT_PLANE_NEG;
    CPanelData& record = SetPanelData(t, std::make_unique<CPanelData>(&t));
    CPanelLyrSet& set = record.layerSets->Append(std::make_unique<CPanelLyrSet>("Vent"));
    set.SetPatternType(kPatternSolid);
    // The layers are added out of order on purpose. The rows are written as layers 3 and 1,
    // counted from 1, and must come back as indexes 2 and 0 in that order, not sorted.
    set.AddLayer(2);
    set.AddLayer(0);
    const std::string written = DesignFileText(NewContext(t));
    EXPECT_NE(written.find("\t\t\t\tLayer\t3, \"Plane Neg\"\n\t\t\t\tLayer\t1, \"Top\"\n"), std::string::npos)
        << written;

    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), written), 1);
    const CPanelData* read = GetPanelData(back);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->layerSets->GetCount(), 1);
    const CPanelLyrSet& again = *read->layerSets->GetAt(0);
    // Rows read from the file wait in SavedLayers until the design's layers are known. An empty
    // list shows that every row was matched and none is left waiting.
    EXPECT_TRUE(again.SavedLayers().empty());
    EXPECT_EQ(again.Layers(), (std::vector<int>{2, 0}));
    EXPECT_EQ(again.GetPatternType(), kPatternSolid);
    EXPECT_EQ(DesignFileText(NewContext(back)), written);

    // A row saved with the Bottom layer's number lands on the first Plane Neg layer.
    std::string moved = written;
    const std::size_t at = moved.find("\t\t\t\tLayer\t3, \"Plane Neg\"");
    ASSERT_NE(at, std::string::npos);
    // The row now says layer 2 but still "Plane Neg". Layer 2 is the Bottom layer in this design,
    // so the number and the type disagree; the type decides, and the row lands on index 2, giving
    // the same list as before.
    moved.replace(at, std::string("\t\t\t\tLayer\t3").size(), "\t\t\t\tLayer\t2");
    CLayerTable& other = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(other), moved), 1);
    EXPECT_EQ(GetPanelData(other)->layerSets->GetAt(0)->Layers(), (std::vector<int>{2, 0}));
}

TEST_F(DesignFileTest, StepThicknessesAreReadIntoTheDesignAndWrittenFromIt)
{
    const std::string head = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";
    // An older record is read and written in the newest form; a line that does not read is
    // dropped; a section cut short leaves the next section to its reader.
    const std::string text = head + "$StencilStepData\n\tThicknessData 4 3b88 1 3 4 \"Fine\"\n\tnot a record\n" +
        "\tThicknessData2 9 4f6 0 1 2 1 0 1 0 {} {t.gbr} {b.gbr} {} {}\n" + kPanelRecord;
    // The step section has no "$End" of its own: the "$PanelData" line ends it. The reader must
    // hand that line on, or the panel record would be lost, and the written text is searched for
    // the record further down.
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    ASSERT_EQ(t.stepThicknesses.size(), 2u);
    EXPECT_EQ(t.stepThicknesses[0].Id, 4);
    // The thickness is hexadecimal: 3b88 is 15240, which at 2540000 units to the inch is 0.006
    // inch.
    EXPECT_EQ(t.stepThicknesses[0].Thickness, 15240);
    EXPECT_STREQ(StringPtr(t.stepThicknesses[0].ShapeSet), "Fine");
    EXPECT_EQ(t.stepThicknesses[1].TopStepName, "t.gbr");
    const std::string written = DesignFileText(NewContext(t));
    // The older record gains what its form could not hold: four flags set to 1 and empty braces
    // for the names. Its shape set moves from quotes into the first pair of braces. The newer
    // record comes back as it was.
    const std::string section = "$StencilStepData\n\tThicknessData2 4 3b88 1 3 4 1 1 1 1 {Fine} {} {} {} {}\n"
                                "\tThicknessData2 9 4f6 0 1 2 1 0 1 0 {} {t.gbr} {b.gbr} {} {}\n$End\n";
    EXPECT_NE(written.find(section), std::string::npos) << written;
    EXPECT_NE(written.find(kPanelRecord), std::string::npos) << written;
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);

    // A design without steps writes no section.
    CLayerTable& fresh = NewTable();
    EXPECT_EQ(DesignFileText(NewContext(fresh)).find("$StencilStepData"), std::string::npos);
}

TEST_F(DesignFileTest, StepExportSettingsAreReadIntoTheDesignAndWrittenOnEverySave)
{
    const std::string head = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n";
    const std::string text = head + "$StepExport\n\tBaseName\tjob\n\tSuffix\t_s_\n\tThickness\t3b88\n$End\n" + kPanelRecord;
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    EXPECT_TRUE(t.stepExport.ReadFromDesign);
    EXPECT_EQ(t.stepExport.BaseName, "job");
    // The key and the field have different names: "Suffix" in the section fills CutExtension,
    // while StepSuffix is a separate setting and keeps its default here.
    EXPECT_EQ(t.stepExport.CutExtension, "_s_");
    EXPECT_EQ(t.stepExport.BaseThickness, 15240);
    EXPECT_EQ(t.stepExport.StepSuffix, "_Step_");  // not in the section: the default
    // Settings read from the design are written again, and the file saves the same after a reopen.
    const std::string written = DesignFileText(NewContext(t));
    EXPECT_NE(written.find("$StepExport\n\tBaseName\tjob\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\tThickness\t3b88\n"), std::string::npos) << written;
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);

    // A design without the section gets the user's defaults and writes them.
    CLayerTable& fresh = NewTable();
    // The absent section is not an error. ReadFromDesign stays false to tell defaults from
    // settings the file gave, but the writer puts out the section either way.
    ASSERT_EQ(ReadDesignText(NewContext(fresh), head + kPanelRecord), 1);
    EXPECT_EQ(fresh.stepExport.BaseName, "<Design Name>");
    EXPECT_FALSE(fresh.stepExport.ReadFromDesign);
    EXPECT_NE(DesignFileText(NewContext(fresh)).find("$StepExport\n\tBaseName\t<Design Name>\n"), std::string::npos);
}

// A header block the header's end cuts short is written closed, so that its "$End" is not taken
// from the block after it when the file is read again.
TEST_F(DesignFileTest, AHeaderBlockCutShortByTheHeaderEndIsWrittenClosed)
{
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n") +
        "$LaterBlock\n\tPen\t1\n\t$Inner\n\t\tKey\tvalue\n$EndHeader\n";
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    const std::string written = DesignFileText(NewContext(t));
    // Two levels were open when the header ended, "$LaterBlock" and "$Inner", so two "$End" lines
    // are added. With one fewer, the next read would take the end of a later block to close this
    // one.
    EXPECT_NE(written.find("\n$LaterBlock\n\tPen\t1\n\t$Inner\n\t\tKey\tvalue\n$End\n$End\n"), std::string::npos)
        << written;
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);
}

// The writer ends lines with LF alone, so a line that ended in more than one CR (a CR LF file
// converted again) is read without any of them: kept sections and part blocks then read back the
// same after every save.
TEST_F(DesignFileTest, LinesEndingInSeveralCRsReadBackTheSameAfterASave)
{
    CDesignReader reader;
    // Only CRs at the end of a line are dropped; the one between b and c belongs to the text. The
    // last two CRs have no line feed after them but still make a line, an empty one, which is why
    // three lines come before ReadLine returns false.
    reader.OpenText("a\r\r\r\nb\rc\r\n\r\r");
    std::string line;
    for (const char* expected : {"a", "b\rc", ""}) {
        ASSERT_TRUE(reader.ReadLine(line));
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(reader.ReadLine(line));

    // The extra CRs stand at the end of a known value, of a part block's id and of a line that is
    // kept without being understood. All three must come back without them, since a CR left in a
    // kept line would be read differently after the next save.
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n$EndHeader\n") +
        "$PanelData\n\tOrigin\tUpperLeft\r\r\n$End\n$Blocks\n$PartBlock\n\tId\t7\r\r\n\tmore\r\r\r\n$End\n$End\n";
    CLayerTable& t = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    const std::string written = DesignFileText(NewContext(t));
    EXPECT_NE(written.find("\tOrigin\tUpperLeft\n\t$PanelLayerSets\n\t$End\n$End\n"), std::string::npos) << written;
    EXPECT_NE(written.find("$PartBlock\n\tId\t7\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\tIPC2581Part\t\n\tmore\n$End\n"), std::string::npos) << written;
    CLayerTable& again = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(again), written), 1);
    EXPECT_EQ(DesignFileText(NewContext(again)), written);
}

TEST_F(DesignFileTest, VersionsAndBrokenFiles)
{
    const struct {
        const char* what;
        std::string text;
        int result;
        const char* box;
        const char* log;
    } cases[] = {
        {"newer major", "$Header\n$Program\tPradelix\n\tVersion\t17.0\n$End\n$EndHeader\n", 0,
         "Design file created with a newer version of Pradelix.\nPlease visit ",
         "Design file created with a newer version, open failed."},
        {"no header", "just text\n", 0, "is not a valid design file.", "Not a valid design file, open failed."},
        {"header never ends", "$Header\n$Program\tPradelix\n", 0, "is not a valid design file.",
         "Not a valid design file, open failed."},
        {"the current version", kMinimalHeader, 1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // The log and the boxes are emptied for each case, because the two cases that aren't
        // design files expect the same texts and could otherwise pass on each other's messages.
        ResetLogList();
        CLayerTable& t = NewTable();
        FileWriteAll(Path("v.prdx"), c.text);
        EXPECT_EQ(ReadDesignFile(NewContext(t), Path("v.prdx")), c.result) << c.what;
        // The refused files must tell the user in a box and leave an entry in the log as well. The
        // good one has null for both, so nothing is looked for.
        if (c.box) {
            EXPECT_TRUE(FileBoxShown(c.box)) << c.what;
        }
        if (c.log) {
            EXPECT_TRUE(FileLogHas(c.log, 3)) << c.what;
        }
    }
}

// Undo as the read sees it: the recording switch, and every record that reaches it.
class CSwitchedUndo final : public CNullUndoRecorder {
public:
    // Returns the state before the change, as a caller needs it to put the old state back instead
    // of simply switching recording on. Each call is noted so that a test can see the order of the
    // switches.
    bool SetUndoRecording(bool on) override
    {
        const bool was = recording;
        recording = on;
        switches.push_back(on);
        return was;
    }
    // Counts a record only while recording is on. Records offered while it is off are allowed,
    // since what matters is that none would be kept. The record itself is freed when the call
    // ends.
    void AddUndoRecord(int, CLayer*, CItemSlot*, std::unique_ptr<tagITEMCOPYRECORD>) override
    {
        if (recording)
            ++recorded;
    }

    bool recording = true;
    std::vector<bool> switches;
    int recorded = 0;
};

TEST_F(DesignFileTest, UndoRecordingIsOffForTheReadAndBackAfter)
{
    // The text is made before any recorder is installed, so nothing that building the design does
    // can be counted against the reads.
    const std::string good = DesignFileText(NewContext(Generated()));
    const struct {
        const char* what;
        std::string text;
        int result;
        bool before;
    } cases[] = {
        {"a design, recording on", good, 1, true},
        {"a design, recording off", good, 1, false},
        {"no header", "just text\n", 0, true},
        {"header never ends", "$Header\n$Program\tPradelix\n", 0, true},
    };
    for (const auto& c : cases) {
        CSwitchedUndo undo;
        // A design whose recording was off before must be left with it off. A reader that always
        // switched it on at the end would pass the first case and fail the second.
        undo.recording = c.before;
        SetUndoRecorder(&undo);
        FileWriteAll(Path("u.prdx"), c.text);
        CLayerTable& t = NewTable();
        CDesignFileContext& ctx = NewContext(t);
        EXPECT_EQ(ReadDesignFile(ctx, Path("u.prdx")), c.result) << c.what;
        ctx.ReleaseLock(true);
        EXPECT_EQ(undo.recorded, 0) << c.what;
        // This holds for the refused files too: the switch must be put back on every way out of
        // the read, not just after success.
        EXPECT_EQ(undo.recording, c.before) << c.what;
        ASSERT_FALSE(undo.switches.empty()) << c.what;
        EXPECT_FALSE(undo.switches.front()) << c.what;
        // The recorder lives inside the loop body, so the program must let go of it before the
        // body ends.
        SetUndoRecorder(nullptr);
    }
}

TEST_F(DesignFileTest, AnImportersFileReadsWithoutQuestion)
{
    FileWriteAll(Path("i.prdx"),
                 "$Header\n$Program\tBrindlex ODB++/PADS Importer 13.0\n\tVersion\t12.0\n"
                 "\tSourceFormat\tIPC-2581\n$End\n$EndHeader\n");
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    ASSERT_EQ(ReadDesignFile(ctx, Path("i.prdx")), 1);
    // These flags can come only from the header, as the file holds nothing else: its program line
    // and its SourceFormat key.
    EXPECT_TRUE(ctx.importer);
    EXPECT_TRUE(ctx.odbImport);
    EXPECT_TRUE(ctx.ipc2581Import);
    EXPECT_EQ(ctx.ProducerName(), "Brindlex");
    // The version is 12.0, older than the current one, and still no box may appear, because a file
    // from an importer is opened without asking the user.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(FileLogHas("Open successful."));
}

TEST_F(DesignFileTest, HeaderKeysTakeEffect)
{
    CLayerTable& t = NewTable();
    const int count = t.GetCount();
    // Several values here are out of range or in an unusual spelling on purpose. They test what
    // the reader makes of them, not just that the keys are known.
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n") +
        "$Environment\n\tActiveLayer\t5000\n\tGridSize\t0, -1\n\tSnapAngle\t45\n$End\n" +
        "$Layer\t3\n\tType\t\tDrill\n\tLyrName\t-\n\tVisibility\tReference\n$End\n" +
        "$Layer\t4\n\tType\t\tMill\n\tVisibility\tref\n$End\n" +
        "$Format\tGerber\n\tTerminator\t42, 13, 10\n\tDialect\ts&m 5000\n$End\n$EndHeader\n";
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    const tagDESIGNENV& env = GetEnvironment().Design();
    // Layer 5000 doesn't exist, so the value is brought down to the last layer, index count - 1.
    EXPECT_EQ(env.ActiveLayer, count - 1);
    // Neither 0 nor -1 can be a grid step. Both are replaced by the same value, 254000000, which
    // is 100 inches.
    EXPECT_EQ(env.Grid.GridX, 254000000);
    EXPECT_EQ(env.Grid.GridY, 254000000);
    // The file holds degrees and the environment radians: 45 degrees is 0.785398. The writer
    // converts back, so the last check of this test finds 45.0000 again.
    EXPECT_NEAR(env.Ortho.SnapAngle, 0.785398, 1e-6);
    EXPECT_EQ(t.GetLayer(2)->Type, LT_NC);
    // "Drill" and "Mill" both give an NC layer, so the type alone can't tell them apart; a flag
    // bit, 0x80 for drill and 0x100 for mill, keeps the difference.
    EXPECT_TRUE(t.GetLayer(2)->flags & 0x80);
    EXPECT_EQ(t.GetLayer(2)->Visibility, 0);
    EXPECT_TRUE(t.GetLayer(3)->flags & 0x100);
    EXPECT_EQ(t.GetLayer(3)->Visibility, 2);
    // The terminator is a list of decimal character codes: 42, 13 and 10 are "*", CR and LF.
    const tagFILEFORMAT& f = EnvFormats().Input(kFormatKindGerber);
    EXPECT_EQ(std::string(f.Terminator()), std::string("\x2a\r\n"));
    EXPECT_EQ(f.dialect, 4);
    EXPECT_NE(DesignFileText(NewContext(t)).find("\tSnapAngle\t45.0000\n"), std::string::npos);
}

TEST_F(DesignFileTest, TheNetlistFileFormatGoesRoundTheNetlistBlock)
{
    CLayerTable& t = NewTable();
    // A reference into the environment, not a copy. The writer takes the settings from there and a
    // read puts them there, so the same variable serves to set them and to check them.
    tagNETLIST_SETTINGS& nl = GetEnvironment().Design().Netlists[0];
    // Never set: the block is written as before.
    EXPECT_EQ(DesignFileText(NewContext(t)).find("\tm.n\t"), std::string::npos);
    nl.IntDigits = 3;
    nl.DecDigits = 4;
    nl.Metric = 1;
    nl.Flags = 0x4000 | 0x1000;
    const std::string first = DesignFileText(NewContext(t));
    EXPECT_NE(first.find("\tGenUsing32Bit\tNo\n\tm.n\t3.4\n\tMetric\tYes\n$End\n"), std::string::npos) << first;
    // The settings are cleared between the write and the read. They belong to the environment and
    // not to the table, so without this the checks below would find the old values even if the
    // reader ignored the block.
    nl = tagNETLIST_SETTINGS{};
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(nl.IntDigits, 3);
    EXPECT_EQ(nl.DecDigits, 4);
    EXPECT_EQ(nl.Metric, 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
    // Digits beyond the format's range leave the setting; "No" clears metric.
    const std::string text =
        std::string(kMinimalHeader)
            .insert(std::string(kMinimalHeader).find("$EndHeader"), "$Netlist\n\tm.n\t12.40\n\tmetric\tNo\n$End\n");
    // Reads into the same environment, which still holds 3.4 and metric from above. "12.40" is
    // refused as a whole and leaves both numbers, while "No" is taken, so one bad line doesn't
    // stop the rest of the block. The key is in lower case here and is still known.
    ASSERT_EQ(ReadDesignText(NewContext(NewTable()), text), 1);
    EXPECT_EQ(nl.IntDigits, 3);
    EXPECT_EQ(nl.DecDigits, 4);
    EXPECT_EQ(nl.Metric, 0);
}

TEST_F(DesignFileTest, TheHighlightsBlockSetsAndKeepsTheHighlightColours)
{
    // The colour table must be loaded first, since the block gives colours by name and the names
    // have to be found in it. It doesn't hold 0x123456, which the test needs for the added colour.
    ProgramColors().Read("[RGB]\n255 0 0 red\n255 255 0 yellow\n255 255 255 white\n0 0 0 black\n", "color.rgb");
    CLayerTable& t = NewTable();
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n") +
        "$Highlights\n\tQuery\t\tred\n\tSelect\t\t0x123456\n\tDRC\t\tyellow\n$End\n$EndHeader\n";
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    EXPECT_EQ(Options().display.Text("Highlight Normal"), "red");
    EXPECT_EQ(Options().display.Text("Highlight DRC"), "yellow");
    // An RGB value the table lacked is added to it and named by it.
    const std::string select = Options().display.Text("Highlight Select");
    EXPECT_EQ(ColorFromIndex(ProgramColors().IndexFromName(select.c_str())), 0x123456u) << select;
    const std::string written = DesignFileText(NewContext(t));
    const std::string block = "$Highlights\n\tQuery\t\tred\n\tSelect\t\t" + select + "\n\tDRC\t\tyellow\n$End\n";
    EXPECT_NE(written.find(block), std::string::npos) << written;
    // Written once, after the other blocks, and read back the same.
    EXPECT_EQ(written.find("$Highlights"), written.rfind("$Highlights"));
    EXPECT_LT(written.find("$LayerSets"), written.find("$Highlights"));
    CLayerTable& back = NewTable();
    // The options are shared by both tables. Changing the colour in between makes sure that the
    // "red" found after the read came from the file.
    Options().display.SetText("Highlight Normal", "white");
    ASSERT_EQ(ReadDesignText(NewContext(back), written), 1);
    EXPECT_EQ(Options().display.Text("Highlight Normal"), "red");
    EXPECT_EQ(DesignFileText(NewContext(back)), written);
}

TEST_F(DesignFileTest, NameTables)
{
    EXPECT_EQ(ParseFormatType("s&m 5000"), 4);
    // The spelling with the hyphen gives 0 and the one without gives 102, so the two are not
    // interchangeable in a file.
    EXPECT_EQ(ParseFormatType("RS274-X"), 0);
    EXPECT_EQ(ParseFormatType("rs274x"), 102);
    // The codes may be split by commas or by blanks and given in decimal or in hexadecimal, as the
    // two lines show.
    EXPECT_EQ(ParseTerminatorList("42, 13, 10"), std::string("\x2a\r\n"));
    EXPECT_EQ(ParseTerminatorList("0x2a 0x0d"), std::string("\x2a\r"));
    EXPECT_EQ(ParseFileKind("mill"), 1);
    EXPECT_EQ(ParseDataCode("EBCIDIC"), 1);
    // Each type's name must lead back to that type. Two types with the same name, or a name the
    // parser doesn't know, would break the round trip of a layer's Type key.
    for (int type = 0; type <= 20; ++type)
        EXPECT_EQ(ParseLayerType(LayerTypeName(type)), type) << LayerTypeName(type);
    EXPECT_EQ(ParseLayerType("Other"), LT_UNDEFINED);
}

TEST_F(DesignFileTest, TenThousandNetsAreWrittenByName)
{
    CLayerTable& t = NewTable();
    t.GetApertureList()->SetAperture(10, t.GetApertureList()->CreateAperture(ApShapeRound, 1000, 1000, 0, -1));
    CLayer* layer = t.GetLayer(0);
    layer->Type = LT_TOP;
    for (int i = 0; i < 10000; ++i)
        layer->AddFlash({i, 0}, 10, 0, StringId("N" + std::to_string(i)), 0, false);
    const std::string text = DesignFileText(NewContext(t));
    // The string table stays at 8 entries however many nets there are. The nets are written by
    // name in the records that use them, as the next check shows for the last one.
    EXPECT_NE(text.find("$StringTable\n8\n"), std::string::npos);
    EXPECT_NE(text.find("N\"N9999\"\n"), std::string::npos);
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), text), 1);
    EXPECT_EQ(back.GetLayer(0)->GetLastItem()->GetNet(), StringId("N9999"));
}

TEST_F(DesignFileTest, SavingAsBrindlexAsksFirst)
{
    CLayerTable& t = Generated();
    // Answers are queued before the call, because the headless port has no user to wait for and
    // takes them from here. 7 is No and 6 is Yes throughout.
    HeadlessUiPort().PushAnswer(7);  // No
    // The extension is in capitals here and in small letters in the next test; both ask the
    // question. On No the save returns false and makes no file.
    EXPECT_FALSE(SaveDesignFile(NewContext(t), Path("x.BXD")));
    EXPECT_FALSE(Exists(Path("x.BXD")));
    EXPECT_TRUE(FileBoxShown("Saving to a Brindlex format database may result in a loss of data!\nContinue?"));
}

TEST_F(DesignFileTest, ExportBrindlexDesignAsksForANameAndClearsTheFlag)
{
    CLayerTable& t = Generated();
    CDesignFileContext& ctx = NewContext(t);
    // An empty answer stands for a cancelled file dialog: the export gives up and returns false
    // before it has asked anything else.
    HeadlessUiPort().PushFileAnswer(std::nullopt);
    EXPECT_FALSE(ExportBrindlexDesign(ctx));
    HeadlessUiPort().PushFileAnswer(Path("export.bxd"));
    HeadlessUiPort().PushAnswer(6);  // Yes to the loss of data
    EXPECT_TRUE(ExportBrindlexDesign(ctx));
    // The flag must not outlive the export, or the design's next ordinary save would be written in
    // the exported form.
    EXPECT_FALSE(ctx.brindlexSave);
    EXPECT_NE(ReadAll(Path("export.bxd")).find(" [Brindlex Export]\n"), std::string::npos);
    ASSERT_FALSE(HeadlessUiPort().FileDialogs().empty());
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Export Brindlex Design");
}

TEST_F(DesignFileTest, AnOnOpenFailMacroTakesOverACutHeader)
{
    struct Macros final : IMacroLibrary {
        void LoadMacroFile(const std::string&) override {}
        std::vector<std::string> MacroNames(const char*) const override { return {}; }
        bool RunMacro(const std::string& name) override
        {
            // Each name is noted, and only "OnOpenFail" counts as handled. A true result here is
            // what turns the failed read into a success.
            ran.push_back(name);
            return name == "OnOpenFail";
        }
        std::vector<std::string> ran;
    } macros;
    const std::string cut = "$Header\n$Program\tPradelix\n\tVersion\t16.9\n";
    CLayerTable& before = NewTable();
    // The same text without a macro library first: the read fails and says so. This shows that the
    // result of 1 further down is the macro's doing.
    EXPECT_EQ(ReadDesignText(NewContext(before), cut), 0);
    EXPECT_TRUE(FileLogHas("Not a valid design file, open failed.", 3));
    SetMacroLibrary(&macros);
    CLayerTable& t = NewTable();
    EXPECT_EQ(ReadDesignText(NewContext(t), cut), 1);
    EXPECT_EQ(ReadDesignText(NewContext(t), "not a design at all\n"), 1);
    // The library is a local object, so the program's pointer to it is cleared before the test
    // ends.
    SetMacroLibrary(nullptr);
    EXPECT_EQ(macros.ran, (std::vector<std::string>{"OnOpenFail", "OnOpenFail"}));
}

// The lines a reader counts in a text: a last line without its line feed is one too.
int LinesOf(const std::string& text)
{
    // For "a\nb" this gives one feed plus one for the open last line, 2 in all; "a\n" gives 1 and
    // an empty text 0.
    const auto feeds = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// A file cut short keeps what it holds, but the log says where it ends and what is missing, the
// session knows a file was read with losses, and the design remembers which file that was.
TEST_F(DesignFileTest, ADesignFileCutShortIsReadWithLossesAndSaysWhere)
{
    std::string whole = DesignFileText(NewContext(Generated()));
    // A panel record holds a block of its own, whose end is not the section's.
    const std::size_t emptyPanel = whole.find("$PanelData\n$End\n");
    ASSERT_NE(emptyPanel, std::string::npos);
    // The 16 characters replaced are the empty panel section, "$PanelData" and "$End" with their
    // line feeds. The positions below are looked up after this, as the text has grown.
    whole.replace(emptyPanel, 16, kPanelRecord);
    const std::size_t items = whole.find("$LayerData\n");
    // The search finds the line feed before "$End"; adding 1 gives the start of the end line
    // itself, so cutting there would keep every item and lose only the section's end.
    const std::size_t itemsEnd = whole.find("\n$End\n", items) + 1;
    // Adding 6, the length of the inner end line with its tab and line feed, puts the cut just
    // behind it. The inner block is then closed and the panel section is not.
    const std::size_t innerEnd = whole.find("\t$End\n", whole.find("$PanelLayerSets")) + 6;
    // After the records of the layer and its first two flashes.
    std::size_t flashes = items;
    // Steps over twelve line feeds, counting the "$LayerData" line as the first. The number
    // depends on how many records the writer uses for a flash; the assertion below keeps the cut
    // inside the section, and the slot count at the end of the test confirms that it falls after
    // the second flash.
    for (int i = 0; i < 12; ++i)
        flashes = whole.find('\n', flashes) + 1;
    ASSERT_LT(flashes, itemsEnd);
    // The first four cases are whole files and must not be reported: a lost last line feed, blank
    // lines, a comment or a DOS end mark after the last section lose nothing. The others are cut
    // inside a line, between lines and between sections, down to a last "$End" of which only "$E"
    // is left.
    const struct {
        const char* what;
        std::string text;
        const char* said;  // what follows "ends at line N ", or null for a whole file
    } cases[] = {
        {"whole", whole, nullptr},
        {"without the last line feed", whole.substr(0, whole.size() - 1), nullptr},
        {"with blank lines after its end", whole + "\n \n", nullptr},
        {"with a comment and a DOS end mark after its end", whole + "# saved by hand\n\x1a", nullptr},
        {"with a comment after a cut item line", whole.substr(0, flashes) + "# saved by hand\n",
         "inside its $LayerData section"},
        {"inside an item line", whole.substr(0, items + 14), "inside its $LayerData section"},
        {"after a whole item line", whole.substr(0, flashes), "inside its $LayerData section"},
        {"inside the items' end line", whole.substr(0, itemsEnd + 3), "inside its $LayerData section"},
        {"after a block inside the panel section", whole.substr(0, innerEnd), "inside its $PanelData section"},
        {"between two sections before the items", whole.substr(0, items), "before its $LayerData section"},
        {"inside the last end line", whole.substr(0, whole.size() - 3), "section: the rest of that section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The session remembers that some file was read with losses, so it is reset for each case;
        // otherwise the first cut file would make all later ones look cut.
        ResetSession();
        ResetLogList();
        HeadlessUiPort().Clear();
        FileWriteAll(Path("cut.prdx"), c.text);
        CDesignFileContext& ctx = NewContext(NewTable());
        ASSERT_EQ(ReadDesignFile(ctx, Path("cut.prdx")), 1);
        // All cases use the same path, each with its own context. The lock is given up here so
        // that the next case can open the file in the normal way.
        ctx.ReleaseLock(false);
        EXPECT_EQ(AnyFileReadWithLosses(), c.said != nullptr);
        EXPECT_EQ(ctx.readWithLossesPath, c.said ? Path("cut.prdx") : std::string());
        EXPECT_EQ(FileLogHas("Open successful.", LOG_INFORMATION), c.said == nullptr);
        EXPECT_EQ(FileLogHas("Open incomplete: the design file ends early.", LOG_WARNING), c.said != nullptr);
        if (c.said) {
            // The line named is the last one the cut text holds, with an unfinished line counted,
            // which is what LinesOf works out.
            const std::string where =
                "\"" + Path("cut.prdx") + "\" ends at line " + std::to_string(LinesOf(c.text)) + " ";
            EXPECT_TRUE(FileLogHas(where, LOG_WARNING)) << where;
            EXPECT_TRUE(FileLogHas(c.said, LOG_WARNING)) << c.said;
            // Who works on the design is told at once, not first at the save.
            EXPECT_TRUE(FileBoxShown(where)) << where;
        } else {
            EXPECT_FALSE(FileLogHas(" ends at line "));
            EXPECT_TRUE(Boxes().empty());
        }
    }
    // What was read before the cut stays: the first two flashes of the layer. A macro that opened
    // it shows no box (nobody is there to answer it); the log says it all the same.
    ResetSession();
    ResetLogList();
    HeadlessUiPort().Clear();
    FileWriteAll(Path("cut.prdx"), whole.substr(0, flashes));
    CLayerTable& part = NewTable();
    CDesignFileContext& ctx = NewContext(part);
    // Set around the read alone and cleared straight after it, since the environment is shared
    // with everything that follows.
    GetEnvironment().Design().MacroRunning = 1;
    ASSERT_EQ(ReadDesignFile(ctx, Path("cut.prdx")), 1);
    GetEnvironment().Design().MacroRunning = 0;
    ctx.ReleaseLock(false);
    // The two whole flashes before the cut are kept. A reader that threw away the unfinished
    // section would leave 0 slots here.
    EXPECT_EQ(part.GetLayer(0)->GetSlotCount(), 2);
    EXPECT_TRUE(FileLogHas(" ends at line ", LOG_WARNING));
    EXPECT_FALSE(FileBoxShown(" ends at line "));
}

// A block file cut short is read with what it holds, and says so as a design does.
TEST_F(DesignFileTest, ADesignBlockCutShortSaysSo)
{
    const std::string whole = DesignFileText(NewContext(Generated()));
    const std::size_t items = whole.find("$LayerData\n");
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "whole");
        ResetSession();
        ResetLogList();
        // Thirty characters from the start of "$LayerData" is past the section line and among the
        // first records, so the block does have a section to lose the end of.
        const std::string text = cut ? whole.substr(0, items + 30) : whole;
        FileWriteAll(Path("block.prdx"), text);
        CDesignFileContext block(&NewTable());
        ASSERT_TRUE(LoadDesignBlock(block, Path("block.prdx"), true));
        EXPECT_EQ(AnyFileReadWithLosses(), cut);
        // Exactly one of the two messages may appear. Both are checked in both passes, so a cut
        // block that also reports success would fail.
        EXPECT_EQ(FileLogHas("Load Design Block: " + Path("block.prdx") + " - Read with losses.", LOG_WARNING), cut);
        EXPECT_EQ(FileLogHas("Load Design Block: " + Path("block.prdx") + " - Successful.", LOG_INFORMATION), !cut);
        EXPECT_EQ(FileLogHas("\"" + Path("block.prdx") + "\" ends at line " + std::to_string(LinesOf(text)) +
                                 " inside its $LayerData section",
                             LOG_WARNING),
                  cut);
    }
}

// The design of a cut file lacks the rest of it: a save over that file, under whatever name it is
// reached by, asks first and keeps the file on No; a macro's save never writes it; another file is
// written unasked, and once Yes wrote the design over it the next save goes unasked.
TEST_F(DesignFileTest, ASaveOverAFileReadWithLossesAsksAndAMacroNeverWritesIt)
{
    const std::string whole = DesignFileText(NewContext(Generated()));
    const std::string cut = whole.substr(0, whole.find("$LayerData\n") + 30);
    FileWriteAll(Path("cut.prdx"), cut);
    // The link gives the cut file a second name that differs as text. Comparing path strings would
    // miss it, so the save has to find out which file the name leads to.
    std::filesystem::create_symlink(Path("cut.prdx"), Path("link.prdx"));
    // One context serves all the cases, because it is what remembers the file read with losses.
    // The cases therefore depend on their order: the refused saves come first, and the last one
    // needs the Yes before it to have replaced the file.
    CDesignFileContext& ctx = NewContext(NewTable());
    ASSERT_EQ(ReadDesignFile(ctx, Path("cut.prdx")), 1);
    const struct {
        const char* what;
        std::string target;
        bool macro;
        int answer;  // scripted answer to the question, 0 none
        bool saved;
        bool asked;
    } cases[] = {
        {"a macro's save over it", Path("cut.prdx"), true, 6, false, false},
        {"a macro's save through another name", Path("./cut.prdx"), true, 0, false, false},
        {"a macro's save through a link", Path("link.prdx"), true, 0, false, false},
        {"No to the question", Path("cut.prdx"), false, 7, false, true},
        {"no answer without a window", Path("cut.prdx"), false, 0, false, true},
        {"another file", Path("other.prdx"), true, 0, true, false},
        {"Yes to the question", Path("cut.prdx"), false, 6, true, true},
        {"after Yes wrote it", Path("cut.prdx"), true, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUiPort().Clear();
        ResetLogList();
        // The first case queues a Yes although no question may be asked. A macro's save that did
        // ask would be answered, write the file and fail the test.
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        GetEnvironment().Design().MacroRunning = c.macro ? 1 : 0;
        EXPECT_EQ(SaveDesignFile(ctx, c.target), c.saved);
        GetEnvironment().Design().MacroRunning = 0;
        // Saving to another file must not make the context forget the cut one: the case after it
        // saves over the cut file and still expects the question.
        EXPECT_EQ(FileBoxShown("was read with losses"), c.asked);
        if (!c.saved) {
            // Whatever the target was called, the cut file must be unchanged to the byte, so that
            // the user can still go back to it.
            EXPECT_EQ(ReadAll(Path("cut.prdx")), cut);
            EXPECT_TRUE(
                FileLogHas("Not saved: \"" + c.target + "\" was read with losses: it ends before its sections close"));
        } else {
            EXPECT_TRUE(FileLogHas("Save successful."));
            EXPECT_NE(ReadAll(c.target), cut);
        }
    }
    ctx.ReleaseLock(false);
}

TEST_F(DesignFileTest, AFailedSaveLeavesTheOldFile)
{
    CLayerTable& t = Generated();
    // Enough items that the file is far beyond the limit below.
    for (int i = 0; i < 3000; ++i)
        t.GetLayer(0)->AddFlash({i, i}, 10, 0, 0, 0, false);
    const std::string target = Path("keep.prdx");
    FileWriteAll(target, "the old design\n");
    // Two ways for a save to die half-way: the write fails and the program goes on, or the process
    // is killed in the middle of it. Neither may touch the old file.
    for (const bool killed : {false, true}) {
        // The limit and the signal setting would stay in force for the rest of the tests, so they
        // are applied in a child process. The child leaves through _exit, which runs no
        // destructors or exit handlers inherited from the parent.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A file size limit fails a write part-way; without the signal ignored it kills the process.
            if (!killed)
                ::signal(SIGXFSZ, SIG_IGN);
            // No file may grow beyond 4096 bytes. With SIGXFSZ ignored, a write past the limit
            // fails with an error the save can report; otherwise the signal ends the process.
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            CDesignFileContext ctx(&t);
            GetEnvironment().Design().Modified = 1;
            // The child's exit code carries the result: 0 if the save failed, logged it and left
            // the design modified, 1 if it claimed success, and 2 if the log entry or the modified
            // mark was not there.
            const bool saved = SaveDesignFile(ctx, target);
            // The design still counts as unsaved, so closing asks again.
            const bool stillModified = GetEnvironment().Design().Modified != 0;
            ::_exit(saved ? 1 : FileLogHas("Save failed.") && stillModified ? 0 : 2);
        }
        // In the killed case the child has no exit code, so the parent checks that a signal ended
        // it.
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (killed)
            EXPECT_TRUE(WIFSIGNALED(status));
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ReadAll(target), "the old design\n");
    }
}

TEST_F(DesignFileTest, AReadOnlyTargetIsNotReplaced)
{
    CLayerTable& design = Generated();
    FileWriteAll(Path("ro.prdx"), "the customer's file\n");
    // Replacing a file by a rename needs write permission on the folder, not on the file. A save
    // that works with a temporary file would therefore get past this mode unless it looked at the
    // target first.
    ASSERT_EQ(::chmod(Path("ro.prdx").c_str(), 0444), 0);
    EXPECT_FALSE(SaveDesignFile(NewContext(design), Path("ro.prdx")));
    EXPECT_EQ(ReadAll(Path("ro.prdx")), "the customer's file\n");
    EXPECT_TRUE(FileBoxShown("Save failed."));
    EXPECT_TRUE(FileLogHas("Permission denied"));
    // Refused before any temporary file was made beside it.
    std::size_t files = 0;
    // Counts the files named like a save's temporaries: a dot, the target's name, another dot and
    // some more characters. None may be left, which also covers one that was made and not removed.
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Path()))
        files += e.path().filename().string().rfind(".ro.prdx.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 0u);
    ::chmod(Path("ro.prdx").c_str(), 0644);
}

TEST_F(DesignFileTest, ASaveRemovesTheTemporariesOfKilledSaves)
{
    CLayerTable& design = Generated();
    // Left by a killed save (old), and one a live save holds: only the first goes.
    FileWriteAll(Path(".t.prdx.AbC123"), "half a design");
    // The time is 1000 seconds after the start of 1970, so the files count as old by any measure.
    // Both get it, so that the lock is the one difference between them.
    const struct timeval old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimes(Path(".t.prdx.AbC123").c_str(), old), 0);
    FileWriteAll(Path(".t.prdx.Held00"), "another save");
    ASSERT_EQ(::utimes(Path(".t.prdx.Held00").c_str(), old), 0);
    // Two pipes keep the processes in step: through ready the child says it holds the lock, and
    // through release the parent lets it go. Without the first, the save could run before the lock
    // is taken and remove the held file.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The lock has to be held through an open file of the child. It lasts as long as that file
        // stays open, so the child waits on the second pipe before it exits.
        const int fd = ::open(Path(".t.prdx.Held00").c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c;
    // Blocks until the child has written its byte, which it does after taking the lock.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Files of other names are not the save's own.
    FileWriteAll(Path(".other.prdx.AbC123"), "x");
    // This one is just as old and not locked, so only its name keeps it: it belongs to saves of
    // other.prdx, not of t.prdx.
    ASSERT_EQ(::utimes(Path(".other.prdx.AbC123").c_str(), old), 0);
    EXPECT_TRUE(SaveDesignFile(NewContext(design), Path("t.prdx")));
    EXPECT_FALSE(Exists(Path(".t.prdx.AbC123")));
    EXPECT_TRUE(Exists(Path(".t.prdx.Held00")));
    EXPECT_TRUE(Exists(Path(".other.prdx.AbC123")));
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST_F(DesignFileTest, AnOpenDesignIsLocked)
{
    CLayerTable& t = Generated();
    ASSERT_TRUE(SaveDesignFile(NewContext(t), Path("a.prdx")));
    CLayerTable& open = NewTable();
    CDesignFileContext& ctx = NewContext(open);
    ASSERT_EQ(ReadDesignFile(ctx, Path("a.prdx")), 1);
    // The lock file starts with the process id and a blank. The length compared is that of the id
    // plus 1, so a longer number that merely begins with the same digits would not match.
    EXPECT_EQ(ReadAll(Path("a.pxlk")).substr(0, std::to_string(::getpid()).size() + 1),
              std::to_string(::getpid()) + " ");
    EXPECT_FALSE(ctx.readOnly);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child inherits the parent's log, so it is emptied; the messages searched for below
        // must come from the child's own read.
        ResetLogList();
        // The child builds a list, table and context of its own, apart from the parent's open
        // design, and so acts as a second program opening the same file.
        CApertureList list(false);
        CLayerTable other(&list);
        other.Reset(0);
        CDesignFileContext second(&other);
        const int read = ReadDesignFile(second, Path("a.prdx"));
        // Finding the lock is not a failure: the read still gives 1, but the context is marked
        // read-only.
        const bool ok = read == 1 && second.readOnly &&
            FileLogHas("File locked by another user: \"" + Path("a.pxlk") + "\"") &&
            FileLogHas("Opening in read-only mode.");
        ::_exit(ok ? 0 : 1);
    }
    // The child's checks can't report to the test directly, so they are folded into one exit code,
    // and 0 means all of them held.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // An export writes a copy: the path, the lock and the modified flag stay with the design.
    GetEnvironment().Design().Modified = 1;
    // The file name is asked for first and the loss of data confirmed after it, so one answer is
    // queued for each.
    HeadlessUiPort().PushFileAnswer(Path("copy.bxd"));
    HeadlessUiPort().PushAnswer(6);  // Yes to the loss of data
    ASSERT_TRUE(ExportBrindlexDesign(ctx));
    EXPECT_TRUE(Exists(Path("copy.bxd")));
    EXPECT_EQ(ctx.path, Path("a.prdx"));
    EXPECT_TRUE(Exists(Path("a.pxlk")));
    EXPECT_FALSE(Exists(Path("copy.pxlk")));
    EXPECT_NE(GetEnvironment().Design().Modified, 0);

    // Save As moves the lock.
    ASSERT_TRUE(SaveDesignFile(ctx, Path("c.prdx")));
    // After the save under a new name the old file's lock is gone and the new one's is there, so
    // others can open a.prdx again while c.prdx is guarded.
    EXPECT_FALSE(Exists(Path("a.pxlk")));
    EXPECT_TRUE(Exists(Path("c.pxlk")));
    ctx.ReleaseLock(false);

    // With lock files turned off, the same open as at the start of the test must leave nothing
    // beside the design.
    GetEnvironment().UsingLockFiles = false;
    CLayerTable& free = NewTable();
    ASSERT_EQ(ReadDesignFile(NewContext(free), Path("a.prdx")), 1);
    EXPECT_FALSE(Exists(Path("a.pxlk")));
}

TEST_F(DesignFileTest, TheRegistryOpensAndSavesDesigns)
{
    // Goes through the reader and writer objects of the registry instead of calling the save and
    // read functions directly, to show that they reach the same code with the table and path they
    // are given.
    CFormatRegistry registry;
    ASSERT_TRUE(registry.AddReader(MakeNativeFormatReader()));
    ASSERT_TRUE(registry.AddWriter(MakeNativeFormatWriter()));
    CLayerTable& t = Generated();
    ASSERT_TRUE(registry.Export("Pradelix Design", t, WriteRequest{Path("r.prdx"), {}}));
    CLayerTable& back = NewTable();
    // No format is named here. The registry has to pick the reader from the file itself, so this
    // also tests that a saved design is recognised.
    const OpenResult result = registry.OpenWithFirstMatch(Path("r.prdx"), back);
    EXPECT_EQ(result.status, OpenStatus::Opened);
    EXPECT_EQ(back.GetLayer(0)->LyrName, "Top copper");
}

TEST_F(DesignFileTest, OnlyADesignFileIsTakenForOne)
{
    // The cases fix the rules. Blanks, line ends and comments before the first words are passed
    // over, but the words are matched in their exact case and as whole words. "$Header" counts
    // only if "$Program" follows, and in the brace form the first group decides: a Layer group in
    // front of the Program group is enough to refuse the file.
    const struct {
        const char* head;
        bool design;
    } cases[] = {
        {"$Header\n$Program\tPradelix Service Release 5 (16.9.140)\n\tVersion\t16.9\n", true},
        {"\r\n  $Header\r\n$Program\tX\r\n", true},
        {"$Header\n# a note\n$Program\n", true},
        {"$HEADER\nGENCAD 1.4\nUSER \"x\"\n$ENDHEADER\n", false},
        {"$header\n$program\tPradelix\n", false},
        {"$Header\n$Environment\n", false},
        {"$Header\n$ProgramX\n", false},
        {"$Header\n", false},
        {"G04 a Gerber*\n", false},
        // The brace form of the earliest versions opens with its Program or Environment group.
        {"{Program Gerbtool\n  {Version 2.0}\n}\n", true},
        {"# an old design\n  {Program Gerbtool {Version 1.0}}\n", true},
        {"{Environment\n}\n{Layer 1 {File top.gbr}}\n", true},
        {"{Environment}\n", true},
        {"{Program\n", true},
        {"{program Gerbtool\n", false},
        {"{ProgramX\n", false},
        {"{Layer 1 {File top.gbr}}\n{Program Gerbtool}\n", false},
        {"{\"program\": 1}\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeDesignFile(c.head), c.design) << c.head;

    // A GenCAD file is refused by the open chain: the design stays, no lock file is made.
    CFormatRegistry registry;
    ASSERT_TRUE(registry.AddReader(MakeNativeFormatReader()));
    // This file begins with the same word as a design but in capitals, which makes it the closest
    // wrong match.
    FileWriteAll(Path("board.cad"), "$HEADER\nGENCAD 1.4\n$ENDHEADER\n$BOARD\n$ENDBOARD\n");
    CLayerTable& design = NewTable();
    design.GetLayer(0)->LyrName = "kept";
    const OpenResult result = registry.OpenWithFirstMatch(Path("board.cad"), design);
    EXPECT_EQ(result.status, OpenStatus::Refused);
    // The name was set before the open, so finding it again shows that the refused file was turned
    // away before the table was cleared.
    EXPECT_EQ(design.GetLayer(0)->LyrName, "kept");
    EXPECT_FALSE(Exists(Path("board.pxlk")));
}

TEST_F(DesignFileTest, TheWholeFileIsScannedForADesignFilesMarks)
{
    struct Case {
        const char* text;
        bool design;
    };
    // This check is looser than the one above in some ways: a section name counts in any case and
    // with blanks after it. It still has to start its line and be the whole word, so
    // "$EnvironmentX" and an indented "$LayerData" do not count. A "$Program" line naming some
    // other program ends the scan with no, even if a known section follows.
    const Case cases[] = {
        // The importer's "$Program" line decides before any section.
        {"$Header\n$Program Brindlex Importer 4.2\n$LayerData\n", true},
        {"$Header\n$Program Quarrin 3.0\n$Environment\n", false},
        {"$Header\n$Program Brindlex 9\n$Environment\n", true},
        {"$Header\n$Program Brindlex 9\r\n$layerdata  \r\n", true},
        {"{Program Gerbtool\n}\n", true},
        {"# old\n{Environment\n}\n", true},
        // An aperture-list file, a Gerber file and nothing at all.
        {"D10 ROUND 0.010\nD11 SQUARE 0.020\n", false},
        {"G04 a Gerber*\n%FSLAX24Y24*%\nM02*\n", false},
        {"", false},
        {"$EnvironmentX\n $LayerData\n", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = Path(("scan" + std::to_string(n++) + ".txt").c_str());
        FileWriteAll(path, c.text);
        EXPECT_EQ(IsDesignFile(path), c.design) << c.text;
    }
    // A long first line is passed over, not kept whole.
    const std::string path = Path("long.txt");
    // The first line is 200000 characters long and has no mark in it. The section on the second
    // line must still be seen at the start of its line.
    FileWriteAll(path, std::string(200000, 'x') + "\n$LayerData\n");
    EXPECT_TRUE(IsDesignFile(path));
    // A file that can't be opened is simply not a design file; no error is raised.
    EXPECT_FALSE(IsDesignFile(Path("missing.prdx")));

    // What this program writes is one.
    ASSERT_TRUE(SaveDesignFile(NewContext(Generated()), Path("own.prdx")));
    EXPECT_TRUE(IsDesignFile(Path("own.prdx")));
}

TEST_F(DesignFileTest, SectionsAreFoundInAnyOrder)
{
    struct Case {
        const char* text;
        bool inside;
        const char* expected;
    };
    // With inside false, "$End" lines are stray and are skipped, as is other text. With true, the
    // reader starts within a section: in the second case "$Inner" opens a level, the first "$End"
    // closes it, the second closes the section, and "$Dimensions" is the answer. With one "$End"
    // fewer the text runs out and the answer is empty. Blanks inside a section name are dropped.
    const Case cases[] = {
        {"junk\n  $ Net List \nrest\n", false, "$NetList"},
        {"a\n$Inner\nb\n$End\n$End\n$Dimensions\n", true, "$Dimensions"},
        {"$End\n$End\n$Next\n", false, "$Next"},
        {"a\n$Inner\n$End\n", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDesignReader reader;
        reader.OpenText(c.text);
        EXPECT_EQ(ReadNextSectionLine(reader, c.inside), c.expected);
    }
}

TEST_F(DesignFileTest, DuplicateLayerIdsAreClearedOnOpen)
{
    CLayerTable& t = NewTable();
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t16.9\n$End\n") +
        "$Layer\t1\n\tID\t\t0x7000\n$End\n$Layer\t2\n\tID\t\t0x7001\n$End\n$Layer\t3\n\tID\t\t0x7000\n$End\n$"
        "EndHeader\n";
    ASSERT_EQ(ReadDesignText(NewContext(t), text), 1);
    // Both give up the id they share and take new ones, which a save writes and a read keeps.
    EXPECT_NE(t.GetLayer(0)->ID, 0u);
    EXPECT_NE(t.GetLayer(0)->ID, 0x7000u);
    // The layer between them shares its id with nobody and must keep it: only the ids that occur
    // twice are cleared.
    EXPECT_EQ(t.GetLayer(1)->ID, 0x7001u);
    EXPECT_NE(t.GetLayer(2)->ID, 0u);
    EXPECT_NE(t.GetLayer(2)->ID, 0x7000u);
    EXPECT_NE(t.GetLayer(2)->ID, t.GetLayer(0)->ID);
    // Returns false because nothing is shared any more, which shows that the ids given during the
    // open were already distinct.
    EXPECT_FALSE(ClearDuplicateLayerIds(t));
    const std::string first = DesignFileText(NewContext(t));
    CLayerTable& back = NewTable();
    ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
    EXPECT_EQ(DesignFileText(NewContext(back)), first);
}

TEST_F(DesignFileTest, ClipboardLayerHeadersTakeMarkedLayersOnly)
{
    CLayerTable& t = Generated();
    t.GetLayer(2)->LyrName = "Named but empty";
    CDbItem* marked = t.GetLayer(1)->GetLastItem();
    ASSERT_NE(marked, nullptr);
    // One marked item is enough for its layer to be written. The last item of layer 1 is taken,
    // and nothing on layer 0 gets the flag.
    marked->SetFlag(0x4);
    std::string all, selected;
    // A mask of 0 selects by content instead of by mark: every layer that holds something counts,
    // including layer 3, which has a name but no items.
    WriteLayerHeaders(t, all, 0);
    WriteLayerHeaders(t, selected, 0x4);
    EXPECT_NE(all.find("$Layer\t1\n\tFile\t\ttop.gbr\n\tLyrName\tTop copper\n"), std::string::npos) << all;
    EXPECT_NE(all.find("$Layer\t3\n"), std::string::npos);
    EXPECT_EQ(all.find("\tExtents"), std::string::npos);
    EXPECT_EQ(all.find("\tID"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this says that the
    // text begins with layer 2.
    EXPECT_EQ(selected.rfind("$Layer\t2\n", 0), 0u) << selected;
    EXPECT_EQ(selected.find("$Layer\t1\n"), std::string::npos);
    EXPECT_NE(selected.find("\tPolarity\tDark\n\tKey\t\t"), std::string::npos);
}

TEST_F(DesignFileTest, ABlockTakesTheReducedHeaderKeys)
{
    CLayerTable& current = NewTable();
    CLayerTable& block = NewTable();
    CDesignFileContext& ctx = NewContext(current);
    // Carries what one key leaves for the next: the Layer key picks the layer that LyrName and
    // Function then apply to. The calls below must therefore stay in this order.
    tagHEADERSTATE state;
    auto apply = [&](int code, std::string value) { return ApplyBlockDesignKey(ctx, state, code, value, 1, block); };
    // A result of 1 means the key was accepted, whether or not it changes anything, and -1 means
    // the block is refused.
    EXPECT_EQ(apply(kKeyProgram, "Someone else 2.0"), 1);
    EXPECT_EQ(ctx.ProducerName(), "Pradelix");
    EXPECT_EQ(apply(kKeyVersion, "16.9"), 1);
    EXPECT_EQ(apply(kKeyEnvNetId, "0x7"), 1);
    EXPECT_EQ(apply(kKeyLayer, "2"), 1);
    EXPECT_EQ(apply(kKeyLyrName, "Inner"), 1);
    EXPECT_EQ(apply(kKeyFunction, "7"), 1);
    EXPECT_EQ(apply(kKeyGenAutoDrills, "No"), 1);
    // Values go into the block's table, never into the open design's. Both tables are checked,
    // since the context belongs to the open design and would be the easy place to write to by
    // mistake.
    EXPECT_EQ(block.netId, 7);
    EXPECT_EQ(current.netId, 0);
    EXPECT_EQ(block.GetLayer(1)->LyrName, "Inner");
    // Function and GenAutoDrills were accepted with 1 but have no effect in a block: the layer
    // keeps 0, and the setting of the environment stays on.
    EXPECT_EQ(block.GetLayer(1)->Function, 0);
    EXPECT_TRUE(current.GetLayer(1)->LyrName.empty());
    EXPECT_TRUE(GetEnvironment().GenAutoDrills);

    EXPECT_EQ(apply(kKeyVersion, "15.2"), -1);
    EXPECT_TRUE(FileBoxShown(
        "Design file created with an earlier version of Brindlex.\nConvert to 16.9 format and try again."));
    HeadlessUiPort().Clear();
    // While the context is busy the same old version is let through with 1 and no box, so the
    // outcome of this key depends on the context and not on the value alone.
    ctx.busy = true;
    EXPECT_EQ(apply(kKeyVersion, "15.2"), 1);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace

TEST_F(DesignFileTest, ADesignBeforeVersionElevenIsImportedFromItsOldSections)
{
    // Coordinates are hexadecimal, so 3e8 is 1000, 7d0 is 2000 and 5dc is 1500. Apart from the
    // drill and the slot, the items draw from the position the record before them left, which is
    // why the draw starts at (0, 0) with no start of its own.
    const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t10.2\n$End\n$EndHeader\n") +
        "$DrillToolData\nold tools\n$End\n$ApertureData\n2\nD10 Round 3e8 3e8 ThruHole 0\n"
        "D11 Square 7d0 7d0 SMT 0\n$End\n$LayerData\nL1\nA10\nN GND\n"
        // (kind flags in decimal) flash; draw; clockwise arc about (1500,0); polygon of four corners
        // closed by a flash
        "D5\n0 0\nD6\n3e8 0\nD2\n7d0 0\n5dc 0 0 0 0 0 fffffc7c\n"
        "D68\n0 7d0\nD69\n3e8 7d0\n3e8 bb8\n0 bb8\nA11\nD5\n0 0\n"
        // drill of tool 3 in group 7; slot; a mill segment naming no mill path
        "T3\nS7\nD133\n1f4 1f4\nD1028\n2710 0\nN 4\nD4101\n0 0\n"
        "$Dimensions\ndim one\n$End\n";
    FileWriteAll(Path("old.prdx"), text);

    // No to the conversion: nothing is read.
    HeadlessUiPort().PushAnswer(7);
    // Gives 0 for a refused conversion, the same result as for a file that can't be read. The
    // second read below opens the same file again with a Yes.
    EXPECT_EQ(ReadDesignFile(NewContext(NewTable()), Path("old.prdx")), 0);

    HeadlessUiPort().PushAnswer(6);
    CLayerTable& t = NewTable();
    CDesignFileContext& ctx = NewContext(t);
    ASSERT_EQ(ReadDesignFile(ctx, Path("old.prdx")), 1);
    EXPECT_TRUE(FileLogHas("Importing earlier version."));
    ASSERT_NE(t.GetApertureList()->GetAperture(11), nullptr);
    EXPECT_EQ(t.GetApertureList()->GetAperture(11)->GetShapeType(), ApShapeSquare);

    std::vector<CDbItem*> items;
    // Slots without a live item are passed over, so the list holds just the items that can be
    // compared by position.
    for (int64_t i = 0; i < t.GetLayer(0)->GetSlotCount(); ++i)
        if (CItemSlot* s = t.GetLayer(0)->GetSlot(i); s && s->HasLiveItem())
            items.push_back(s->item);
    // The text describes eight things but gives seven items, because the mill segment names no
    // mill path and is left out.
    ASSERT_EQ(items.size(), 7u);
    const int types[] = {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_POLY, ITEM_FLASH, ITEM_DRILL, ITEM_SLOT};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->GetType(), types[i]) << i;
    // The casts depend on the type list checked just above; a change to the order of the items in
    // the text has to be made there and here together.
    const auto* draw = static_cast<const CDbDraw*>(items[1]);
    EXPECT_EQ(draw->GetStart(), TPt<int>(0, 0));
    EXPECT_EQ(draw->GetEnd(), TPt<int>(1000, 0));
    const auto* arc = static_cast<const CDbArc*>(items[2]);
    EXPECT_EQ(arc->GetCentre(), TPt<int>(1500, 0));
    EXPECT_TRUE(arc->IsClockwise());
    const auto* poly = static_cast<const CDbPoly*>(items[3]);
    ASSERT_NE(poly->GetOutline(), nullptr);
    // Four corners are in the file and the fifth closes the outline.
    EXPECT_EQ(poly->GetOutline()->GetCount(), 5);
    EXPECT_TRUE(poly->IsRaster());
    EXPECT_EQ(items[4]->GetDCodeValue(), 11);
    // The T3 and S7 lines come before the drill and set the state it is read with: tool 3 and
    // group 7.
    EXPECT_EQ(items[5]->GetTool(), 3);
    EXPECT_EQ(items[5]->GetNCGroup(), 7);
    EXPECT_EQ(items[0]->GetNet(), StringId("GND"));

    // The sections without a reader here are kept and written back; the tool list, which holds
    // no tool line, became the (empty) drill table of today's form.
    const std::string written = DesignFileText(ctx);
    EXPECT_NE(written.find("$Dimensions\ndim one\n$End\n"), std::string::npos);
    EXPECT_EQ(written.find("$DrillToolData"), std::string::npos);
    EXPECT_NE(written.find("$NCToolTables"), std::string::npos);
}

// Tool lists before version 14 name a D-code; a custom one becomes the tool's pattern, and the
// converted design goes round in today's form without change.
TEST_F(DesignFileTest, OlderToolListsTakeTheirCustomDCodesAsPatterns)
{
    // 13.0 and 14.0 stand on the two sides of the change. Up to 13.0 a tool's custom D-code
    // becomes a pattern, while from 14.0 on the D-code is kept as it is.
    const struct {
        const char* version;
        bool patterns;
    } cases[] = {{"10.2", true}, {"13.0", true}, {"14.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string text = std::string("$Header\n$Program\tPradelix\n\tVersion\t") + c.version +
            "\n$End\n$EndHeader\n"
            "$DrillToolData\nT1 0.0100 PTH D0 \"RED\"\nT2 0.0500 PTH D12\nT3 0.0300 NPTH D10\n$End\n"
            // A list cut short: the next section's line is not lost with it.
            "$MillToolData\nT5 0.0620 PTH D12\n"
            "$CustomApertureData\nPAD 4e20 4e20 1 0\n1\n14 1 4e20 0 0 0\n$End\n"
            "$ApertureData\n2\nD10 Round 3e8 3e8 ThruHole 0\nD12 PAD 4e20 4e20 ThruHole 0\n$End\n"
            "$LayerData\n$End\n";
        HeadlessUiPort().PushAnswer(6);
        CLayerTable& t = NewTable();
        CDesignFileContext& ctx = NewContext(t);
        ASSERT_EQ(ReadDesignText(ctx, text), 1);
        // The tool lists stand before the customs and apertures they refer to, so the patterns can
        // be settled only after those sections are read. The custom must therefore be there before
        // the tools are looked at.
        ASSERT_NE(t.GetApertureList()->GetCustomAp(12), nullptr);
        CNCToolTable* drills = t.FindNCToolTable("DrillTools");
        CNCToolTable* mills = t.FindNCToolTable("MillTools");
        ASSERT_NE(drills, nullptr);
        ASSERT_NE(mills, nullptr);
        const CNCTool* plain = drills->FindTool(1);
        const CNCTool* custom = drills->FindTool(2);
        const CNCTool* round = drills->FindTool(3);
        const CNCTool* mill = mills->FindTool(5);
        ASSERT_TRUE(plain && custom && round && mill);
        // Where patterns are made, no tool keeps its D-code and all show -1. For 14.0 the numbers
        // of the file remain: D10 for the round tool and D12 for the two custom ones, while the
        // plain tool with D0 has -1 in both cases.
        for (const CNCTool* tool : {plain, custom, round, mill})
            EXPECT_EQ(tool->mark, c.patterns ? -1 : tool == plain ? -1 : tool == round ? 10 : 12);
        EXPECT_EQ(plain->pattern, nullptr);
        EXPECT_EQ(round->pattern, nullptr);
        // The tool list gives inches: 0.0300 x 2540000 = 76200.
        EXPECT_EQ(round->size, 76'200);
        for (const CNCTool* tool : {custom, mill}) {
            if (!c.patterns) {
                EXPECT_EQ(tool->pattern, nullptr);
                continue;
            }
            ASSERT_NE(tool->pattern, nullptr);
            EXPECT_TRUE(tool->isPatternTool);
            EXPECT_EQ(tool->pattern->name, "PAD");
            // The size is the pattern's, and the tool holds a copy of its own.
            EXPECT_EQ(tool->size, 0x4e20);
            // A different pointer, so a later change to the design's custom, or its removal, does
            // not reach into the tool.
            EXPECT_NE(tool->pattern, t.GetApertureList()->GetCustomAp(12));
        }

        const std::string first = DesignFileText(ctx);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.find("$DrillToolData"), std::string::npos);
        CLayerTable& back = NewTable();
        ASSERT_EQ(ReadDesignText(NewContext(back), first), 1);
        EXPECT_EQ(DesignFileText(NewContext(back)), first);
        // After the save the pattern must come from today's tool table alone, since the old
        // "$DrillToolData" section is no longer written.
        const CNCTool* again = back.FindNCToolTable("DrillTools")->FindTool(2);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->pattern != nullptr, c.patterns);
        if (c.patterns) {
            EXPECT_EQ(again->pattern->name, "PAD");
            EXPECT_EQ(again->size, 0x4e20);
        }
    }
}

// A design file whose customs only draw standard shapes opens with standard apertures in their
// place, once: a design saved after that keeps its customs, and so does one whose user turned the
// conversion off.
TEST_F(DesignFileTest, ADesignOpenedWithSuchCustomsConvertsThem)
{
    SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
    // The recogniser is what tells that a custom only draws a standard shape. It is a local
    // object, so the program's pointer to it is cleared at the end of the test.
    CIntrinsicRecogniser recogniser;
    SetShapeRecogniser(&recogniser);
    std::string text;
    {
        // The design is built in a scope of its own and only its text is kept, so each case below
        // starts from a file and not from a table in memory.
        CLayerTable& made = NewTable();
        CApertureList& list = *made.GetApertureList();
        CGraphic dot;
        auto* circle = new tagADCIRCLE;
        circle->diameter = 100000;
        dot.Append(circle);
        const int def = list.AddCustomAp("X", dot);
        ASSERT_GE(def, 0);
        // Two D-codes share one definition, the second of them rotated and mirrored. A circle
        // looks the same either way, so both can be replaced by a plain round aperture.
        ASSERT_TRUE(list.SetAperture(12, new CApCustom(def, ApTypeThruHole, &list, 0)));
        ASSERT_TRUE(list.SetAperture(15, new CApCustom(def, ApTypeThruHole, &list, 90000, true)));
        CLayer* top = made.GetLayer(0);
        top->Type = LT_TOP;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(top->AddFlash({i * 300000, 0}, i == 2 ? 15 : 12, 0, 0, 0, false));
        made.RefreshAllLayers(true);
        text = DesignFileText(NewContext(made));
    }
    // Makes the second file by changing one word, so that the flag is the only difference between
    // the two. The 19 characters replaced are the key, its three tabs and "No". If the line is not
    // found, the empty string returned stops the test below instead of letting it run on an
    // unchanged text.
    const std::string updated = [&] {
        std::string t = text;
        const std::size_t at = t.find("\tCustomsUpdated\t\tNo");
        return at == std::string::npos ? std::string() : t.replace(at, 19, "\tCustomsUpdated\t\tYes");
    }();
    ASSERT_FALSE(updated.empty());
    const struct {
        const char* name;
        const std::string& file;
        int setting;
        bool converts;
    } cases[] = {
        {"not yet updated", text, 1, true},
        {"updated when saved", updated, 1, false},
        {"conversion off", text, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogList();
        // Cleared for every case, so that finding it set after the read shows this read set it,
        // even when nothing was converted.
        GetEnvironment().CustomsUpdated = false;
        AppSettings().PutInt("General", "Convert Customs", c.setting);
        // The fixture's vectors own the list and the table, so they outlive this pass of the loop.
        // The table is also made the current one, and that pointer is cleared when all the cases
        // are done.
        m_lists.push_back(std::make_unique<CApertureList>(true));
        m_tables.push_back(std::make_unique<CLayerTable>(m_lists.back().get()));
        CLayerTable& design = *m_tables.back();
        design.Reset(0);
        design.InitAllLayers(false);
        SetCurrentLayerTable(&design);
        ASSERT_EQ(ReadDesignText(NewContext(design), c.file), 1);
        const CApertureList& list = *design.GetApertureList();
        ASSERT_TRUE(list.IsDefined(12) && list.IsDefined(15));
        EXPECT_EQ(list.GetAt(12)->GetShapeType(), c.converts ? ApShapeRound : ApShapeCustom);
        EXPECT_EQ(list.GetAt(15)->GetShapeType(), c.converts ? ApShapeRound : ApShapeCustom);
        EXPECT_EQ(FileLogHas("DCodes 12, 15 converted from custom \"X\" to intrinsic apertures."), c.converts);
        // A conversion changes the design, so it must count as modified; otherwise it could be
        // closed without a save and the change would be lost. A design that was not converted must
        // stay unmodified.
        EXPECT_EQ(GetEnvironment().Design().Modified != 0, c.converts);
        // The flag goes with the design's next save, so it is not converted again.
        EXPECT_TRUE(GetEnvironment().CustomsUpdated);
        // Two flashes use D12 and one uses D15. Replacing the aperture must not lose these counts,
        // as the flashes still refer to the same D-codes.
        EXPECT_EQ(list.GetUseCount(12), 2);
        EXPECT_EQ(list.GetUseCount(15), 1);
        if (c.converts) {
            EXPECT_EQ(list.GetAt(12)->GetWidth(), 100000);
        } else {
            // Where nothing is converted, the rotation and the mirroring must survive the round
            // trip, which the circle's look alone would not show.
            EXPECT_EQ(list.GetAt(15)->GetRotation(), 90000);
            EXPECT_TRUE(list.GetAt(15)->IsMirrored());
        }
    }
    SetCurrentLayerTable(nullptr);
    SetShapeRecogniser(nullptr);
}

// The design's view tabs are loaded once its file was read and written once it was saved, both
// under the design's id; a copy, a failed save and a design read from memory leave them alone.
TEST_F(DesignFileTest, ViewTabsFollowTheDesignFile)
{
    struct Tabs final : IDesignViewTabs {
        void DesignOpened(std::uint32_t id) override { calls.push_back("open " + std::to_string(id)); }
        void DesignSaved(std::uint32_t id) override { calls.push_back("save " + std::to_string(id)); }
        std::vector<std::string> calls;
    } tabs;
    SetDesignViewTabs(&tabs);
    CLayerTable& t = Generated();
    GetEnvironment().SetDesignId(0x5eed);
    ASSERT_TRUE(SaveDesignFile(NewContext(t), Path("tabs.prdx")));
    HeadlessUiPort().PushAnswer(7);  // No to the sibling product's form: nothing saved
    EXPECT_FALSE(SaveDesignFile(NewContext(t), Path("tabs.bxd")));
    HeadlessUiPort().PushFileAnswer(Path("copy.bxd"));
    HeadlessUiPort().PushAnswer(6);
    EXPECT_TRUE(ExportBrindlexDesign(NewContext(t)));
    // Reads the text of the saved design from memory. It holds the same id as the file, but
    // without a file there must be no call.
    const std::string text = ReadAll(Path("tabs.prdx"));
    EXPECT_EQ(ReadDesignText(NewContext(NewTable()), text), 1);
    // Another id is set before the open, so the "open" call can carry 0x5eed only if it is made
    // after the header was read and the id taken from the file.
    GetEnvironment().SetDesignId(1);
    EXPECT_EQ(ReadDesignFile(NewContext(NewTable()), Path("tabs.prdx")), 1);
    EXPECT_EQ(ReadDesignFile(NewContext(NewTable()), Path("missing.prdx")), 0);
    SetDesignViewTabs(nullptr);
    // Exactly two calls in this order: the refused save, the export, the read from memory and the
    // file that isn't there have added none.
    EXPECT_EQ(tabs.calls, (std::vector<std::string>{"save " + std::to_string(0x5eed), "open " + std::to_string(0x5eed)}));
}
