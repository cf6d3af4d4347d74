// The shipped converter descriptions over the real aperture lists and reports of the shared test
// data (skipped when it is absent): each list converts and reads back into an aperture list, and
// every Gerber-side and drill file goes through every description without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "io/convert/AcrXtension.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The shared test data: PRADELIX_SHARED_TESTDATA when set, else beside the source tree.
std::string DataFolder()
{
    if (const char* env = std::getenv("PRADELIX_SHARED_TESTDATA"))
        return env;
    return PRADELIX_SHARED_TESTDATA;
}
const std::string kData = DataFolder();
const std::string kDescriptions = std::string(PRADELIX_RESOURCE_DIR) + "/ApConv";

class TestdataWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FolderExists(kData + "/gerber"))
            GTEST_SKIP() << "no shared test data";
        pxtest::StartCleanSession(m_folder);
        SetXtensionFolder(PRADELIX_CONVERTERS);
    }
    void TearDown() override
    {
        AcrShutdown();
        SetXtensionFolder("");
    }
    // Converts with the description; the records converted.
    int Convert(const std::string& list, const std::string& description, bool output)
    {
        if (AcrLoadApertureConverter(kDescriptions + "/" + description, m_folder / "acr.log", 1) <= 0)
            return -100;
        const int n = AcrConvertApertureFile(list, m_folder / "out.map", "", m_folder / "acr.log", output ? 0 : 1, 1);
        AcrShutdown();
        return n;
    }
    pxtest::TempFolder m_folder{"acr-walk"};
};

TEST_F(TestdataWalk, ListsOfTheKnownDialectsConvertAndReadBack)
{
    struct Row {
        const char* set;
        const char* suffix;  // files of the set whose name ends so
        const char* description;
    };
    const Row rows[] = {
        {"altium-limesdr-mini-panel", ".apr", "protel-altium.acr"},
        {"altium-limesdr-qpcie-partial", ".apr", "protel-altium.acr"},
        {"gerbv-examples/protel-pnp", ".apr", "protel-altium.acr"},
        {"allegro-parallella-paracluster", "art_aper.txt", "allegro-aper.acr"},
        {"pads95-parallella-pararf", ".rep", "photoplot-report.acr"},
        {"pads-osu-rover-amp", ".rep", "photoplot-report.acr"},
        {"target3001-irnas-iotbank", ".Apr", "target3001-apr.acr"},
        {"target3001-irnas-iotbank", ".Whl", "target3001-whl.acr"},
        {"gerbv-examples/ekf", ".apt", "eie-apt.acr"},
        {"gerbv-examples/ekf", ".gap", "cam350-gap.acr"},
    };
    for (const Row& r : rows) {
        int files = 0;
        for (const std::string& name : ListFiles(kData + "/gerber/" + r.set)) {
            const std::string suffix = r.suffix;
            if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            ++files;
            const std::string path = kData + "/gerber/" + r.set + "/" + name;
            SCOPED_TRACE(path + " with " + r.description);
            EXPECT_GT(Convert(path, r.description, true), 0);
            CApertureList list(false);
            int count = 0;
            EXPECT_EQ(ReadApertureListInto(list, m_folder / "out.map", kApListOwnFormat, kApListPathAsGiven, &count),
                      1);
            EXPECT_GT(count, 0);
        }
        EXPECT_GT(files, 0) << r.set;
    }
}

TEST_F(TestdataWalk, EveryFileThroughEveryDescription)
{
    std::vector<std::string> descriptions;
    for (const std::string& name : ListFiles(kDescriptions))
        descriptions.push_back(name);
    ASSERT_FALSE(descriptions.empty());
    std::vector<std::string> files;
    for (const char* kind : {"gerber", "drill"})
        for (const auto& entry : fs::recursive_directory_iterator(kData + "/" + kind))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
    // One load per description; the engine then converts file after file with it.
    for (const std::string& d : descriptions) {
        ASSERT_GT(AcrLoadApertureConverter(kDescriptions + "/" + d, m_folder / "acr.log", 1), 0) << d;
        for (const std::string& f : files)
            EXPECT_GE(AcrConvertApertureFile(f, "", "", m_folder / "acr.log", 1, 1), 0) << f << " " << d;
        AcrShutdown();
    }
}

}  // namespace
