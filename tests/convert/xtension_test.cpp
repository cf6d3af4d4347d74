// Converter extensions: the Tollet extension for P-CAD reports loaded from the build tree, the
// engine's refusals before and after loading, and what an extension may do with the records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrXtension.h"
#include "platform/Settings.h"
#include "support.h"
#include "support/CleanSession.h"

namespace {

using acrtest::ReadFile;
using acrtest::Records;
using acrtest::WriteFile;

// Runs converter descriptions that name an extension library and checks the converted list, the
// log and whether the library stayed loaded. Run writes a description, loads it and converts a
// list into out.map; DCodes and Log then read the results back. The extension folder, the settings
// and the engine state are shared by the whole process, so the fixture sets the folder before each
// test, and shuts the converter down and clears the folder afterwards. Refusals are judged against
// a conversion by the same description without its XTENSION line.
const std::string kPcadReport = std::string(PRADELIX_TEST_DATA) + "/convert/pcad-fixture.rep";

class XtensionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetXtensionFolder(PRADELIX_CONVERTERS);
    }
    void TearDown() override
    {
        AcrShutdown();
        SetXtensionFolder("");
    }
    // Loads the description and converts the list into out.map; the conversion's result.
    int Run(const std::string& description, const std::string& list)
    {
        // The -100 for a failed load keeps that case apart from the record counts the tests
        // expect.
        WriteFile(m_folder / "conv.acr", description);
        if (AcrLoadConverter(m_folder / "conv.acr", m_folder / "acr.log", 1, 0) <= 0)
            return -100;
        return AcrConvertFile(list, m_folder / "out.map", "", m_folder / "acr.log", 0, 1, 0);
    }
    std::string Log()
    {
        // Shuts the converter down before reading, so checks of the loaded state, such as
        // XtensionLoaded, belong before a call to Log.
        AcrShutdown();
        return ReadFile(m_folder / "acr.log");
    }
    std::vector<std::string> DCodes()
    {
        std::vector<std::string> out;
        std::istringstream in(Records(ReadFile(m_folder / "out.map")));
        std::string line;
        // A record starts with its D-code and a blank: "D10  Round ..." gives "D10".
        while (std::getline(in, line))
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }
    // A folder of our own holding a copy of a built extension under the name.
    std::string CopyExtension(const std::string& from, const std::string& name, mode_t mode)
    {
        const std::string folder = m_folder / "ext";
        // Directory modes depend on the umask, so the folder gets 0755 explicitly. That also
        // undoes the 0777 an earlier row may have left, and a refusal then has the one cause its
        // row prepares.
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        const std::string to = folder + "/lib" + name + ".so";
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        ::chmod(to.c_str(), mode);
        return folder;
    }
    pxtest::TempFolder m_folder{"acr-xtension"};
};

// Both formats are bare patterns without $dcode or $xsize, so D-codes and sizes have to come from
// the extension. The first fits position lines such as "1 10 ROUND", the second lines of one or
// two capitals followed by a number, as custom apertures have.
const char* const kPcad = "NAME P-CAD\nVERSION 1.0\nXTENSION tollet\nSPECIAL 30\n"
                          "FORMAT_SPECIAL ^[\t ]*[0-9]+[\t ]+[0-9]+[\t ]+[A-Z]+\n"
                          "FORMAT_SPECIAL ^[A-Z][A-Z]?[\t ]+[0-9.]\n";

TEST_F(XtensionTest, TolletConvertsAPcadReport)
{
    EXPECT_GT(Run(kPcad, kPcadReport), 0);
    EXPECT_TRUE(XtensionLoaded());
    // The lambda holds one vector for both iterators; calling DCodes twice would mix iterators of
    // two different vectors.
    const std::set<std::string> got = [&] {
        auto v = DCodes();
        return std::set<std::string>(v.begin(), v.end());
    }();
    std::set<std::string> want;
    // Listed in order of position: 1 to 10 are D10 to D19, 11 and 12 are D70 and D71, 13 is D20,
    // 23 is D72, and 30 is D35. The set comparison itself ignores order and repeats.
    for (int d : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 70, 71, 20, 21, 22,
                  23, 24, 25, 26, 27, 28, 29, 72, 73, 30, 31, 32, 33, 34, 35})
        want.insert("D" + std::to_string(d));
    EXPECT_EQ(got, want);
    const std::string out = ReadFile(m_folder / "out.map");
    EXPECT_EQ(out.rfind("# Format, Version\r\n%METRIC, v5.0\r\n#\r\n# Author: Brindlex-ACR 1.1 (Tollet 1.1)\r\n", 0),
              0u)
        << out;
    // Position 1, 11 mils round; position 29 is custom A (an oval), position 30 custom B (a donut).
    EXPECT_NE(out.find("D10  Round     0.27940 0.27940   TH      0    0.0000      D10       0  0\r\n"),
              std::string::npos);
    EXPECT_NE(out.find("D34  Oblong    2.54000 1.27000   TH"), std::string::npos);
    EXPECT_NE(out.find("D35  Donut     1.52400 1.01600   TH"), std::string::npos);
    EXPECT_NE(Log().find("Xtension: \"tollet\".\n"), std::string::npos);
}

// Each refusal converts as without the XTENSION line and says why in the log.
TEST_F(XtensionTest, RefusedExtensionsConvertAsWithout)
{
    const std::string tollet = std::string(PRADELIX_CONVERTERS) + "/libtollet.so";
    struct Row {
        const char* what;
        const char* name;
        std::function<void()> prepare;
        const char* logged;
    };
    const Row rows[] = {
        {"a name with a slash", "sub/tollet", [] {}, "not a plain extension name"},
        {"a name that climbs", "..", [] {}, "not a plain extension name"},
        {"a world-writable copy", "tollet", [&] { SetXtensionFolder(CopyExtension(tollet, "tollet", 0666)); },
         "writable by others"},
        {"a world-writable folder", "tollet",
         [&] {
             const std::string folder = CopyExtension(tollet, "tollet", 0755);
             ::chmod(folder.c_str(), 0777);
             SetXtensionFolder(folder);
         },
         "folder is writable by others"},
        {"a link out of the folder", "tollet",
         [&] {
             // The link points at the same library that loads in the test above, so the place it
             // resolves to is what gets it refused.
             const std::string folder = m_folder / "links";
             std::filesystem::create_directories(folder);
             ::chmod(folder.c_str(), 0755);
             std::filesystem::remove(folder + "/libtollet.so");
             std::filesystem::create_symlink(tollet, folder + "/libtollet.so");
             SetXtensionFolder(folder);
         },
         "outside the converter folder"},
        {"a library without descriptor", "nodescriptor", [] { SetXtensionFolder(PRADELIX_TEST_CONVERTERS); },
         "no matching converter extension descriptor"},
        {"extensions turned off", "tollet", [] { AppSettings().PutInt("Settings", "Converter Extensions", 0); },
         "converter extensions are turned off"},
    };
    // The second list line fits FORMAT_SPECIAL and yields no record without an extension, so the
    // expected result is 1, for D10.
    const std::string plain = "NAME P\nFORMAT_ROUND D$dcode $xsize\nFORMAT_SPECIAL ^[\t ]*[0-9]+[\t ]+[0-9]+\n";
    const std::string list = m_folder / "list.txt";
    WriteFile(list, "D10 1\n 1 10 ROUND\n");
    ASSERT_GT(Run(plain, list), 0);
    const std::string without = Records(ReadFile(m_folder / "out.map"));
    AcrShutdown();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Folder and setting go back to working values before prepare spoils one of them; the
        // other way round, the row's own change would be lost.
        SetXtensionFolder(PRADELIX_CONVERTERS);
        AppSettings().DeleteEntry("Settings", "Converter Extensions");
        r.prepare();
        EXPECT_EQ(Run(std::string("XTENSION ") + r.name + "\n" + plain, list), 1);
        EXPECT_FALSE(XtensionLoaded());
        // Compares the records without comment lines, since the header comments may differ with an
        // extension.
        EXPECT_EQ(Records(ReadFile(m_folder / "out.map")), without);
        const std::string log = Log();
        EXPECT_NE(log.find(r.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("Xtension: \""), std::string::npos);
    }
    // A library that is not there converts as without, and the log says nothing of it.
    AppSettings().DeleteEntry("Settings", "Converter Extensions");
    SetXtensionFolder(PRADELIX_CONVERTERS);
    EXPECT_EQ(Run("XTENSION absent\n" + plain, list), 1);
    EXPECT_EQ(Log().find("Xtension"), std::string::npos) << ReadFile(m_folder / "acr.log");
}

TEST_F(XtensionTest, WhatAnExtensionMayDo)
{
    SetXtensionFolder(PRADELIX_TEST_CONVERTERS);
    WriteFile(m_folder / "list.txt", "D10 1\nD11 2\nANY D12 3\n");
    // The result is 3 although out.map ends up with two records: the suppressed D11 still counts.
    EXPECT_EQ(
        Run("XTENSION counting\nFORMAT_ROUND ^D$dcode $xsize\nFORMAT_ANY ANY D$dcode $xsize\n", m_folder / "list.txt"),
        3);
    const std::string out = ReadFile(m_folder / "out.map");
    // D11 is suppressed, the FORMAT_ANY line became a round aperture, the extension's own line comes last.
    EXPECT_EQ(Records(out),
              "D10  Round     1.00000 1.00000   TH      0    0.0000      D10       0  0\r\n"
              "D12  Round     3.00000 3.00000   TH      0    0.0000      D12       0  0\r\n");
    // 28 is the length of this line with its \r\n, so the two must change together.
    EXPECT_EQ(out.substr(out.size() - 28), "# written by the extension\r\n");
    // The extension can write into the fields, yet the last byte of each must still be zero to end
    // the string.
    for (const auto& f : AcrState().fields)
        EXPECT_EQ(f[kAcrFieldSize - 1], '\0');

    // The same library in other letters stays loaded; the engine's finish result is the extension's.
    EXPECT_TRUE(LoadXtension("COUNTING"));
    EXPECT_TRUE(XtensionLoaded());
    std::FILE* list = std::fopen((m_folder / "list.txt").c_str(), "rb");
    ASSERT_NE(list, nullptr);
    // Calls the engine directly, with the description and extension still loaded from Run.
    // AcrConvertFile returned 3 with the same extension, so its result does not show this value.
    EXPECT_EQ(ConvertListLines(list), 42);
    std::fclose(list);
    FreeXtension();
    EXPECT_FALSE(XtensionLoaded());
}

}  // namespace
