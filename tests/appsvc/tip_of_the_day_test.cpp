// The tip of the day: tips in turn from where the last dialog left off, skipped lines, going round
// at the end, a replaced file starting again, long lines, and files that give no tip.
#include <fstream>
#include <string>

#include "AppFixture.h"
#include "appsvc/TipOfTheDay.h"

namespace {

class TipOfTheDayTest : public AppTest {
protected:
    // Writes the text to tips.txt in the fixture's folder and returns its path. Binary mode keeps
    // "\r\n" as given on platforms that translate line ends. The unnamed stream closes at the end
    // of its statement, so the file is complete before a dialog opens it.
    std::string Tips(const std::string& text)
    {
        const std::string path = Folder() + "/tips.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

}  // namespace

TEST_F(TipOfTheDayTest, TipsComeInTurnAndTheNextDialogGoesOn)
{
    // Empty lines and lines that begin with ';', a tab or a space are passed over, so this text
    // holds three tips.
    const std::string path = Tips("; comment\nfirst tip\n\tindented\n second\n\nsecond tip\r\nthird tip\n");
    {
        CTipOfTheDay tips(path);
        EXPECT_TRUE(tips.NextTipEnabled());
        EXPECT_EQ(tips.TipText(), "first tip\n");
        tips.NextTip();
        EXPECT_EQ(tips.TipText(), "second tip\r\n");
    }
    {
        // The dialog before showed two tips and went away without Close(), so the position has to
        // be stored by the time the object is destroyed.
        CTipOfTheDay tips(path);
        EXPECT_EQ(tips.TipText(), "third tip\n");
        tips.NextTip();
        EXPECT_EQ(tips.TipText(), "first tip\n") << "after the last tip the first comes again";
    }
    // A file of another time starts from its first tip.
    AppSettings().PutString("Tip", "TimeStamp", "Thu Jan  1 00:00:00 1970");
    // The stored position is past the first tip by now; if the time stamp were not compared,
    // "second tip" would come up here.
    CTipOfTheDay again(path);
    EXPECT_EQ(again.TipText(), "first tip\n");
}

TEST_F(TipOfTheDayTest, TheStartUpChoiceIsKeptOnClose)
{
    const std::string path = Tips("a tip\n");
    {
        CTipOfTheDay tips(path);
        EXPECT_TRUE(tips.ShowAtStartup());
        tips.SetShowAtStartup(false);
        tips.Close();
    }
    // The setting is the reverse of the choice: 1 means that the tips are not shown.
    EXPECT_EQ(AppSettings().GetInt("Tip", "StartUp", 0), 1);
    EXPECT_FALSE(ShowTipsAtStartup());
    CTipOfTheDay tips(path);
    EXPECT_FALSE(tips.ShowAtStartup());
}

TEST_F(TipOfTheDayTest, FilesWithoutTipsStillEnd)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"only skipped lines", "; one\n\ttwo\n three\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTipOfTheDay tips(Tips(c.text));
        // Going round at the end has to stop when there is no tip to find, or the search would
        // never return.
        EXPECT_EQ(tips.TipText(), kTipsTrouble);
        tips.NextTip();
        EXPECT_EQ(tips.TipText(), kTipsTrouble);
    }
    CTipOfTheDay missing(Folder() + "/none.txt");
    EXPECT_EQ(missing.TipText(), kNoTipsFile);
    EXPECT_FALSE(missing.NextTipEnabled());
}

TEST_F(TipOfTheDayTest, ALongLineIsReadInPiecesOfAThousandCharacters)
{
    const std::string path = Tips(std::string(2500, 'x') + "\n");
    CTipOfTheDay tips(path);
    // The 2500 characters come as 1000, 1000 and 500, and only the last piece carries the line
    // end.
    EXPECT_EQ(tips.TipText(), std::string(kTipLineMax, 'x'));
    tips.NextTip();
    EXPECT_EQ(tips.TipText(), std::string(kTipLineMax, 'x'));
    tips.NextTip();
    EXPECT_EQ(tips.TipText(), std::string(500, 'x') + "\n");
}

TEST_F(TipOfTheDayTest, APositionThatCannotBeSoughtIsReported)
{
    const std::string path = Tips("a tip\n");
    {
        // Opening the file once stores its time stamp, so that the position set below counts as
        // belonging to this file.
        CTipOfTheDay first(path);
    }
    AppSettings().PutInt("Tip", "FilePos", -5);
    CTipOfTheDay tips(path);
    EXPECT_EQ(tips.TipText(), kTipsTrouble);
}

TEST_F(TipOfTheDayTest, TheStartUpShowsTheTipOnlyWhereSomeoneCanAnswerAndNoMacroRuns)
{
    struct Case {
        bool someoneCanAnswer, macroRun;
        int startUp;  // the "Tip"/"StartUp" setting; -1 none
        bool shown;
    };
    const Case cases[] = {
        {true, false, -1, true},  {true, false, 0, true},    {true, false, 1, false},
        {false, false, 0, false}, {true, true, 0, false}, {false, true, -1, false},
    };
    for (const Case& c : cases) {
        // Settings outlast a turn of the loop, so the value of the row before has to be removed.
        if (c.startUp < 0)
            AppSettings().DeleteEntry("Tip", "StartUp");
        else
            AppSettings().PutInt("Tip", "StartUp", c.startUp);
        EXPECT_EQ(TipAtStartup(c.someoneCanAnswer, c.macroRun), c.shown)
            << c.someoneCanAnswer << c.macroRun << c.startUp;
    }
}
