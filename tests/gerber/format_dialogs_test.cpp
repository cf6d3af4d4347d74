// The format dialogs' models over real descriptors: digits clamped, terminators read back by the
// dialog's rule and refused when too long, the import dialog's step-and-repeat choices and
// advice, the formats-differ rows, and the custom-aperture name check.
#include "ReaderFixture.h"
#include "appsvc/Env.h"
#include "io/gerber/FormatDialogs.h"
#include "io/gerber/DataCode.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using FormatDialogTest = GerberReaderTest;

// Each digit is clamped by itself to 0 to 6, so "9.9" becomes "6.6" and "-1.2" becomes "0.2". Text
// that gives no number, the empty one included, falls back to "2.4".
TEST_F(FormatDialogTest, DigitsAreClampedOrDefault)
{
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"9.9", "6.6"}, {"3.5", "3.5"}, {"abc", "2.4"}, {"-1.2", "0.2"}, {"", "2.4"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, ReadDigitsText(c.typed)) << c.typed;
}

// The step of the export digits: the start-up default 2.4 in inches says it is the default and
// too coarse; a step of a micrometre or finer is fine, one above it is not.
TEST_F(FormatDialogTest, TheExportDigitsSayTheirStepAndWhetherItIsTooCoarse)
{
    // The isDefault column below holds only while the session starts at 2.4 in inches, so a
    // changed default stops the test here instead of failing row by row.
    const tagFILEFORMAT start = EnvFormats().Output(kFormatKindGerber);
    ASSERT_EQ(ReadDigitsText(std::to_string(start.integerDigits) + "." + std::to_string(start.decimalDigits)), "2.4");
    ASSERT_EQ(start.metric, 0);
    // A step is one unit of the last decimal. With 2.4 in inches that is 0.0001 inch, times 25.4
    // mm gives 2.54 µm, which is above a micrometre and so coarse. With 3.3 in millimetres it is
    // exactly 1 µm, which still counts as fine. The last row has the default's digits but not its
    // unit, so it must not be called the default.
    struct Case {
        const char* digits;
        bool metric;
        const char* step;
        bool isDefault;
        bool coarse;
    } const cases[] = {
        {"2.4", false, "steps of 0.0001 inch (2.54 \u00b5m)", true, true},
        {"2.5", false, "steps of 0.00001 inch (0.254 \u00b5m)", false, false},
        {"2.6", false, "steps of 0.000001 inch (0.0254 \u00b5m)", false, false},
        {"3.2", true, "steps of 0.01 mm (10 \u00b5m)", false, true},
        {"3.3", true, "steps of 0.001 mm (1 \u00b5m)", false, false},
        {"4.6", true, "steps of 0.000001 mm (0.001 \u00b5m)", false, false},
        {"2.4", true, "steps of 0.0001 mm (0.1 \u00b5m)", false, false},
    };
    for (const Case& c : cases) {
        const std::string note = CGerberExportFormatModel::DigitsNote(c.digits, c.metric);
        SCOPED_TRACE(note);
        EXPECT_NE(note.find(c.step), std::string::npos);
        // Comparing the search result with the flag checks both ways: the phrase must be there
        // when the flag is true and absent when it is false.
        EXPECT_EQ(note.find("the program's default") != std::string::npos, c.isDefault);
        EXPECT_EQ(note.find("fabricators ask for 2.6 in inches or 4.6 in millimetres") != std::string::npos, c.coarse);
    }
}

TEST_F(FormatDialogTest, ExportDialogWritesTheDescriptor)
{
    // The model works on this descriptor itself, not on a copy: Ok() writes into f, so f has to
    // outlive the model.
    tagFILEFORMAT f = EnvFormats().Output(kFormatKindGerber);
    CGerberExportFormatModel model(f, "All Selected");
    EXPECT_EQ("All Selected", model.ApplyTo());
    // The doubled backslashes are C++ escapes; the first text typed is *\13\10. A backslash
    // followed by a decimal number stands for the character with that code, here CR and LF. A
    // backslash before anything else is dropped together with that character, and a lone one at
    // the end is dropped too.
    struct Case {
        const char* typed;
        std::string_view terminator;
    } cases[] = {{"*\\13\\10", "*\r\n"}, {"*\\q", "*"}, {"$\\", "$"}};
    for (const Case& c : cases) {
        model.terminator = c.typed;
        // Set again in each round because Ok() puts the clamped digits back into the model, which
        // the check for "6.6" below relies on.
        model.digits = "9.9";
        model.dialectIndex = 0;
        model.flattenCustoms = true;
        ASSERT_TRUE(model.Ok()) << c.typed;
        EXPECT_EQ(c.terminator, f.Terminator()) << c.typed;
        EXPECT_EQ("6.6", model.digits);
        EXPECT_EQ(6, f.integerDigits);
        EXPECT_EQ(kDialectRS274D, f.dialect);
        EXPECT_TRUE(f.HasFlag(kFmtFlattenCustoms));
    }
    // A terminator of more than 35 characters is refused and the descriptor kept.
    model.terminator = std::string(36, '*');
    // The dialect is changed together with the bad terminator. That f keeps both its old dialect
    // and the "$" of the last case shows that a refused Ok() writes nothing, not even the fields
    // that were valid.
    model.dialectIndex = 2;
    EXPECT_FALSE(model.Ok());
    EXPECT_EQ(kDialectRS274D, f.dialect);
    EXPECT_EQ("$", f.Terminator());
    // This has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ("The terminator is longer than 35 characters.", HeadlessUiPort().Messages().back().request.text);
}

TEST_F(FormatDialogTest, ImportDialogStepRepeatChoices)
{
    // The three counts are set by hand, so the model can be tried without reading a file with SR
    // commands.
    tagFILEFORMAT f = EnvFormats().Input(kFormatKindGerber);
    f.SetTerminator("*\r\n");
    f.srCommandCount = 3;
    f.srItemCount = 600000;
    f.srLayerCount = 2;
    CGerberImportFormatModel model(f);
    // The control shows the terminator without its CR LF, although the descriptor holds "*\r\n".
    EXPECT_EQ("*", model.terminator);
    EXPECT_EQ("Step && Repeat (3 SR Commands Discovered)", model.StepRepeatTitle());
    // The advice follows the choices. With flattening on it counts the items, 600000 here, and
    // points to "To Customs"; once that is ticked there is nothing left to advise. With flattening
    // off it counts the new layers and points to "Flatten".
    model.ChooseFlatten(true);
    model.toCustoms = false;
    EXPECT_TRUE(model.ToCustomsEnabled());
    EXPECT_EQ("3 SR commands will produce 600000 db items.\nConsider enabling \"To Customs\" option.",
              model.Advice(100));
    model.toCustoms = true;
    EXPECT_EQ("", model.Advice(100));
    // Turning flattening off also unticks and disables "To Customs", which depends on it. That is
    // why Ok() below leaves both flags clear in the descriptor.
    model.ChooseFlatten(false);
    EXPECT_FALSE(model.toCustoms);
    EXPECT_FALSE(model.ToCustomsEnabled());
    EXPECT_EQ("3 SR commands will produce 2 new layers.\nConsider enabling \"Flatten\" option.", model.Advice(2));
    model.terminator = "$";
    // The angle is reduced by a full turn and stored in thousandths of a degree: 365.5 - 360 =
    // 5.5, stored as 5500.
    model.minArcAngleDegrees = 365.5;
    model.dialectIndex = 0;
    model.Ok();
    EXPECT_EQ("$", f.Terminator());
    EXPECT_EQ(5500, f.minArcAngle);
    EXPECT_FALSE(f.HasFlag(kFmtFlattenSR));
    EXPECT_FALSE(f.HasFlag(kFmtSRToCustoms));
    EXPECT_EQ("RS-274D - Apertures are undefined", model.DialectNote());
}

TEST_F(FormatDialogTest, FormatsDifferRowsLeaveOutUnsniffedFiles)
{
    tagFILEFORMAT a = EnvFormats().Input(kFormatKindGerber);
    a.dialect = kDialectRS274X;
    a.integerDigits = 2;
    a.decimalDigits = 5;
    a.zeroSuppression = kZeroTrailing;
    a.metric = 1;
    // rowOf has one entry for each file, giving its row or -1. The null descriptor in the middle
    // gets no row, so file 2 moves up to row 1 and a file's index can't be used as its row number.
    std::vector<int> rowOf;
    const auto rows = FormatsDifferRows({"a.gbr", "b.gbr", "c.gbr"}, {&a, nullptr, &a}, &rowOf);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ((std::vector<int>{0, -1, 1}), rowOf);
    EXPECT_EQ("c.gbr", rows[1].file);
    EXPECT_EQ("RS274X", rows[0].dialect);
    EXPECT_EQ("5", rows[0].n);
    EXPECT_EQ("Metric", rows[0].units);
    EXPECT_EQ("Trailing", rows[0].zeros);
}

TEST_F(FormatDialogTest, CustomApertureNames)
{
    // An empty result means the name is accepted. Only the first character has to be a letter, and
    // 72 characters is the longest name that passes. For 73 the test asks only that there is a
    // message, not for its wording.
    EXPECT_EQ("", CheckCustomApertureName("g2c"));
    EXPECT_EQ("First character of name must be a letter.", CheckCustomApertureName("2pad"));
    EXPECT_EQ("First character of name must be a letter.", CheckCustomApertureName(""));
    EXPECT_EQ("", CheckCustomApertureName(std::string(72, 'a')));
    EXPECT_NE("", CheckCustomApertureName(std::string(73, 'a')));
}

TEST_F(FormatDialogTest, ImportDialogReadsItsSampleWithoutTouchingTheProgramsApertures)
{
    // The file states 2.4 digits in inches, so X20000 is 2.0 inch and Y10000 is 1.0 inch. It
    // defines D10 itself, which is what could leak into the program's aperture list.
    const std::string path = WriteFile("sample.gbr",
                                       "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nX20000Y10000D03*\nM02*\n");
    tagFILEFORMAT f = EnvFormats().Input(kFormatKindGerber);
    // One inch is 2540000 database units, so the factor in front of it is the size in inches.
    f.maxBoardSize = 30 * 2540000;
    GetDesignEnv().Units = 0;
    CApertureList* program = GetDesignApertureList();
    // The program's list may or may not hold D10 already. What counts is that the answer is the
    // same after the sample has been read.
    const bool had = program->IsDefined(10);
    CGerberImportFormatModel model(f);
    model.SetFile(path, Folder(), false, 1);
    EXPECT_EQ(path, model.ApplyToText());
    EXPECT_TRUE(model.ApplyToAllEnabled());
    ASSERT_TRUE(model.ReadSample());
    ASSERT_NE(nullptr, model.Sample());
    // Two flashes 2 inch and 1 inch apart.
    EXPECT_EQ("Size: 2.0 x 1.0", model.SizeText());
    EXPECT_TRUE(model.SizeOutOfRange());  // below a tenth of 30 inch
    // The limit is looked up in the descriptor at each call, so a change to f counts without a new
    // read. A tenth of 10 inch is 1 inch, and 2.0 x 1.0 does not fall below it.
    f.maxBoardSize = 10 * 2540000;
    EXPECT_FALSE(model.SizeOutOfRange());
    // "Set Min/Max Board Size...": the dialog's maximum goes into the descriptor; none below a unit.
    model.SetBoardSize(40 * 2540000);
    EXPECT_EQ(40 * 2540000, f.maxBoardSize);
    EXPECT_TRUE(model.SizeOutOfRange());
    // A maximum of zero is refused and the 40 inch set before stays.
    model.SetBoardSize(0);
    EXPECT_EQ(40 * 2540000, model.BoardSize());
    model.SetBoardSize(10 * 2540000);
    EXPECT_FALSE(model.SizeOutOfRange());
    EXPECT_EQ(had, program->IsDefined(10));
    // A second read starts from the same list again.
    ASSERT_TRUE(model.ReadSample());
    EXPECT_EQ("Size: 2.0 x 1.0", model.SizeText());

    // "Apply" follows the controls; the read takes the file's own statements (its %FS digits).
    EXPECT_FALSE(model.ApplyEnabled());
    model.convertSmallArcs = !model.convertSmallArcs;
    model.digits = "3.3";
    EXPECT_TRUE(model.ApplyEnabled());
    // Apply() stores the arc option but reads the file again, and its %FS statement wins over the
    // typed "3.3": the digits are 2.4 again in both the descriptor and the control. Nothing is
    // pending after that, so the button is disabled.
    model.Apply();
    EXPECT_EQ(model.convertSmallArcs, f.convertSmallArcs != 0);
    EXPECT_EQ(2, f.integerDigits);
    EXPECT_EQ("2.4", model.digits);
    EXPECT_FALSE(model.ApplyEnabled());
    // The text is a length in the current unit, inches here: 0.5 x 2540000 = 1270000. Text that is
    // no number, such as "wide" below, leaves the stored value as it was.
    model.minArcDelta = "0.5";
    EXPECT_TRUE(model.ApplyEnabled());
    model.Ok();
    EXPECT_EQ(1270000, f.minArcDelta);
    model.minArcDelta = "wide";
    model.Ok();
    EXPECT_EQ(1270000, f.minArcDelta);

    // For several files the dialog names the selection instead of a path. "Apply to all" is then
    // ticked and can't be changed.
    CGerberImportFormatModel several(f);
    several.SetFile(path, Folder(), true, 3);
    EXPECT_EQ("All Selected", several.ApplyToText());
    EXPECT_FALSE(several.ApplyToAllEnabled());
    EXPECT_TRUE(several.applyToAll);
}

TEST_F(FormatDialogTest, ImportDialogListsTheFirstLinesInTheFilesCode)
{
    std::string text;
    // 205 lines are five more than the listing takes, so the result is 200 lines and the notice,
    // 201 entries in all. The line ends are removed and the "*" stays.
    for (int i = 0; i < 205; ++i)
        text += "G04 line " + std::to_string(i) + "*\r\n";
    tagFILEFORMAT f = EnvFormats().Input(kFormatKindGerber);
    CGerberImportFormatModel model(f);
    model.SetFile(WriteFile("long.gbr", text), Folder(), false, 1);
    auto lines = model.FileLines();
    ASSERT_EQ(201u, lines.size());
    EXPECT_EQ("G04 line 0*", lines.front());
    EXPECT_EQ("G04 line 199*", lines[199]);
    EXPECT_EQ("... (Truncated at 200 lines)", lines.back());

    // The same lines in EBCDIC read back through the character set.
    std::string ebcdic = "G04 A*\r\nX1Y2D01*\r\n";
    // The text is translated in place from code 0 to code 1, and the same number 1 is then given
    // to the model as its character set.
    TranslateDataCode(ebcdic.data(), static_cast<std::ptrdiff_t>(ebcdic.size()), 0, 1);
    model.SetFile(WriteFile("ebcdic.gbr", ebcdic), Folder(), false, 1);
    // Set after SetFile(), so FileLines() has to go by the character set in force when it is
    // called.
    model.characterSet = 1;
    lines = model.FileLines();
    EXPECT_EQ((std::vector<std::string>{"G04 A*", "X1Y2D01*"}), lines);
}

// The preview's listing once ran forever when a file went on well past its listed lines; a hang
// here must fail the test rather than stall the suite.
std::vector<std::string> FileLinesWithin(const CGerberImportFormatModel& model, const std::string& what)
{
    // What the worker and the waiting test share. The mutex guards finished and lines, and the
    // condition variable announces that both are set.
    struct Shared {
        std::mutex m;
        std::condition_variable done;
        bool finished = false;
        std::vector<std::string> lines;
    };
    // Shared ownership is needed because the thread is detached: it may still be leaving
    // notify_one() or releasing the mutex when this function has returned.
    auto shared = std::make_shared<Shared>();
    // The model is captured by reference. That holds only because this function returns after
    // FileLines() has finished and otherwise ends the process, so the caller's model outlives its
    // use.
    std::thread([shared, &model] {
        // The listing must run before the lock is taken. A timed wait has to get the mutex back
        // before it can return, so a hang with the lock held would block the timeout as well.
        auto lines = model.FileLines();
        std::lock_guard lock(shared->m);
        shared->lines = std::move(lines);
        shared->finished = true;
        shared->done.notify_one();
    }).detach();
    std::unique_lock lock(shared->m);
    // The predicate covers a worker that finishes before the wait begins, and wake-ups without a
    // cause.
    if (!shared->done.wait_for(lock, std::chrono::seconds(60), [&] { return shared->finished; })) {
        std::fprintf(stderr, "The file's lines were still being listed after a minute: %s\n", what.c_str());
        // A plain test failure would return and destroy the model while the worker still reads it,
        // so the whole process ends here, after naming the file.
        std::abort();
    }
    return std::move(shared->lines);
}

TEST_F(FormatDialogTest, ImportDialogListsTheFirstLinesOfFilesOfEverySize)
{
    struct Case {
        const char* name;
        int lines;
        int width;
        const char* end;
    } cases[] = {
        {"short", 12, 20, "\r\n"},        // fewer lines than listed
        {"exact", 200, 30, "\n"},         // exactly the listed lines
        {"just-past", 201, 10, "\r\n"},
        {"far-past", 5000, 60, "\r\n"},   // hundreds of KB past the listed lines
        {"cr-only", 3000, 40, "\r"},
        {"long-lines", 400, 3000, "\n"},  // lines longer than a read buffer, cut in the listing
    };
    tagFILEFORMAT f = EnvFormats().Input(kFormatKindGerber);
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.lines; ++i) {
            std::string line = "G04 " + std::to_string(i) + " ";
            // The width covers the numbered start and the padding, but not the "*". It has to stay
            // above the length of that start, or resize() would cut the number off: "G04 200 " has
            // 8 characters and the narrowest case has 10.
            line.resize(static_cast<std::size_t>(c.width), 'x');
            text += line + "*" + c.end;
        }
        CGerberImportFormatModel model(f);
        model.SetFile(WriteFile(std::string(c.name) + ".gbr", text), Folder(), false, 1);
        const auto lines = FileLinesWithin(model, c.name);
        // The notice adds an entry only when lines were left out: 12 lines give 12 entries, 200
        // give 200, and both 201 and 5000 give 201.
        const int listed = std::min(c.lines, 200);
        ASSERT_EQ(static_cast<std::size_t>(listed + (c.lines > 200 ? 1 : 0)), lines.size()) << c.name;
        EXPECT_EQ(0u, lines.front().rfind("G04 0 ", 0)) << c.name;
        EXPECT_EQ(0u, lines[static_cast<std::size_t>(listed - 1)].rfind("G04 " + std::to_string(listed - 1) + " ", 0))
            << c.name;
        // The extra one is the "*". A width of 20 gives 21 characters, while 3000 gives 3001,
        // which the listing cuts to 1024.
        EXPECT_EQ(std::min<std::size_t>(static_cast<std::size_t>(c.width) + 1, 1024), lines.front().size()) << c.name;
        if (c.lines > 200) {
            EXPECT_EQ("... (Truncated at 200 lines)", lines.back()) << c.name;
        }
    }

    // A CR LF pair split by the end of a read buffer ends one line, not two.
    std::string split(4095, 'x');
    split += "\r\nG04 second*\r\n";
    CGerberImportFormatModel model(f);
    model.SetFile(WriteFile("split.gbr", split), Folder(), false, 1);
    const auto lines = FileLinesWithin(model, "split");
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("G04 second*", lines[1]);
}

TEST_F(FormatDialogTest, ImportDialogListsTheLinesOfEveryGerberFileOfTheSharedTestData)
{
    // The environment variable goes before the path built into the test. An empty one counts as
    // not set.
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const std::filesystem::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    if (!std::filesystem::is_directory(root / "gerber"))
        GTEST_SKIP() << "no shared testdata";
    tagFILEFORMAT f = EnvFormats().Input(kFormatKindGerber);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "gerber")) {
        if (!e.is_regular_file())
            continue;
        CGerberImportFormatModel model(f);
        model.SetFile(e.path().string(), Folder(), false, 1);
        const auto lines = FileLinesWithin(model, e.path().string());
        EXPECT_LE(lines.size(), 201u) << e.path();
        // An empty file may give an empty list, so only files with content must give a line.
        if (e.file_size() > 0) {
            EXPECT_FALSE(lines.empty()) << e.path();
        }
        ++files;
    }
    // Without this a folder holding no files would pass with nothing checked.
    EXPECT_GT(files, 0);
}

TEST_F(FormatDialogTest, FormatsDifferReturnsTheChosenFile)
{
    tagFILEFORMAT a = EnvFormats().Input(kFormatKindGerber);
    // The index goes through the rows in both directions. File 2 is offered as row 1, because the
    // file before it has no row, and the chosen row 0 comes back as file 0.
    int selected = 2;
    // No row has the number -1, so the check for 1 also shows that the callback was called.
    int offered = -1;
    EXPECT_TRUE(ShowFormatsDiffer({"a.gbr", "b.gbr", "c.gbr"}, {&a, nullptr, &a}, selected,
                                  [&](const std::vector<tagFORMATROW>& rows, int& row) {
                                      EXPECT_EQ(2u, rows.size());
                                      offered = row;
                                      row = 0;
                                      return true;
                                  }));
    EXPECT_EQ(1, offered);
    EXPECT_EQ(0, selected);
    // The callback's false, a cancelled dialog, is passed on as the result.
    EXPECT_FALSE(ShowFormatsDiffer({"a.gbr"}, {&a}, selected,
                                   [](const std::vector<tagFORMATROW>&, int&) { return false; }));
}

}  // namespace
