// The header tokeniser on the requirement set and stack-up keys: nesting, continuations,
// comments, values and the lines it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/native/HeaderToken.h"
#include "layers/StackupSections.h"

namespace {

// Every token of a text as "code=value" (value only for keys that carry one), with the line
// of the last one.
std::vector<std::string> HeaderTokens(const std::string& text, int awaitDepth = 0, int* lastLine = nullptr)
{
    CHeaderTextSource src(text);
    CHeaderContext ctx(src);
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
        std::string value = "-";
        int code = ReadHeaderToken(ctx, value, awaitDepth);
        out.push_back(std::to_string(code) + (value == "-" ? "" : "=" + value));
        if (code == kTokenEndOfFile || code == kTokenInvalid || code == kTokenEndHeader)
            break;
    }
    if (lastLine)
        *lastLine = ctx.line;
    return out;
}

using V = std::vector<std::string>;

TEST(HeaderTokenTest, Cases)
{
    struct Case {
        const char* what;
        const char* text;
        V tokens;
    } const cases[] = {
        {"blocks nest and their end comes back at the awaited depth",
         "$Spec2581\n\t$Spec\n\t\tName\tCore\n\t$End\n$End\n",
         {"1100", "1105", "1110=Core", "-4", "-1"}},
        {"keys ignore case, the block word may follow blanks",
         "$ stackup\n\tNAME \"B\"  \n$end\n",
         {"1400", "1430=\"B\"", "-4", "-1"}},
        {"a comment outside quotes is cut, inside quotes it stays",
         "$Stackup # the board\n\tComment\t\"a # b\" # gone\n\tMatDes\tx#y\n$End\n",
         {"1400", "1470=\"a # b\"", "1480=x", "-4", "-1"}},
        {"an escaped quote does not open a quoted part",
         "$Stackup\n\tComment\t\\\"a # b\n$End\n",
         {"1400", "1470=\\\"a", "-4", "-1"}},
        {"a quote never closed keeps the comment mark",
         "$Stackup\n\tComment\t\"a # b\n$End\n",
         {"1400", "1470=\"a # b", "-4", "-1"}},
        {"a continuation joins the next line",
         "$Stackup\n\tComment\tone \\\ntwo\n$End\n",
         {"1400", "1470=one two", "-4", "-1"}},
        {"a value ends before a brace and loses its trailing blanks",
         "$Stackup\n\tName\tab {c}\n$End\n",
         {"1400", "1430=ab", "-4", "-1"}},
        {"$End must stand alone", "$Stackup\n$End now\n", {"1400", "-2"}},
        {"$End at the top level", "$End\n", {"-2"}},
        {"$EndHeader", "$EndHeader\n", {"-3"}},
        {"a key outside its block", "$Stackup\n\tSequence\t3\n", {"1400", "-2"}},
        {"a key at the top level", "Name\tX\n", {"-2"}},
        {"a missing value empties the value", "$Stackup\n\tName\t  \n", {"1400", "-2="}},
        {"a block key without $", "Stackup\n", {"-2"}},
        {"a value key written as a block", "$Stackup\n\t$Name\tX\n", {"1400", "-2"}},
        {"a key longer than 39 characters", "$StackupStackupStackupStackupStackupStack\n", {"-2"}},
        {"V_Cut and VCut are one block",
         "$Spec2581\n$Spec\n$VCut\n$End\n$V_Cut\n$End\n$End\n$End\n",
         {"1100", "1105", "1210", "1210", "-4", "-1"}},
        {"carriage returns and blank lines",
         "\r\n$Stackup\r\n\r\n\tName\tB\r\n$End\r\n",
         {"1400", "1430=B", "-4", "-1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeaderTokens(c.text), c.tokens) << c.what;
}

TEST(HeaderTokenTest, WholeHeaderReadingNeverAwaitsADepth)
{
    EXPECT_EQ(HeaderTokens("$Stackup\n$End\n$Stackup\n$End\n", -1), (V{"1400", "1400", "-1"}));
}

TEST(HeaderTokenTest, BlocksNestAtMostEightDeep)
{
    // Stack-up, group and layer are three deep; the tokeniser itself refuses a ninth block
    // whatever the key table allows, so a crafted nest cannot run past its stack.
    std::string text = "$Spec2581\n$Spec\n$General\n$Property\n";
    EXPECT_EQ(HeaderTokens(text).size(), 5u);
    CHeaderTextSource src("$Stackup\n");
    CHeaderContext ctx(src);
    ctx.depth = kHeaderMaxDepth;
    for (int& code : ctx.stack)
        code = kHeaderTopLevel;
    std::string value;
    EXPECT_EQ(ReadHeaderToken(ctx, value, 0), kTokenInvalid);
    EXPECT_EQ(ctx.depth, kHeaderMaxDepth);
}

TEST(HeaderTokenTest, LinesAreCounted)
{
    int line = 0;
    HeaderTokens("$Stackup\n\\\n\tName\tB\n\n# note\n$End\n", 0, &line);
    EXPECT_EQ(line, 6);
    // A line longer than the buffer comes in pieces: the rest is a line of its own.
    std::string longLine = "$Stackup\n\tComment\t" + std::string(1100, 'x') + "\n$End\n";
    V t = HeaderTokens(longLine);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[1].size(), std::string("1470=").size() + 1023 - std::string("\tComment\t").size());
    EXPECT_EQ(t[2], "-2");  // the rest of the line is no key
}

TEST(HeaderTokenTest, KeyAndValueLengths)
{
    EXPECT_EQ(GetKeyLength("Name\tX", " \t"), 4);
    EXPECT_EQ(GetKeyLength("Name{X}", " \t"), 4);
    EXPECT_EQ(GetKeyLength("a b \t}", ""), 3);
    EXPECT_EQ(GetKeyLength("", ""), 0);
    EXPECT_EQ(SkipSpaces(" \t x "), "x ");
}

}  // namespace
