// The sniffer over the real files of ../shared/testdata (skipped when it is absent): every file,
// reports and archives included, is sniffed as Gerber and as drill data without a crash; RS-274-X
// files are recognised and Excellon files with an M48 header are drill files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Session.h"
#include "io/gerber/Sniffer.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string Head(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string text(65000, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string FirstLine(const std::string& text)
{
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end);
}

class SnifferTestdataTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"sniffdata"};
};

TEST_F(SnifferTestdataTest, EveryFileIsSniffed)
{
    // The environment may name another copy (a worktree beside the data).
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path root = other && *other ? other : PRADELIX_SHARED_TESTDATA;
    if (!fs::is_directory(root / "gerber"))
        GTEST_SKIP() << "no shared testdata";
    int files = 0;
    for (const char* folder : {"gerber", "drill"}) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            if (!e.is_regular_file())
                continue;
            ++files;
            const std::string path = e.path().string();
            const std::string head = Head(e.path());
            auto gerber = SniffFileFormat(path, 0, false, nullptr);
            auto drill = SniffFileFormat(path, 1, false, nullptr);
            if (!gerber || !drill)
                continue;  // no line terminators (binary files, archives)
            const std::string first = FirstLine(head);
            if (first == "M48") {
                EXPECT_EQ(gerber->kind, 1) << path;
                EXPECT_TRUE(drill->dialect == kNcExcellon || drill->dialect == kNcExcellon2) << path;
            } else if (head.find("%FS") != std::string::npos && head.find("%ADD") != std::string::npos &&
                       first != "%") {
                EXPECT_EQ(gerber->dialect, kDialectRS274X) << path;
                EXPECT_EQ(gerber->kind, 0) << path;
                // The digits stated in the FS statement are the ones taken.
                const std::size_t fs = head.find("%FS");
                const std::size_t x = head.find('X', fs);
                if (x != std::string::npos && x + 2 < head.size() && x < head.find('%', fs + 1) &&
                    std::isdigit(static_cast<unsigned char>(head[x + 1])) &&
                    std::isdigit(static_cast<unsigned char>(head[x + 2])) && head[x + 1] <= '6' && head[x + 2] <= '6') {
                    EXPECT_EQ(gerber->integerDigits, head[x + 1] - '0') << path;
                    EXPECT_EQ(gerber->decimalDigits, head[x + 2] - '0') << path;
                }
            }
            for (const tagFILEFORMAT* f : {gerber.get(), drill.get()}) {
                EXPECT_GE(f->integerDigits, 0) << path;
                EXPECT_LE(f->integerDigits, kMaxFormatDigits) << path;
                EXPECT_GE(f->decimalDigits, 0) << path;
                EXPECT_LE(f->decimalDigits, kMaxFormatDigits) << path;
            }
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
