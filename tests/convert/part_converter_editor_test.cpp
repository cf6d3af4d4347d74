// The BOM and centroid converter editors' model: reading converters back, matching samples,
// writing them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/convert/PartConverterEditor.h"
#include "support/TempFolder.h"

namespace {

// Checks the model behind the BOM and centroid converter editors by feeding it converter text and
// sample lines and inspecting its public fields. ReadConverter turns text into settings and
// formats, ConvertSample applies these to the sample lines and fills the converted rows and one
// colour per line, and WriteConverter turns the formats back into text. Several tests close that
// circle, since text the editor writes has to be readable by the editor again. A converter that
// the model cannot represent is refused with CConverterFormatError rather than read in part.
CPartConverterEditor Read(PartConverterKind kind, const std::string& text)
{
    CPartConverterEditor editor(kind);
    std::istringstream in(text);
    editor.ReadConverter(in);
    return editor;
}

// Returns the refusal's message, or an empty string when the text is accepted. An exception of
// another type is not caught and fails the test.
std::string ReadError(PartConverterKind kind, const std::string& text)
{
    try {
        Read(kind, text);
    } catch (const CConverterFormatError& e) {
        return e.what();
    }
    return {};
}

TEST(PartConverterEditor, DelimiterReadBackFromTheSeparator)
{
    struct Case {
        const char* statement;
        int delimiter;
        const char* other;
    };
    // The delimiter is not stored in the file; it is worked out from the pattern between two
    // variables. White space gives 0, a comma 1, and any other character 2, with that character
    // kept in otherDelimiter.
    const Case cases[] = {
        {"FORMAT_TOP:[\t ]*$refdes[\t ]+$devname[\t ]+$value\n", 0, ""},
        {"FORMAT_TOP:$refdes\\,+$partnum\\,+$description\n", 1, ""},
        {"FORMAT_TOP:$refdes\\;+$partnum\\;+$description\n", 2, ";"},
    };
    for (const Case& c : cases) {
        const auto editor = Read(PartConverterKind::Bom, c.statement);
        EXPECT_EQ(editor.settings.delimiter, c.delimiter) << c.statement;
        EXPECT_EQ(editor.settings.otherDelimiter, c.other) << c.statement;
        // Stops the test here if the format is missing, because the next line indexes it.
        ASSERT_EQ(editor.formats.size(), 1u);
        EXPECT_EQ(editor.formats[0].columns.size(), 3u) << c.statement;
    }
}

TEST(PartConverterEditor, RefusedConverters)
{
    struct Case {
        PartConverterKind kind;
        const char* text;
        const char* error;
    };
    // The refusals in turn: a width on one column but not on the other, no format statement, a
    // single column, an empty statement for each kind, two statements with different delimiters,
    // and centroid statements with no side text or with two. Only the empty statement has a
    // message that depends on the kind.
    const Case cases[] = {
        {PartConverterKind::Bom, "FORMAT_TOP:$refdes{8}$devname\n", "Converter file cannot be edited"},
        {PartConverterKind::Bom, "NAME x\n", "Converter file cannot be edited"},
        {PartConverterKind::Bom, "FORMAT_TOP:$refdes\n", "Converter file cannot be edited"},
        {PartConverterKind::Bom, "FORMAT_TOP:\n", "Invalid BOM converter file format"},
        {PartConverterKind::Centroid, "FORMAT_TOP:\n", "Invalid centroid converter file format"},
        {PartConverterKind::Bom, "FORMAT_TOP:$refdes\\,+$value\nFORMAT_TOP:$refdes\\;+$value\n",
         "Converter file cannot be edited"},
        {PartConverterKind::Centroid, "FORMAT_TOP:$refdes\\,+$rot\n", "Converter file cannot be edited"},
        {PartConverterKind::Centroid, "FORMAT_TOP:$refdes\\,+T\\,+B\\,+$rot\n", "Converter file cannot be edited"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.kind, c.text), c.error) << c.text;
}

TEST(PartConverterEditor, ConverterLineLengthBound)
{
    const std::string statement = "FORMAT_TOP:$refdes\\,+$value\n";
    // The "#" and kConverterLine - 1 characters make a line of exactly kConverterLine, line break
    // not counted. One more "x" is refused, so the bound holds for comment lines as well.
    const std::string fits = "#" + std::string(CPartConverterEditor::kConverterLine - 1, 'x');
    EXPECT_EQ(ReadError(PartConverterKind::Bom, fits + "\n" + statement), "");
    EXPECT_EQ(ReadError(PartConverterKind::Bom, fits + "x\n" + statement), "Converter file cannot be edited");
}

TEST(PartConverterEditor, ModalOnlyInFixedWidth)
{
    // With a delimiter the keyword is read without an error but has no effect; only the widths in
    // the second converter let it through.
    EXPECT_FALSE(Read(PartConverterKind::Bom, "MODAL_FORMAT 1\nFORMAT_TOP:$refdes\\,+$value\n").modal);
    EXPECT_TRUE(Read(PartConverterKind::Bom, "MODAL_FORMAT 1\nFORMAT_TOP:$refdes{4}$value{6}\n").modal);
}

TEST(PartConverterEditor, HeaderAndCommentLinesStayBlack)
{
    // HEADER 2 passes over R1 and R2, and SKIP drops the line starting with "*", though all three
    // would match the statement. R3 and C1 remain, so two rows are converted while colours still
    // has one entry for each of the five lines.
    auto editor = Read(PartConverterKind::Bom, "HEADER 2\nSKIP *\nFORMAT_TOP:[\t ]*$refdes[\t ]+$value\n");
    editor.lines = {"R1 10K", "R2 1K", "R3 2K", "*R4 5K", "C1 1u"};
    editor.ConvertSample();
    EXPECT_EQ(editor.colours, (std::vector<std::uint32_t>{0, 0, 0xFF0000, 0, 0xFF0000}));
    ASSERT_EQ(editor.converted.size(), 2u);
    EXPECT_EQ(editor.converted[0][0], "R3");
    // Rows are indexed by column type, not by position in the statement: the value is the second
    // column here but sits at index 4.
    EXPECT_EQ(editor.converted[0][4], "2K");
}

TEST(PartConverterEditor, ModalFillsDownAndShortLines)
{
    auto editor = Read(PartConverterKind::Bom, "MODAL_FORMAT 1\nFORMAT_TOP:$refdes{4}$value{4}$devname{6}\n");
    // With widths 4, 4 and 6 the second line ends after its first column, and the third has only
    // blanks where the designator belongs.
    editor.lines = {"R1  10K DEV1", "R2", "    1K"};
    editor.ConvertSample();
    ASSERT_EQ(editor.converted.size(), 2u);
    EXPECT_EQ(editor.converted[1][0], "R2");
    // Missing columns take the text of the row above, here "10K" and "DEV1" from R1. The
    // designator is not filled down, which is why the third line yields no row.
    EXPECT_EQ(editor.converted[1][4], "10K");
    EXPECT_EQ(editor.converted[1][1], "DEV1");
    EXPECT_EQ(editor.colours[2], 0u);  // no reference designator: not recognised
}

TEST(PartConverterEditor, CentroidSidesAndAssignment)
{
    CPartConverterEditor editor(PartConverterKind::Centroid);
    editor.settings.delimiter = 1;
    // The fifth column is the side. Only "T" is known at the start: the comparison respects case,
    // so "b" is not taken for the default "B".
    editor.lines = {"C1,CAP,P1,90,T,1,2", "C2,CAP,P1,90,b,1,2", "C3,CAP,P1,90,1,1,2"};
    editor.ConvertSample();
    EXPECT_EQ(editor.colours, (std::vector<std::uint32_t>{0xFF0000, 0, 0}));
    editor.AssignSideText("b", 1);
    editor.AssignSideText("1", 1);
    // A newly assigned text goes to the front, so the last one assigned comes first and the
    // defaults stay behind it.
    EXPECT_EQ(editor.formats[0].sides[1].texts, (std::vector<std::string>{"1", "b", "BOTTOM", "Bottom", "B"}));
    editor.ConvertSample();
    EXPECT_EQ(editor.converted.size(), 3u);
    EXPECT_EQ(editor.converted[1][4], "b");
    const std::string text = editor.WriteConverter("c.acr");
    // The side is written as literal text in the place of its column, not as a variable, so each
    // text needs a statement of its own and the keyword tells which side it stands for.
    EXPECT_NE(text.find("FORMAT_TOP:$refdes\\,+$devname\\,+$partnum\\,+$rot\\,+T\\,+$centroidx\\,+$centroidy\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("FORMAT_BOTTOM:$refdes\\,+$devname\\,+$partnum\\,+$rot\\,+1\\,+"), std::string::npos);
    EXPECT_NE(text.find("FORMAT_BOTTOM:$refdes\\,+$devname\\,+$partnum\\,+$rot\\,+b\\,+"), std::string::npos);
    EXPECT_EQ(text.find("MODAL_FORMAT"), std::string::npos);

    // read back: the default texts plus those of the statements, one format
    const auto back = Read(PartConverterKind::Centroid, text);
    ASSERT_EQ(back.formats.size(), 1u);
    // The order differs from the one before saving, because reading begins with the defaults and
    // appends the texts found in the statements. All statements differ only in the side, so they
    // fold into one format.
    EXPECT_EQ(back.formats[0].sides[1].texts, (std::vector<std::string>{"BOTTOM", "Bottom", "B", "1", "b"}));
}

// A side text ends up inside an expression, where "T+" would mean a run of T's and "$x" would look
// like a variable. Writing has to escape such characters and reading has to undo it, or the text
// would come back changed.
TEST(PartConverterEditor, SideTextsWithPatternCharactersSurviveARoundTrip)
{
    for (const std::string side : {"T+", "(", "B*", "a\\b", "$x"}) {
        CPartConverterEditor editor(PartConverterKind::Centroid);
        editor.settings.delimiter = 1;
        editor.AssignSideText(side, 0);
        editor.lines = {"C1,CAP,P1,90," + side + ",1,2"};
        editor.ConvertSample();
        ASSERT_EQ(editor.converted.size(), 1u) << side;
        const auto back = Read(PartConverterKind::Centroid, editor.WriteConverter("c.acr"));
        ASSERT_EQ(back.formats.size(), 1u) << side;
        const auto& texts = back.formats[0].sides[0].texts;
        // Searches the whole list, since the default texts are present as well and the position
        // does not matter here.
        EXPECT_NE(std::find(texts.begin(), texts.end(), side), texts.end()) << side;
    }
}

TEST(PartConverterEditor, FixedWidthSideColumnTakesItsTextLength)
{
    const auto editor = Read(PartConverterKind::Centroid, "FORMAT_TOP:$refdes{4}TOP$rot{3}\n");
    ASSERT_EQ(editor.formats.size(), 1u);
    EXPECT_EQ(editor.formats[0].columns, (std::vector<int>{0, 4, 3}));
    // The side column has no width of its own in the statement; the 3 in the middle is the length
    // of "TOP".
    EXPECT_EQ(editor.formats[0].widths, (std::vector<int>{4, 3, 3}));
}

TEST(PartConverterEditor, UndefinedSideFormat)
{
    // Without a side text this would be refused under FORMAT_TOP. The keyword itself says that the
    // side is unknown, and it has to survive the save for the file to be readable again.
    auto editor = Read(PartConverterKind::Centroid, "FORMAT_UNDEFINED_SIDE:$refdes\\,+$rot\n");
    editor.lines = {"U1,90"};
    editor.ConvertSample();
    ASSERT_EQ(editor.converted.size(), 1u);
    EXPECT_NE(editor.WriteConverter("u.acr").find("FORMAT_UNDEFINED_SIDE:$refdes\\,+$rot\n"), std::string::npos);
}

// The sample holds only component lines, so the pin statement matches nothing and still has to be
// written back; otherwise saving would lose it.
TEST(PartConverterEditor, PinStatementsCarriedThroughAResave)
{
    auto editor = Read(PartConverterKind::Centroid,
                       "FORMAT_TOP:$refdes\\,+TOP\\,+$rot\nFORMAT_PIN:$pinname\\,+$pinx\\,+$piny\n");
    editor.lines = {"U1,TOP,90"};
    editor.ConvertSample();
    const std::string text = editor.WriteConverter("p.acr");
    EXPECT_NE(text.find("FORMAT_PIN:$pinname\\,+$pinx\\,+$piny\n"), std::string::npos) << text;
    EXPECT_NE(text.find("FORMAT_TOP:$refdes\\,+TOP\\,+$rot\n"), std::string::npos) << text;
}

TEST(PartConverterEditor, SaveFailureLeavesNothingAndSaysSo)
{
    pxtest::TempFolder folder;
    CPartConverterEditor editor(PartConverterKind::Bom);
    const std::string bad = folder / "missing/b.acr";
    // Save reports failure through its return value, with an empty string for success. The
    // target's folder does not exist, and the call must not create it.
    EXPECT_NE(editor.Save(bad), "");
    EXPECT_FALSE(std::filesystem::exists(bad));
    const std::string good = folder / "b.acr";
    EXPECT_EQ(editor.Save(good), "");
    EXPECT_TRUE(std::filesystem::exists(good));
}

TEST(PartConverterEditor, Editable)
{
    pxtest::TempFolder folder;
    const std::string path = folder / "e.acr";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read below.
    std::ofstream(path) << "FORMAT_TOP:$refdes{8}$devname\n";
    EXPECT_FALSE(IsPartConverterEditable(PartConverterKind::Bom, path));
    EXPECT_FALSE(IsPartConverterEditable(PartConverterKind::Bom, ""));
    EXPECT_FALSE(IsPartConverterEditable(PartConverterKind::Bom, path + "x"));
    // Opening the stream again truncates the file, so the statement with both widths replaces the
    // earlier one.
    std::ofstream(path) << "FORMAT_TOP:$refdes{8}$devname{4}\n";
    EXPECT_TRUE(IsPartConverterEditable(PartConverterKind::Bom, path));
}

// A new fixed-width BOM converter takes its widths from the first line and recognises it.
TEST(PartConverterEditor, NewFixedWidthsFitTheFirstLine)
{
    CPartConverterEditor editor(PartConverterKind::Bom);
    editor.lines = {"R1  DEV P1 D 10K 5% X"};
    editor.FitWidthsToFirstLine();
    // Each width covers a word and the blanks after it: "R1  " is 4, "P1 " is 3, and the final "X"
    // is 1. Together they make 21, the length of the line.
    EXPECT_EQ(editor.formats[0].widths, (std::vector<int>{4, 4, 3, 2, 4, 3, 1}));
    editor.ConvertSample();
    ASSERT_EQ(editor.converted.size(), 1u);
    EXPECT_EQ(editor.converted[0][4], "10K");
    const auto back = Read(PartConverterKind::Bom, editor.WriteConverter("b.acr"));
    EXPECT_EQ(back.formats[0].widths, editor.formats[0].widths);
    // Nothing in the test asks for modal: a new fixed-width converter has it on, and the written
    // file keeps it.
    EXPECT_TRUE(back.modal);
}

TEST(PartConverterEditor, SampleLinesEndInAnyLineBreak)
{
    pxtest::TempFolder folder;
    const std::string path = folder / "s.csv";
    struct Case {
        PartConverterKind kind;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR LF counts as one break but two CRs as two, so an empty line survives between them; a
    // break at the end adds no line, and blanks at a line's end are removed. A form feed
    // disappears for a BOM and becomes a blank for a centroid file. The last case has 299
    // characters and is cut to 298.
    const Case cases[] = {
        {PartConverterKind::Bom, "a\nb\n", {"a", "b"}},
        {PartConverterKind::Bom, "a\r\nb", {"a", "b"}},
        {PartConverterKind::Bom, "a\rb\r\rc  ", {"a", "b", "", "c"}},
        {PartConverterKind::Bom, "x\fy\tz\n", {"xy z"}},
        {PartConverterKind::Centroid, "x\fy\n", {"x y"}},
        {PartConverterKind::Centroid, std::string(298, 'a') + "b\n", {std::string(298, 'a')}},
    };
    for (const Case& c : cases) {
        // Binary mode keeps the platform from translating line breaks, so the exact bytes of the
        // case reach the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        CPartConverterEditor editor(c.kind);
        editor.LoadSampleFile(path);
        EXPECT_EQ(editor.lines, c.lines) << c.bytes;
        EXPECT_EQ(editor.sampleExtension, "csv");
    }
    CPartConverterEditor none(PartConverterKind::Bom);
    // A file that cannot be opened is no error here; it just leaves the sample empty.
    none.LoadSampleFile(folder / "absent.txt");
    EXPECT_TRUE(none.lines.empty());
}

TEST(PartConverterEditor, ColumnAndFormatEditing)
{
    CPartConverterEditor editor(PartConverterKind::Centroid);
    // Captures the editor by reference and asks it anew on each call, so the result follows every
    // edit and the currently selected format.
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& [title, type] : editor.AddableColumns())
            out.push_back(title);
        return out;
    };
    // A new centroid format already has all its columns, which leaves only the skip column on
    // offer. A deleted column is offered again, and ahead of the skip column.
    EXPECT_EQ(titles(), std::vector<std::string>{"Add Skip Column"});
    editor.DeleteColumn(1);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Add Device Name Column", "Add Skip Column"}));
    editor.AddColumn(1, 99);
    EXPECT_EQ(editor.formats[0].columns, (std::vector<int>{0, 2, 3, 4, 5, 6, 1}));
    // Widths run parallel to columns, so adding a column has to extend both.
    EXPECT_EQ(editor.formats[0].widths.size(), 7u);
    // Each entry is the old position of the column that moves there: the 6 in front brings the
    // last column, type 1, to the beginning, and the rest follow in their former order.
    editor.SyncColumnOrder({6, 0, 1, 2, 3, 4, 5});
    EXPECT_EQ(editor.formats[0].columns, (std::vector<int>{1, 0, 2, 3, 4, 5, 6}));

    editor.DeleteFormat(0);  // the only one stays
    EXPECT_EQ(editor.formats.size(), 1u);
    editor.AddFormat(true);
    // The new format is selected at once, so the titles asked for next are those of the pin
    // format.
    EXPECT_EQ(editor.current, 1);
    EXPECT_EQ(titles(), std::vector<std::string>{"Add Skip Column"});
    editor.DeleteFormat(0);
    EXPECT_EQ(editor.formats.size(), 1u);
    // Shows which of the two was deleted: the component format at index 0 is gone and the pin
    // format has moved into its place.
    EXPECT_EQ(editor.formats[0].kind, CPartConverterEditor::kPinKind);

    CPartConverterEditor bom(PartConverterKind::Bom);
    bom.DeleteColumn(0);
    EXPECT_EQ(bom.AddableColumns().front().first, "Add Reference Designator Column");
}

}  // namespace
