// The field readers: kinds, units, angles, layer references, data lines and the bounds.
#include "PadsTestSupport.h"

namespace padstest {
namespace {

// A parser whose current line is the given text, with the scale of the units word.
struct OnLine : BufferParser {
    OnLine(const std::string& line, double scale = 1.0) : BufferParser(line + "\n")
    {
        // No header is read here, so the factor from file units to design units has to be set by
        // hand.
        parser->SetScale(scale);
        // The field readers work on the current line, so it must be read before a test asks for a
        // field. A constructor cannot use the ASSERT forms, hence EXPECT.
        EXPECT_NE(parser->ReadLine(true), durnet::PL_END);
    }
};

// A field is judged whole: "12-3" is one word and not 12 followed by -3. A leading zero also makes
// a word, so "007" keeps its zeros while "0" alone is an integer.
TEST(PadsFields, TokenKinds)
{
    struct Case {
        const char* field;
        durnet::PadsToken::Kind kind;
    };
    const Case cases[] = {
        {"-12", durnet::PadsToken::INTEGER}, {"12-3", durnet::PadsToken::WORD}, {"1.2.3", durnet::PadsToken::WORD},
        {".5", durnet::PadsToken::REAL},     {"0", durnet::PadsToken::INTEGER}, {"007", durnet::PadsToken::WORD},
        {"U1", durnet::PadsToken::WORD},     {"2.5", durnet::PadsToken::REAL},
    };
    for (const Case& c : cases) {
        OnLine p(c.field);
        durnet::PadsToken t;
        ASSERT_TRUE(p->GetToken(t)) << c.field;
        EXPECT_EQ(t.kind, c.kind) << c.field;
    }
    OnLine p("-12 .5");
    durnet::PadsToken t;
    ASSERT_TRUE(p->GetToken(t));
    EXPECT_EQ(t.i, -12);
    ASSERT_TRUE(p->GetToken(t));
    EXPECT_DOUBLE_EQ(t.d, 0.5);
    // At the end of the line the read fails and also resets the token: its kind was REAL after
    // ".5" and is now WORD with id 0.
    EXPECT_FALSE(p->GetToken(t));
    EXPECT_EQ(t.kind, durnet::PadsToken::WORD);
    EXPECT_EQ(t.word, 0u);
}

// A size is the field times the scale, cut to an int: 12.5 * 2540 = 31750, and -1.5 * 2540 = -3810
// keeps its sign.
TEST(PadsFields, SizesInEachUnit)
{
    struct Case {
        const char* field;
        double scale;
        int size;
    };
    // The second case pins the cut toward zero: 0.29 * 100000 is just under 29000 in double
    // arithmetic, so it gives 28999. Rounding in GetSize would break it.
    const Case cases[] = {
        {"12.5", 2540, 31750}, {"0.29", 100000, 28999}, {"38100", 0.06666666666666667, 2540}, {"-1.5", 2540, -3810}};
    for (const Case& c : cases) {
        OnLine p(c.field, c.scale);
        int size = 0;
        ASSERT_TRUE(p->GetSize(size)) << c.field;
        EXPECT_EQ(size, c.size) << c.field;
    }
}

// Angles come out in thousandths of a degree with full turns removed: 450 leaves 90, so 90000. A
// negative angle stays negative; -90.5 is not turned into 269.5.
TEST(PadsFields, AnglesInThousandths)
{
    struct Case {
        const char* field;
        int angle;
    };
    const Case cases[] = {{"450", 90000}, {"-90.5", -90500}, {"720", 0}, {"90", 90000}};
    for (const Case& c : cases) {
        OnLine p(c.field);
        // Starting at 1 makes the "720" case prove that the reader stores its 0.
        int angle = 1;
        ASSERT_TRUE(p->GetAngle(angle)) << c.field;
        EXPECT_EQ(angle, c.angle) << c.field;
    }
}

// GetWord accepts number fields too, but a real is written anew from its value with six decimals,
// so "2.5" becomes "2.500000". A name spelled like a real does not keep its spelling.
TEST(PadsFields, WordsOfNumbers)
{
    OnLine p("10 2.5 abc");
    STRID w = 0;
    ASSERT_TRUE(p->GetWord(w));
    EXPECT_EQ(S(w), "10");
    ASSERT_TRUE(p->GetWord(w));
    EXPECT_EQ(S(w), "2.500000");
    ASSERT_TRUE(p->GetWord(w));
    EXPECT_EQ(S(w), "abc");
    EXPECT_FALSE(p->GetWord(w));
}

TEST(PadsFields, ReadersLogWhatTheyMiss)
{
    struct Case {
        const char* line;
        int which;  // 0 size, 1 decimal, 2 angle, 3 layer
        const char* message;
    };
    // An absent field and one of the wrong kind have separate messages, except that size and
    // decimal share the text for an absent one. "1.5" is refused as a layer because a layer number
    // must be an integer.
    const Case cases[] = {
        {"", 0, "Error on line 1: Missing size field."},
        {"", 1, "Error on line 1: Missing size field."},
        {"x", 1, "Error on line 1: Syntax Error. Expecting a decimal number."},
        {"", 2, "Error on line 1: Missing 'angle' field."},
        {"x", 2, "Error on line 1: Expecting valid 'angle' value."},
        {"", 3, "Error on line 1: Expecting a layer field."},
        {"foo", 3, "Error on line 1: Expecting a numerical layer value."},
        {"1.5", 3, "Error on line 1: Expecting a numerical layer value."},
    };
    for (const Case& c : cases) {
        // The leading word is read off first, so an empty case leaves the reader at the end of a
        // line that is not blank.
        OnLine p(std::string("x ") + c.line);
        STRID skip = 0;
        p->GetWord(skip);
        int i = 0;
        double d = 0;
        bool ok = true;
        switch (c.which) {
        case 0:
            ok = p->GetSize(i);
            break;
        case 1:
            ok = p->GetDecimal(d);
            break;
        case 2:
            ok = p->GetAngle(i);
            break;
        default:
            ok = p->GetLayerField(i, false);
        }
        EXPECT_FALSE(ok) << c.line;
        // Comparing the whole log shows that a failed read adds exactly one message.
        EXPECT_EQ(p.log(), std::vector<std::string>{c.message}) << c.line;
    }
}

TEST(PadsFields, LayerReferencesOnPadLinesAndElsewhere)
{
    struct Case {
        const char* field;
        bool pad;
        char expect;  // t top, b bottom, i inner set, a all set, 1 design layer 1
    };
    const Case cases[] = {
        {"0", true, 'b'},      {"0", false, 'a'},  {"-2", true, 't'},      {"-2", false, 'i'}, {"-1", true, 'i'},
        {"-1", false, '1'},    {"1", false, 't'},  {"2", true, 'b'},       {"7", false, '1'},  {"251", false, '1'},
        {"inner", false, 'i'}, {"TOP", true, 't'}, {"Bottom", false, 'b'},
    };
    // Layer records for PADS layers 2 and 1, in that order; the fields to read follow *END*.
    std::string text = "!PADS-POWERPCB-V9.4-MILS\n*MISC*\nLAYER DATA\n{\nLAYER 2\n{\nLAYER_NAME Bottom Layer\n"
                       "COMPONENT Y\n}\nLAYER 1\n{\nLAYER_NAME Top Layer\nCOMPONENT Y\n}\n}\n*END*\n";
    for (const Case& c : cases)
        text += std::string(c.field) + "\n";
    BufferParser p(text);
    ASSERT_TRUE(p->ReadHeaderSections());
    // Needs the layer records just read. Design numbers follow the order of the records and not
    // their PADS numbers: PADS layer 2 comes first and becomes 1, PADS layer 1 becomes 2.
    p->SetUpLayers();
    EXPECT_EQ(p->TopLayer(), 2);
    EXPECT_EQ(p->BottomLayer(), 1);
    for (const Case& c : cases) {
        // The lines were appended in the order of the cases, so one read per case keeps the two in
        // step.
        ASSERT_EQ(p->ReadLine(true), durnet::PL_DATA);
        int layer = -5;
        ASSERT_TRUE(p->GetLayerField(layer, c.pad)) << c.field;
        const int want = c.expect == 't' ? p->TopLayer()
            : c.expect == 'b'            ? p->BottomLayer()
            : c.expect == 'i'            ? p->InnerSet()
            : c.expect == 'a'            ? p->AllSet()
                                         : 1;
        EXPECT_EQ(layer, want) << c.field << (c.pad ? " on a pad line" : "");
    }
}

TEST(PadsFields, ExpectDataLineLeavesSectionLinesToTheMainLoop)
{
    BufferParser p("first\n*PART*\nnext\n");
    ASSERT_EQ(p->ReadLine(true), durnet::PL_DATA);
    // The section line is refused but not used up: the next ReadLine returns it again as PL_PART.
    // Were it swallowed, the main loop would miss the start of the section.
    EXPECT_FALSE(p->ExpectDataLine());
    EXPECT_EQ(p.log(), std::vector<std::string>{"Error on line 2: Expecting a line of data."});
    EXPECT_EQ(p->ReadLine(true), durnet::PL_PART);
    EXPECT_EQ(p->ReadLine(true), durnet::PL_DATA);
    EXPECT_STREQ(p->LineText(), "next");
}

TEST(PadsFields, OverlongFieldsAndNumbersAreBoundedAndLogged)
{
    // The 17 characters past the limit are dropped with the field, so the next read gets 5 and not
    // the rest of the letters.
    OnLine longField(std::string(800, 'a') + " 5");
    STRID w = 0;
    ASSERT_TRUE(longField->GetWord(w));
    EXPECT_EQ(S(w).size(), 783u);
    int five = 0;
    EXPECT_TRUE(longField->GetInteger(five));
    EXPECT_EQ(five, 5);
    EXPECT_EQ(longField.log(), std::vector<std::string>{"Error on line 1: Field longer than 783 characters; cut."});

    // The two numbers fail at different steps: 99999999999 does not fit an int as written, while
    // 5000000 does and only overflows once scaled, 5000000 * 2540 = 12700000000.
    OnLine big("99999999999 5000000", 2540);
    int v = 0;
    EXPECT_FALSE(big->GetInteger(v));
    int size = 0;
    EXPECT_FALSE(big->GetSize(size));
    EXPECT_EQ(
        big.log(),
        (std::vector<std::string>{"Error on line 1: Number out of range.", "Error on line 1: Value out of range."}));
}

}  // namespace
}  // namespace padstest
