// Layers-only reads of the real jobs in the shared test data (skipped where it is absent).
#include <strings.h>

#include <sstream>

#include "OdbTestSupport.h"
#include "libs/odb/OdbEda.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbMatrix.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"

using namespace odbtest;
using namespace quenby;

namespace {

// The trailing slash matters: archive names from the tables are appended to this string directly.
const std::string kData = std::string(PRADELIX_SHARED_TESTDATA) + "/odb/";

// An archive's path below kData and the step to read from it. The first two jobs name their step
// "stp", the third "EDIT".
struct Sample {
    const char* archive;
    const char* step;
} kSamples[] = {
    {"allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", "stp"},
    {"allegro-parallella-buddy/buddy_odb_rev1.zip", "stp"},
    {"cam-export-jaseg-fab3000/2340080a_p2.tgz", "EDIT"},
};

// The records a features file holds: lines whose first word is L, P, A, S or T.
int RecordCount(const std::string& path)
{
    // Three outcomes stay apart: a plain file is read as it is, otherwise a ".z" file is unpacked,
    // and with neither the count is 0. A ".z" file that fails to unpack gives -1, so it can't pass
    // for an absent one.
    std::string text;
    if (FileExists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    } else if (FileExists(path + ".z")) {
        if (!pxarchive::ReadCompressedFile(path + ".z", 1u << 30, text).ok)
            return -1;
    } else {
        return 0;
    }
    int n = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        // Skips blank lines and also protects the line[i + 1] reads below. For a line that is just
        // "S", i is 0 and the size 1, so 1 >= 1 leaves it out.
        if (i == std::string::npos || i + 1 >= line.size())
            continue;
        const char c = line[i];
        // The blank after the letter is what marks a record. A surface therefore counts once, for
        // its "S P 0" line, while its "OB", "OS", "OE" and "SE" lines fail the test, as do symbol
        // lines such as "$0 r10".
        if ((c == 'L' || c == 'P' || c == 'A' || c == 'S' || c == 'T') && (line[i + 1] == ' ' || line[i + 1] == '\t'))
            ++n;
    }
    return n;
}

class TestDataTest : public OdbTest {};

TEST_F(TestDataTest, LayersOnlyReads)
{
    for (const Sample& s : kSamples) {
        const std::string path = kData + s.archive;
        // GTEST_SKIP returns from the whole test, so the first absent archive also ends the loop
        // for those after it.
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        // The list outlives an iteration. Without the clear, a message from one archive would fail
        // the emptiness check of the next.
        shown.clear();
        Domains d;
        EXPECT_TRUE(ParseODBFile(d.list, path.c_str(), s.step, true, true, true)) << path;
        ASSERT_GE(d.list.GetCount(), 1) << path;
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
    }
}

// The same reads by hand, to look at what the matrix holds: every layer as many features as its
// file has records, the font's characters and strokes, the fab-3000 job's unknown field once.
TEST_F(TestDataTest, FeaturesFontAndFields)
{
    for (const Sample& s : kSamples) {
        const std::string path = kData + s.archive;
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        ResetSession();
        // The ORIENTATION count further down is exact and includes these messages, so leftovers of
        // an earlier job would falsify it.
        shown.clear();
        const std::string folder = MakeOdbTempFolder();
        ASSERT_FALSE(folder.empty());
        // Whatever is not a zip is unpacked as a gzipped tar, which is the path the .tgz sample
        // takes.
        const bool zip = pxarchive::IsZipArchive(path);
        ASSERT_TRUE(pxarchive::ExtractArchive(path, zip ? pxarchive::ArchiveKind::Zip : pxarchive::ArchiveKind::Tar,
                                              zip ? pxarchive::TarFilter::None : pxarchive::TarFilter::Gzip, folder)
                        .ok);
        std::string job = folder;
        std::string first;
        // An archive may hold the job at its top or one folder down. If "matrix/matrix" is not at
        // the top, the first directory becomes the job root, so "x/matrix/matrix" gives folder +
        // "/x". With no directory at all, job stays the folder and the OpenFile assertion below
        // fails.
        if (!FileExists(JoinPath(folder, "matrix/matrix")) && GetFirstDirectory(folder, first) >= 1)
            job = JoinPath(folder, first);
        {
            // The inner block ends the life of the manager, the parser and the domains before the
            // folder is deleted. Inside it the order of declaration counts too: matrix holds a
            // pointer to manager, so it has to come second and be destroyed first.
            COdbManager manager(job, true, true);
            COdbMatrixParser matrix(&manager, true);
            ASSERT_TRUE(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true));
            manager.matrix = &matrix;
            // Passed to ReadMatrix first and then on to ReadSteps, so the two calls have to stay
            // in this order.
            bool componentFiles = false;
            ASSERT_TRUE(matrix.ReadMatrix(componentFiles));
            ASSERT_TRUE(matrix.ReadStandardFont(job));
            Domains d;
            // The third argument is true here and false in EdaDataAndComponents, the test that
            // goes on to look at step->eda.
            EXPECT_TRUE(matrix.ReadSteps(d.list, job, true, &componentFiles, StringId(s.step)));
            EXPECT_EQ(manager.errorCount, 0) << s.archive;
            ASSERT_NE(matrix.GetFont(), nullptr);
            EXPECT_EQ(matrix.GetFont()->GetCharacterCount(), 94);
            EXPECT_EQ(matrix.GetFont()->GetStrokeCount(), 446);
            int layers = 0;
            for (const auto& step : matrix.GetSteps()) {
                if (!step->handedOver)
                    continue;
                for (const auto& file : step->layerFiles) {
                    // The profile has to be skipped before the path is built, because the path
                    // below is made for files under "layers/<name>/features". Empty entries are
                    // passed over as well.
                    if (!file || file->GetLayerName() == StringPresent("Profile"))
                        continue;
                    ++layers;
                    // The path is given without ".z", since RecordCount tries that suffix itself.
                    // A layer with neither file counts 0 records and must then have 0 features.
                    const std::string f = manager.JobPath(std::string("steps/") + StringPtr(step->name) + "/layers/" +
                                                          StringPtr(file->GetLayerName()) + "/features");
                    EXPECT_EQ(file->GetFeatureCount(), RecordCount(f)) << f;
                }
            }
            // Keeps the comparison above from passing on nothing: if no step were handed over, its
            // loop body would not run at all. At least six layers must have been compared.
            EXPECT_GT(layers, 5) << s.archive;
            // Every message, wherever it went.
            std::vector<std::string> all = shown;
            for (const auto& step : matrix.GetSteps())
                for (const std::string& l : LogOf(step->domain))
                    all.push_back(l);
            const int orientation = CountOf(all, "Syntax error. Unrecognized field 'ORIENTATION' in matrix layer.");
            EXPECT_EQ(orientation, std::string(s.archive).find("fab3000") != std::string::npos ? 1 : 0);
            // matrix is destroyed before manager, so the pointer is cleared while both still exist
            // and manager is not left with a dangling one.
            manager.matrix = nullptr;
        }
        EXPECT_TRUE(DeleteDirectory(folder.c_str(), false));
    }
}

// The EDA data and components of the real jobs read without an error: nets, packages and the
// components of both sides, every toeprint subnet pointing at a component of its side.
TEST_F(TestDataTest, EdaDataAndComponents)
{
    // The counts expected of a job. A nets value of 0 doubles as the mark for a job without EDA
    // data and picks the other branch of the checks, so a job that has EDA data but no nets can't
    // be described here.
    struct Expect {
        const char* archive;
        const char* step;
        int nets, packages, top, bottom;
    } expects[] = {
        {"allegro-parallella-buddy/buddy_odb_rev1.zip", "stp", 1770, 11, 79, 152},
        {"allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", "stp", 1223, 23, 198, 270},
        // Written from Gerber data: no EDA folder.
        {"cam-export-jaseg-fab3000/2340080a_p2.tgz", "EDIT", 0, 0, 0, 0},
    };
    for (const Expect& e : expects) {
        const std::string path = kData + e.archive;
        if (!FileExists(path))
            GTEST_SKIP() << "no " << path;
        ResetSession();
        const std::string folder = MakeOdbTempFolder();
        ASSERT_FALSE(folder.empty());
        const bool zip = pxarchive::IsZipArchive(path);
        ASSERT_TRUE(pxarchive::ExtractArchive(path, zip ? pxarchive::ArchiveKind::Zip : pxarchive::ArchiveKind::Tar,
                                              zip ? pxarchive::TarFilter::None : pxarchive::TarFilter::Gzip, folder)
                        .ok);
        std::string job = folder;
        std::string first;
        if (!FileExists(JoinPath(folder, "matrix/matrix")) && GetFirstDirectory(folder, first) >= 1)
            job = JoinPath(folder, first);
        {
            COdbManager manager(job, true, true);
            COdbMatrixParser matrix(&manager, true);
            ASSERT_TRUE(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true));
            manager.matrix = &matrix;
            bool componentFiles = false;
            ASSERT_TRUE(matrix.ReadMatrix(componentFiles));
            ASSERT_TRUE(matrix.ReadStandardFont(job));
            Domains d;
            EXPECT_TRUE(matrix.ReadSteps(d.list, job, false, &componentFiles, StringId(e.step)));
            EXPECT_EQ(manager.errorCount, 0) << e.archive;
            // Borrowed from the step that owns it, so it is valid only while matrix lives. It
            // stays null if no handed-over step matches the name, compared without regard to case,
            // or if the matching step has no EDA data.
            const COdbEdaParser* eda = nullptr;
            for (const auto& step : matrix.GetSteps())
                if (step->handedOver && strcasecmp(StringPtr(step->name), e.step) == 0)
                    eda = step->eda.get();
            if (e.nets == 0) {
                EXPECT_EQ(eda, nullptr);
                EXPECT_TRUE(Contains(LogOf(d.At(0)), "EDA folder and/or data file not found. No netlist to import."));
            } else {
                // Has to be an ASSERT, as the lines below dereference the pointer.
                ASSERT_NE(eda, nullptr) << e.archive;
                EXPECT_EQ((int)eda->nets.size(), e.nets) << e.archive;
                EXPECT_EQ((int)eda->packages.size(), e.packages) << e.archive;
                // The two sides are kept in separate lists, and the domain check below expects
                // their sum: 79 + 152 = 231 parts for the buddy job, 198 + 270 = 468 for the
                // carrier.
                EXPECT_EQ((int)eda->topComps.size(), e.top) << e.archive;
                EXPECT_EQ((int)eda->bottomComps.size(), e.bottom) << e.archive;
                for (const auto& n : eda->nets)
                    for (const auto& s : n->subnets)
                        if (s->GetKind() == SK_TOEPRINT) {
                            // The cast is valid because of the kind test just before it; subnets
                            // of other kinds have to stay out of here.
                            EXPECT_NE(static_cast<const CToeSubnet*>(s.get())->comp, nullptr);
                        }
                // The domain: a part per component, a net per net.
                EXPECT_EQ((int)ObjectsOf(d.At(0), pxdb::DBC_COMP).size(), e.top + e.bottom) << e.archive;
                EXPECT_EQ((int)ObjectsOf(d.At(0), pxdb::DBC_NET).size(), e.nets) << e.archive;
                // The three no-reference toeprints of the $NONE$ net are all the job warns of.
                EXPECT_EQ(CountOf(LogOf(d.At(0)), "Warning: Missing pin feature for no_refdes+"), 3) << e.archive;
                EXPECT_EQ(CountOf(LogOf(d.At(0)), "overrides"), 0) << e.archive;
            }
            manager.matrix = nullptr;
        }
        EXPECT_TRUE(DeleteDirectory(folder.c_str(), false));
    }
}

}  // namespace
