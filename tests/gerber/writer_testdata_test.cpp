// Every Gerber file of the shared test data that reads to its end (skipped when the data is
// absent) is written by the writer in its own units and digits and read again: the same items in
// the same order, with the same aperture shapes, within one output unit; virtual panels come back
// as virtual panels.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/VirtualPanelRule.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerSet.h"
#include "fab/LayerPolys.h"
#include "fab/PolyItemConvert.h"
#include "fab/PolyMeasures.h"
#include "io/gerber/GerberOutput.h"
#include "io/gerber/GerberWriter.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/PolyItem.h"
#include "panel/PanelizeRun.h"
#include "panel/VirtualPanels.h"
#include "model/ItemStore.h"

namespace fs = std::filesystem;

namespace {

fs::path WriterRoot() { return GerberTestdataRoot(); }

// Larger files only take longer: the walk keeps the suite's time sane.
constexpr std::uintmax_t kWriterMaxBytes = 512 * 1024;
// Flattening costs more than the item walk: the flattened walk takes the files up to 64 KB, in
// three tests that run side by side (each size range takes about as long as all the smaller ones).
constexpr std::uintmax_t kFlatSplitBytes = 16 * 1024;
constexpr std::uintmax_t kFlatSecondSplitBytes = 32 * 1024;
constexpr std::uintmax_t kMaxFlatBytes = 64 * 1024;

struct tagSEEN {
    int type = 0;
    TPt<int> a, b, c;
    int apShape = 0;
    int apWidth = 0, apHeight = 0;
    bool clear = false;
    int layerVirtual = 0;
    double area = 0;  // polygons
    double perimeter = 0;
};

// The items of every layer of the design, in layer and item order.
std::vector<tagSEEN> Collect(CLayerTable& design)
{
    // Areas through the program's polygon operations; reads run without them.
    SetItemPolygons(&ProgramItemPolygons());
    std::vector<tagSEEN> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || !l->HasStorage())
            continue;
        CApertureList* list = l->GetApertureList() ? l->GetApertureList() : design.GetApertureList();
        for (int64_t k = 0; k < l->GetSlotCount(); ++k) {
            CDbItem* item = l->GetItem(static_cast<int>(k));
            if (!item)
                continue;
            tagSEEN s;
            s.type = item->GetType();
            s.clear = item->IsClear();
            s.layerVirtual = l->Virtual;
            const int d = item->GetDCodeValue();
            if (list && s.type != ITEM_POLY) {
                s.apShape = list->GetShape(d);
                s.apWidth = list->GetWidth(d);
                s.apHeight = list->GetHeight(d);
            }
            switch (s.type) {
            case ITEM_FLASH:
                s.a = item->GetLocation();
                break;
            case ITEM_DRAW:
                s.a = item->GetSegment().p1;
                s.b = item->GetSegment().p2;
                break;
            case ITEM_ARC:
                s.a = item->GetSegment().p1;
                s.b = item->GetSegment().p2;
                s.c = GetBaseArc(item)->GetCentre();
                break;
            case ITEM_POLY: {
                const auto* poly = static_cast<CDbPoly*>(item);
                const TRct<int> r = poly->GetPolyExtents();
                s.a = TPt<int>(r.x1, r.y1);
                s.b = TPt<int>(r.x2, r.y2);
                s.area = ItemPolygons().ItemArea(item);
                s.perimeter = poly->Perimeter();
                break;
            }
            default:
                break;
            }
            out.push_back(s);
        }
    }
    SetItemPolygons(nullptr);
    return out;
}

std::string SeenText(const tagSEEN& s)
{
    auto p = [](const TPt<int>& q) { return "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")"; };
    return p(s.a) + p(s.b) + p(s.c);
}

// A rectangle whose sides agree within the written digits reads back as a square.
bool SameShape(int a, int b)
{
    auto plain = [](int s) { return s == ApShapeSquare ? ApShapeRectangle : s; };
    return plain(a) == plain(b);
}

// Coordinates the reader clamped at the edge of what a coordinate holds cannot be written back.
bool AtTheEdge(const std::vector<tagSEEN>& items)
{
    for (const tagSEEN& s : items)
        for (const TPt<int>& p : {s.a, s.b, s.c})
            if (p.x == INT_MAX || p.x == INT_MIN || p.y == INT_MAX || p.y == INT_MIN)
                return true;
    return false;
}

// Each non-empty layer of the design flattened through the band route, in layer order. Items find
// their own design's apertures, as in the program: without that port a flash or draw takes the
// session's aperture list and flattens as some other shape (and far more slowly).
std::vector<std::unique_ptr<CZandroPolyList>> FlattenLayers(CLayerTable& design)
{
    SetDesignLayers(&LayerTableDesignLayers());
    SetItemPolygons(&ProgramItemPolygons());
    std::vector<std::unique_ptr<CZandroPolyList>> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l->IsEmpty(true))
            continue;
        out.push_back(MakePolyList(*l, PolyListMode{}, true, 0));
    }
    SetItemPolygons(nullptr);
    SetDesignLayers(nullptr);
    return out;
}

// Why the two flattened layers differ by more than the output grid; empty when they agree.
std::string FlatDifference(const CZandroPolyList* a, const CZandroPolyList* b, int unit)
{
    const bool emptyA = !a || a->IsEmpty();
    const bool emptyB = !b || b->IsEmpty();
    if (emptyA && emptyB)
        return {};
    if (emptyA != emptyB)
        return emptyA ? "nothing became something" : "the layer vanished";
    std::unique_ptr<CZandroPolyList> x(a->XOR(b, 3));
    if (!x || x->IsEmpty() || x->Area() == 0)
        return {};
    if (IsEquivalentWithin(a, b, unit))
        return {};
    const CZandroRect box = x->BBox();
    return "XOR area " + std::to_string(std::fabs(x->Area())) + " in (" + std::to_string(box.minX) + "," +
        std::to_string(box.minY) + ")-(" + std::to_string(box.maxX) + "," + std::to_string(box.maxY) + ")";
}

// The virtual panel of each non-empty layer, in layer order: columns, rows and the steps; zeros
// for a layer outside any panel.
std::vector<std::array<int, 4>> LayerPanels(CLayerTable& design)
{
    const tagDESIGNENV& env = GetDesignEnv();
    std::vector<std::array<int, 4>> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l->IsEmpty(true))
            continue;
        std::array<int, 4> panel{};
        if (l->Virtual > 0 && l->Virtual <= env.PanelCount && l->Virtual < static_cast<int>(env.Panels.size())) {
            const tagPANEL& p = env.Panels[static_cast<size_t>(l->Virtual)];
            panel = {p.Columns, p.Rows, p.ImageOffsetX, p.ImageOffsetY};
        }
        out.push_back(panel);
    }
    return out;
}

// A file with step-and-repeat blocks.
bool HasStepAndRepeat(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("%SR") != std::string::npos;
}

// The writer's format for a file read in the given format: its units and digits (at most 6).
tagFILEFORMAT OutputFormatFor(const tagFILEFORMAT& read)
{
    tagFILEFORMAT out = EnvFormats().Output(kFormatKindGerber);
    out.dialect = kDialectRS274X;
    out.metric = read.metric;
    out.integerDigits = std::clamp(read.integerDigits, 1, 6);
    out.decimalDigits = std::clamp(read.decimalDigits, 0, 6);
    out.zeroSuppression = kZeroLeading;
    out.mode = kModeAbsolute;
    out.formatFlags = 0;
    out.comments = 0;
    out.SetTerminator("*\r\n");
    return out;
}

class GerberRoundTripTest : public GerberReaderTest {
protected:
    // Reads resolve each region into polygons with voids, joined with the regions they touch.
    bool mergeRegions = false;
    // A flattened step and repeat copies its items to every step instead of flashing customs.
    bool flattenToCopies = false;

    // Reads the file onto layer 0 of a fresh design; 1 when read to its end.
    int ReadFile(const std::string& path, bool flattenSR)
    {
        TearDown();
        SetUp();
        format->SetFlag(kFmtFlattenSR, flattenSR);
        format->mergePolys = mergeRegions;
        CGerberReader r;
        CLayer* l = Layer();
        l->importFormat = format;
        l->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        if (!source)
            return 0;
        return r.Read(*source, l, nullptr, false, 0, path);
    }

    // Each layer the read made goes to a file of its own; the files in layer order.
    std::vector<std::string> WriteLayers(tagFILEFORMAT out)
    {
        std::vector<std::string> written;
        for (int n = 0; n < Design().GetCount(); ++n) {
            CLayer* l = Design().GetLayer(n);
            if (!l || l->IsEmpty(true))
                continue;
            const std::string path = Folder() + "/rt" + std::to_string(n) + ".gbr";
            CGerberWriter writer(out);
            EXPECT_TRUE(writer.WriteGerberLayer(Design(), n, path)) << path;
            written.push_back(path);
        }
        return written;
    }

    // Every file of the test data up to the size that reads to its end goes round; the files whose
    // flattened layers differ beyond the output grid, with why.
    // Without flattening only files with step-and-repeat go round, and their virtual panels must
    // come back the same.
    // Files larger than minBytes and up to maxBytes.
    std::vector<std::string> FlatRoundTrips(bool flattenSR, std::uintmax_t minBytes, std::uintmax_t maxBytes,
                                            int& compared)
    {
        std::vector<std::string> differing;
        const fs::path root = WriterRoot();
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.file_size() > minBytes && e.file_size() <= maxBytes &&
                (flattenSR || HasStepAndRepeat(e.path())))
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            SCOPED_TRACE(p.string());
            if (ReadFile(p.string(), flattenSR) != 1)
                continue;
            const tagFILEFORMAT& read = *Layer()->importFormat;
            if (read.dialect != kDialectRS274X || AtTheEdge(Collect(Design())))
                continue;
            const tagFILEFORMAT out = OutputFormatFor(read);
            const int unit = static_cast<int>(std::ceil(OutputResolution(out.IsMetric(), out.decimalDigits)));
            const std::vector<std::unique_ptr<CZandroPolyList>> before = FlattenLayers(Design());
            if (before.empty())
                continue;
            const std::vector<std::array<int, 4>> panelsBefore = LayerPanels(Design());
            const std::vector<std::string> written = WriteLayers(out);
            if (!ReadBack(written, flattenSR))
                continue;
            const std::vector<std::unique_ptr<CZandroPolyList>> after = FlattenLayers(Design());
            const std::vector<std::array<int, 4>> panelsAfter = LayerPanels(Design());
            ++compared;
            const std::string name = p.lexically_relative(root).string();
            for (size_t k = 0; k < panelsBefore.size() && k < panelsAfter.size(); ++k) {
                const std::array<int, 4>& x = panelsBefore[k];
                const std::array<int, 4>& y = panelsAfter[k];
                if (x[0] != y[0] || x[1] != y[1] || std::abs(x[2] - y[2]) > unit || std::abs(x[3] - y[3]) > unit)
                    differing.push_back(name + " layer " + std::to_string(k) + ": panel " + std::to_string(x[0]) +
                                        "x" + std::to_string(x[1]) + " became " + std::to_string(y[0]) + "x" +
                                        std::to_string(y[1]));
            }
            if (before.size() != after.size()) {
                differing.push_back(name + ": " + std::to_string(before.size()) + " layers became " +
                                    std::to_string(after.size()));
                continue;
            }
            for (size_t k = 0; k < before.size(); ++k) {
                const std::string why = FlatDifference(before[k].get(), after[k].get(), unit);
                if (!why.empty())
                    differing.push_back(name + " layer " + std::to_string(k) + ": " + why);
            }
        }
        return differing;
    }

    // The written files, each onto a free layer of a fresh design; false when one fails to read.
    bool ReadBack(const std::vector<std::string>& written, bool flattenSR)
    {
        TearDown();
        SetUp();
        format->SetFlag(kFmtFlattenSR, flattenSR);
        if (flattenToCopies)
            format->formatFlags = (format->formatFlags & ~kFmtSRToCustoms) | kFmtOwnCopy;
        format->mergePolys = mergeRegions;
        for (const std::string& path : written) {
            CLayer* l = Design().GetFreeLayer(true);
            if (!l)
                return false;
            if (!l->HasStorage())
                l->Init(false);
            l->importFormat = format;
            l->SetFile(path.c_str());
            CGerberReader r;
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            if (!source || r.Read(*source, l, nullptr, false, 0, path) != 1) {
                ADD_FAILURE() << path << " does not read back";
                return false;
            }
        }
        return true;
    }
};

TEST_F(GerberRoundTripTest, SharedTestDataReadsBackAsWritten)
{
    const fs::path root = WriterRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.file_size() <= kWriterMaxBytes)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int compared = 0;
    std::vector<std::string> differing;
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        if (ReadFile(p.string(), false) != 1)
            continue;
        const std::vector<tagSEEN> before = Collect(Design());
        if (before.empty() || AtTheEdge(before))
            continue;
        const tagFILEFORMAT& read = *Layer()->importFormat;
        if (read.dialect != kDialectRS274X)
            continue;
        const tagFILEFORMAT out = OutputFormatFor(read);
        const double unit = OutputResolution(out.IsMetric(), out.decimalDigits);
        const int tolerance = static_cast<int>(std::ceil(unit)) + 1;

        const std::vector<std::string> written = WriteLayers(out);
        ASSERT_TRUE(ReadBack(written, false));
        const std::vector<tagSEEN> after = Collect(Design());
        ++compared;
        auto within = [](const TPt<int>& x, const TPt<int>& y, int t) {
            return std::abs(static_cast<long long>(x.x) - y.x) <= t && std::abs(static_cast<long long>(x.y) - y.y) <= t;
        };
        auto near = [&](const TPt<int>& x, const TPt<int>& y) { return within(x, y, tolerance); };
        std::string why;
        if (before.size() != after.size()) {
            why = std::to_string(before.size()) + " items became " + std::to_string(after.size());
        } else {
            for (size_t k = 0; k < before.size() && why.empty(); ++k) {
                const tagSEEN& x = before[k];
                const tagSEEN& y = after[k];
                const std::string at = "item " + std::to_string(k) + ": ";
                // An arc whose ends meet on the output grid becomes a draw.
                const bool degenerate = x.type == ITEM_ARC && y.type == ITEM_DRAW && near(x.a, x.b);
                // A draw whose aperture cannot stroke becomes the region of its round stroke, which
                // reaches half the aperture's width beyond both ends.
                const bool swept = (x.type == ITEM_DRAW || x.type == ITEM_ARC) && y.type == ITEM_POLY &&
                    x.apShape != ApShapeRound && x.apShape != ApShapeSquare && x.apShape != ApShapeRectangle;
                const int half = x.apWidth / 2;
                if (swept) {
                    const TRct<int> ends(std::min(x.a.x, x.b.x) - half, std::min(x.a.y, x.b.y) - half,
                                         std::max(x.a.x, x.b.x) + half, std::max(x.a.y, x.b.y) + half);
                    // The round ends are chords, short of the circle by a little of its radius
                    // (an undefined code's wide stroke shows it).
                    const int t = tolerance + half / 100;
                    if (y.a.x > ends.x1 + t || y.a.y > ends.y1 + t || y.b.x < ends.x2 - t || y.b.y < ends.y2 - t ||
                        y.area <= 0)
                        why = at + "the region of a draw does not cover its ends: " + SeenText(y);
                    else if (x.clear != y.clear)
                        why = at + "polarity changed";
                } else if (x.type != y.type && !degenerate)
                    why = at + "kind " + std::to_string(x.type) + " became " + std::to_string(y.type);
                else if (x.clear != y.clear)
                    why = at + "polarity changed";
                else if (x.layerVirtual != y.layerVirtual)
                    why = at + "virtual panel changed";
                else if (!near(x.a, y.a) || !near(x.b, y.b) ||
                         (x.type == ITEM_ARC && y.type == ITEM_ARC && !near(x.c, y.c)))
                    why = at + "kind " + std::to_string(x.type) + " moved from " + SeenText(x) + " to " + SeenText(y);
                else if (x.type != ITEM_POLY && x.apShape >= 0 &&
                         (!SameShape(x.apShape, y.apShape) || std::abs(x.apWidth - y.apWidth) > tolerance ||
                          std::abs(x.apHeight - y.apHeight) > tolerance))
                    why = at + "aperture " + std::to_string(x.apShape) + " " + std::to_string(x.apWidth) + "x" +
                        std::to_string(x.apHeight) + " became " + std::to_string(y.apShape) + " " +
                        std::to_string(y.apWidth) + "x" + std::to_string(y.apHeight);
            }
        }
        if (!why.empty())
            differing.push_back(p.lexically_relative(root).string() + ": " + why);
    }
    EXPECT_GT(compared, 0);
    std::string list;
    for (const std::string& d : differing)
        list += "\n  " + d;
    EXPECT_TRUE(differing.empty()) << differing.size() << " of " << compared << " files differ:" << list;
}

// Every file of the shared Gerber folder that reads, of any size (the large KiCad pours among
// them), is written: the writer refuses none.
TEST_F(GerberRoundTripTest, SharedTestDataIsWrittenWithNoFileRefused)
{
    const fs::path root = WriterRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no shared test data at " << root;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int written = 0;
    std::vector<std::string> refused;
    for (const fs::path& p : files) {
        if (ReadFile(p.string(), false) != 1 || Layer()->IsEmpty(true))
            continue;
        tagFILEFORMAT out = OutputFormatFor(*Layer()->importFormat);
        for (int n = 0; n < Design().GetCount(); ++n) {
            CLayer* l = Design().GetLayer(n);
            if (!l || l->IsEmpty(true))
                continue;
            CGerberWriter writer(out);
            if (!writer.WriteGerberLayer(Design(), n, Folder() + "/all.gbr"))
                refused.push_back(p.lexically_relative(root).string() + " layer " + std::to_string(n + 1));
            else
                ++written;
        }
    }
    EXPECT_GT(written, 0);
    std::string list;
    for (const std::string& r : refused)
        list += "\n  " + r;
    EXPECT_TRUE(refused.empty()) << refused.size() << " layers refused:" << list;
}

// Flattened layers, step-and-repeat read as items: the XOR of each layer before and after the
// round trip is empty, or empty once shrunk by one output unit where the writer rounds.
TEST_F(GerberRoundTripTest, SharedTestDataFlattensAlikeAfterRoundTrip)
{
    if (!fs::is_directory(WriterRoot()))
        GTEST_SKIP() << "no shared test data at " << WriterRoot();
    int compared = 0;
    const std::vector<std::string> differing = FlatRoundTrips(true, 0, kFlatSplitBytes, compared);
    EXPECT_GT(compared, 0);
    std::string list;
    for (const std::string& d : differing)
        list += "\n  " + d;
    EXPECT_TRUE(differing.empty()) << differing.size() << " layers differ in " << compared << " files:" << list;
}

TEST_F(GerberRoundTripTest, SharedTestDataLargerFilesFlattenAlikeAfterRoundTrip)
{
    if (!fs::is_directory(WriterRoot()))
        GTEST_SKIP() << "no shared test data at " << WriterRoot();
    int compared = 0;
    const std::vector<std::string> differing = FlatRoundTrips(true, kFlatSplitBytes, kFlatSecondSplitBytes, compared);
    EXPECT_GT(compared, 0);
    std::string list;
    for (const std::string& d : differing)
        list += "\n  " + d;
    EXPECT_TRUE(differing.empty()) << differing.size() << " layers differ in " << compared << " files:" << list;
}

TEST_F(GerberRoundTripTest, SharedTestDataLargestFilesFlattenAlikeAfterRoundTrip)
{
    if (!fs::is_directory(WriterRoot()))
        GTEST_SKIP() << "no shared test data at " << WriterRoot();
    int compared = 0;
    const std::vector<std::string> differing =
        FlatRoundTrips(true, kFlatSecondSplitBytes, kMaxFlatBytes, compared);
    EXPECT_GT(compared, 0);
    std::string list;
    for (const std::string& d : differing)
        list += "\n  " + d;
    EXPECT_TRUE(differing.empty()) << differing.size() << " layers differ in " << compared << " files:" << list;
}

// Regions with holes: a KiCad copper pour written and read again covers the same area, and the
// standard's cut-in examples come back within the output grid.
TEST_F(GerberRoundTripTest, PoursAndCutInsKeepTheirArea)
{
    if (!fs::is_directory(WriterRoot()))
        GTEST_SKIP() << "no shared test data at " << WriterRoot();
    struct Case {
        const char* file;  // looked for by name anywhere in the shared Gerber files
        bool exact;  // else the area within 0.1 %
    } cases[] = {
        {"example_cutin.gbr", true},
        {"example_cutin_multiple.gbr", true},
        {"arena_top_12-12-B_Cu.gbl", false},
        {"arena_top_12-12-F_Cu.gtl", false},
    };
    auto find = [](const char* name) {
        for (const auto& e : fs::recursive_directory_iterator(WriterRoot()))
            if (e.is_regular_file() && e.path().filename() == name)
                return e.path();
        return fs::path();
    };
    mergeRegions = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = find(c.file);
        ASSERT_FALSE(file.empty()) << "no " << c.file << " in " << WriterRoot();
        ASSERT_EQ(1, ReadFile(file.string(), true));
        const tagFILEFORMAT out = OutputFormatFor(*Layer()->importFormat);
        const int unit = static_cast<int>(std::ceil(OutputResolution(out.IsMetric(), out.decimalDigits)));
        const std::vector<std::unique_ptr<CZandroPolyList>> before = FlattenLayers(Design());
        ASSERT_EQ(1u, before.size());
        ASSERT_TRUE(ReadBack(WriteLayers(out), true));
        const std::vector<std::unique_ptr<CZandroPolyList>> after = FlattenLayers(Design());
        ASSERT_EQ(1u, after.size());
        if (c.exact) {
            EXPECT_EQ("", FlatDifference(before[0].get(), after[0].get(), unit));
        } else {
            const double was = std::fabs(before[0]->Area()), is = std::fabs(after[0]->Area());
            EXPECT_NEAR(was, is, was * 0.001);
        }
    }
}

// Step-and-repeat read as virtual panels: the same panels come back and each panel's base image
// flattens alike after the round trip.
TEST_F(GerberRoundTripTest, SharedTestDataPanelImagesFlattenAlikeAfterRoundTrip)
{
    if (!fs::is_directory(WriterRoot()))
        GTEST_SKIP() << "no shared test data at " << WriterRoot();
    int compared = 0;
    const std::vector<std::string> differing = FlatRoundTrips(false, 0, kWriterMaxBytes, compared);
    EXPECT_GT(compared, 0);
    std::string list;
    for (const std::string& d : differing)
        list += "\n  " + d;
    EXPECT_TRUE(differing.empty()) << differing.size() << " layers differ in " << compared << " files:" << list;
}

// A file's step and repeat reads as one active virtual panel with its step, which the extents
// repeat and the writer gives back.
TEST_F(GerberRoundTripTest, AStepAndRepeatFileReadsAsAnActiveVirtualPanel)
{
    const fs::path path = WriterRoot() / "gerbv-examples" / "dan" / "top_sr.gbx";
    if (!fs::exists(path))
        GTEST_SKIP() << "no shared testdata";
    ASSERT_EQ(1, ReadFile(path.string(), false));
    const tagDESIGNENV& env = GetDesignEnv();
    ASSERT_EQ(env.PanelCount, 1);
    const tagPANEL& p = env.Panels[1];
    EXPECT_EQ(p.Columns, 2);
    EXPECT_EQ(p.Rows, 3);
    EXPECT_EQ(p.ImageOffsetX, 4 * 2540000);
    EXPECT_EQ(p.ImageOffsetY, 3 * 2540000);
    EXPECT_TRUE(IsVirtualPanelActive(1));
    const CLayerSet* set = Design().GetLayerSets()->GetAt(p.LayerSet);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetNameText(), "SR-1");
    CLayer* layer = nullptr;
    for (int n = 0; n < Design().GetCount() && !layer; ++n)
        if (Design().GetLayer(n)->Virtual == 1)
            layer = Design().GetLayer(n);
    ASSERT_NE(layer, nullptr);
    const TRct<int> once = layer->GetExtents(true);
    const TRct<int> all = GetDesignExtents(&Design(), layer->GetNumber(), true);
    EXPECT_EQ(1LL * all.x2 - all.x1, 1LL * once.x2 - once.x1 + 4 * 2540000);
    EXPECT_EQ(1LL * all.y2 - all.y1, 1LL * once.y2 - once.y1 + 2 * 3 * 2540000);
    const std::string out = Folder() + "/sr.gbr";
    tagFILEFORMAT outFormat = OutputFormatFor(*format);
    CGerberWriter writer(outFormat);
    ASSERT_TRUE(writer.WriteGerberLayer(Design(), layer->GetNumber(), out));
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("%SRX2Y3I4.00000J3.00000*%"), std::string::npos) << text.substr(0, 400);
}

// The flashes of every layer of the design, sorted.
std::vector<TPt<int>> PanelFlashes(CLayerTable& design)
{
    std::vector<TPt<int>> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        for (int64_t k = 0; l && l->HasStorage() && k < l->GetSlotCount(); ++k)
            if (CItemSlot* slot = l->GetSlot(k); slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH)
                out.push_back(slot->item->GetLocation());
    }
    std::sort(out.begin(), out.end(), [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

// Pairs of sorted point lists within the tolerance; the first difference, or "".
std::string PanelFlashDifference(const std::vector<TPt<int>>& a, const std::vector<TPt<int>>& b, int tolerance)
{
    if (a.size() != b.size())
        return std::to_string(a.size()) + " flashes against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].x - b[i].x) > tolerance || std::abs(a[i].y - b[i].y) > tolerance)
            return "flash " + std::to_string(i) + " at " + std::to_string(a[i].x) + "," + std::to_string(a[i].y) +
                " against " + std::to_string(b[i].x) + "," + std::to_string(b[i].y);
    return "";
}

// A board's top copper stepped 2 x 3 at its size plus 0.1 inch, copied and as a virtual panel:
// written and read back with the step and repeat flattened, both give every flash at each image.
TEST_F(GerberRoundTripTest, ABoardPanelizedStandardAndVirtualWritesEveryImage)
{
    const fs::path path = WriterRoot() / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
    if (!fs::exists(path))
        GTEST_SKIP() << "no shared testdata";
    std::vector<TPt<int>> readBack[2];
    std::vector<TPt<int>> expected;
    int unit = 0;
    flattenToCopies = true;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "standard" : "virtual");
        ASSERT_EQ(1, ReadFile(path.string(), false));
        CLayer* layer = Layer();
        layer->Visibility = 1;
        const TRct<int> board = layer->GetExtents(true);
        const int stepX = board.x2 - board.x1 + 254000, stepY = board.y2 - board.y1 + 254000;
        const std::vector<TPt<int>> once = PanelFlashes(Design());
        ASSERT_FALSE(once.empty());
        expected.clear();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                for (const TPt<int>& p : once)
                    expected.emplace_back(p.x + j * stepX, p.y + i * stepY);
        std::sort(expected.begin(), expected.end(),
                  [](const TPt<int>& a, const TPt<int>& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        tagDESIGNENV& env = GetDesignEnv();
        if (pass == 0) {
            tagPANEL& p = env.Panels[0];
            p.Columns = 2;
            p.Rows = 3;
            p.ImageOffsetX = stepX;
            p.ImageOffsetY = stepY;
            env.CurrentPanel = 0;
            ASSERT_TRUE(PanelizeWindow(Design(), board));
        } else {
            const int n = FindOrAddVirtualPanel(Design(), 2, 3, stepX, stepY, true);
            ASSERT_GT(n, 0);
            AddLayerToVirtualPanel(Design(), n, layer->GetNumber());
            layer->Virtual = n;
            env.CurrentPanel = n;
            ASSERT_TRUE(PanelizeFilmBox(Design(), n));
            ASSERT_TRUE(IsVirtualPanelActive(n));
        }
        const tagFILEFORMAT out = OutputFormatFor(*layer->importFormat);
        unit = static_cast<int>(std::ceil(OutputResolution(out.IsMetric(), out.decimalDigits)));
        ASSERT_TRUE(ReadBack(WriteLayers(out), true));
        readBack[pass] = PanelFlashes(Design());
        EXPECT_EQ("", PanelFlashDifference(expected, readBack[pass], unit));
    }
    EXPECT_EQ("", PanelFlashDifference(readBack[0], readBack[1], unit));
}

}  // namespace
