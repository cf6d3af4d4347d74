// The open chain's ODB++ reader: a real job archive read into the design, nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "io/import/eda/OdbImport.h"
#include "layers/LayerTable.h"
#include "native/DesignTableFixture.h"
#include "platform/Paths.h"

namespace {

class OdbImport : public DesignTableFixture {
protected:
    OdbImport() : DesignTableFixture("odbimport") {}
};

int CountSessionEntries()
{
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(SessionFolder(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

TEST_F(OdbImport, OpenChainReadsAJobArchive)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = path;
    EXPECT_EQ(reader->Sniff(probe), SniffResult::Sure);
    FileProbe other;
    other.path = m_folder / "none.txt";
    EXPECT_EQ(reader->Sniff(other), SniffResult::No);
    const int before = CountSessionEntries();
    CLayerTable& table = NewTable();
    ASSERT_TRUE(reader->Read(probe, table));
    EXPECT_EQ(table.GetPartBlocks().size(), 231u);
    // The unpacked job and the temporary design are gone.
    EXPECT_EQ(CountSessionEntries(), before);
}

}  // namespace
