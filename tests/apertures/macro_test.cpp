// Aperture macro statements, expressions, evaluation and text output.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "apertures/ApMacro.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"

namespace {

// Parses one token and evaluates it. The variables are both input and output: $n is vars[n-1], and
// a token such as $3=... stores its result there.
double Eval(const char* token, double* vars)
{
    tagAPEXPR e;
    EXPECT_TRUE(ParseExpression(token, e)) << token;
    return EvaluateExpression(e, vars);
}

class MacroTest : public ApListTest {};

TEST_F(MacroTest, ExpressionsReadOneOperator)
{
    double v[kMacroVarCount] = {};
    v[0] = 2;
    v[1] = 3;
    EXPECT_DOUBLE_EQ(Eval("$1+$2", v), 5);
    // X multiplies: 2 x 2 = 4. The value is returned and also stored in v[2], so later lines see
    // the change.
    EXPECT_DOUBLE_EQ(Eval("$3=$1X2", v), 4);
    EXPECT_DOUBLE_EQ(v[2], 4);
    EXPECT_DOUBLE_EQ(Eval("2>1", v), 1);
    EXPECT_DOUBLE_EQ(Eval("1>2", v), 0);
    // One operator is read and the rest is left: 10-3 = 7, where a full evaluation would give 5.
    // RewriteMacroBody exists for longer expressions and splits them into statements of this form.
    EXPECT_DOUBLE_EQ(Eval("10-3-2", v), 7);
    // The minus belongs to the exponent and must not be taken for the operator.
    EXPECT_DOUBLE_EQ(Eval("1E-3", v), 0.001);
    // The first minus is a sign and the second is the operator: -5 - 3 = -8.
    EXPECT_DOUBLE_EQ(Eval("-5-3", v), -8);
    EXPECT_DOUBLE_EQ(Eval("0-$2", v), -3);
    EXPECT_DOUBLE_EQ(Eval("$2/2", v), 1.5);
    EXPECT_DOUBLE_EQ(Eval("1.08239X$1", v), 2.16478);
    // A minus straight after an operator is the sign of the second operand: 3 x -0.5 = -1.5.
    EXPECT_DOUBLE_EQ(Eval("$4 = $2X-0.5", v), -1.5);  // blanks carry no meaning
    EXPECT_DOUBLE_EQ(v[3], -1.5);
    EXPECT_DOUBLE_EQ(Eval("", v), 0);
    EXPECT_DOUBLE_EQ(Eval("-$2", v), -3);  // a negated variable
}

TEST_F(MacroTest, MalformedExpressionsAreRefusedWithALogLine)
{
    // Variables run from $1 to $30, so 0 and 31 are refused on both sides of an assignment. The
    // other tokens lack an operand or a target, or hold text that is neither a number nor a
    // variable.
    const char* bad[] = {"$0", "$31", "$31=1", "$0=1", "abc", "$1+", "$x", "=5", "$1junk"};
    for (const char* t : bad) {
        // Resets the log for each token, so that every refusal has to write a line of its own.
        ResetLogList();
        tagAPEXPR e;
        EXPECT_FALSE(ParseExpression(t, e)) << t;
        EXPECT_TRUE(LoggedContaining("refused")) << t;
    }
    // 300 ones make about 1.1E299, which a double still holds, so overflow is not the reason for
    // this refusal.
    std::string longToken(300, '1');
    tagAPEXPR e;
    EXPECT_FALSE(ParseExpression(longToken, e));
    // a statement with a refused parameter gives no record
    tagAPMACRO m;
    EXPECT_EQ(m.AddPrimitive("1,1,$40,0,0"), nullptr);
    EXPECT_TRUE(m.prims.empty());
}

TEST_F(MacroTest, ExpressionText)
{
    tagAPEXPR e;
    ASSERT_TRUE(ParseExpression("3.5", e));
    EXPECT_EQ(ExpressionToText(e, false), "3.5");
    ASSERT_TRUE(ParseExpression("$2/2", e));
    EXPECT_EQ(ExpressionToText(e, true), "$2/50.8");
    ASSERT_TRUE(ParseExpression("$3=$1X2", e));
    EXPECT_EQ(ExpressionToText(e, false), "$3=$1X2");
    ASSERT_TRUE(ParseExpression("0.10000", e));
    // The text is made from the value and not kept from the token, so trailing zeros go.
    EXPECT_EQ(ExpressionToText(e, false), "0.1");
}

TEST_F(MacroTest, OutlinesAreClosed)
{
    tagAPMACRO m;
    // The count of 3 means four points, and the last one, (0,1), differs from the first. A copy of
    // the first point is added and the count raised to 4, which makes 3 + 2 x 5 = 13 parameters.
    tagAPPRIM* r = m.AddPrimitive("4,1,3,0,0,1,0,1,1,0,1,0");
    ASSERT_NE(r, nullptr);
    // count 4 after closing: exposure, count, 5 points, rotation
    EXPECT_EQ(r->params.size(), 3u + 10u);
    double vars[kMacroVarCount] = {};
    EXPECT_DOUBLE_EQ(EvaluateExpression(r->params[1], vars), 4);
    // Parameters 2 and 3 hold the first point and 10 and 11 the fifth, so equal x values here show
    // the closing point.
    EXPECT_TRUE(r->params[10].SameAs(r->params[2]));

    // The count claims six points but three are given. The count follows the points present: three
    // plus the closing one make four, so it becomes 3 and the record has 3 + 2 x 4 = 11
    // parameters.
    r = m.AddPrimitive("4,1,5,0,0,1,0,1,1,0");
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(EvaluateExpression(r->params[1], vars), 3);
    EXPECT_EQ(r->params.size(), 3u + 8u);

    // An outline's count must be a constant, because the points are counted and closed while the
    // statement is read, when no variable has a value.
    EXPECT_EQ(m.AddPrimitive("4,1,$1,0,0,1,1,0,0,0"), nullptr);
}

TEST_F(MacroTest, StatementTokenRules)
{
    tagAPMACRO m;
    EXPECT_NE(m.AddPrimitive("1,1,0.1,0,0"), nullptr);
    EXPECT_EQ(m.AddPrimitive("1,1,0.1,0"), nullptr);  // too few
    EXPECT_EQ(m.AddPrimitive("7,0,0,1,0.5,0.1"), nullptr);  // thermal needs exactly 7 tokens
    EXPECT_NE(m.AddPrimitive("7,0,0,1,0.5,0.1,0"), nullptr);
    EXPECT_NE(m.AddPrimitive("2,1,0.01,0,0,1,0,0"), nullptr);
    EXPECT_EQ(m.prims.back().code, AMP_LINE);  // code 2 is read as 20
    EXPECT_NE(m.AddPrimitive("1,,1,0.1,,0,0"), nullptr);  // empty fields are skipped
    EXPECT_EQ(m.AddPrimitive("9,1,2,3"), nullptr);  // unknown code
    EXPECT_EQ(m.AddPrimitive("127 0,1"), nullptr);  // the variable statement's own code is no primitive
    // The C library's number parsing takes nan and inf as numbers, so they need a refusal of their
    // own.
    EXPECT_EQ(m.AddPrimitive("1,1,nan,0,0"), nullptr);  // no number
    EXPECT_EQ(m.AddPrimitive("$1=$2+inf"), nullptr);
    // A trailing asterisk, the end mark of a statement, is accepted.
    tagAPPRIM* v = m.AddPrimitive("$4=$1X$5*");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->code, AMP_VARIABLE);
    // Everything after the 0 is kept as one text, the leading blank included; commas do not split
    // a comment.
    tagAPPRIM* c = m.AddPrimitive("0 Round-cornered rectangle, with commas");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->comment, " Round-cornered rectangle, with commas");
    // A comment cut at its longest length loses the blanks the cut leaves at its end.
    const std::string longComment = "0" + std::string(kMacroCommentMax - 1, 'a') + "  bc";
    // The text holds kMacroCommentMax - 1 letters, two blanks and "bc". The cut removes the "bc",
    // and a blank left at the end goes too, so just the letters remain.
    tagAPPRIM* cut = m.AddPrimitive(longComment);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->comment, std::string(kMacroCommentMax - 1, 'a'));
}

TEST_F(MacroTest, IntrinsicDropsZeroCircles)
{
    tagAPMACRO m;
    m.AddPrimitive("1,1,0,0,0");
    CGraphic g;
    EXPECT_TRUE(m.Evaluate(g, nullptr, false));
    EXPECT_EQ(g.GetCount(), 1);
    // The same macro is evaluated into the same graphic. With the flag set the circle of diameter
    // 0 is dropped, the result turns false, and the count of 0 shows that the earlier item was
    // cleared first.
    m.flags |= tagAPMACRO::FLAG_INTRINSIC;
    EXPECT_FALSE(m.Evaluate(g, nullptr, false));
    EXPECT_EQ(g.GetCount(), 0);
}

// A polygon vertex count no integer holds is refused like any count out of range; a moire takes
// the rings its diameter allows.
TEST_F(MacroTest, HugeCountsAreBounded)
{
    // This is 1E46, far above what a 64-bit integer holds. Converting such a double to an integer
    // is undefined in C++, so the range has to be checked before the conversion.
    const std::string huge = "1" + std::string(46, '0');
    tagAPMACRO polygon;
    // Unlike an outline, a polygon may take its vertex count from a variable, so the statement is
    // accepted here and the count is judged at evaluation.
    ASSERT_NE(polygon.AddPrimitive("5,1,$1,0,0,1,0"), nullptr);
    CGraphic g;
    polygon.EvaluateWithText(g, huge, false);
    EXPECT_EQ(g.GetCount(), 0);
    tagAPMACRO moire;
    ASSERT_NE(moire.AddPrimitive("6,0,0,1,0.1,0.1,$1,0.01,1.2,0"), nullptr);
    CGraphic rings;
    moire.EvaluateWithText(rings, huge, false);
    EXPECT_GT(rings.GetCount(), 0);
}

// A value far beyond any board is written in a form short enough to read back as the same value.
TEST_F(MacroTest, HugeValuesAreWrittenShortEnoughToReadBack)
{
    tagAPMACRO m;
    ASSERT_NE(m.AddPrimitive("1,1,-5E251,0,0"), nullptr);
    std::string text;
    m.WriteText([&](const std::string& line) { text += line; }, nullptr, false);
    // Written out in full the number would need 252 digits; the exponent form keeps the token
    // short.
    EXPECT_EQ(text, "1,1,-5e251,0,0*\n");
    tagAPMACRO again;
    // Drops the last two characters, the asterisk and the line break, to get back the bare
    // statement.
    ASSERT_NE(again.AddPrimitive(text.substr(0, text.size() - 2)), nullptr);
    double vars[kMacroVarCount] = {};
    EXPECT_DOUBLE_EQ(EvaluateExpression(again.prims[0].params[1], vars), -5e251);
}

TEST_F(MacroTest, ToolCommentsSetDiameterAndCode)
{
    tagAPMACRO m;
    m.AddPrimitive("0,@nctool=12,1,1,500,0.000000,0.000000,0.000000,0,0,0,0,0,-1,12,-1");
    m.AddPrimitive("0,@t=12");
    m.AddPrimitive("1,1,0.1,0,0");
    m.AddPrimitive("1,1,0.1,0,0");
    CGraphic g;
    ASSERT_TRUE(m.Evaluate(g, nullptr, false));
    ASSERT_EQ(g.GetCount(), 3);
    // Four statements give three items, and the first of them is not a circle, so the circles
    // start at the second item.
    auto* c1 = static_cast<tagADCIRCLE*>(g.Head()->next);
    auto* c2 = static_cast<tagADCIRCLE*>(c1->next);
    EXPECT_EQ(c1->diameter, 500);
    EXPECT_EQ(c1->Code(), 267u);
    // The tool comments act on the next circle and then lapse. The first circle has the 500 from
    // the comment in place of its own 0.1 inch; the second has 0.1 x 2540000 = 254000 and code 0.
    EXPECT_EQ(c2->diameter, 254000);
    EXPECT_EQ(c2->Code(), 0u);
}

TEST_F(MacroTest, EvaluatesPrimitivesInDatabaseUnits)
{
    tagAPMACRO m;
    // A centred rectangle is stored as a thick line: the height becomes the line width, 0.05 x
    // 2540000 = 127000, and the width of 254000 is laid half to each side of the centre.
    m.AddPrimitive("21,1,$1,$2,0,0,0");
    double p[kMacroVarCount] = {0.1, 0.05};
    CGraphic g;
    ASSERT_TRUE(m.Evaluate(g, p, false));
    auto* l = static_cast<tagADLINE*>(g.Head());
    EXPECT_EQ(l->type, ADP_LINE);
    EXPECT_EQ(l->width, 127000);
    EXPECT_EQ(l->x1, -127000);
    EXPECT_EQ(l->x2, 127000);
    EXPECT_EQ(g.width, 254000);
    EXPECT_EQ(g.height, 127000);
    // metric data
    double pm[kMacroVarCount] = {2.54, 1.27};
    // 2.54 mm x 100000 gives the same 254000 units as 0.1 inch above; the flag chooses the factor.
    ASSERT_TRUE(m.Evaluate(g, pm, true));
    EXPECT_EQ(g.width, 254000);
    // rotation 90 about the origin is exact
    tagAPMACRO r;
    r.AddPrimitive("20,1,0.01,0,0,0.1,0,90");
    ASSERT_TRUE(r.Evaluate(g, nullptr, false));
    // The item is fetched again because each evaluation rebuilds the graphic; the earlier pointer
    // belongs to the previous contents.
    l = static_cast<tagADLINE*>(g.Head());
    EXPECT_EQ(l->x2, 0);
    EXPECT_EQ(l->y2, 254000);
    // polygon of 4 vertices: 5 points, the last repeating the first
    tagAPMACRO pg;
    pg.AddPrimitive("5,1,4,0,0,0.2,0");
    ASSERT_TRUE(pg.Evaluate(g, nullptr, false));
    auto* poly = static_cast<tagADPOLYGON*>(g.Head());
    ASSERT_EQ(poly->n, 4);
    EXPECT_EQ(poly->pts.front(), poly->pts.back());
    // The statement gives a diameter of 0.2, so the first vertex lies at a radius of 0.1 inch on
    // the x axis: 254000 units.
    EXPECT_EQ(poly->pts[0].x, 254000);
    // polygons outside 3-10 vertices are dropped
    tagAPMACRO bad;
    bad.AddPrimitive("5,1,12,0,0,0.2,0");
    EXPECT_FALSE(bad.Evaluate(g, nullptr, false));
    // thermal: dark ring, clear hole, two clear gaps
    tagAPMACRO th;
    th.AddPrimitive("7,0,0,0.09,0.06,0.015,45");
    ASSERT_TRUE(th.Evaluate(g, nullptr, false));
    EXPECT_EQ(g.GetCount(), 4);
    EXPECT_TRUE(th.HasCode(AMP_THERMAL));
}

TEST_F(MacroTest, WriteTextScalesForMetric)
{
    tagAPMACRO m;
    m.AddPrimitive("21,1,0.1,0.05,0,0,0");
    std::vector<std::string> lines;
    EXPECT_EQ(m.WriteText(nullptr, &lines, true), 1);
    // Lengths are multiplied by 25.4, so 0.1 becomes 2.54 and 0.05 becomes 1.27. The code and the
    // exposure are not lengths and stay as they are.
    EXPECT_EQ(lines[0], "21,1,2.54,1.27,0,0,0*\n");
    lines.clear();
    m.WriteText(nullptr, &lines, false);
    EXPECT_EQ(lines[0], "21,1,0.1,0.05,0,0,0*\n");
}

TEST_F(MacroTest, LongOutlinesWrapWithTrailingCommas)
{
    std::string st = "4,1,299";
    for (int i = 0; i < 300; ++i)
        st += "," + std::to_string(i) + ".123456," + std::to_string(i % 7) + ".654321";
    st += ",0";
    tagAPMACRO m;
    // A count of 299 means 300 points. The last differs from the first, so a closing point makes
    // 301 and the record has 3 + 2 x 301 = 605 parameters.
    ASSERT_NE(m.AddPrimitive(st), nullptr);
    std::vector<std::string> lines;
    int n = m.WriteText(nullptr, &lines, false);
    ASSERT_GT(n, 1);
    // Leaves out the last line, which ends in an asterisk and not in a comma.
    for (int i = 0; i + 1 < n; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].back(), ',');
        EXPECT_LT(lines[static_cast<size_t>(i)].size(), 252u);
    }
    EXPECT_EQ(lines.back().substr(lines.back().size() - 4), std::string(",0*\n"));
    // the wrapped text reads back as the same outline
    std::string joined;
    for (auto& l : lines)
        joined += l;
    // With the line breaks gone, the comma at the end of each line separates it from the next, so
    // the pieces form one statement again.
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    tagAPMACRO back;
    ASSERT_NE(back.AddPrimitive(joined), nullptr);
    // The written outline is already closed, so reading it back must not add another point.
    EXPECT_EQ(back.prims[0].params.size(), m.prims[0].params.size());
}

TEST_F(MacroTest, TransformsChangeConstants)
{
    tagAPMACRO m;
    m.AddPrimitive("1,1,0.1,0.2,0.3");
    m.AddPrimitive("20,1,0.01,0.1,0,0.2,0,0");
    // The transforms build on each other. The circle centre goes from (0.2, 0.3) to (-0.2, 0.3)
    // here, then to (-0.4, 0.6) by the scale, (0.6, 1.6) by the offset and (-1.6, 0.6) by the
    // rotation.
    m.Mirror(1);
    double v[kMacroVarCount] = {};
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[2], v), -0.2);
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[3], v), 0.3);
    m.Scale(2);
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[1], v), 0.2);
    m.Offset(1, 1);
    // The line's first x was mirrored to -0.1 and scaled to -0.2; the offset of 1 makes it 0.8.
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[1].params[2], v), 0.8);
    m.RotateDegrees(90);
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[2], v), -1.6);
    // A line turns through its own rotation parameter, whereas the circle's centre is
    // recalculated.
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[1].params[6], v), 90);
    m.InvertExposure();
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[0], v), 0);
    m.InvertExposure();
    EXPECT_DOUBLE_EQ(EvaluateExpression(m.prims[0].params[0], v), 1);
}

TEST_F(MacroTest, ArcsAreWrittenAsChords)
{
    // The flag outlives a single call, so it is cleared first; otherwise the check at the end
    // could pass on a value left by earlier code.
    SetArcWrittenAsChords(false);
    tagAPMACRO m;
    ASSERT_NE(m.AddPrimitive("80,1,0.01,0,0,0.1,0,0,0.1,0,90,0.1,0"), nullptr);
    CGraphic g;
    ASSERT_TRUE(m.Evaluate(g, nullptr, false));
    auto* a = static_cast<tagADARC*>(g.Head());
    EXPECT_EQ(a->sweep, 900);
    std::vector<std::string> lines;
    int n = m.WriteText(nullptr, &lines, false);
    // The lines come in groups of three, with at least one group for the arc. The first is a line
    // statement of width 0.01 that starts at the arc's start point, (0.1, 0).
    EXPECT_EQ(n % 3, 0);
    EXPECT_GE(n, 3);
    EXPECT_EQ(lines[0].rfind("20,1,0.01,0.1,0,", 0), 0u);
    EXPECT_TRUE(ArcWrittenAsChords());
}

TEST_F(MacroTest, SetParametersReadsAtMostThirty)
{
    tagAPMACRO m;
    // Both X and x separate the values.
    m.SetParameters("1X2x3");
    EXPECT_DOUBLE_EQ(m.params[0], 1);
    EXPECT_DOUBLE_EQ(m.params[2], 3);
    std::string many;
    for (int i = 0; i < 35; ++i)
        many += (i ? "X" : "") + std::to_string(i + 1);
    // The values are 1 to 35. The thirtieth lands in the last slot, and the five beyond it are
    // left out with a log line.
    m.SetParameters(many);
    EXPECT_DOUBLE_EQ(m.params[29], 30);
    EXPECT_TRUE(LoggedContaining("more than 30"));
}

}  // namespace

// Values of the full expressions after the rewrite into one-operator statements.
TEST_F(MacroTest, LongExpressionsBecomeOneOperatorChains)
{
    // Values for $1 = 2, $2 = 3 and $3 = 5. They pin left-to-right order, signs and precedence:
    // $1-$2/2-$3 is 2 - 1.5 - 5 = -4.5, and $3>$1+$2 compares 5 with 5 and gives 0, where
    // comparing first would give 1 + 3 = 4.
    struct Case {
        const char* expression;
        double value;
    } cases[] = {
        {"$1-$2/2-$3", -4.5}, {"$1+$1-$3-$3", -6}, {"($1+$2)x$3", 25}, {"-$1+$2", 1},
        {"0-$1/2-$2", -4},    {"$1x$2x$3/2", 15},  {"-($1-$3)", 3},    {"2x-$1", -4},
        {"1E-3+$1x2", 4.001}, {"$2X-0.5", -1.5},   {"((($3)))-1", 4},  {"$3>$1+$2", 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> out = RewriteMacroBody({std::string("$5=") + c.expression}, "M");
        ASSERT_FALSE(out.empty()) << c.expression;
        double v[kMacroVarCount] = {2, 3, 5};
        for (const std::string& statement : out) {
            tagAPEXPR e;
            ASSERT_TRUE(ParseExpression(statement, e)) << statement;
            EXPECT_GE(e.assignVar, 0) << statement;
            // The statements run in order on the same variables, because a later one reads the
            // temporaries an earlier one stored. The last result ends in $5, which is v[4].
            EvaluateExpression(e, v);
        }
        EXPECT_NEAR(v[4], c.value, 1e-12) << c.expression;
    }
}

TEST_F(MacroTest, RewriteKeepsWhatNeedsNoRewrite)
{
    // None of these has more than one operator in a field. The dashes in the comment are text, and
    // the minus in -$1 is a sign, so the body must come back unchanged.
    const std::vector<std::string> body = {"0 W-H-R, as in the file", "$4=$3/2", "21,1,$1-$3,$2-$3,0,0,0",
                                           "1,1,-$1,0,0"};
    EXPECT_EQ(RewriteMacroBody(body, "M"), body);

    // Temporaries are variables the body never names, the highest first; a statement's fields keep theirs apart.
    EXPECT_EQ(
        RewriteMacroBody({"$4=$3/2", "21,1,$1-$3,$2-$3,0-$1/2-$4,$2/2+$4,0"}, "RECTHERM"),
        (std::vector<std::string>{"$4=$3/2", "$30=$1/2", "$29=0-$30", "$28=$2/2", "21,1,$1-$3,$2-$3,$29-$4,$28+$4,0"}));
}

TEST_F(MacroTest, RewriteRefusesWhenNoVariableIsFree)
{
    // A comment naming $1 to $30 is enough to mark them all as used, so no temporary is left.
    std::string all = "0 uses";
    for (int v = 1; v <= kMacroVarCount; ++v)
        all += " $" + std::to_string(v);
    const std::vector<std::string> out = RewriteMacroBody({all, "1,1,$1+$2+$3,0,0", "1,1,$1,0,0"}, "FULL");
    // Just the statement that needed a temporary is dropped, with a log line; those before and
    // after it are kept.
    EXPECT_EQ(out, (std::vector<std::string>{all, "1,1,$1,0,0"}));
    EXPECT_TRUE(LoggedContaining("needs more variables than the macro leaves free"));
}
