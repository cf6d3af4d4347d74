// The content tests of the open chain: IPC-2581 and PADS ASCII files.
#include "IoFixture.h"

#include "io/FileKinds.h"

namespace {

class FileKindsTest : public IoTest {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_files / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the \r\n and lone \r bytes as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A separate folder, because the one in IoTest is private to it.
    pxtest::TempFolder m_files{"filekinds"};
};

TEST_F(FileKindsTest, Ipc2581WithinTheFirstFiveLines)
{
    EXPECT_TRUE(IsIpc2581File(Write("a.xml", "<?xml version=\"1.0\"?>\r\n<IPC-2581 revision=\"B\">\r\n")));
    EXPECT_TRUE(IsIpc2581File(Write("b.xml", "1\n2\n3\n4\n<IPC-2581 x>\n")));
    EXPECT_FALSE(IsIpc2581File(Write("c.xml", "1\n2\n3\n4\n5\n<IPC-2581 x>\n"))) << "the root on line 6";
    EXPECT_FALSE(IsIpc2581File(Write("d.xml", "<IPC-2581>\n"))) << "without the blank";
    // Lone carriage returns end lines too.
    EXPECT_TRUE(IsIpc2581File(Write("e.xml", "1\r2\r<IPC-2581 \r")));
    EXPECT_FALSE(IsIpc2581File(m_files / "missing.xml"));
    EXPECT_FALSE(IsIpc2581File(m_files.Path()));
}

TEST_F(FileKindsTest, PadsBannerOnTheFirstNonEmptyLine)
{
    EXPECT_TRUE(IsPadsAsciiFile(Write("a.asc", "\r\n\r\n!PADS-POWERPCB-V9.0-MILS!\r\n")));
    EXPECT_TRUE(IsPadsAsciiFile(Write("b.asc", "*PADS2000*\n")));
    EXPECT_TRUE(IsPadsAsciiFile(Write("c.asc", "x *PADS-PERFORM* y\n")));
    // Only the first non-empty line decides; the banner on the second is not considered.
    EXPECT_FALSE(IsPadsAsciiFile(Write("d.asc", "*REMARK* a comment\n!PADS-POWERPCB-V9.0-MILS!\n")));
    EXPECT_FALSE(IsPadsAsciiFile(Write("e.asc", "\n\n\n")));
    EXPECT_FALSE(IsPadsAsciiFile(Write("f.asc", "")));
    EXPECT_FALSE(IsPadsAsciiFile(m_files / "missing.asc"));
}

}  // namespace
