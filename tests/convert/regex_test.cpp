// The converter's expressions: every case in one table (expression, text, whether it matches,
// the text of group 1 or of the whole match, or the compile message).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrRegex.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

struct Case {
    const char* expr;
    const char* text;
    bool matches;
    const char* capture;  // group 1 when the expression has one, else the whole match
    const char* error;  // compile message, or null
};

const Case kCases[] = {
    {"([0-9]+)", "D12 0.5", true, "12", nullptr},
    {"a{2,3}", "aa", true, "aa", nullptr},
    {"a{2,3}", "aaa", true, "aaa", nullptr},
    {"a{2,3}", "aaaa", true, "aaa", nullptr},
    {"a{2,3}", "a", false, nullptr, nullptr},
    {"a{0}", "bbb", true, "", nullptr},
    {"ba{0}", "baaac", true, "baaa", nullptr},
    {"x^y", "x^y", true, "x^y", nullptr},
    {"^y", "xy", false, nullptr, nullptr},
    {"^y", "yx", true, "y", nullptr},
    {"[]a]+", "x]a]", true, "]a]", nullptr},
    {"[a-]+", "b-a-", true, "-a-", nullptr},
    {"[[:digit:]x]+", "ab7x7", true, "7x7", nullptr},
    {"\\d\\d", "a1b23", true, "23", nullptr},
    {"\\W", "ab c", true, " ", nullptr},
    {"\\t", "a\tt", true, "t", nullptr},
    {"\\.", "a.b", true, ".", nullptr},
    {"<ab>", "x ab y", true, "ab", nullptr},
    {"<ab>", "xab", false, nullptr, nullptr},
    {"(ab){2}c", "ababc", true, "ab", nullptr},
    {"(ab){2}c", "abc", false, nullptr, nullptr},
    {"(a|b)+c", "xababc", true, "b", nullptr},
    {"colou?r", "the color", true, "color", nullptr},
    {"a.c", "abc", true, "abc", nullptr},
    {"end$", "the end", true, "end", nullptr},
    {"end$", "ends", false, nullptr, nullptr},
    {"[^0-9 ]+", "12 ab3", true, "ab", nullptr},
    {"a{,2}b", "aaab", true, "aab", nullptr},
    {"a{1,}b", "xaab", true, "aab", nullptr},
    {"[\\d.]+", "x1.5y", true, "1.5", nullptr},
    // A trailing backslash stands for one character of any kind.
    {"ab\\", "abz", true, "abz", nullptr},
    {"ab\\", "ab", false, nullptr, nullptr},
    {"[z-a]", "", false, nullptr, "invalid [] range"},
    {"a**", "", false, nullptr, "nested *?+"},
    {"*a", "", false, nullptr, "?+* follows nothing"},
    {"(a", "", false, nullptr, "unmatched ()"},
    {"a)", "", false, nullptr, "unmatched ()"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "", false, nullptr, "too many ()"},
    {"$*", "", false, nullptr, "*+ operand could be empty"},
    {"[abc", "", false, nullptr, "unmatched []"},
    {"a{2", "", false, nullptr, "unmatched {}"},
    {"a{2x}", "", false, nullptr, "unmatched {}"},
    {"[\\k]", "", false, nullptr, "unexpected escape in range"},
    {"[[.a.]]", "", false, nullptr, "collating symbols are not implemented"},
    {"[[=a=]]", "", false, nullptr, "equivalence class expressions are not implemented"},
};

class RegexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_log = m_folder / "acr.log";
        // The log opens with a load; none of the description matters here.
        std::ofstream(m_folder / "empty.acr") << "# nothing\n";
        AcrLoadConverter(m_folder / "empty.acr", m_log, 1, 0);
    }
    void TearDown() override { AcrShutdown(); }
    std::string Log()
    {
        AcrShutdown();
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    pxtest::TempFolder m_folder{"acr-regex"};
    std::string m_log;
};

TEST_F(RegexTest, TableOfCases)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expr);
        std::unique_ptr<CAcrRegex> re = CAcrRegex::Compile(c.expr);
        if (c.error) {
            EXPECT_EQ(re, nullptr);
            continue;
        }
        ASSERT_NE(re, nullptr);
        const std::string text = c.text;
        EXPECT_EQ(re->Exec(text), c.matches) << c.text;
        if (c.matches) {
            const int g = re->Groups() > 0 ? 1 : 0;
            ASSERT_GE(re->Start(g), 0);
            EXPECT_EQ(text.substr(re->Start(g), re->End(g) - re->Start(g)), c.capture);
        }
    }
    const std::string log = Log();
    for (const Case& c : kCases) {
        if (c.error) {
            EXPECT_NE(log.find(std::string("ERROR -> ") + c.error + "\n"), std::string::npos) << c.error;
        }
    }
}

// A match that would take exponential work runs into the step budget: no match, one error line.
TEST_F(RegexTest, StepBudgetEndsACostlyMatch)
{
    std::unique_ptr<CAcrRegex> re = CAcrRegex::Compile("(a|a)+(a|a)+(a|a)+b");
    ASSERT_NE(re, nullptr);
    EXPECT_FALSE(re->Exec(std::string(40, 'a')));
    EXPECT_TRUE(re->LastOverBudget());
    EXPECT_LE(re->LastSteps(), CAcrRegex::kStepBudget + 1);
    EXPECT_TRUE(re->Exec("aaab"));
    EXPECT_FALSE(re->LastOverBudget());
    const std::string log = Log();
    const size_t first = log.find("ERROR -> ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("ERROR -> ", first + 1), std::string::npos);
}

// Long repetitions of a group and deep nesting end without exhausting the stack.
TEST_F(RegexTest, LongInputsStayBounded)
{
    std::unique_ptr<CAcrRegex> re = CAcrRegex::Compile("(ab)*c");
    ASSERT_NE(re, nullptr);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "ab";
    EXPECT_FALSE(re->Exec(text));  // depth limit: taken as no match
    EXPECT_TRUE(re->Exec("ababc"));
    std::string nested(2000, '(');
    EXPECT_EQ(CAcrRegex::Compile(nested + "a" + std::string(2000, ')')), nullptr);  // too many ()
}

}  // namespace
