// The aperture converter editor over the real aperture lists of the shared test data (skipped
// when it is absent): each list opens and matches under every delimiter, and a converter made by
// example on an Altium list converts it as the shipped description does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Session.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/ApConverterEditor.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// The environment variable goes before the path built into the program. A set but empty variable
// counts too, since getenv returns null only for one that is not set.
std::string EditorDataFolder()
{
    if (const char* env = std::getenv("PRADELIX_SHARED_TESTDATA"))
        return env;
    return PRADELIX_SHARED_TESTDATA;
}

class ApConverterEditorTestdata : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here leaves SetUp at once and the test body does not run, but TearDown still
        // does. AcrShutdown and ResetSession must therefore work without a session having been
        // started here.
        if (!FolderExists(EditorDataFolder() + "/gerber"))
            GTEST_SKIP() << "no shared test data";
        pxtest::StartCleanSession(m_folder);
    }
    void TearDown() override
    {
        AcrShutdown();
        ResetSession();
    }
    // Converts the list with the given description and returns the converter's result number,
    // followed by the records written. A difference in either shows up in the comparison.
    std::string Records(const std::string& description, const std::string& list)
    {
        const std::string log = m_folder / "acr.log", out = m_folder / "out.map";
        // Both runs of a comparison write this file; removing it keeps a failed run from reading
        // the output of the one before.
        fs::remove(out);
        if (AcrLoadApertureConverter(description, log, 1) <= 0)
            return "no load";
        const int n = AcrConvertApertureFile(list, out, "", log, 0, 1);
        // The loaded converter is released here because the next call loads another.
        AcrShutdown();
        return std::to_string(n) + "\n" + acrtest::Records(acrtest::ReadFile(out));
    }
    pxtest::TempFolder m_folder{"ap-editor-testdata"};
};

TEST_F(ApConverterEditorTestdata, EveryListOpensAndMatches)
{
    int opened = 0;
    for (const auto& entry : fs::recursive_directory_iterator(EditorDataFolder() + "/gerber")) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        std::string ext = entry.path().extension().string();
        // The cast to unsigned char is needed: tolower is undefined for the negative values that a
        // plain char may hold.
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Extensions are compared in lower case, so ".APR" counts too, while art_aper.txt must
        // match exactly.
        if (ext != ".apr" && ext != ".whl" && ext != ".apt" && ext != ".gap" && ext != ".rep" && name != "art_aper.txt")
            continue;
        CApertureConverterDialog d(entry.path().string(), "");
        d.Open(640);
        EXPECT_FALSE(d.lines.empty()) << name;
        for (int delimiter = 0; delimiter < 3; ++delimiter) {
            d.settings.delimiter = delimiter;
            d.settings.otherDelimiter = ";";
            d.Match();
            // A line yields at most one aperture, whatever the delimiter makes of it.
            EXPECT_LE(d.converted.size(), d.lines.size()) << name;
        }
        ++opened;
    }
    // Without this lower bound the test would pass on a folder that holds no lists at all.
    EXPECT_GE(opened, 6);
}

TEST_F(ApConverterEditorTestdata, AConverterMadeByExampleConvertsAsTheShippedOne)
{
    // "D10   ROUNDED   39.370   39.370   0.000 FLASH   0.000": the rotation is the last field.
    const std::string list =
        EditorDataFolder() + "/gerber/altium-limesdr-mini-panel/LimeSDR_Mini_1v2_Rounded_panel.apr";
    if (!fs::exists(list))
        GTEST_SKIP() << "no Altium list";
    CApertureConverterDialog d(list, "");
    d.Open(640);
    d.settings.units = 1;  // mils
    // Rotation goes first, as the menu offers just Skip and kinds that are missing. Two Skip
    // columns then cover the fifth and sixth fields, 0.000 and FLASH, and Rotation is appended for
    // the seventh.
    d.RunColumnCommand(CApertureConverterDialog::kDeleteColumnCommand, 4);
    d.RunColumnCommand(CApertureConverterDialog::kAddColumnCommand + kApColSkip, -1);
    d.RunColumnCommand(CApertureConverterDialog::kAddColumnCommand + kApColSkip, -1);
    d.RunColumnCommand(CApertureConverterDialog::kAddColumnCommand + kApColRotation, -1);
    EXPECT_EQ(d.ColumnTitles(),
              (std::vector<std::string>{"D-code", "Shape", "X Size", "Y Size", "Skip", "Skip", "Rotation"}));
    ASSERT_FALSE(d.converted.empty());
    const std::string saved = m_folder / "protel-by-example.acr";
    ASSERT_EQ(d.Save(saved), "");
    const std::string shipped = std::string(PRADELIX_RESOURCE_DIR) + "/ApConv/protel-altium.acr";
    // The order in which the two calls run is not fixed. That does no harm, since each clears the
    // output file and shuts its converter down. A failure prints the saved description and the
    // log.
    EXPECT_EQ(Records(saved, list), Records(shipped, list)) << acrtest::ReadFile(saved) << acrtest::ReadFile(m_folder / "acr.log");
}

}  // namespace
