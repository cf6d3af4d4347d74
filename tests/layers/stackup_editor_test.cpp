// The stack-up editor's working copy and its data files: impedance definitions and their
// names, drill-span lanes, notes, requirement set names, line colours, and a load and commit round.
#include <fstream>
#include <sstream>
#include <string>

#include "LayerFixture.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/Stackup.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupFiles.h"
#include "platform/Paths.h"

using namespace pxdb;

namespace {

// The fixture points the application data folder into the test's own folder, so the loaders and
// savers run on real files that a test writes with WriteFile and checks with ReadFile. Options,
// the value format, the colour and material lists and the current layer table are global, so a
// test has to set what it relies on.
class StackupEditorTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // The value format is global and one test below changes it. Names such as S_MMCi50w0.10
        // depend on it: with a minimum of two decimals the width reads 0.10 and not 0.1.
        SUEFormat() = {9, 2, true};
        // A site folder would win over the application data folder, as the materials test shows,
        // so it has to be empty for the files written here to be found.
        Options().folders.site.clear();
        Options().folders.appData = m_folder / "appdata";
        // An ofstream does not create folders, so without this step WriteFile would silently write
        // nothing.
        MakeFolders(StackupFolder());
    }
    std::string StackupFolder() const { return m_folder / "appdata/Stackup"; }
    void WriteFile(const std::string& path, const std::string& text)
    {
        // Binary mode keeps the bytes as given, which the tests with carriage returns, NULs and
        // exact file contents need. The stream closes when the function returns, so a loader
        // called next sees the whole text.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The width is in database units, of which 100000 make a millimetre: 10000 shows as 0.10 in
    // the name. Zero stands for no width and leaves the w part out of the name.
    static CSUEImpDef Microstrip(double ohms, double widthDb, const char* comment = "")
    {
        CSUEImpDef d;
        d.transmission = 1;
        d.structure = 5;
        d.impedance.SetValue(ohms, SUE_INTEGER);
        d.lineWidth.SetValue(widthDb, SUE_MM);
        d.comment = comment;
        return d;
    }
    // Copies the texts of the recorded messages in the order they came, so that a test can compare
    // the whole list. Earlier messages count too unless the port is cleared first.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
};

TEST_F(StackupEditorTest, DefinitionNamesComeFromTheirValuesAndStayUnique)
{
    std::vector<CSUEImpDef*> defs;
    std::vector<CSUEStackupData*> none;
    const char* expected[] = {"S_MMCi50w0.10", "S_MMCi50w0.10_1", "S_MMCi50w0.10_2"};
    for (const char* name : expected) {
        auto* d = new CSUEImpDef(Microstrip(50, 10000, name));  // the comments keep them apart
        // The definition is named before it joins the list, so it is checked against the earlier
        // ones alone: the first finds the base name free, the second gets _1 and the third _2.
        d->MakeName(defs, none);
        EXPECT_STREQ(StringPtr(d->name), name);
        defs.push_back(d);
    }
    // A definition that already has its free base name keeps it.
    EXPECT_FALSE(defs[0]->MakeName(defs, none));
    EXPECT_STREQ(StringPtr(defs[0]->name), "S_MMCi50w0.10");
    // A renamed definition takes the rows' references along.
    CSUEStackupData row;
    // A row refers to a definition by name and not by pointer, which is why a rename has to go
    // through the rows as well.
    row.impRefs.push_back(std::make_unique<CSUEImpRef>(StringId("old")));
    std::vector<CSUEStackupData*> rows{&row};
    CSUEImpDef edge = Microstrip(90, 0);
    // Transmission 2 changes the leading S to E, and the zero width drops the w part, so "old"
    // becomes E_MMCi90. MakeName returns true because the name changed.
    edge.transmission = 2;
    edge.name = StringId("old");
    EXPECT_TRUE(edge.MakeName(defs, rows));
    EXPECT_STREQ(StringPtr(edge.name), "E_MMCi90");
    EXPECT_TRUE(IsDefReferenced(StringId("E_MMCi90"), rows));
    // The list holds plain pointers and does not free them.
    for (CSUEImpDef* d : defs)
        delete d;
}

TEST_F(StackupEditorTest, DefinitionsFromTheSpecificationsOnceEach)
{
    // Sets A and B get the same contents, so the definition built from B equals the one from A and
    // must not be added again.
    for (const char* n : {"A", "B"}) {
        CReqSet* s = FindReqSet(StringId(n), true);
        // The cast is unchecked. It relies on kReqSetImpedance making AddEntry create an impedance
        // entry, the type that has the structure field.
        auto* e = static_cast<CImpedanceReqSetEntry*>(s->AddEntry(kReqSetImpedance, StringId("IMPEDANCE")));
        e->structure = StringId("MICROSTRIP_MASK_COVERED");
        CReqSetProperty p;
        p.value = 50;
        p.unit = kReqSetUnitOhms;
        e->AddProperty(p);
        auto* w = static_cast<CImpedanceReqSetEntry*>(s->AddEntry(kReqSetImpedance, StringId("LINEWIDTH")));
        // Impedance and line width are separate entries of a set. Both name the same structure,
        // and the result is one definition that carries 50 ohms as well as 0.1 mm.
        w->structure = e->structure;
        CReqSetProperty q;
        q.value = 0.1;
        q.unit = kReqSetUnitMM;
        w->AddProperty(q);
    }
    std::vector<CSUEImpDef*> defs;
    BuildImpedanceDefs(defs);
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_STREQ(StringPtr(defs[0]->name), "S_MMCi50w0.10");
    EXPECT_EQ(DominantLengthType(defs, false), SUE_MM);
    std::vector<CSUEImpDef*> empty;
    // With no definitions to judge by, the answer is still a usable unit, millimetres.
    EXPECT_EQ(DominantLengthType(empty, false), SUE_MM);
    for (CSUEImpDef* d : defs)
        delete d;
}

TEST_F(StackupEditorTest, DrillSpansFillTheLanes)
{
    DrillLanes lanes;
    // The span 1-6 comes last in the input but gets lane 0 to itself, as it overlaps both others.
    // Spans 1-2 and 5-6 do not touch each other and share lane 1, in order of their first layer.
    PlaceDrillSpans(lanes, {{1, 2}, {5, 6}, {1, 6}});
    ASSERT_EQ(lanes[0].size(), 1u);
    EXPECT_EQ(lanes[0][0].first, 1);
    EXPECT_EQ(lanes[0][0].last, 6);
    ASSERT_EQ(lanes[1].size(), 2u);
    EXPECT_EQ(lanes[1][1].first, 5);
    EXPECT_EQ(LaneCount(lanes), 2);
    CStackupLayer sl("L5", 0, 0, 0, 5, nullptr);
    CSUEStackupData row;
    row.stackupLayer = &sl;
    // The row's place is the sequence of its stack-up layer. Sequence 5 lies in the span 5-6 of
    // lane 1; sequence 3, set next, falls in the gap between 1-2 and 5-6 but is still inside 1-6
    // of lane 0.
    EXPECT_TRUE(RowInLaneSpan(lanes, 1, row));
    sl.sequence = 3;
    EXPECT_FALSE(RowInLaneSpan(lanes, 1, row));
    EXPECT_TRUE(RowInLaneSpan(lanes, 0, row));
    // Sixteen overlapping spans fill the lanes; a seventeenth is not shown.
    DrillLanes full;
    std::vector<_DrillSpan> spans(17, _DrillSpan{1, 6});
    PlaceDrillSpans(full, spans);
    EXPECT_EQ(LaneCount(full), kDrillLanes);
    // One span in each lane shows that the span left over was dropped and not put on top of
    // another.
    for (const auto& lane : full)
        EXPECT_EQ(lane.size(), 1u);
}

TEST_F(StackupEditorTest, ReferenceLayersAndTheirText)
{
    CLayerTable* t = NewTable();
    // References hold layer numbers, and their text takes the names from the current table. The
    // table is global, so the test takes it away again at its end.
    SetCurrentLayerTable(t);
    t->GetLayer(1)->SetLyrName("GND");
    t->GetLayer(3)->SetLyrName("VCC");
    CSUEImpRef ref(StringId("S_S"));
    EXPECT_EQ(ref.Text(), "S_S");
    EXPECT_TRUE(ref.AddRefLayer(3));
    EXPECT_EQ(ref.Text(), "S_S(VCC)");
    // The two references are kept in ascending order whatever the order of adding: layer 1 comes
    // after layer 3 here, yet moves into refLayer1 and is named first in the text.
    EXPECT_TRUE(ref.AddRefLayer(1));
    EXPECT_EQ(ref.refLayer1, 1);
    EXPECT_EQ(ref.Text(), "S_S(GND,VCC)");
    // Both places are taken, so a third layer is refused.
    EXPECT_FALSE(ref.AddRefLayer(2));
    CSUEImpRef same;
    same.AddRefLayer(2);
    same.AddRefLayer(2);
    // A layer that is there already does not use up the second place; -1 marks a place as empty.
    EXPECT_EQ(same.refLayer2, -1);
    CReqSet reqSet;
    CReqSetEntry* e = reqSet.AddEntry(kReqSetImpedance, StringId("REF_PLANE_LAYER_ID"));
    CReqSetProperty p;
    p.layerOrGroupRef = StringId("VCC");
    e->AddProperty(p);
    CSUEImpRef filled;
    EXPECT_TRUE(filled.FillFromReqSet(&reqSet));
    EXPECT_EQ(filled.refLayer1, 3);
    p.layerOrGroupRef = StringId("vcc");  // names compare with case
    e->AddProperty(p);
    CSUEImpRef failed;
    // One name that matches no layer makes the whole fill fail, although the entry was first given
    // a name that does match.
    EXPECT_FALSE(failed.FillFromReqSet(&reqSet));
    SetCurrentLayerTable(nullptr);
}

TEST_F(StackupEditorTest, NotesTexts)
{
    CSUENote standard(1);
    EXPECT_EQ(standard.TypeText(), "STANDARD");
    standard.property.name = StringId("IPC-6012");
    // Line breaks and runs of blanks become single blanks and the ends are trimmed, so the note
    // reads as one line. Text() puts the name and a colon in front.
    standard.SetText("  class 3\r\nrigid\n ");
    EXPECT_EQ(standard.Text(), "IPC-6012: class 3 rigid");
    CSUENote compliance(2);
    EXPECT_EQ(compliance.TypeText(), "OTHER");
    CSUENote designer(0);
    // The constructor's argument picks the kind of note, and generalType follows from it: 0, a
    // designer note, gives 3.
    EXPECT_EQ(designer.generalType, 3);
    EXPECT_FALSE(designer.Equals(compliance));
    CSUENote copy = designer;
    // The flag takes no part in the comparison, so two notes that differ in it alone are equal.
    copy.flag = false;
    EXPECT_TRUE(copy.Equals(designer));
}

TEST_F(StackupEditorTest, ReqSetNamesWithOrWithoutTheBlank)
{
    // The blank after the colon may be missing, keys compare with case, so "boardinfo" is passed
    // over, and a line without a colon is ignored. The last piece needs its explicit length of 39,
    // because a string made from the literal alone would end at the NUL.
    WriteFile(StackupFolder() + "/StackupSpecNames.txt",
              "Standard: STD\nDesigner:DES\nCompliance:  COMP\nboardinfo: x\nno colon\nBoardInfo: BI\n"
              // Carriage returns at the end of a line are no part of the name.
              "Designer: DES\r\r\n"
              // A name is one line: a stray carriage return or NUL inside ends it.
              + std::string("Compliance:  COMP\rX\nStandard: STD\0junk\n", 39));
    tagREQSETNAMES names;
    LoadReqSetNames(names);
    EXPECT_STREQ(StringPtr(names.standard), "STD");
    EXPECT_STREQ(StringPtr(names.designer), "DES");
    // Just one blank after the colon belongs to the format. A second one is part of the name, and
    // saving writes it back, so the name survives the round.
    EXPECT_STREQ(StringPtr(names.compliance), " COMP");
    EXPECT_STREQ(StringPtr(names.boardInfo), "BI");
    ASSERT_TRUE(SaveReqSetNames(names));
    EXPECT_EQ(ReadFile(StackupFolder() + "/StackupSpecNames.txt"),
              "Standard: STD\nDesigner: DES\nCompliance:  COMP\nBoardInfo: BI\n");
}

TEST_F(StackupEditorTest, LineColours)
{
    // A line holds a layer function, its line colour and its text colour, the colours in
    // hexadecimal. Function 50 and -1 are out of range, and "4 10" lacks the text colour, so the
    // whole line is dropped and function 4 keeps its default.
    WriteFile(StackupFolder() + "/StackupLineColors.txt",
              "22 8000 ffffff\n50 1 2\n-1 3 4\nbad line\n4 10\n"
              // Numbers beyond their range are no colours (the first one would wrap to 22).
              "4294967318 1 2\n3 100000000 0\n3 0 -1\n");
    // The lists are global. This leftover value shows whether loading starts from the defaults or
    // merely adds to what was there.
    StackupLists().lineColors[5] = 7;
    LoadLineColors();
    EXPECT_EQ(StackupLists().lineColors[22], 0x8000u);
    EXPECT_EQ(StackupLists().textColors[22], 0xffffffu);
    EXPECT_EQ(StackupLists().lineColors[5], 0xffffffu);  // reset to the default first
    EXPECT_EQ(StackupLists().lineColors[4], 0xffffffu);
    EXPECT_EQ(StackupLists().lineColors[3], 0xffffffu);
    EXPECT_EQ(StackupLists().textColors[3], 0u);
    CSUEStackupData row;
    row.layerFunction = 22;
    EXPECT_EQ(row.LineColor(), 0x8000u);
    row.layerFunction = 46;
    // A function beyond the table gets the default text colour, 0, and must not be used as an
    // index.
    EXPECT_EQ(row.TextColor(), 0u);
    ASSERT_TRUE(SaveLineColors());
    const std::string saved = ReadFile(StackupFolder() + "/StackupLineColors.txt");
    EXPECT_NE(saved.find("\n22 8000 ffffff\n"), std::string::npos);
    // Saving writes the functions that still have their default colours too, not just the one that
    // was loaded, hence 46 lines.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 46);
}

TEST_F(StackupEditorTest, MaterialsFromTheSiteOrAKeptPath)
{
    WriteFile(StackupFolder() + "/Materials.txt", "FR4\r\n\nPolyimide\n");
    LoadMaterials(true, false);
    // The carriage return is taken off, but an empty line stays in the list as an empty entry.
    EXPECT_EQ(StackupLists().materials, (std::vector<std::string>{"FR4", "", "Polyimide"}));
    AddMaterial("FR4");
    // A material that is already listed is not added a second time.
    EXPECT_EQ(StackupLists().materials.size(), 3u);
    Options().folders.site = m_folder / "site";
    MakeFolders(m_folder / "site/Stackup");
    WriteFile(m_folder / "site/Stackup/Materials.txt", "Rogers\n");
    // The file in the site folder now takes the place of the one in the application data folder;
    // the two are not merged.
    LoadMaterials(true, false);
    EXPECT_EQ(StackupLists().materials, (std::vector<std::string>{"Rogers"}));
    // A path kept in the settings goes before the site folder, so the three entries of the first
    // file come back.
    ProfilePutString(kStackupEditorSection, "Materials File", std::string_view(StackupFolder() + "/Materials.txt"));
    LoadMaterials(true, false);
    EXPECT_EQ(StackupLists().materials.size(), 3u);
    // Asking: the dialog's choice is kept; a cancel gives no path.
    HeadlessUiPort().PushFileAnswer(m_folder / "chosen.txt");
    EXPECT_EQ(StackupDataFilePath(false, true, "Materials File", "Materials.txt"), m_folder / "chosen.txt");
    EXPECT_EQ(HeadlessUiPort().FileDialogs().back().title, "Save Materials File");
    EXPECT_EQ(ProfileGetString(kStackupEditorSection, "Materials File"), m_folder / "chosen.txt");
    // No answer is queued any more, which counts as a cancel. The result is an empty path and not
    // the one kept by the call before.
    EXPECT_EQ(StackupDataFilePath(true, true, "Materials File", "Materials.txt"), "");
}

TEST_F(StackupEditorTest, ImpedanceDefinitionFiles)
{
    std::vector<CSUEImpDef*> defs{new CSUEImpDef(Microstrip(50, 10000, "fifty"))};
    defs[0]->name = StringId("S_MMCi50w0.10");
    defs[0]->changed = true;
    const std::string path = m_folder / "defs.txt";
    ASSERT_TRUE(WriteImpedanceDefFile(path, defs));
    // Writing the file clears the changed mark, so a saved definition no longer counts as edited.
    EXPECT_FALSE(defs[0]->changed);
    const std::string text = ReadFile(path);
    // The rest of the title line is not compared. Searching backwards from position 0 can match at
    // the very start and nowhere else.
    EXPECT_EQ(text.rfind("Pradelix(tm) Impedance Definition File - ", 0), 0u);
    EXPECT_NE(text.find("\nFormat 1.0\nImpedance Definition 1, 5, S_MMCi50w0.10\n"
                        "\tImpedance: SUEValue{BlankZero{1}, ValidTypes{1}, 1, 50.000000}\n"),
              std::string::npos);
    // The same definition twice: two read, one added (the first equals what is there already).
    const std::string body = text.substr(text.find("\nImpedance Definition") + 1);
    // The search for body includes the newline in front, which passes over the title's own
    // "Impedance Definition", so body starts at the definition itself. The count read covers both
    // copies, while added covers the one that was new to the list.
    WriteFile(path, text + body);
    std::vector<CSUEImpDef*> got;
    int read = 0, added = 0;
    EXPECT_TRUE(ReadImpedanceDefFile(path, got, read, added));
    EXPECT_EQ(read, 2);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]->Equals(*defs[0]));
    EXPECT_EQ(got[0]->comment, "fifty");

    // The result is false just for a wrong or absent header. After a good header a faulty
    // definition is left out and the result stays true, so the count read is what tells the cases
    // apart. Transmission goes up to 3 and structure up to 11, and a definition counts once its
    // End line is reached.
    struct Case {
        const char* what;
        std::string text;
        bool result;
        int read;
    } const cases[] = {
        {"format before the title", "Format 1.0\nPradelix(tm) Impedance Definition File - x\n", false, 0},
        {"no header", "", false, 0},
        {"transmission 4", "Pradelix(tm) Impedance Definition File\nFormat 1.0\nImpedance Definition 4, 1, X\nEnd\n",
         true, 0},
        {"structure 12", "Pradelix(tm) Impedance Definition File\nFormat 1.0\nImpedance Definition 3, 12, X\nEnd\n",
         true, 0},
        {"largest indexes", "Pradelix(tm) Impedance Definition File\nFormat 1.0\nImpedance Definition 3, 11, X\nEnd\n",
         true, 1},
        {"bad value", "Pradelix(tm) Impedance Definition File\nFormat 1.0\n\tLineWidth: SUEValue{}\nEnd\n", true, 0},
        {"unknown line", "Pradelix(tm) Impedance Definition File\nFormat 1.0\nWhat\nEnd\n", true, 0},
        {"no End", "Pradelix(tm) Impedance Definition File\nFormat 1.0\nImpedance Definition 1, 1, X\n", true, 0},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.text);
        std::vector<CSUEImpDef*> some;
        EXPECT_EQ(ReadImpedanceDefFile(path, some, read, added), c.result) << c.what;
        EXPECT_EQ(read, c.read) << c.what;
        for (CSUEImpDef* d : some)
            delete d;
    }
    // The cases above may have left messages behind, and the comparison below is with the complete
    // list.
    HeadlessUiPort().Clear();
    EXPECT_FALSE(ReadImpedanceDefFile(m_folder / "missing.txt", got, read, added));
    EXPECT_FALSE(WriteImpedanceDefFile(m_folder / "no/such/defs.txt", got));
    // The slash binds more tightly than the plus, so each path is put together before the text
    // goes in front of it.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Can't open " + m_folder / "missing.txt",
                                        "Can't open " + m_folder / "no/such/defs.txt"}));
    for (CSUEImpDef* d : defs)
        delete d;
    for (CSUEImpDef* d : got)
        delete d;
}

TEST_F(StackupEditorTest, NotesFiles)
{
    std::vector<std::unique_ptr<CSUENote>> notes;
    notes.push_back(std::make_unique<CSUENote>(1));
    notes[0]->property.name = StringId("IPC");
    // The file puts texts in quotes, so quotes inside the text have to survive writing and
    // reading.
    notes[0]->property.text = StringId("class \"3\"");
    notes[0]->property.value = 3;
    notes[0]->property.unit = kReqSetUnitItem;
    notes.push_back(std::make_unique<CSUENote>(0));
    notes[1]->property.text = StringId("bake first");
    const std::string path = m_folder / "notes.txt";
    ASSERT_TRUE(WriteNotesFile(path, notes));
    std::vector<std::unique_ptr<CSUENote>> back;
    ASSERT_TRUE(ReadNotesFile(path, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0]->Equals(*notes[0]));
    EXPECT_TRUE(back[1]->Equals(*notes[1]));
    // A second note without a Value line has none, whatever the first had.
    EXPECT_FALSE(IsReqSetSet(back[1]->property.value));
    // This Note line has two numbers where three are needed. The note is dropped, but the file
    // still counts as read.
    WriteFile(path, "Note: 0, 3\n$Property\n$End\n");
    back.clear();
    EXPECT_TRUE(ReadNotesFile(path, back));
    EXPECT_TRUE(back.empty());
    // 2147483648 is one more than a 32-bit int can hold; the note must go rather than wrap to a
    // negative number.
    WriteFile(path, "Note: 2147483648, 3, 6\n$Property\n$End\n");
    EXPECT_TRUE(ReadNotesFile(path, back));
    EXPECT_TRUE(back.empty());
    // Without its $End the note is incomplete and is not added.
    WriteFile(path, "Note: 0, 3, 6\n$Property\n\tText\t\"x\"\n");
    EXPECT_TRUE(ReadNotesFile(path, back));
    EXPECT_TRUE(back.empty());

    // What a notes file holds comes back from the file written of it.
    struct Case {
        const char* what;
        // Texts with a NUL inside are built with an explicit length, which has to be counted again
        // whenever the literal changes.
        std::string text;
        // Doubles near 2.67e13 lie 1/256 apart, so 26666666666666.666 is held as
        // 26666666666666.6640625 and comes out ending in .664. Short amounts such as 0.1 must not
        // gain extra digits in return.
        const char* written;
    } const cases[] = {
        {"a percentage without amounts", "Note: 1, 3, 6\n$Property\n\tTolPercent\tYes\n$End\n", "\tTolPercent\tYes\n"},
        {"a text ends at a NUL", std::string("Note: 1, 3, 6\n$Property\n\tName\t\"a\0b\"\n$End\n", 41),
         "\tName\t\"a\"\n"},
        {"a comment that starts with a NUL is none",
         std::string("Note: 1, 3, 6\n$Property\n\tComment\t\0b\n$End\n", 41), "$Property\n$End\n"},
        {"blanks before a NUL in a comment go as at the line's end",
         std::string("Note: 1, 3, 6\n$Property\n\tComment\tab \t\0c\n$End\n", 45), "\tComment\tab\n"},
        {"and in a layer reference",
         std::string("Note: 1, 3, 6\n$Property\n\tLayerOrGroupRef\tL1 \0\n$End\n", 51), "\tLayerOrGroupRef\tL1\n"},
        {"amounts of more than six digits keep them",
         "Note: 1, 3, 6\n$Property\n\tValue\t1234567\n\tTolPlus\t0.1234567\n\tTolMinus\t26666666666666.666\n$End\n",
         "\tValue\t1234567\n\tTolPlus\t0.1234567\n\tTolMinus\t26666666666666.664\n"},
        {"and those of six as they were", "Note: 1, 3, 6\n$Property\n\tValue\t0.1\n\tTolPlus\t100000\n\tTolMinus\t2.5e-07\n$End\n",
         "\tValue\t0.1\n\tTolPlus\t100000\n\tTolMinus\t2.5e-07\n"},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.text);
        back.clear();
        ASSERT_TRUE(ReadNotesFile(path, back)) << c.what;
        ASSERT_EQ(back.size(), 1u) << c.what;
        ASSERT_TRUE(WriteNotesFile(path, back)) << c.what;
        const std::string written = ReadFile(path);
        EXPECT_NE(written.find(c.written), std::string::npos) << c.what << "\n" << written;
        std::vector<std::unique_ptr<CSUENote>> again;
        ASSERT_TRUE(ReadNotesFile(path, again)) << c.what;
        ASSERT_EQ(again.size(), 1u) << c.what;
        // The first read already tidies the text, so a second read of the written file has to give
        // an equal note.
        EXPECT_TRUE(again[0]->Equals(*back[0])) << c.what;
    }
}

TEST_F(StackupEditorTest, ValueFormatFromTheSettings)
{
    // The -1 gives no precision of its own, so the default of 9 applies. It is also stored, as the
    // next lookup shows: its fallback of 0 would come back if the key were absent.
    LoadValueFormat(-1, 0, false);
    EXPECT_EQ(SUEFormat().decimals, 9);
    EXPECT_EQ(SUEFormat().minDecimals, 2);
    EXPECT_TRUE(SUEFormat().trim);
    EXPECT_EQ(ProfileGetInt(kStackupEditorSection, "Precision", 0), 9);
    LoadValueFormat(4, 1, false);
    // The fallback 5 differs from the expected 0, so the test cannot pass on a missing key.
    EXPECT_EQ(ProfileGetInt(kStackupEditorSection, "Trailing Zeros", 5), 0);
    LoadValueFormat(-1, 0, true);
    // With -1 again, the 4 from the call before stays in force, and the stored 0 for trailing
    // zeros goes with trim being off.
    EXPECT_EQ(SUEFormat().decimals, 4);
    EXPECT_FALSE(SUEFormat().trim);
}

TEST_F(StackupEditorTest, AskReqSetNamesStopsAtTheFirstEmptyAnswer)
{
    CLayerTable* t = NewTable();
    SetCurrentLayerTable(t);
    CStackupEditorData data;
    // A name that is already known is not asked for, so the second question goes straight to the
    // compliance set.
    data.reqSetNames.designer = StringId("Known");
    HeadlessUiPort().PushStringAnswer(std::string("STD"));
    HeadlessUiPort().PushStringAnswer(std::string(""));
    EXPECT_FALSE(data.AskReqSetNames());
    // An empty answer ends the questions and gives false, but the answers before it are kept.
    EXPECT_STREQ(StringPtr(data.reqSetNames.standard), "STD");
    // This is a copy, so the questions of the second call below do not change it.
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, "Enter Spec Name for Standard Notes Spec");
    EXPECT_EQ(asked[1].prompt, "Enter Spec Name for Compliance Spec");
    EXPECT_EQ(asked[1].maxLength, 254u);
    HeadlessUiPort().PushStringAnswer(std::string("C"));
    HeadlessUiPort().PushStringAnswer(std::string("B"));
    // The standard and designer names are known by now, so the two answers go to the compliance
    // and board information names.
    EXPECT_TRUE(data.AskReqSetNames());
    SetCurrentLayerTable(nullptr);
}

TEST_F(StackupEditorTest, LoadAndCommitRound)
{
    CLayerTable* t = NewTable();
    SetCurrentLayerTable(t);
    const char* names[] = {"TOP", "CORE", "BOT", "SILK"};
    const int types[] = {LT_TOP, LT_INSULATOR, LT_BOTTOM, LT_SILK_TOP};
    for (int n = 0; n < 4; ++n) {
        t->GetLayer(n)->SetLyrName(names[n]);
        t->GetLayer(n)->Type = types[n];
    }
    auto* st = new CStackup("Board", 157480, 0, 0, kMeasuredLaminate, nullptr);
    SetDesignStackup(st);
    auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
    st->groups.AddTail(g);
    // The stack-up and the layer table differ on purpose: CORE and SILK have no stack-up layer,
    // and GHOST has no layer in the table.
    g->layers.AddTail(new CStackupLayer("TOP", 1400, 0, 0, 1, nullptr));
    g->layers.AddTail(new CStackupLayer("BOT", 1400, 0, 0, 2, nullptr));
    g->layers.AddTail(new CStackupLayer("GHOST", 1, 0, 0, 3, nullptr));
    CReqSetEntry* dk =
        FindReqSetEntry(g->layers.GetHead()->value, kReqSetDielectric, StringId("DIELECTRIC_CONSTANT"), true);
    CReqSetProperty p;
    p.value = 4.2;
    dk->AddProperty(p);

    CStackupEditorData data;
    data.reqSetNames = {StringId("STD"), StringId("DES"), StringId("COMP"), StringId("INFO")};
    data.Load();
    ASSERT_EQ(data.rows.size(), static_cast<size_t>(t->GetCount()));
    EXPECT_DOUBLE_EQ(data.rows[0]->dk, 4.2);
    EXPECT_EQ(data.rows[0]->DkText(), "4.2");
    EXPECT_EQ(data.rows[1]->layerNumber, -1);  // not in the stack-up
    EXPECT_EQ(data.rows[3]->material, "INK");  // silkscreen not in the stack-up
    EXPECT_EQ(data.rows[3]->color, StringId("WHITE"));
    EXPECT_EQ(data.CountCopperRows(), 2);
    // Nothing has set a board information value yet, so this is the default, with two decimals
    // from the value format.
    EXPECT_EQ(data.boardInfo.minLineWidth.Text(), "0.00 (+/- 10.00%)");

    auto note = std::make_unique<CSUENote>(0);
    note->SetText("bake");
    data.designerNotes.push_back(std::move(note));
    // Two notes are needed to see that Commit and Load keep their order.
    data.designerNotes.push_back(std::make_unique<CSUENote>(0));
    data.designerNotes.back()->SetText("rinse");
    data.rows[0]->material = "Copper";
    data.Commit();

    EXPECT_EQ(ReadFile(StackupFolder() + "/StackupSpecNames.txt"),
              "Standard: STD\nDesigner: DES\nCompliance: COMP\nBoardInfo: INFO\n");
    // The silkscreen layer joined the stack-up after BOT; GHOST was left alone.
    std::string order;
    for (const CStackupLayer* l : g->layers)
        order += std::string(StringPtr(l->name)) + ":" + std::to_string(l->sequence) + " ";
    // SILK gets sequence 4, the next number after GHOST's 3. CORE was not in the stack-up either
    // and is not added.
    EXPECT_EQ(order, "TOP:1 BOT:2 GHOST:3 SILK:4 ");
    CReqSet* designer = FindReqSet(StringId("DES"), false);
    ASSERT_NE(designer, nullptr);
    ASSERT_EQ(designer->entries.GetCount(), 2);
    const CReqSetProperty* second = designer->entries.GetTail()->value->properties.GetHead()->value;
    // Each note is an entry of its own in the designer set, and the reference value holds its
    // running number, 2 for "rinse".
    EXPECT_DOUBLE_EQ(second->refValue, 2);
    EXPECT_EQ(second->refUnit, kReqSetUnitItem);
    EXPECT_TRUE(IsReqSetReferenced(FindReqSet(StringId("INFO"), false)));

    // Loading again gives the same rows and notes.
    CStackupEditorData again;
    // A new object knows nothing of the rows and notes in data, so what it shows after Load comes
    // from what Commit stored. It still needs the names to find the sets.
    again.reqSetNames = data.reqSetNames;
    again.Load();
    EXPECT_EQ(again.rows[0]->material, "Copper");
    EXPECT_EQ(again.rows[3]->layerNumber, 3);
    ASSERT_EQ(again.designerNotes.size(), 2u);
    EXPECT_EQ(again.designerNotes[1]->Text(), "rinse");
    SetCurrentLayerTable(nullptr);
}

}  // namespace
