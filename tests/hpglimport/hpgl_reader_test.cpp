// Cutting plot files into instruction texts: separators, PJL and PCL framing, labels and their
// terminators, PE data, chunk boundaries and the parse failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "io/hpgl/HpglReader.h"
#include "support/TempFolder.h"

namespace {

// Feeds raw plot bytes to CHpglReader and compares the instruction texts that come back. Read
// writes the bytes to a file in the test's own temporary folder, opens a reader on it and drains
// it until GetNextInstruction returns false. Failure runs the same path and turns a
// CException_ParseFailed into its message. Both reuse one path, so a later call overwrites the
// earlier plot.
class HpglReaderTest : public ::testing::Test {
protected:
    std::vector<std::string> Read(const std::string& bytes)
    {
        const std::string path = m_dir.Path() + "/plot.plt";
        // The unnamed stream is destroyed at the end of this statement, so the bytes are on disk
        // before the reader opens the file. Binary mode keeps line ends as written.
        std::ofstream(path, std::ios::binary) << bytes;
        CHpglReader r(path);
        // EXPECT, because gtest's fatal ASSERT needs a function returning void.
        EXPECT_TRUE(r.IsOpen());
        std::vector<std::string> out;
        std::string t;
        while (r.GetNextInstruction(t))
            out.push_back(t);
        return out;
    }
    std::string Failure(const std::string& bytes)
    {
        try {
            Read(bytes);
        } catch (const CException_ParseFailed& e) {
            return e.what();
        }
        // An empty text means nothing was thrown, which then fails the comparison with the
        // expected message.
        return {};
    }
    pxtest::TempFolder m_dir{"hpglreader"};
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(HpglReaderTest, CutsInstructions)
{
    // Terminators stay in the text and labels may hold separators: after DT* the label "ab;c*"
    // runs past its semicolon. Counted PCL data is skipped by bytes, so 4W drops ABCD and leaves
    // PA1,1, and 3W drops "A;B" with its semicolon.
    const struct {
        std::string in;
        Texts out;
    } cases[] = {
        {"PA10,10PD20,20", {"PA10,10", "PD20,20"}},
        {"IN;SP1;PU0,0;PD1016,0;", {"IN", "SP1", "PU0,0", "PD1016,0"}},
        {"in;sp1;pa1,1;", {}},  // lower-case mnemonics are skipped character by character
        {"PA1,\r\n2,3;", {"PA1,2,3"}},
        {"PE<=7abc;PU;", {"PE<=7abc", "PU"}},
        {"CO\"PA in a comment\";IN;", {"CO\"PA IN A COMMENT\"", "IN"}},
        {"LBhello\x03PU;", {"LBHELLO\x03", "PU"}},
        {"DT*;LBab;c*PU;", {"DT*", "LBAB;C*", "PU"}},
        {"DTx;LBabXPU;", {"DTX", "LBABX", "PU"}},
        {"@PJL ENTER LANGUAGE=HPGL2\nIN;", {"IN"}},
        {"\x1b%-12345X@PJL JOB\r\n\x1b%0BIN;", {"IN"}},
        {"\x1b*b4WABCDPA1,1;", {"PA1,1"}},
        {"\x1b&l0HIN;\x1b" "E", {"IN"}},
        {"\x1b&b3WA;BIN;", {"IN"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.in), c.out) << c.in;
}

TEST_F(HpglReaderTest, FramingAloneGivesNothing)
{
    // The literal is split before E because E is a hex digit and would otherwise join the \x1b
    // escape.
    EXPECT_TRUE(Read("@PJL JOB\n\x1b%-12345X;; \r\n\x1b" "E").empty());
    // A PJL line without line feed and a byte count past the end end the reading cleanly.
    EXPECT_TRUE(Read("@PJL JOB NAME").empty());
    // The first count exceeds 32 bits and the second exceeds 64, yet the IN read before them must
    // survive.
    EXPECT_EQ(Read("IN;\x1b*b999999999999WAB"), Texts{"IN"});
    EXPECT_EQ(Read("IN;\x1b&p99999999999999999999999999WAB"), Texts{"IN"});
}

TEST_F(HpglReaderTest, ParseFailuresCarryTheKindsMessage)
{
    // These inputs stop before their construct is complete. The IN is lost here, since the
    // exception leaves Read before it returns its list.
    EXPECT_EQ(Failure("IN;LBno terminator"),
              "An error occured while parsing an hpgl normal instruction.  Unable to continue.");
    EXPECT_EQ(Failure("\x1b%-1234"), "An error occured while parsing an hpgl ESC% instruction.  Unable to continue.");
    EXPECT_EQ(Failure("\x1b&l12"), "An error occured while parsing an hpgl ESC& instruction.  Unable to continue.");
    EXPECT_EQ(Failure("\x1b*r12"), "An error occured while parsing an hpgl ESC* instruction.  Unable to continue.");
    EXPECT_EQ(Failure("PE<=abc"), "An error occured while parsing an hpgl polyline instruction.  Unable to continue.");
}

TEST_F(HpglReaderTest, InstructionsAcrossChunksStayWhole)
{
    std::string bytes;
    Texts want;
    // Three chunks of data force several refills, and the growing numbers change the text length
    // ("PA0,0" to "PA10,70"), so a chunk end can fall inside an instruction.
    for (int i = 0; bytes.size() < 3 * CHpglReader::kChunkSize; ++i) {
        const std::string t = "PA" + std::to_string(i) + "," + std::to_string(i * 7);
        bytes += t + ";";
        want.push_back(t);
    }
    EXPECT_EQ(Read(bytes), want);
}

TEST_F(HpglReaderTest, MissingFileIsNotOpen)
{
    CHpglReader r(m_dir.Path() + "/none.plt");
    EXPECT_FALSE(r.IsOpen());
    std::string t;
    // Reading from a reader that did not open reports the end instead of throwing.
    EXPECT_FALSE(r.GetNextInstruction(t));
    CHpglReader empty("");
    EXPECT_FALSE(empty.IsOpen());
}
