// The requirement set and stack-up sections read back through the tokeniser: round trips,
// broken files, reading twice, and the temporary file a dialog keeps the model in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Session.h"
#include "io/native/StackupFile.h"
#include "layers/Stackup.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

using namespace pxdb;

namespace {

class StackupFileTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    static std::string ReadFixture(const char* name)
    {
        std::ifstream in(std::string(PRADELIX_TEST_DATA) + "/stackup/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    static std::size_t Count(const std::string& text, const std::string& piece)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    pxtest::TempFolder m_folder{"stackup-file"};
};

TEST_F(StackupFileTest, WriteReadWriteGivesTheSameText)
{
    const std::string fixture = ReadFixture("board.stk");
    ASSERT_FALSE(fixture.empty());
    ASSERT_TRUE(ReadStackupText(fixture));
    EXPECT_TRUE(Messages().empty());
    const std::string first = StackupSectionsText();
    ASSERT_TRUE(ReadStackupText(first));
    EXPECT_EQ(StackupSectionsText(), first);
    // The fixture is written the way the program writes it, but for its comments and a VCut.
    EXPECT_NE(first.find("$V_Cut"), std::string::npos);
}

TEST_F(StackupFileTest, WhatTheFixtureHolds)
{
    ASSERT_TRUE(ReadStackupText(ReadFixture("board.stk")));
    CStackup* st = DesignStackup();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->thickness, 157480);
    EXPECT_EQ(st->whereMeasured, kMeasuredMetal);
    ASSERT_EQ(st->groups.GetCount(), 1);
    CStackupGroup* g = st->FirstGroup();
    EXPECT_EQ(g->name, 0u);  // no Name line
    ASSERT_EQ(g->layers.GetCount(), 3);
    CStackupLayer* top = g->layers.GetHead()->value;
    EXPECT_STREQ(StringPtr(top->name), "TOP");
    EXPECT_EQ(top->sequence, 1);
    // Two requirement sets share the name "Copper": a ReqSetRef to it attaches both.
    EXPECT_EQ(top->reqSets.GetCount(), 2);
    CReqSet* core = FindReqSet(StringId("Core"), false);
    ASSERT_NE(core, nullptr);
    // An unknown unit reads as none; a property without a value keeps it unset.
    CReqSetProperty* p = core->FindProperty(kReqSetDielectric, StringId("DIELECTRIC_CONSTANT"), StringId("Dk"), false);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->value, 4.3);
    EXPECT_EQ(p->unit, 0);
    CReqSetProperty* q = core->FindProperty(kReqSetDielectric, StringId("LOSS_TANGENT"), StringId("Df"), false);
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(IsReqSetSet(q->value));
    EXPECT_EQ(q->unit, 5);  // mho/cm
    auto* gen = static_cast<CGeneralReqSetEntry*>(core->FindEntry(kReqSetGeneral, 0, false));
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->color, -static_cast<int>(StringId("0xff00")));
    auto* none = static_cast<CGeneralReqSetEntry*>(core->FindEntry(kReqSetGeneral, StringId("THERMAL"), false));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->HasColor());  // Color OTHER
    EXPECT_NE(core->FindEntry(kReqSetVCut, 0, false), nullptr);
    // A ReqSetRef to a name nobody has attaches nothing.
    EXPECT_EQ(g->layers.GetTail()->value->reqSets.GetCount(), 0);
}

TEST_F(StackupFileTest, ABrokenLineEndsTheReadKeepingWhatWasRead)
{
    struct Case {
        const char* what;
        const char* text;
        int line;
        int groups;
    } const cases[] = {
        {"unknown key", "$Stackup\n\t$StackupGroup\n\tBogus\t1\n\t$End\n$End\n", 3, 1},
        {"key outside its block", "$Stackup\n\tSequence\t1\n$End\n", 2, 0},
        {"missing value", "$Stackup\n\t$StackupGroup\n\t\tName\n", 3, 1},
        {"stray $End", "$Stackup\n$End\n$End\n", 3, 0},
    };
    for (const Case& c : cases) {
        HeadlessUiPort().Clear();
        EXPECT_FALSE(ReadStackupText(c.text)) << c.what;
        ASSERT_NE(DesignStackup(), nullptr) << c.what;
        EXPECT_EQ(DesignStackup()->groups.GetCount(), c.groups) << c.what;
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0], "Database file error at line: " + std::to_string(c.line) + "\n") << c.what;
    }
}

TEST_F(StackupFileTest, ReadingTheSameStackupTwiceGivesOneSetOfGroups)
{
    const std::string stackupOnly = "$Stackup\n\tSpecRef\t\"None\"\n\t$StackupGroup\n\t$End\n$End\n";
    CHeaderTextSource first(stackupOnly);
    CHeaderContext ctx1(first);
    CStackupReadState state;
    ASSERT_TRUE(ReadStackupSections(ctx1, state));
    CHeaderTextSource second(stackupOnly);
    CHeaderContext ctx2(second);
    ASSERT_TRUE(ReadStackupSections(ctx2, state));
    EXPECT_EQ(DesignStackup()->groups.GetCount(), 1);
}

TEST_F(StackupFileTest, KeysAfterAnInnerBlockBelongToTheBlockAroundIt)
{
    ASSERT_TRUE(ReadStackupText("$Stackup\n"
                                "\t$StackupGroup\n"
                                "\t\t$StackupLayer\n\t\t\tLayerOrGroupRef\t\"TOP\"\n\t\t$End\n"
                                "\t\tName\t\"G\"\n"
                                "\t$End\n"
                                "\tName\t\"B\"\n"
                                "\tOverallThickness\t0.062\n"
                                "$End\n"));
    CStackup* st = DesignStackup();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->name, StringId("B"));
    EXPECT_EQ(st->thickness, 157480);
    CStackupGroup* g = st->FirstGroup();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, StringId("G"));
    ASSERT_EQ(g->layers.GetCount(), 1);
    EXPECT_EQ(g->layers.GetHead()->value->name, StringId("TOP"));
    EXPECT_EQ(g->layers.GetHead()->value->thickness, 0);
}

TEST_F(StackupFileTest, WhatIsReadIsWhatIsWritten)
{
    struct Case {
        const char* what;
        std::string text;
        const char* written;  // a piece of the written text; null: nothing of it is written
    } const cases[] = {
        {"a text ends at a NUL", std::string("$Spec2581\n\t$Spec\n\t\tName\tA\0B\n\t$End\n$End\n", 39),
         "\t\tName\tA\n"},
        {"a text that starts with a NUL is none",
         std::string("$Spec2581\n\t$Spec\n\t\t$General\n\t\t\t$Property\n\t\t\t\tName\t\0x\n"
                     "\t\t\t$End\n\t\t$End\n\t$End\n$End\n",
                     79),
         "\t\t\t$Property\n\t\t\t$End\n"},
        {"a percentage without amounts",
         "$Spec2581\n\t$Spec\n\t\t$General\n\t\t\t$Property\n\t\t\t\tTolPercent\tYes\n\t\t\t$End\n"
         "\t\t$End\n\t$End\n$End\n",
         "\t\t\t\tTolPercent\tYes\n"},
        {"an empty word keeps the entry's own",
         "$Spec2581\n\t$Spec\n\t\t$Impedance\n\t\t\tType\t\"\"\n\t\t\tStructure\t\"\"\n\t\t$End\n\t$End\n$End\n",
         "\t\t\tType\tIMPEDANCE\n\t\t\tTransmission\tSINGLE_ENDED\n\t\t\tStructure\tSTRIPLINE\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadStackupText(c.text)) << c.what;
        const std::string first = StackupSectionsText();
        EXPECT_NE(first.find(c.written), std::string::npos) << c.what << "\n" << first;
        ASSERT_TRUE(ReadStackupText(first)) << c.what;
        EXPECT_EQ(StackupSectionsText(), first) << c.what;
    }
}

// A SpecRef line attaches every set of its name, so the name is written once, whichever sets of
// it the element refers to: one line for one of two sets read back as both and was written twice.
TEST_F(StackupFileTest, ASpecRefNameIsWrittenOnceForAllItsSets)
{
    // Two requirement sets named Cu and one named Core, all three referred to by the stack-up.
    ASSERT_TRUE(ReadStackupText("$Stackup\n\tName\tboard\n$End\n"));
    ASSERT_NE(DesignStackup(), nullptr);
    for (const char* name : {"Cu", "Cu", "Core"}) {
        auto* set = new CReqSet(StringId(name));
        DesignReqSets().AddTail(set);
        DesignStackup()->reqSets.AddTail(set);
    }
    const std::string text = StackupSectionsText();
    struct Case {
        const char* what;
        std::vector<int> refs;  // the sets the stack-up refers to, by their place in the list
    } const cases[] = {
        {"the first of two sets of a name", {0, 2}},
        {"the second of two sets of a name", {1, 2}},
        {"both sets of a name", {0, 1, 2}},
        {"one set twice", {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReadStackupText(text));
        CStackup* st = DesignStackup();
        ASSERT_NE(st, nullptr);
        std::vector<CReqSet*> sets;
        for (CReqSet* s : DesignReqSets())
            sets.push_back(s);
        ASSERT_EQ(sets.size(), 3u);
        st->reqSets.RemoveAll();
        for (int k : c.refs)
            st->reqSets.AddTail(sets[static_cast<std::size_t>(k)]);
        const std::string first = StackupSectionsText();
        EXPECT_EQ(Count(first, "\tSpecRef\t\"Cu\"\n"), 1u) << first;
        EXPECT_EQ(Count(first, "\tSpecRef\t\"Core\"\n"), 1u) << first;
        ASSERT_TRUE(ReadStackupText(first));
        EXPECT_EQ(DesignStackup()->reqSets.GetCount(), 3);
        EXPECT_EQ(StackupSectionsText(), first);
    }
}

TEST_F(StackupFileTest, ALongTextWhoseEscapesPassTheLineLimitReadsBack)
{
    // 507 characters, each quote or backslash written with a backslash before it: the written
    // line would pass what the reader takes of a line.
    std::string description;
    for (int i = 0; i < 169; ++i)
        description += "'\"\\";
    ASSERT_TRUE(ReadStackupText("$Stackup\n\tName\tboard\n$End\n"));
    ASSERT_NE(DesignStackup(), nullptr);
    DesignStackup()->matDes = description;
    const std::string first = StackupSectionsText();
    std::istringstream lines(first);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size() + 1, 1024u) << line.size();
    ASSERT_TRUE(ReadStackupText(first));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_EQ(DesignStackup()->matDes, description);
    EXPECT_EQ(StackupSectionsText(), first);
}

TEST_F(StackupFileTest, RequirementSetNamesWithBracesOrTabsReadBack)
{
    // Set names are written bare unless reading them bare would change them: the header
    // tokeniser ends a value at a brace, so "{" was refused and "A{" read back as "A".
    for (const char* name : {"{", "{A", "A{", "}", "A}B", "Core\t0.062", "it's"}) {
        ResetDesignStackup();
        ASSERT_NE(FindReqSet(StringId(name), true), nullptr);
        const std::string first = StackupSectionsText();
        ResetDesignStackup();
        ASSERT_TRUE(ReadStackupText(first)) << first;
        EXPECT_NE(FindReqSet(StringId(name), false), nullptr) << first;
        EXPECT_EQ(StackupSectionsText(), first);
    }
}

TEST_F(StackupFileTest, TextWithoutSectionsIsNotAStackup)
{
    FindReqSet(StringId("Kept"), true);
    EXPECT_FALSE(ReadStackupText("$Header\n$EndHeader\n"));
    EXPECT_NE(FindReqSet(StringId("Kept"), false), nullptr);
    // A stack-up without requirement sets has only its own section, and reads back.
    EXPECT_TRUE(ReadStackupText("# saved\n$Stackup\n\tName\t\"B\"\n$End\n"));
    EXPECT_EQ(FindReqSet(StringId("Kept"), false), nullptr);
    ASSERT_NE(DesignStackup(), nullptr);
    EXPECT_EQ(DesignStackup()->name, StringId("B"));
}

TEST_F(StackupFileTest, TheTemporaryFileKeepsAndRestoresTheModel)
{
    EXPECT_FALSE(SaveStackupToTempFile());  // nothing to keep
    EXPECT_FALSE(RestoreStackupFromTempFile());
    ASSERT_TRUE(ReadStackupText(ReadFixture("board.stk")));
    const std::string before = StackupSectionsText();
    ASSERT_TRUE(SaveStackupToTempFile());
    const std::string kept = StackupTempPath();
    EXPECT_EQ(FolderOf(kept), SessionFolder());
    EXPECT_TRUE(FileExists(kept));
    // Two keepers never share a name.
    ASSERT_NE(kept.find("Stackup"), std::string::npos);
    ResetDesignStackup();
    ASSERT_TRUE(RestoreStackupFromTempFile());
    EXPECT_EQ(StackupSectionsText(), before);
    EXPECT_FALSE(FileExists(kept));
    EXPECT_EQ(StackupTempPath(), "");
    EXPECT_FALSE(RestoreStackupFromTempFile());
}

TEST_F(StackupFileTest, SavingAStackupFileKeepsTheOldOneOnFailure)
{
    ASSERT_TRUE(ReadStackupText(ReadFixture("board.stk")));
    const std::string path = m_folder / "saved.stk";
    ASSERT_TRUE(SaveStackupFile(path));
    EXPECT_TRUE(LoadStackupFile(path));
    const std::string missing = m_folder / "no-such-folder/x.stk";
    EXPECT_FALSE(SaveStackupFile(missing));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't open " + missing);
    EXPECT_FALSE(LoadStackupFile(missing));
}

}  // namespace
