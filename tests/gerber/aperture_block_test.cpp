// Aperture blocks (%ABDnn*% ... %AB*%): a flash of the block's D-code places its objects at the
// flash point, with their own polarities (swapped by a clear flash); blocks nest; nothing is drawn
// where a block is defined.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "core/Log.h"

namespace {

constexpr const char* kBlockHeader = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%";
// D12: a 0.010 in dot at the origin and a clear 0.020 in dot one inch to the right.
constexpr const char* kDotsBlock = "%ABD12*%%ADD11C,0.020*%D10*X0Y0D03*%LPC*%D11*X10000Y0D03*%LPD*%%AB*%";

struct FlashSeen {
    TPt<int> at;
    int width;
    bool clear;
};

std::vector<FlashSeen> Flashes(const std::vector<CDbItem*>& items, const CApertureList& apertures)
{
    std::vector<FlashSeen> out;
    for (const CDbItem* it : items)
        if (it->GetType() == ITEM_FLASH)
            out.push_back({it->GetLocation(),
                           apertures.GetAt(it->GetDCodeValue()) ? apertures.GetAt(it->GetDCodeValue())->GetWidth() : -1,
                           it->IsClear()});
    return out;
}

class ApertureBlockTest : public GerberReaderTest {
protected:
    void SetUp() override
    {
        GerberReaderTest::SetUp();
        ResetLogList();
        m_assumes = GetLogAssumeCount();
    }
    long m_assumes = 0;
};

TEST_F(ApertureBlockTest, AFlashPlacesTheBlocksObjectsAtTheFlashPoint)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + kDotsBlock + "D12*X20000Y30000D03*X-10000Y0D03*M02*"));
    const std::vector<FlashSeen> f = Flashes(Items(), Apertures());
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].at, TPt<int>(5080000, 7620000));
    EXPECT_EQ(f[0].width, 25400);
    EXPECT_FALSE(f[0].clear);
    EXPECT_EQ(f[1].at, TPt<int>(7620000, 7620000));
    EXPECT_EQ(f[1].width, 50800);
    EXPECT_TRUE(f[1].clear);
    EXPECT_EQ(f[2].at, TPt<int>(-2540000, 0));
    EXPECT_EQ(f[3].at, TPt<int>(0, 0));
    EXPECT_EQ(LogCount("undefined"), 0);
    EXPECT_EQ(GetLogAssumeCount(), m_assumes);
}

TEST_F(ApertureBlockTest, AClearFlashSwapsThePolarities)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + kDotsBlock + "D12*%LPC*%X0Y0D03*%LPD*%X0Y20000D03*M02*"));
    const std::vector<FlashSeen> f = Flashes(Items(), Apertures());
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(f[0].clear);
    EXPECT_FALSE(f[1].clear);
    EXPECT_FALSE(f[2].clear);
    EXPECT_TRUE(f[3].clear);
    EXPECT_EQ(1, Layer()->Polarity);
}

TEST_F(ApertureBlockTest, WithCompositesEachPolarityGoesToItsLayer)
{
    format->createComposites = 1;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + kDotsBlock + "D12*X0Y0D03*D10*X0Y50000D03*M02*", 2));
    // Dark dot, then the clear dot on a clear layer, then dark again for the plain flash.
    EXPECT_EQ(1, Layer(2)->Polarity);
    EXPECT_EQ(0, Layer(3)->Polarity);
    EXPECT_EQ(1, Layer(4)->Polarity);
    EXPECT_EQ(Items(2).size(), 1u);
    EXPECT_EQ(Items(3).size(), 1u);
    ASSERT_EQ(Items(4).size(), 1u);
    EXPECT_EQ(Items(4)[0]->GetLocation(), TPt<int>(0, 12700000));
}

TEST_F(ApertureBlockTest, BlocksNest)
{
    format->createComposites = 0;
    // D13 holds D12 twice, a tenth of an inch apart; D13 is flashed 300 times.
    std::ostringstream text;
    text << kBlockHeader << kDotsBlock << "%ABD13*%D12*X0Y0D03*Y1000D03*%AB*%D13*";
    for (int i = 0; i < 300; ++i)
        text << "X" << i * 100 << "Y50000D03*";
    text << "M02*";
    ASSERT_EQ(1, Read(text.str()));
    const std::vector<FlashSeen> f = Flashes(Items(), Apertures());
    ASSERT_EQ(f.size(), 300u * 4);
    EXPECT_EQ(f[0].at, TPt<int>(0, 12700000));
    EXPECT_EQ(f[1].at, TPt<int>(2540000, 12700000));
    EXPECT_TRUE(f[1].clear);
    EXPECT_EQ(f[2].at, TPt<int>(0, 12954000));
    EXPECT_EQ(f[4 * 299].at, TPt<int>(299 * 25400, 12700000));
    EXPECT_EQ(GetLogAssumeCount(), m_assumes);
}

TEST_F(ApertureBlockTest, DrawsWithABlockAndABlockWithoutItsEndAreLogged)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + kDotsBlock + "D12*X0Y0D02*X10000D01*X20000D01*M02*"));
    EXPECT_TRUE(Flashes(Items(), Apertures()).empty());
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(LogCount("Aperture block D12 can only be flashed"), 1);

    ResetLogList();
    CGerberReader again;
    CLayer* l = Layer(1);
    l->importFormat = format;
    l->SetFile((Folder() + "/open.gbr").c_str());
    const std::string open = std::string(kBlockHeader) + "%ABD12*%D10*X0Y0D03*D12*X10000Y0D03*M02*";
    CMemoryByteSource source(open);
    again.Read(source, l, nullptr, false, 0, l->File);
    EXPECT_EQ(LogCount("Aperture block D12 has no end"), 1);
    EXPECT_TRUE(Items(1).empty());
}

// The design's list may hold an aperture of the block's number from another file: the flashes
// are still the block's, also in a long run of them.
TEST_F(ApertureBlockTest, ABlockWinsOverAnotherFilesApertureOfItsNumber)
{
    format->createComposites = 0;
    {
        CGerberReader first;
        CLayer* l = Layer(1);
        l->importFormat = format;
        l->SetFile((Folder() + "/first.gbr").c_str());
        // The source reads the text in place: it must outlive the read.
        const std::string file = std::string(kBlockHeader) + "%ADD12C,0.050*%D12*X0Y0D03*M02*";
        CMemoryByteSource source(file);
        ASSERT_EQ(1, first.Read(source, l, nullptr, false, 0, l->File));
    }
    std::ostringstream text;
    text << kBlockHeader << kDotsBlock << "D12*";
    for (int i = 0; i < 500; ++i)
        text << "X" << i * 100 << "Y0D03*";
    text << "M02*";
    ASSERT_EQ(1, Read(text.str()));
    const std::vector<FlashSeen> f = Flashes(Items(), Apertures());
    ASSERT_EQ(f.size(), 1000u);
    EXPECT_EQ(f[998].at, TPt<int>(499 * 25400, 0));
    EXPECT_EQ(f[998].width, 25400);
    EXPECT_EQ(f[999].width, 50800);
}

// A D-code defined again after its block is the aperture from then on.
TEST_F(ApertureBlockTest, AnApertureDefinedLaterReplacesTheBlock)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + kDotsBlock + "%ADD12C,0.030*%D12*X0Y0D03*M02*"));
    const std::vector<FlashSeen> f = Flashes(Items(), Apertures());
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].width, 76200);
}

// The standard's examples, where present: a block flashed four times (two dark dots, a clear dot,
// a line and an arc); blocks nested three deep (3 objects, 4 of them, 6 of those and a flash, 6
// times; and two plain flashes).
TEST_F(ApertureBlockTest, TheStandardsExamplesReadWithoutInternalChecks)
{
    const std::string set = std::string("gerber-sp") + "ec-examples-by-section";
    const std::pair<const char*, size_t> examples[] = {{"4.9.6/source_no_ld_rot.grb", 20u},
                                                       {"4.11.4/source.grb", 440u}};
    int seen = 0;
    for (const auto& [file, items] : examples) {
        const std::filesystem::path p = GerberTestdataRoot() / set / file;
        if (!std::filesystem::is_regular_file(p))
            continue;
        SCOPED_TRACE(file);
        ++seen;
        std::ifstream in(p, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        format->createComposites = 0;
        ResetLogList();
        ASSERT_EQ(1, Read(text, seen));
        EXPECT_EQ(Items(seen).size(), items);
        EXPECT_EQ(LogCount("undefined"), 0);
        EXPECT_EQ(GetLogAssumeCount(), m_assumes);
    }
    if (seen == 0)
        GTEST_SKIP() << "no shared test data";
}

// Mirroring, rotation and scaling of the objects that follow (LM, LR, LS) are not applied, and the
// log says so once; the statements that change nothing are quiet.
TEST_F(ApertureBlockTest, ObjectTransformsNotAppliedAreLoggedOnce)
{
    format->createComposites = 0;
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + "%LMN*%%LR0.0*%%LS1.0*%D10*X0Y0D03*M02*"));
    EXPECT_EQ(LogCount("(LM, LR, LS) are not applied"), 0);
    ASSERT_EQ(1, Read(std::string(kBlockHeader) + "%LR30.0*%D10*X0Y0D03*%LMXY*%%LS0.5*%X10000Y0D03*M02*", 1));
    EXPECT_EQ(LogCount("(LM, LR, LS) are not applied"), 1);
    EXPECT_EQ(Items(1).size(), 2u);
}

// Blocks of blocks multiply what a short file places: beyond the bound the read stops, logged.
TEST_F(ApertureBlockTest, BlocksThatMultiplyBeyondTheBoundStopTheRead)
{
    format->createComposites = 0;
    std::ostringstream text;
    text << kBlockHeader << "%ABD100*%D10*X0Y0D03*X100Y0D03*%AB*%";
    // Each level flashes the one before four times: 2 x 4^12 objects at the top.
    for (int level = 1; level <= 12; ++level)
        text << "%ABD" << 100 + level << "*%D" << 99 + level << "*X0Y0D03*X1Y0D03*X2Y0D03*X3Y0D03*%AB*%";
    text << "D112*X0Y0D03*M02*";
    EXPECT_EQ(0, Read(text.str()));
    EXPECT_EQ(LogCount("Flashes of aperture blocks refused beyond"), 1);
    EXPECT_LE(static_cast<long long>(Items().size()), kMaxApertureBlockObjects);
}

}  // namespace
