// The open chain's ODB++ reader: a real job archive read into the design, nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/Session.h"
#include "io/import/eda/ApertureCallbacks.h"
#include "io/import/eda/CadnetNetlist.h"
#include "io/import/eda/OdbImport.h"
#include "io/import/eda/OdbJobArchive.h"
#include "layers/LayerTable.h"
#include "libs/odb/Quenby.h"
#include "libs/writer/Kelvane.h"
#include "native/DesignTableFixture.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "pxdb/Domain.h"

namespace {

// Reads one real ODB++ job archive in three ways: through the format reader, through ParseODBFile
// on the archive, and through ParseODBFile on a folder unpacked beforehand. The results are
// checked for part count, for repeatable output and for their net names. Domains that ParseODBFile
// puts into the list belong to the caller, who deletes them. The session folder and the clock are
// shared state, so the code here puts the clock back and removes the folder it unpacked.
class OdbImport : public DesignTableFixture {
protected:
    OdbImport() : DesignTableFixture("odbimport") {}
};

// Counts at any depth below the session folder; an iterator error ends the count instead of
// throwing.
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
    // Taken after both Sniff calls, so the later comparison covers Read alone.
    const int before = CountSessionEntries();
    CLayerTable& table = NewTable();
    ASSERT_TRUE(reader->Read(probe, table));
    EXPECT_EQ(table.GetPartBlocks().size(), 231u);
    // The unpacked job and the temporary design are gone.
    EXPECT_EQ(CountSessionEntries(), before);
}

// The design written from a job, its lines with the writing time left out.
std::string WrittenDesign(const std::string& job, const std::string& path)
{
    // The design's identifiers come from the clock: both writes start at one tick.
    CFixedClock clock(CFixedClock::MakeTime(2026, 5, 4, 12, 34, 56), 4096);
    // The clock is a local object installed globally, so it has to be taken out again before this
    // function returns.
    SetClock(&clock);
    TList<pxdb::CPcbDomain*> domains;
    std::string out;
    // A failed parse, a job without domains and a failed write all give an empty string, which the
    // caller tests for.
    if (ParseODBFile(domains, job.c_str(), nullptr, false, true, true) && domains.GetCount() >= 1) {
        pxdb::CPcbDomain* d = *domains.GetFirst();
        d->PostLoadFixup();
        SetApertureCallbacks();
        if (EmitBXD(d, path.c_str(), nullptr)) {
            std::ifstream in(path, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                if (line.find("Created") == std::string::npos)
                    out += line + "\n";
        }
    }
    // The list holds plain pointers, so the domains are deleted here, also when nothing was
    // written.
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    SetClock(nullptr);
    return out;
}

TEST_F(OdbImport, TwoImportsAfterAResetWriteTheSameDesign)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    // Both imports start from a reset session; state kept from the first could otherwise show up
    // as a difference in the second.
    ResetSession();
    const std::string first = WrittenDesign(path, m_folder / "first.prdx");
    ASSERT_FALSE(first.empty());
    ResetSession();
    const std::string second = WrittenDesign(path, m_folder / "second.prdx");
    // Finds the first differing character so that a failure prints 160 characters from the start
    // of that line, not two whole designs. On the first line rfind gives npos, and adding 1 wraps
    // it to 0.
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    EXPECT_TRUE(first == second) << "first difference: " << first.substr(first.rfind('\n', at) + 1, 160) << " / "
                                 << second.substr(second.rfind('\n', at) + 1, 160);
}

TEST_F(OdbImport, EveryCadnetNetIsADesignNet)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/allegro-parallella-buddy/buddy_odb_rev1.zip";
    if (!FileExists(path))
        GTEST_SKIP() << "no " << path;
    std::string unpacked;
    // The unpack folder is asked for separately, because the job folder may lie inside it and the
    // clean-up must remove the whole.
    const std::string job = ResolveODBJobFolder(path, &unpacked);
    ASSERT_FALSE(job.empty());
    CadnetNetlist cadnet;
    std::string error;
    ASSERT_TRUE(ReadCadnetNetlist(CadnetNetlistPath(job, "stp"), cadnet, error)) << error;
    TList<pxdb::CPcbDomain*> domains;
    ASSERT_TRUE(ParseODBFile(domains, job.c_str(), nullptr, false, true, true));
    std::set<std::string> nets;
    pxdb::CLinearFilter f(*domains.GetFirst(), pxdb::DBC_NET);
    // The increment runs before the first pass of the body, so it both moves to a net and tells
    // whether there is one.
    for (f.Rewind(); ++f;)
        nets.insert(StringPtr(f.Get()->GetName()));
    // The names were copied into the set as strings, so the domains can go before the comparison.
    for (auto it = domains.GetFirst(); it; ++it)
        delete *it;
    // The loop below looks only from the cadnet list to the design; the two counts hold the other
    // side, 1770 against 1769, to one net more.
    EXPECT_EQ(nets.size(), 1770u);
    EXPECT_EQ(cadnet.nets.size(), 1769u);
    for (const CadnetNet& n : cadnet.nets)
        EXPECT_EQ(nets.count(n.name), 1u) << n.name;
    EXPECT_TRUE(DeleteDirectory(unpacked.c_str(), true));
}

}  // namespace
