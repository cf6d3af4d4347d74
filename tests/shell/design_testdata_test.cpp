// The design reader and writer over the shared test data (skipped when it is absent): Gerber
// example files read into a design are saved, opened and saved again unchanged, and every file
// that is not a design file is refused cleanly.
#include <gtest/gtest.h>

#include "platform/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramNcPorts.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

fs::path Root()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::vector<fs::path> Files(const fs::path& folder)
{
    std::vector<fs::path> out;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The example sets of the Gerber test data: its folders named "<source>-examples".
std::vector<fs::path> ExampleSets()
{
    std::vector<fs::path> out;
    const fs::path gerber = Root() / "gerber";
    if (!fs::is_directory(gerber))
        return out;
    for (const auto& e : fs::directory_iterator(gerber))
        if (e.is_directory() && e.path().filename().string().ends_with("-examples"))
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reports the first line that differs, not two whole design files.
void ExpectSameLines(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return;
        if (moreA != moreB || la != lb) {
            ADD_FAILURE() << "line " << line << ": saved \"" << (moreA ? la : "<end>") << "\", saved again \""
                          << (moreB ? lb : "<end>") << "\"";
            return;
        }
    }
}

// An open brings a design's customs up to date once, which its next save records.
std::string AsUpdated(std::string text, bool customs)
{
    const std::string no = "\tCustomsUpdated\t\tNo\n";
    const std::size_t at = text.find(no);
    if (customs && at != std::string::npos)
        text.replace(at, no.size(), "\tCustomsUpdated\t\tYes\n");
    return text;
}

// A design of its own for each file.
struct tagDESIGN {
    tagDESIGN() : apertures(false), table(&apertures)
    {
        table.Reset(0);
        table.InitAllLayers(false);
    }
    CApertureList apertures;
    CLayerTable table;
};

class DesignTestdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(Root() / "gerber"))
            GTEST_SKIP() << "no shared testdata";
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
        m_ports.Install();
        // The file's own records go round: no custom becomes a standard aperture on the way.
        AppSettings().PutInt("General", "Convert Customs", 0);
    }
    void TearDown() override
    {
        ResetSession();
        m_ports.Restore();
        SetClock(nullptr);
    }

    pxtest::TempFolder m_folder{"design-testdata"};
    CFixedClock m_clock{CFixedClock::MakeTime(2026, 12, 17, 10, 0, 0)};
    CProgramNcPorts m_ports;
};

TEST_F(DesignTestdataTest, GerberExamplesSaveOpenAndSaveUnchanged)
{
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    int designs = 0;
    for (const fs::path& set : ExampleSets()) {
        for (const fs::path& p : Files(set)) {
            if (fs::file_size(p) > 2'000'000)
                continue;
            SCOPED_TRACE(p.string());
            auto first = std::make_unique<tagDESIGN>();
            if (!CFormatRegistry::ReadWith(*gerber, p.string(), first->table))
                continue;
            std::string saved;
            {
                CDesignFileContext ctx(&first->table);
                saved = DesignFileText(ctx);
            }
            ASSERT_FALSE(saved.empty());
            auto second = std::make_unique<tagDESIGN>();
            CDesignFileContext ctx(&second->table);
            // A custom named like the start of a shape name ("RECT") is a question on reading:
            // the user's answer is Custom.
            for (int i = 0; i < 64; ++i)
                HeadlessUiPort().PushAnswer(IdYes);
            ASSERT_EQ(ReadDesignText(ctx, saved), 1);
            HeadlessUiPort().Clear();
            ExpectSameLines(AsUpdated(saved, second->apertures.GetCustomApCount() > 0), DesignFileText(ctx));
            ++designs;
        }
    }
    EXPECT_GT(designs, 0);
}

TEST_F(DesignTestdataTest, OtherFilesAreRefusedCleanly)
{
    for (const char* folder : {"gerber", "drill", "odb", "ipc2581"}) {
        for (const fs::path& p : Files(Root() / folder)) {
            if (fs::file_size(p) > 8'000'000)
                continue;
            SCOPED_TRACE(p.string());
            tagDESIGN design;
            CDesignFileContext ctx(&design.table);
            EXPECT_EQ(ReadDesignText(ctx, ReadAll(p)), 0);
        }
    }
}

}  // namespace
