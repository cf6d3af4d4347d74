// Batch jobs that export a real board layer with EXPORTDXF and EXPORTDPF: the files are written,
// and an export into a folder that cannot be written ends the job with its exit code, the files
// that were there kept. Skipped without the shared test data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ProgramRunner.h"
#include "gerber/GerberTestdata.h"
#include "platform/Paths.h"
#include "shell/ProgramRun.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string BatchExportText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BatchDxfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_layer = GerberTestdataRoot() / "allegro-minnowboard-max" / "MinnowMax_spc.art";
        if (!FileExists(m_program))
            GTEST_SKIP() << "no program at " << m_program;
        if (!fs::exists(m_layer))
            GTEST_SKIP() << "no shared test data";
    }
    pxtest::ProgramOutcome Job(const std::string& body)
    {
        const std::string macro = m_folder / ("job" + std::to_string(++m_jobs) + ".mac");
        std::ofstream(macro) << "MACRO Main\n" << body << "EXITAPP\nENDMACRO\n";
        return pxtest::RunProgram(m_program, {"--batch", m_layer.string(), "-M", macro, "-R", "Main"},
                                  m_folder.Path());
    }
    static std::string Exports(const fs::path& folder)
    {
        return "EXPORTDXF\nOUTFILE \"" + (folder / "board.dxf").string() + "\"\nBATCHMODE $$NO\nGO\nEND\n" +
            "EXPORTDPF\nOUTFILE \"" + (folder / "board.dpf").string() + "\", 1\nGO\nEND\n";
    }
    std::string m_program = JoinPath(ExecutableFolder(), "pradelix");
    fs::path m_layer;
    pxtest::TempFolder m_folder{"batchdxf"};
    int m_jobs = 0;
};

}  // namespace

TEST_F(BatchDxfExportTest, ALayerWrittenAsDxfAndDpf)
{
    const fs::path out = fs::path(m_folder.Path()) / "out";
    fs::create_directories(out);
    const pxtest::ProgramOutcome o = Job(Exports(out));
    ASSERT_FALSE(o.timedOut) << o.log;
    EXPECT_EQ(o.code, kExitNormal) << o.log;
    const std::string dxf = BatchExportText(out / "board.dxf");
    EXPECT_EQ(dxf.rfind("  0\nSECTION\n  2\nHEADER\n", 0), 0u) << o.log;
    // File > Open imports through the batch import, which strips the extension from the layer name.
    EXPECT_NE(dxf.find("\n  8\n1_MINNOWMAX_SPC\n"), std::string::npos);
    EXPECT_NE(dxf.find("\nINSERT\n"), std::string::npos) << "the flashes";
    ASSERT_GE(dxf.size(), 5u);
    EXPECT_EQ(dxf.substr(dxf.size() - 5), "\nEOF\n");
    EXPECT_NE(BatchExportText(out / "board.dpf").find("U=MM"), std::string::npos) << o.log;
}

TEST_F(BatchDxfExportTest, AFolderThatCannotBeWrittenEndsTheJob)
{
    const pxtest::ProgramOutcome missing = Job(Exports(fs::path(m_folder.Path()) / "missing"));
    ASSERT_FALSE(missing.timedOut) << missing.log;
    EXPECT_EQ(missing.code, kExitExportFailed) << missing.log;
    EXPECT_NE(missing.log.find("An export did not write its files."), std::string::npos) << missing.log;

    // A read-only folder keeps its files; the super-user may write anywhere.
    if (geteuid() == 0)
        return;
    const fs::path locked = fs::path(m_folder.Path()) / "locked";
    fs::create_directories(locked);
    std::ofstream(locked / "board.dxf") << "old dxf";
    std::ofstream(locked / "board.dpf") << "old dpf";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const pxtest::ProgramOutcome o = Job(Exports(locked));
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(o.code, kExitExportFailed) << o.log;
    EXPECT_EQ(BatchExportText(locked / "board.dxf"), "old dxf");
    EXPECT_EQ(BatchExportText(locked / "board.dpf"), "old dpf");
}
