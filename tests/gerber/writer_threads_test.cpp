// The writer's item walk on several threads writes the bytes, and logs the lines, of the walk on
// one thread: on generated layers that mix every kind of item and keep state long (a clear item
// early, arcs before plain regions, plain regions between arcs and flashes, flashes only the
// calling thread may expand), in several formats, and on every file of the shared test data that
// reads to its end.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/ApShapes.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "geom/Polygon.h"
#include "io/gerber/GerberWriter.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "support/SanitizerBuild.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// Compares what CGerberWriter produces on several threads with what it produces on one, through a
// fixture that builds layers, writes them and reads the results back. Build fills layer 0 from a
// fixed seed, Write runs one writer over a layer and gathers its result, text and new log lines,
// and ExpectSameOnThreads calls Write once per thread count. The writes share one path in the
// fixture's folder, so each file is read into memory before the next write replaces it. Two more
// tests make a write fail, by a file size limit in a forked child and by a raised abort, and check
// that the earlier file still stands.
std::string SlurpFile(const std::string& path)
{
    // Binary mode keeps line ends and EBCDIC bytes as they were written. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Mixed and ClearFirst take their kinds at random and differ in which items are clear. The other
// recipes override the random kind in Build, by the item's position or for the whole layer.
enum class Recipe { Mixed, ClearFirst, ArcRegionsFirst, ArcsRegionsFlashes, ScratchingFlashes };

const char* RecipeName(Recipe r)
{
    switch (r) {
    case Recipe::Mixed:
        return "mixed";
    case Recipe::ClearFirst:
        return "clear first";
    case Recipe::ArcRegionsFirst:
        return "arc regions first";
    case Recipe::ArcsRegionsFlashes:
        return "arcs, plain regions, flashes";
    case Recipe::ScratchingFlashes:
        return "scratching flashes";
    }
    return "";
}

class GerberWriterThreadsTest : public GerberReaderTest {
protected:
    // Holds copies, so a result stays valid after the next write replaces the file and adds to the
    // log.
    struct Written {
        bool ok = false;
        std::string text;
        std::vector<std::string> log;
    };

    // Writes layer n in the format with the given threads; the file and the log lines it added.
    Written Write(const tagFILEFORMAT& format, unsigned threads, int n = 0)
    {
        tagFILEFORMAT copy = format;  // each write gives its own once-only warnings
        tagGERBERWRITEOPTIONS options;
        options.threads = threads;
        // The log goes on growing across writes; entries from this index on belong to this one.
        const size_t logBefore = LogEntries().size();
        const std::string path = Folder() + "/layer.gbr";  // the name goes into a log line
        CGerberWriter writer(copy, options);
        Written w;
        w.ok = writer.WriteGerberLayer(Design(), n, path);
        w.text = SlurpFile(path);
        for (size_t k = logBefore; k < LogEntries().size(); ++k)
            w.log.push_back(LogEntries()[k].text);
        return w;
    }

    // Writes layer n on one thread and on several; each several-thread file must equal the first,
    // which is returned.
    // Under ThreadSanitizer the walk on two threads is the one the others are held to
    // (kThreadRunsOnly).
    Written ExpectSameOnThreads(const tagFILEFORMAT& format, int n = 0)
    {
        const Written one = Write(format, kThreadRunsOnly ? 2 : 1, n);
        for (unsigned threads : {2u, 3u, 8u}) {
            if (kThreadRunsOnly && threads == 2)
                continue;
            SCOPED_TRACE(threads);
            const Written many = Write(format, threads, n);
            EXPECT_EQ(one.ok, many.ok);
            EXPECT_EQ(one.text.size(), many.text.size());
            // Compared as a bool, so that a failure reports an offset and does not print both
            // texts.
            EXPECT_TRUE(one.text == many.text) << "first difference at byte "
                                               << std::mismatch(one.text.begin(), one.text.end(), many.text.begin())
                                                      .first -
                    one.text.begin();
            EXPECT_EQ(one.log, many.log);
        }
        return one;
    }

    // Build calls this again for each recipe, so it sets the same codes anew. D10 and D11 serve
    // the ordinary items, D12 the scratching flashes.
    void SetUpApertures()
    {
        Apertures().SetShape(10, ApShapeRound, kInch / 100, kInch / 100, ApTypeThruHole, -1);
        Apertures().SetShape(11, ApShapeRectangle, kInch / 20, kInch / 40, ApTypeThruHole, -1);
        // A disc whose hole scratches what lies below: its flashes become regions.
        auto* donut = new CApDonut(kInch / 10, kInch / 20, ApShapeRound);
        donut->SetNegDrawMode(AP_DRAW_SCRATCH);
        Apertures().SetAperture(12, donut);
        donut->GetGraphic();
        // One stroke per letter for the texts.
        tagSTROKEFONT font;
        font.Name = StringId("Stroke-Standard");
        // Only 'A' gets a glyph, so the texts in Build keep to that letter.
        font.Chars['A'].Count = 1;
        font.Chars['A'].Glyph = {0x0088};
        GetEnvironment().AddStrokeFont(std::move(font));
    }

    // About count items of the recipe on layer 0, from a fixed seed; some deleted again.
    void Build(Recipe recipe, int count)
    {
        SetUpApertures();
        CLayer* l = Layer();
        // The engine restarts from the same seed on every call. A random number added, removed or
        // moved below changes the items that follow it.
        std::mt19937 rng(11);
        // The cast comes before the subtraction, so the result can be negative: from -1 inch to
        // just under 3 inches.
        auto coord = [&] { return static_cast<int>(rng() % (4 * kInch)) - kInch; };
        auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
        // In Gerber the * ends a data block, so "A*B" is a name that cannot simply be copied into
        // the file.
        const STRID nets[] = {0, StringId("GND"), StringId("A*B"), StringId("VCC")};
        const STRID data = StringId("part 7");
        TPt<int> last(0, 0);
        std::vector<CDbItem*> toDelete;
        // The recipe is tested before chance is called, so only Mixed uses up a random number
        // here; in ClearFirst item 0 alone is clear.
        auto flags = [&](int k) -> uint32_t {
            if (recipe == Recipe::ClearFirst)
                return k == 0 ? uint32_t(IF_CLEAR) : 0u;
            return recipe == Recipe::Mixed && chance(5) ? uint32_t(IF_CLEAR) : 0u;
        };
        auto addRegion = [&](bool withArc, bool withVoid, uint32_t f) {
            const int x = coord(), y = coord(), w = kInch / 8 + static_cast<int>(rng() % 1000);
            auto outline = std::make_unique<CPolygon>();
            outline->AddCrn(TPt<int>(x, y));
            outline->AddCrn(TPt<int>(x + w, y));
            if (withArc) {
                // The centre of a half circle between the two corners of the right side, w / 2
                // from each, or one unit more from the upper one when w is odd. The random bit
                // picks the direction.
                outline->AddCrn(TPt<int>(x + w, y + w / 2), true, (rng() & 1) != 0);
                outline->AddCrn(TPt<int>(x + w, y + w));
            } else {
                outline->AddCrn(TPt<int>(x + w, y + w));
            }
            outline->AddCrn(TPt<int>(x, y + w));
            // An outline is closed by repeating its first corner; the void below does the same.
            outline->AddCrn(TPt<int>(x, y));
            auto poly = std::make_unique<CDbPoly>(std::move(outline));
            if (withVoid) {
                auto hole = std::make_unique<CPolygon>();
                hole->AddCrn(TPt<int>(x + w / 4, y + w / 4));
                hole->AddCrn(TPt<int>(x + w / 2, y + w / 4));
                hole->AddCrn(TPt<int>(x + w / 2, y + w / 2));
                hole->AddCrn(TPt<int>(x + w / 4, y + w / 2));
                hole->AddCrn(TPt<int>(x + w / 4, y + w / 4));
                poly->AddVoid(std::move(hole));
            }
            poly->SetRaster(chance(90));
            poly->SetDCode(10);
            poly->SetPolarityFrom(f);
            poly->SetNet(nets[rng() % 4]);
            // ASSERT_TRUE inside a lambda returns from the lambda alone: the test is marked as
            // failed, but Build goes on with the next item.
            ASSERT_TRUE(l->AddItem(poly.get(), 0, false, false));
        };
        for (int k = 0; k < count; ++k) {
            const uint32_t f = flags(k);
            // Net and user data are drawn for every item but used only by flashes, draws and arcs.
            // Regions pick a net of their own and texts get neither.
            const uint64_t net = nets[rng() % 4];
            const STRID user = chance(10) ? data : 0;
            // In 100 items about 35 are flashes, 30 draws, 20 arcs, 3 texts and 12 regions. The
            // recipes below replace the roll after it is made.
            int kind = static_cast<int>(rng() % 100);
            // An override is a value inside the wanted branch: 95 a region with an arc, 96 a plain
            // one, 70 an arc, 0 a flash. ArcsRegionsFlashes with a count of 3000 gives plain
            // regions for items 0 to 1699, arcs for 1700 to 1709, plain regions again up to 1999
            // and flashes from 2000 on.
            if (recipe == Recipe::ArcRegionsFirst)
                kind = k < 10 ? 95 : 96;  // regions with arcs, then plain ones
            // A few arcs leave the quadrant mode set; the plain regions around them never look at
            // it, and the flashes a few hundred items later end it.
            if (recipe == Recipe::ArcsRegionsFlashes)
                kind = k >= count * 2 / 3 - 300 && k < count * 2 / 3 - 290 ? 70 : k < count * 2 / 3 ? 96 : 0;
            if (recipe == Recipe::ScratchingFlashes)
                kind = 0;
            if (kind < 35) {
                // Outside ScratchingFlashes about 3 flashes in 100 use D12, so ones that only the
                // calling thread may expand turn up among ordinary items.
                const int d = recipe == Recipe::ScratchingFlashes ? 12 : (chance(3) ? 12 : 10 + static_cast<int>(rng() % 2));
                ASSERT_TRUE(l->AddFlash(TPt<int>(coord(), coord()), d, f, net, user, false));
            } else if (kind < 65) {
                // Every other draw continues from the previous one's end.
                const TPt<int> start = chance(50) ? last : TPt<int>(coord(), coord());
                const TPt<int> end(coord(), coord());
                ASSERT_TRUE(l->AddDraw(start, end, 10 + static_cast<int>(rng() % 2), f, net, user, false));
                last = end;
            } else if (kind < 85) {
                const TPt<int> centre(coord(), coord());
                const int r = chance(5) ? 3 : kInch / 10 + static_cast<int>(rng() % 1000);  // tiny: degenerate
                // The start lies r to the right of the centre and the end r above or below it, so
                // with a random direction the arc covers a quarter or three quarters of a turn.
                const TPt<int> start(centre.x + r, centre.y), end(centre.x, centre.y + (chance(50) ? r : -r));
                ASSERT_TRUE(l->AddArc(start, centre, end, chance(50), 10, f, net, user, false));
                last = end;
            } else if (kind < 88) {
                CDbText text(10);
                text.ApplySettings(tagTEXT());
                text.SetLocation(TPt<int>(coord(), coord()));
                text.AddLine("AA");
                text.SetPolarityFrom(f);
                // The address is that of a local, and addRegion frees its polygon after the call,
                // so the layer must not keep the pointer it is given. Items to delete are
                // therefore looked up in Items().
                ASSERT_TRUE(l->AddItem(&text, 0, false, false));
            } else if (kind < 95) {
                addRegion(chance(40), chance(10), f);
            } else {
                addRegion(kind == 95, false, f);
            }
            // Whichever branch ran, the last of Items() is the item just added. About 2 in 100 are
            // marked, each at most once, so no pointer is deleted twice below.
            if (chance(2))
                toDelete.push_back(Items().back());
        }
        for (CDbItem* item : toDelete)
            ASSERT_TRUE(l->DeleteItem(item, false, false, true));
    }
};

TEST_F(GerberWriterThreadsTest, GeneratedLayersWriteTheSameBytesOnAnyNumberOfThreads)
{
    struct Format {
        const char* name;
        // The lambdas below capture nothing, which is what lets them convert to a plain function
        // pointer.
        void (*change)(tagFILEFORMAT&);
    } formats[] = {
        {"274-X plain", [](tagFILEFORMAT&) {}},
        {"274-X modal, nets and user data",
         [](tagFILEFORMAT& f) {
             f.modal = 1;
             f.nets = 1;
             f.userData = 1;
         }},
        {"274-X incremental, trailing zeros, metric",
         [](tagFILEFORMAT& f) {
             f.mode = kModeIncremental;
             f.zeroSuppression = kZeroTrailing;
             f.modal = 1;
             f.metric = 1;
             f.integerDigits = 3;
             f.decimalDigits = 3;
         }},
        {"274-D without G codes, EBCDIC",
         [](tagFILEFORMAT& f) {
             f.dialect = kDialectRS274D;
             f.zeroSuppression = kZeroNone;
             f.gCommands = 0;
             f.characterSet = kCharsetEbcdic;
         }},
        {"274-X optimised polarity", [](tagFILEFORMAT& f) { f.formatFlags = kFmtOptimizePolarity; }},
        {"FIRE9000", [](tagFILEFORMAT& f) { f.dialect = kDialectFire9000; }},
    };
    for (Recipe recipe : {Recipe::Mixed, Recipe::ClearFirst, Recipe::ArcRegionsFirst, Recipe::ArcsRegionsFlashes,
                          Recipe::ScratchingFlashes}) {
        SCOPED_TRACE(RecipeName(recipe));
        Layer()->Clear(false);
        Build(recipe, 3000);
        // A failed ASSERT in Build only returns from Build, so this also stops a recipe that broke
        // off early.
        ASSERT_GT(Layer()->GetSlotCount(), 2000);
        for (const Format& f : formats) {
            SCOPED_TRACE(f.name);
            // Each entry starts from a new plain format, so its changes do not carry over into the
            // next.
            tagFILEFORMAT format = PlainOutputFormat();
            f.change(format);
            const Written one = ExpectSameOnThreads(format);
            EXPECT_TRUE(one.ok);
            // Two empty files would also be equal; the lower bound rules that out.
            EXPECT_GT(one.text.size(), 50000u);
        }
    }
}

TEST_F(GerberWriterThreadsTest, TheAperturesInUseAreFoundInEveryPartOfALargeLayer)
{
    // Enough slots for the D-codes in use to be noted in parts side by side; D11 is used only by
    // the last item, D13 only in the middle, D14 by no item.
    SetUpApertures();
    Apertures().SetShape(13, ApShapeRound, kInch / 50, kInch / 50, ApTypeThruHole, -1);
    Apertures().SetShape(14, ApShapeRound, kInch / 40, kInch / 40, ApTypeThruHole, -1);
    // 196608 flashes: number 98304 is the one with D13, and the draw after the loop is the only
    // item with D11.
    const int count = 3 * (1 << 16);
    for (int k = 0; k < count; ++k) {
        const int d = k == count / 2 ? 13 : 10;
        // Rows of 5000 flashes, 100 units apart: k = 12345 lands at (234500, 200).
        ASSERT_TRUE(Layer()->AddFlash(TPt<int>(k % 5000 * 100, k / 5000 * 100), d, 0, 0, 0, false));
    }
    ASSERT_TRUE(Layer()->AddDraw(TPt<int>(0, 0), TPt<int>(kInch, 0), 11, 0, 0, 0, false));
    const Written one = ExpectSameOnThreads(PlainOutputFormat());
    ASSERT_TRUE(one.ok);
    for (const char* defined : {"%ADD10C,", "%ADD11R,", "%ADD13C,"})
        EXPECT_NE(std::string::npos, one.text.find(defined)) << defined;
    // D14 and D12 are set up but no item uses them, so neither may be defined in the file.
    EXPECT_EQ(std::string::npos, one.text.find("%ADD14"));
    EXPECT_EQ(std::string::npos, one.text.find("%ADD12"));
}

TEST_F(GerberWriterThreadsTest, AWriteFailingPartWayKeepsTheOldFileAndSaysWhy)
{
    Build(Recipe::Mixed, 3000);
    const tagFILEFORMAT format = PlainOutputFormat();
    // A complete write gives the length from which the limits are taken: a twentieth of it, half
    // of it and 10 bytes short of the end.
    const size_t full = Write(format, 1).text.size();
    ASSERT_GT(full, 100000u);
    const std::string target = Folder() + "/layer.gbr";
    // A file size limit fails a write part-way: in the calling thread's first range, in a helper's
    // text, at the very end.
    for (const size_t limit : {full / 20, full / 2, full - 10}) {
        SCOPED_TRACE(limit);
        {
            std::ofstream old(target, std::ios::binary | std::ios::trunc);
            old << "the old file\n";
        }
        // The size limit holds for a whole process, so the write runs in a child and the test's
        // own process keeps its limits.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit returns an error to the writer; by
            // default the signal would end the child.
            rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            const Written w = Write(format, 4);
            // Exit code 0 is the expected failure with its message, 1 a write that succeeded, 2 a
            // failure without the message. Leaving by _exit keeps the child from running the rest
            // of the tests or the exit handlers.
            const bool said = std::find(w.log.begin(), w.log.end(), "Disk Full!") != w.log.end();
            ::_exit(w.ok ? 1 : said ? 0 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal fails here too, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ("the old file\n", SlurpFile(target));
        // No temporary file is left beside it.
        for (const auto& e : fs::directory_iterator(Folder()))
            EXPECT_NE(0u, e.path().filename().string().rfind(".layer.gbr", 0)) << e.path();
    }
}

TEST_F(GerberWriterThreadsTest, AnAbortDuringTheWalkStopsTheHelpersAndKeepsTheOldFile)
{
    Build(Recipe::Mixed, 3000);
    const std::string target = Folder() + "/layer.gbr";
    {
        std::ofstream old(target, std::ios::binary | std::ios::trunc);
        old << "the old file\n";
    }
    // The abort is already raised when the write starts, so the outcome does not depend on timing.
    BeginAbortCheck(true);
    MarkAborted(true);
    const Written w = Write(PlainOutputFormat(), 4);
    EndAbortCheck(true);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ("the old file\n", SlurpFile(target));
    // With position 0, rfind looks only at the start of the name; a result of 0 means a temporary
    // file was left behind.
    for (const auto& e : fs::directory_iterator(Folder()))
        EXPECT_NE(0u, e.path().filename().string().rfind(".layer.gbr", 0)) << e.path();
}

TEST_F(GerberWriterThreadsTest, EveryTestDataFileWritesTheSameBytesOnAnyNumberOfThreads)
{
    const fs::path root = GerberTestdataRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.file_size() <= 2 * 1024 * 1024)
            files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the runs comparable.
    std::sort(files.begin(), files.end());
    int compared = 0;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        // Each file gets a newly set up fixture, so nothing read before it remains. The order
        // matters: the test framework has already called SetUp once and will call TearDown after
        // the last file.
        TearDown();
        SetUp();
        CLayer* l = Layer();
        l->importFormat = format;
        l->SetFile(p.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
        CGerberReader r;
        if (!source || r.Read(*source, l, nullptr, false, 0, p.string()) != 1)
            continue;
        const tagFILEFORMAT& read = *Layer()->importFormat;
        tagFILEFORMAT out = PlainOutputFormat();
        out.metric = read.metric;
        // The file's own units and digit counts are kept within bounds: 0 integer digits become 1,
        // and 7 decimals become 6.
        out.integerDigits = std::clamp(read.integerDigits, 1, 6);
        out.decimalDigits = std::clamp(read.decimalDigits, 0, 6);
        // One file can fill several layers, so every layer that is not empty is compared.
        for (int n = 0; n < Design().GetCount(); ++n) {
            CLayer* layer = Design().GetLayer(n);
            if (!layer || layer->IsEmpty(true))
                continue;
            ExpectSameOnThreads(out, n);
            ++compared;
        }
    }
    // Files that cannot be read are skipped without failing, so without this check the test could
    // pass having compared nothing.
    EXPECT_GT(compared, 0);
}

}  // namespace
