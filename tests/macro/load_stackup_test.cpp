// LOADSTACKUP takes the chosen parts of a stack-up file over into the design: the impedance data
// only onto a stack-up of the same structure, the notes, board information and compliance by
// the requirement set names the stack-up editor keeps. $STATUS tells what could not come over.
#include <set>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "appsvc/Options.h"
#include "core/StringTable.h"
#include "layers/Stackup.h"
#include "layers/StackupEditorData.h"
#include "layers/StackupFiles.h"
#include "layers/StackupSections.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "pxdb/stackup/ReqSet.h"

using namespace pxdb;

namespace {

STRID Id(const char* t) { return StringId(t); }

const char* Word(STRID id) { return id ? StringPtr(id) : ""; }

// A stack-up of one group "G" with the layers in order (sequences 1, 2, ...).
CStackup* MakeStackup(const std::vector<const char*>& layers)
{
    auto* st = new CStackup("BOARD", 150000, 0, 0, kMeasuredLaminate, nullptr);
    auto* g = new CStackupGroup("G", 0, 0, 0, nullptr);
    st->groups.AddTail(g);
    int seq = 0;
    for (const char* name : layers)
        g->layers.AddTail(new CStackupLayer(name, 3000, 0, 0, ++seq, nullptr));
    return st;
}

CStackupLayer* LayerOf(const char* name)
{
    for (CStackupGroup* g : DesignStackup()->groups)
        for (CStackupLayer* l : g->layers)
            if (l->name == Id(name))
                return l;
    return nullptr;
}

// A requirement set of the design with one entry of the kind and type and one property text.
CReqSet* AddSet(const char* name, int kind, const char* type, const char* text)
{
    auto* s = new CReqSet(Id(name));
    CReqSetEntry* e = s->AddEntry(kind, type ? Id(type) : 0);
    CReqSetProperty p;
    p.text = Id(text);
    e->AddProperty(p);
    DesignReqSets().AddTail(s);
    return s;
}

std::vector<std::string> EntryTexts(const char* setName)
{
    std::vector<std::string> texts;
    if (CReqSet* s = FindReqSet(Id(setName), false))
        for (CReqSetEntry* e : s->entries)
            for (CReqSetProperty* p : e->properties)
                texts.push_back(std::string(e->GetKindName()) + ":" + Word(p->text));
    return texts;
}

class LoadStackupTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        Options().folders.site = m_folder / "site";
        MakeFolders(m_folder / "site/Stackup");
    }
    void TearDown() override
    {
        ResetDesignStackup();
        MacroTest::TearDown();
    }
    static void NameSets(bool compliance = true)
    {
        tagREQSETNAMES names;
        names.standard = Id("STD_NOTES");
        names.designer = Id("DES_NOTES");
        names.compliance = compliance ? Id("COMPLY") : 0;
        names.boardInfo = Id("BOARD_INFO");
        ASSERT_TRUE(SaveReqSetNames(names));
    }
    // The file: stack-up TOP, BOT; impedance set "TOP_IMPEDANCE_NEW" on TOP; new notes, board
    // information and compliance. The design then gets the stack-up of the given layers.
    std::string WriteFileThenDesign(const std::vector<const char*>& designLayers)
    {
        ResetDesignStackup();
        SetDesignStackup(MakeStackup({"TOP", "BOT"}));
        DesignStackup()->comment = "from file";
        DesignStackup()->tolPlus = 700;
        CReqSet* imp = AddSet("TOP_IMPEDANCE_NEW", kReqSetImpedance, "IMPEDANCE", "50");
        LayerOf("TOP")->reqSets.AddTail(imp);
        AddSet("DES_NOTES", kReqSetGeneral, "INSTRUCTION", "new designer note");
        AddSet("STD_NOTES", kReqSetGeneral, "STANDARD", "new standard note");
        AddSet("BOARD_INFO", kReqSetGeneral, "OTHER", "new board info");
        AddSet("COMPLY", kReqSetCompliance, "ROHS", "new compliance");
        const std::string path = m_folder / "loaded.stk";
        EXPECT_TRUE(SaveStackupFile(path));

        ResetDesignStackup();
        SetDesignStackup(MakeStackup(designLayers));
        CReqSet* old = AddSet("TOP_IMPEDANCE_OLD", kReqSetImpedance, "IMPEDANCE", "90");
        LayerOf("TOP")->reqSets.AddTail(old);
        AddSet("DES_NOTES", kReqSetGeneral, "INSTRUCTION", "old designer note");
        CReqSet* comply = AddSet("COMPLY", kReqSetCompliance, "WEEE", "old compliance");
        // The compliance set's other entries are not compliance data.
        CReqSetProperty p;
        p.text = Id("kept general");
        comply->AddEntry(kReqSetGeneral, Id("OTHER"))->AddProperty(p);
        return path;
    }
    double Load(const std::string& path, const std::string& switches = "")
    {
        Run(Wrap("SETGLOBAL $status = -5\nLOADSTACKUP\nFILENAME \"" + path + "\"\n" + switches +
                 "GO\nEND\nSET $status = $$STATUS\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        return Number("status");
    }
};

TEST_F(LoadStackupTest, TheSameStructureTakesEverythingOver)
{
    NameSets();
    const std::string path = WriteFileThenDesign({"TOP", "BOT"});
    EXPECT_EQ(Load(path), 1);
    // The design's impedance data gave way to the file's, which TOP now refers to.
    EXPECT_EQ(FindReqSet(Id("TOP_IMPEDANCE_OLD"), false), nullptr);
    CReqSet* imp = FindReqSet(Id("TOP_IMPEDANCE_NEW"), false);
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(EntryTexts("TOP_IMPEDANCE_NEW"), (std::vector<std::string>{"Impedance:50"}));
    EXPECT_TRUE(LayerOf("TOP")->References(imp));
    EXPECT_EQ(LayerOf("TOP")->reqSets.GetCount(), 1);
    EXPECT_EQ(EntryTexts("DES_NOTES"), (std::vector<std::string>{"General:new designer note"}));
    EXPECT_EQ(EntryTexts("STD_NOTES"), (std::vector<std::string>{"General:new standard note"}));
    EXPECT_EQ(EntryTexts("BOARD_INFO"), (std::vector<std::string>{"General:new board info"}));
    EXPECT_EQ(EntryTexts("COMPLY"), (std::vector<std::string>{"General:kept general", "Compliance:new compliance"}));
    // A set the design lacked comes in at the head and is attached to the stack-up.
    EXPECT_TRUE(DesignStackup()->References(FindReqSet(Id("STD_NOTES"), false)));
    EXPECT_EQ(DesignStackup()->comment, "from file");
    EXPECT_EQ(DesignStackup()->tolPlus, 700);
    // Loading what is written again changes nothing but the order of the sets.
    ASSERT_TRUE(SaveStackupFile(m_folder / "again.stk"));
    const auto names = [] {
        std::multiset<std::string> all;
        for (const CReqSet* s : DesignReqSets())
            all.insert(Word(s->name));
        return all;
    };
    const std::multiset<std::string> before = names();
    EXPECT_EQ(Load(m_folder / "again.stk"), 1);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(EntryTexts("TOP_IMPEDANCE_NEW"), (std::vector<std::string>{"Impedance:50"}));
    EXPECT_EQ(EntryTexts("COMPLY"), (std::vector<std::string>{"General:kept general", "Compliance:new compliance"}));
    EXPECT_EQ(LayerOf("TOP")->reqSets.GetCount(), 1);
}

TEST_F(LoadStackupTest, AnotherStructureLeavesTheImpedanceDataAlone)
{
    struct Case {
        std::vector<const char*> layers;
        std::string switches;
        double status;
    };
    const Case cases[] = {
        {{"TOP", "MID", "BOT"}, "", -10000},
        {{"TOP", "MID", "BOT"}, "CONTROLLEDIMPEDANCE $$NO\n", 1},
        {{"BOT", "TOP"}, "", -10000},
        {{"TOP", "BOT"}, "CONTROLLEDIMPEDANCE $$NO\n", 1},
    };
    for (const Case& c : cases) {
        NameSets();
        const std::string path = WriteFileThenDesign(c.layers);
        EXPECT_EQ(Load(path, c.switches), c.status) << c.layers.size() << c.switches;
        EXPECT_NE(FindReqSet(Id("TOP_IMPEDANCE_OLD"), false), nullptr);
        EXPECT_EQ(FindReqSet(Id("TOP_IMPEDANCE_NEW"), false), nullptr);
        // The notes came over all the same.
        EXPECT_EQ(EntryTexts("DES_NOTES"), (std::vector<std::string>{"General:new designer note"}));
        Restart();
        Options().folders.site = m_folder / "site";
    }
}

TEST_F(LoadStackupTest, SwitchedOffPartsStayAndAnEmptiedSetIsDropped)
{
    NameSets();
    const std::string path = WriteFileThenDesign({"TOP", "BOT"});
    EXPECT_EQ(Load(path, "DESIGNERNOTES $$NO\nSTANDARDNOTES $$NO\nBOARDINFORMATION $$NO\nCOMPLIANCE $$NO\n"), 1);
    EXPECT_EQ(EntryTexts("DES_NOTES"), (std::vector<std::string>{"General:old designer note"}));
    EXPECT_EQ(FindReqSet(Id("STD_NOTES"), false), nullptr);
    EXPECT_EQ(DesignStackup()->comment, "");

    // A file without the designer notes set: the design's, whose only entries go, disappears.
    ResetDesignStackup();
    SetDesignStackup(MakeStackup({"TOP", "BOT"}));
    const std::string bare = m_folder / "bare.stk";
    ASSERT_TRUE(SaveStackupFile(bare));
    CReqSet* notes = AddSet("DES_NOTES", kReqSetGeneral, "INSTRUCTION", "old");
    DesignStackup()->reqSets.AddTail(notes);
    EXPECT_EQ(Load(bare), 1);
    EXPECT_EQ(FindReqSet(Id("DES_NOTES"), false), nullptr);
    EXPECT_TRUE(DesignStackup()->reqSets.IsEmpty());
}

TEST_F(LoadStackupTest, PartsWithoutANamedSetAreCountedAndAFileThatDoesNotReadGivesZero)
{
    // No compliance name: nothing is loaded, $STATUS stays (1 from the load before).
    NameSets(false);
    std::string path = WriteFileThenDesign({"TOP", "BOT"});
    Run(Wrap("SETGLOBAL $status = -5\nLOADSTACKUP\nFILENAME \"" + path +
             "\"\nCOMPLIANCE $$NO\nCONTROLLEDIMPEDANCE $$NO\nDESIGNERNOTES $$NO\nGO\nEND\n"
             "LOADSTACKUP\nFILENAME \"" + path + "\"\nGO\nEND\nSET $status = $$STATUS\n"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("status"), 1);
    EXPECT_EQ(EntryTexts("DES_NOTES"), (std::vector<std::string>{"General:old designer note"}));
    // No names at all: the three note parts are counted off.
    tagREQSETNAMES none;
    ASSERT_TRUE(SaveReqSetNames(none));
    EXPECT_EQ(Load(path, "COMPLIANCE $$NO\n"), -111);
    EXPECT_EQ(Load(path, "COMPLIANCE $$NO\nCONTROLLEDIMPEDANCE $$NO\nDESIGNERNOTES $$NO\n"), -110);
    NameSets();
    EXPECT_EQ(Load(m_folder / "missing.stk"), 0);
    ASSERT_TRUE(WriteFileAtomically(m_folder / "junk.stk", "no stack-up here\n"));
    EXPECT_EQ(Load(m_folder / "junk.stk"), 0);
}

TEST_F(LoadStackupTest, NoFileNameStops)
{
    Run(Wrap("LOADSTACKUP\nGO\nEND\n"));
    EXPECT_EQ(LastMacroError(), kMacroSyntax);
    EXPECT_NE(LastMacroErrorMessage().find("LOADSTACKUP - File Name not specified"), std::string::npos)
        << LastMacroErrorMessage();
}

}  // namespace
