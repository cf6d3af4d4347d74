/*
 * Checks named properties, the lists that hold them, and their text forms: single P lines and the
 * $UserDefinedProperties section of a file. Names are turned into ids with StringId, and lists are
 * searched by id. For editing, UserRowsOf turns a list into rows of plain text and RebuildFromRows
 * makes a list from them again, while the format, parse, write and read functions carry the same
 * rows to text or disk and back. Each test starts from a reset session, because the design's
 * property list lives there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Session.h"
#include "model/UserProp.h"
#include "support/TempFolder.h"

namespace {

class PropsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSession(); }
};

TEST_F(PropsTest, FindTakesFirstAndRemoveOnlyThatOne)
{
    CPropertyList list;
    STRID name = StringId("Dup");
    // Adding does not look for an existing name, so both entries stay and their order decides
    // which one Find returns.
    list.AddProp(std::make_unique<CUserProp>(name, int32_t(1)));
    list.AddProp(std::make_unique<CUserProp>(name, int32_t(2)));
    EXPECT_EQ(list.Find(name)->GetInteger(), 1);
    list.Remove(name);
    ASSERT_NE(list.Find(name), nullptr);
    EXPECT_EQ(list.Find(name)->GetInteger(), 2);
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(PropsTest, FindWithCreateAppendsPropertyWithoutValue)
{
    CPropertyList list;
    CUserProp* p = list.Find(StringId("New"), true);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->HasValue());
    EXPECT_EQ(list.GetCount(), 1u);
    // The second call must find the empty property again and not append another.
    EXPECT_EQ(list.Find(StringId("New"), true), p);
    // A property without a value gives no text at all, so it leaves no half-written line.
    EXPECT_EQ(FormatPropertyLine(*p, true, true, false), "");
}

TEST_F(PropsTest, SettersGiveKinds)
{
    CPropertyList list;
    EXPECT_EQ(list.SetText(StringId("s"), "text")->GetKind(), UPK_STRING);
    EXPECT_EQ(list.SetInteger(StringId("i"), -3)->GetKind(), UPK_INTEGER);
    EXPECT_EQ(list.SetReal(StringId("d"), 1.5)->GetKind(), UPK_DOUBLE);
    // A non-zero number such as 7 reads back as true.
    EXPECT_EQ(list.SetBoolean(StringId("b"), 7)->GetKind(), UPK_BOOLEAN);
    // Even a null polygon list sets the kind, so the kind alone does not tell whether polygons are
    // present.
    EXPECT_EQ(list.SetPolygons(StringId("p"), nullptr)->GetKind(), UPK_POLYGONS);
    EXPECT_STREQ(StringPtr(list.Find(StringId("s"))->GetString()), "text");
    EXPECT_EQ(list.Find(StringId("i"))->GetInteger(), -3);
    EXPECT_TRUE(list.Find(StringId("b"))->GetBoolean());
}

TEST_F(PropsTest, IntegerConstructorsSignExtendOrNot)
{
    CUserProp a(StringId("a"), int32_t(-1));
    // The same 32 bits given as unsigned still read back as -1 through GetInteger.
    CUserProp b(StringId("b"), uint32_t(0xFFFFFFFF));
    EXPECT_EQ(a.GetInteger(), -1);
    EXPECT_EQ(b.GetInteger(), -1);
    CUserProp c(StringId("c"), UPK_BOOLEAN, 1);
    EXPECT_EQ(c.GetKind(), UPK_BOOLEAN);
}

TEST_F(PropsTest, ReservedNames)
{
    EXPECT_TRUE(IsReservedName("$$UID"));
    EXPECT_TRUE(IsReservedName("^hidden"));
    EXPECT_FALSE(IsReservedName("User"));
    // The cast picks the text overload; a null name has to be accepted and counts as not reserved.
    EXPECT_FALSE(IsReservedName(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(IsReservedName(StringId("$x")));
}

struct LineCase {
    // Indexes the props array below, whose null entry at 0 lets the kinds run from 1 to 4.
    int kind;
    // In the expected texts, keep adds the leading P with its type letter and the line end, name
    // adds the property's name, and quote puts both name and value in quotes.
    bool keep, name, quote;
    // Used in place of the name and written one higher, so 3 appears as 4 and 0 as 1; -1 leaves it
    // out.
    int code;
    const char* expected;
};

TEST_F(PropsTest, FormatPropertyLineTable)
{
    const STRID name = StringId("Width");
    CUserProp s(name, "abc");
    // Integers are written in hexadecimal, so 255 appears as ff.
    CUserProp i(name, int32_t(255));
    CUserProp d(name, 2.5);
    CUserProp b = CUserProp::MakeBoolean(name, 1);
    const CUserProp* props[] = {nullptr, &s, &i, &d, &b};
    const LineCase cases[] = {
        {1, true, true, false, -1, "P S Width abc\n"},
        {1, true, true, true, -1, "P S \"Width\" \"abc\"\n"},
        {1, true, false, false, 3, "P S 4 abc\n"},
        {1, true, false, false, -1, "P S abc\n"},
        {2, true, true, false, -1, "P I Width ff\n"},
        {2, true, false, false, 0, "P I 1 ff\n"},
        {3, true, true, false, -1, "P D Width 2.5\n"},
        {4, true, true, false, -1, "P B Width 1\n"},
        {4, false, false, false, -1, "1"},
        {1, false, true, false, -1, "Width abc"},
        {2, false, false, false, -1, "ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPropertyLine(*props[c.kind], c.keep, c.name, c.quote, c.code), c.expected) << c.expected;
}

TEST_F(PropsTest, QuotedValuesEscapeQuotes)
{
    CUserProp s(StringId("n"), "say \"hi\"");
    EXPECT_EQ(FormatPropertyLine(s, true, true, true), "P S \"n\" \"say \\\"hi\\\"\"\n");
}

TEST_F(PropsTest, FileTextRoundTrip)
{
    std::vector<tagUSERPROPROW> rows = {{"Customer", "ACME"}, {"Note", "a \"quoted\" word"}};
    std::string text = FormatUserPropertiesText(rows);
    // A reverse search from position 0 can match only at the very start, so this checks that the
    // text begins with the section line.
    EXPECT_EQ(text.rfind("$UserDefinedProperties\r\n", 0), 0u);
    EXPECT_NE(text.find("P S \"Customer\" \"ACME\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("$End\r\n"), std::string::npos);
    std::vector<tagUSERPROPROW> back;
    // Text ahead of the section line must be skipped.
    ParseUserPropertiesText("junk line\n" + text, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Customer");
    EXPECT_EQ(back[0].value, "ACME");
    EXPECT_EQ(back[1].value, "a \"quoted\" word");
}

TEST_F(PropsTest, FileTextRoundTripKeepsEveryCharacter)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero characters, where a plain literal would end at the first one.
    // The Escapes row holds a typed backslash and n, which must not come back as a real line
    // break.
    const std::vector<tagUSERPROPROW> rows = {
        {"Nul", "before\0after"s},
        {"Lead", "\0x"s},
        {"Lines", "one\r\ntwo\nthree\r"},
        {"Escapes", "back\\slash \\n \\0 \"q\" \\"},
        {"Empty", ""},
    };
    std::vector<tagUSERPROPROW> back;
    ParseUserPropertiesText(FormatUserPropertiesText(rows), back);
    ASSERT_EQ(back.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back[i].name, rows[i].name);
        EXPECT_EQ(back[i].value, rows[i].value) << rows[i].name;
    }
    // Files written before line ends were escaped still read as they did.
    ParseUserPropertiesText("$UserDefinedProperties\r\nP S \"A\" \"a\\\\b \\\"c\\\"\"\r\n$End\r\n", back);
    // The vector held five rows from the parse before, so a count of 1 also shows that parsing
    // replaces its contents.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value, "a\\b \"c\"");
}

TEST_F(PropsTest, ParseAcceptsAllLineEndsAndStopsAtEnd)
{
    std::vector<tagUSERPROPROW> rows;
    // A lone carriage return ends a line here. The value of B has no quotes and runs to the end of
    // its line, and the property after $End must be ignored.
    ParseUserPropertiesText("$UserDefinedProperties\rP S \"A\" \"1\"\rP S \"B\" plain text\r$End\rP S \"C\" \"3\"\r",
                            rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, "B");
    EXPECT_EQ(rows[1].value, "plain text");
}

TEST_F(PropsTest, FileWithoutSectionGivesNoRows)
{
    // The row is there beforehand to show that the output is emptied even when no section is
    // found.
    std::vector<tagUSERPROPROW> rows = {{"x", "y"}};
    ParseUserPropertiesText("P S \"A\" \"1\"\n", rows);
    EXPECT_TRUE(rows.empty());
}

TEST_F(PropsTest, WriteAndReadFile)
{
    pxtest::TempFolder folder("props");
    const std::string path = folder / "props.txt";
    std::vector<tagUSERPROPROW> rows = {{"One", "1"}};
    std::string err;
    ASSERT_TRUE(WriteUserPropertiesFile(path, rows, &err)) << err;
    std::vector<tagUSERPROPROW> back;
    ASSERT_TRUE(ReadUserPropertiesFile(path, back, &err));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "One");
    EXPECT_FALSE(ReadUserPropertiesFile("/nonexistent/dir/file.txt", back, &err));
    EXPECT_EQ(err, "Can't open /nonexistent/dir/file.txt");
    // Writing must fail when the folder does not exist, not create it.
    EXPECT_FALSE(WriteUserPropertiesFile("/nonexistent/dir/file.txt", rows, &err));
}

TEST_F(PropsTest, RowsRebuildKeepsReservedAndMakesStrings)
{
    CPropertyList old;
    old.SetInteger(StringId("$$Reserved"), 9);
    old.SetInteger(StringId("Count"), 4);
    bool reserved = false;
    // Reserved properties are kept out of the rows and only reported through the flag, so an
    // editor working on rows cannot lose them unnoticed.
    auto rows = UserRowsOf(&old, &reserved);
    EXPECT_TRUE(reserved);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Count");
    EXPECT_EQ(rows[0].value, "4");
    // The rebuilt list belongs to the caller, so it goes into a unique_ptr at once.
    std::unique_ptr<CPropertyList> rebuilt(RebuildFromRows(&old, rows));
    ASSERT_EQ(rebuilt->GetCount(), 2u);
    // Reserved entries are taken from the old list with their kind, while Count comes from a text
    // row and so changes from integer to string.
    EXPECT_EQ(rebuilt->Find(StringId("$$Reserved"))->GetKind(), UPK_INTEGER);
    EXPECT_EQ(rebuilt->Find(StringId("Count"))->GetKind(), UPK_STRING);
}

TEST_F(PropsTest, NewNamesAndDuplicates)
{
    std::vector<tagUSERPROPROW> rows;
    // The next free name is worked out from the rows already present, so each row has to be added
    // before asking again.
    rows.push_back({NextNewName(rows), ""});
    rows.push_back({NextNewName(rows), ""});
    EXPECT_EQ(rows[0].name, "NewName1");
    EXPECT_EQ(rows[1].name, "NewName2");
    // An empty result means that no name occurs twice.
    EXPECT_EQ(FindDuplicateName(rows), "");
    rows.push_back({"NewName1", "x"});
    EXPECT_EQ(FindDuplicateName(rows), "NewName1");
}

TEST_F(PropsTest, DesignListIsResetWithSession)
{
    // The list is handed over here and not deleted by the test; the session reset below disposes
    // of it.
    SetDesignPropertyList(new CPropertyList);
    GetDesignPropertyList()->SetText(StringId("a"), "b");
    ResetSession();
    EXPECT_EQ(GetDesignPropertyList(), nullptr);
}

}  // namespace
