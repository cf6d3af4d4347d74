// Basic converter descriptions: written from the model and read back into it, for every kind of
// delimiter, and the descriptions that are not of the basic form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/ApConverterModel.h"
#include "aplist_fixture.h"

namespace {

// One used format of D-code (with its prefix), Shape, X and Y Size, whose Round shape used ROUND.
std::vector<CApertureLineFormat> UsedRoundFormat(bool dPrefix)
{
    std::vector<CApertureLineFormat> formats;
    AddDefaultFormat(formats);
    CApertureLineFormat& f = formats[0];
    f.columns.pop_back();  // no rotation
    f.dPrefix = dPrefix;
    f.used = true;
    f.shapes[0].used = true;
    f.shapes[0].nameUsed[1] = true;  // ROUND
    f.shapes[2].used = true;
    f.shapes[2].nameUsed[0] = true;  // SQUARE
    return formats;
}

class ConverterModelTest : public ApListTest {};

TEST_F(ConverterModelTest, WrittenStatementText)
{
    tagAPCONVERTERSETTINGS s;
    s.initialLines = 2;
    s.comment = "!";
    const std::string text = ConverterDescriptionText("/x/mine.acr", "/y/list.apr", s, UsedRoundFormat(true));
    EXPECT_EQ(text,
              "# Custom aperture converter\n\nNAME mine.acr\nVERSION 1.0\nEXTENSION apr\n\nCUSTOM $$NO\n\n"
              "DEFAULT_UNITS $$INCH\n\nHEADER 2\nSKIP !\n\n"
              "FORMAT_ROUND:[\t ]*D$dcode[\t ]+ROUND[\t ]+$xsize[\t ]+$ysize\n"
              "FORMAT_SQUARE:[\t ]*D$dcode[\t ]+SQUARE[\t ]+$xsize[\t ]+$ysize\n");
}

// Each delimiter reads back into the same model (the editors' commas and other delimiters too).
TEST_F(ConverterModelTest, DescriptionsReadBackForEveryDelimiter)
{
    struct Row {
        int delimiter;
        const char* other;
        int units;
    };
    const Row rows[] = {{0, "", 3}, {1, "", 1}, {2, ";", 2}, {2, "|", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delimiter);
        tagAPCONVERTERSETTINGS s;
        s.delimiter = r.delimiter;
        s.otherDelimiter = r.other;
        s.units = r.units;
        s.initialLines = 3;
        s.comment = "REM";
        const std::vector<CApertureLineFormat> written = UsedRoundFormat(true);
        const std::string text = ConverterDescriptionText("a.acr", "b.txt", s, written);
        tagAPCONVERTERSETTINGS back;
        std::vector<CApertureLineFormat> formats;
        ASSERT_NO_THROW(ReadConverterDescriptionText(text, back, formats)) << text;
        EXPECT_EQ(back.delimiter, r.delimiter);
        EXPECT_EQ(back.otherDelimiter, r.other);
        EXPECT_EQ(back.units, r.units);
        EXPECT_EQ(back.initialLines, 3);
        EXPECT_EQ(back.comment, "REM");
        ASSERT_EQ(formats.size(), 1u);
        EXPECT_TRUE(formats[0].dPrefix);
        EXPECT_EQ(formats[0].columns, written[0].columns);
        ASSERT_EQ(formats[0].shapes.size(), 2u);
        EXPECT_EQ(formats[0].shapes[0].displayName, "Round");
        EXPECT_EQ(formats[0].shapes[0].names, (CUniqueStringArray{{"ROUND"}}));
        EXPECT_EQ(formats[0].shapes[1].keyword, "FORMAT_SQUARE");
        // Written again, the same text.
        EXPECT_EQ(ConverterDescriptionText("a.acr", "b.txt", back, formats), text);
    }
}

TEST_F(ConverterModelTest, MergingAndRefusals)
{
    tagAPCONVERTERSETTINGS s;
    std::vector<CApertureLineFormat> formats;
    // Same columns, other prefixes: one format with the first statement's flags.
    ReadConverterDescriptionText("FORMAT_ROUND:[\t ]*D$dcode[\t ]+ROUND[\t ]+$xsize\n"
                                 "FORMAT_ROUND:[\t ]*$dcode[\t ]+CIRCLE[\t ]+$xsize\n",
                                 s, formats);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_TRUE(formats[0].dPrefix);
    EXPECT_EQ(formats[0].shapes[0].names, (CUniqueStringArray{{"ROUND", "CIRCLE"}}));

    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {"FORMAT_ROUND:[\t ]*$dcode[\t ]+ROUND[\t ]+ROUND\n", kNotBasicConverter},
        {"FORMAT_ROUND:[0-9]*$dcode[\t ]+ROUND\n", kNotBasicConverter},
        {"FORMAT_ROUND:[\t *$dcode ROUND\n", kNotBasicConverter},
        {"FORMAT_ROUND:$dcode,ROUND\nFORMAT_RECT:$dcode;RECT\n", kNotBasicConverter},
        {"NAME x\n# nothing else\n", kNotBasicConverter},
        // Blanks beside another delimiter, and a word as the delimiter, would not write back.
        {"FORMAT_SQUARE:^[\t ]*\n", kNotBasicConverter},
        {"FORMAT_ROUND:$dcodeXX$xsizeXXROUND\n", kNotBasicConverter},
        {"FORMAT_SQUARE:,SQUARE\n", kNotBasicConverter},
        {"FORMAT_OBLONG:OBLONG $shape $xsize\n", kNotBasicConverter},
        {"FORMAT_ROUND:[\t ]*ROUND*+[\t ]+$dcode\n", kNotBasicConverter},
        {"FORMAT_ROUND:\n", "Invalid aperture converter file format"},
    };
    for (const Bad& b : bad) {
        try {
            ReadConverterDescriptionText(b.text, s, formats);
            ADD_FAILURE() << b.text;
        } catch (const CConverterFormatError& e) {
            EXPECT_STREQ(e.what(), b.message) << b.text;
        }
    }
    try {
        ReadConverterDescription("/no/such/conv.acr", s, formats);
        ADD_FAILURE();
    } catch (const CConverterFormatError& e) {
        EXPECT_STREQ(e.what(), "Could not open converter file '/no/such/conv.acr'");
    }
}

}  // namespace
