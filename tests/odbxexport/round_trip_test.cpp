// The shared ODB++ jobs opened as designs, written as ODB++(X) and read back by the collector:
// the same layers in order, one pad per flash and one surface per filled polygon, every net once
// and under its own name, every component at its first pad, the user symbols that features name
// defined, angles in [0, 360), a well-formed file and the same bytes twice, and each layer drawn
// again from the file alike, its texts, drill hits, slots and mill paths too (skipped when the
// shared test data is absent).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/LayerPolys.h"
#include "geom/Polygon.h"
#include "io/FormatRegistry.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/odb/read/OdbImport.h"
#include "io/odbx/write/OdbxExporter.h"
#include "io/odbx/write/OdbxNames.h"
#include "io/odbx/write/OdbxSymbolNames.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "native/DesignTableFixture.h"
#include "odbimport/OdbSteps.h"
#include "platform/UiPort.h"
#include "support/OdbxCollector.h"

namespace {

const std::string kSharedData = std::string(PRADELIX_SHARED_TESTDATA);

// Takes the whole file without translating line ends, so that two exports can be compared byte for
// byte.
std::string RoundTripText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The design's Gerber items of a layer against the features written for them, in order: the same
// points, symbols and polarity. Stops at the first text or NC item (their features are strokes and
// hits, not one per item); returns the number of items compared.
int CompareGeometry(CLayer& layer, const pxtest::OdbxLayer& written, const CApertureList* list)
{
    // The index of the next feature. It moves on together with the items, one feature for each,
    // which is what makes the pairing by position valid.
    std::size_t k = 0;
    int compared = 0;
    // Browsing goes on from where it last stood, so it is set back before each pass over a layer.
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        const int t = item->GetType();
        if (t != ITEM_FLASH && t != ITEM_DRAW && t != ITEM_ARC && t != ITEM_POLY)
            break;
        const CDbPoly* poly = t == ITEM_POLY ? static_cast<const CDbPoly*>(item) : nullptr;
        // A stroked polygon is written as one line or arc per edge, which would shift each later
        // pair, so the comparison ends here. One without corners has nothing to be matched with.
        if (poly && (poly->IsStroked() || !poly->GetOutline() || poly->GetOutline()->GetCount() == 0))
            break;
        if (k >= written.features.size()) {
            // Reported and left, since reading on would index past the features.
            ADD_FAILURE() << "fewer features than items";
            break;
        }
        const pxtest::OdbxFeature& f = written.features[k++];
        SCOPED_TRACE("item " + std::to_string(compared));
        // Polarity is a property of the set, not of the feature itself, and is compared for all
        // four item types.
        EXPECT_EQ(f.set["POL"], item->IsClear() ? "N" : "P");
        switch (t) {
        case ITEM_FLASH:
            EXPECT_EQ(f.element.name, "CAD_P");
            EXPECT_EQ(f.element["X"], FormatMils(item->GetLocation().x));
            EXPECT_EQ(f.element["Y"], FormatMils(item->GetLocation().y));
            // A pad names its symbol on the element. Lines take theirs from the set, as in the
            // case below.
            EXPECT_EQ(f.element["SYM"], OdbxSymbolName(item->GetDCodeValue(), list));
            break;
        case ITEM_DRAW: {
            const auto* d = static_cast<const CDbDraw*>(item);
            EXPECT_EQ(f.element.name, "CAD_L");
            // One coordinate from each end is enough to show that start and end are not swapped
            // and that x and y are in place.
            EXPECT_EQ(f.element["XS"], FormatMils(d->GetStart().x));
            EXPECT_EQ(f.element["YE"], FormatMils(d->GetEnd().y));
            EXPECT_EQ(f.set["SYM"], OdbxSymbolName(item->GetDCodeValue(), list));
            break;
        }
        case ITEM_ARC: {
            const auto* a = static_cast<const CDbArc*>(item);
            EXPECT_EQ(f.element.name, "CAD_L");
            // The centre and the direction are what an arc has beyond a straight line; both use
            // the same CAD_L element.
            EXPECT_EQ(f.element["XC"], FormatMils(a->GetCentre().x));
            EXPECT_EQ(f.element["CW"], a->IsClockwise() ? "YES" : "NO");
            break;
        }
        // Only polygons get here, the other types having their own case or having ended the loop,
        // so poly is not null.
        default: {
            EXPECT_EQ(f.element.name, "CAD_S");
            // The outline is the first boundary and each void adds one: a polygon with two voids
            // has three.
            EXPECT_EQ(f.boundaries.size(), static_cast<std::size_t>(1 + poly->GetVoidCount()));
            // front() and back() need a contour with elements, and the count above is checked
            // without stopping the test.
            if (!f.boundaries.empty() && !f.boundaries[0].second.empty()) {
                EXPECT_EQ(f.boundaries[0].second.front()["X"], FormatMils(poly->GetOutline()->GetCrns()[0].Loc().x));
                EXPECT_EQ(f.boundaries[0].second.back().name, "OE");
            }
            break;
        }
        }
        ++compared;
    }
    return compared;
}

// An attribute left empty counts as zero, since std::stod would throw on it.
double Mils(const std::string& text) { return text.empty() ? 0.0 : std::stod(text); }
TPt<int> Units(const std::string& x, const std::string& y)
{
    return TPt<int>(static_cast<int>(std::lround(Mils(x) * 2540.0)), static_cast<int>(std::lround(Mils(y) * 2540.0)));
}

// A contour of collected OB, OS, OC elements as a polygon of the program.
std::unique_ptr<CPolygon> ContourOf(const std::vector<pxtest::OdbxElement>& elements)
{
    // OB and OS each give a corner. OC gives two: the centre, marked as an arc corner with its
    // direction, and then the end point. The order matters, because a polygon of the program holds
    // an arc as its centre between the two end corners. OE adds nothing.
    auto poly = std::make_unique<CPolygon>();
    for (const pxtest::OdbxElement& e : elements) {
        if (e.name == "OB" || e.name == "OS") {
            poly->AddCrn(Units(e["X"], e["Y"]));
        } else if (e.name == "OC") {
            poly->AddCrn(Units(e["XC"], e["YC"]), true, e["CW"] == "YES");
            poly->AddCrn(Units(e["X"], e["Y"]));
        }
    }
    return poly;
}

// Every layer with items is drawn again from the file: texts are written as their strokes, drill
// hits as pads of their tool's round, slots and mill paths as lines and arcs of it.
bool DrawnAgain(const CLayer& layer) { return layer.HasStorage(); }

// Open reads a job into a new layer table, Check exports that table twice and compares the
// collected document with it, and ExpectDrawnAlike rebuilds the layers from the document to
// compare areas. The counters add up over all jobs of one test.
class OdbxRoundTrip : public DesignTableFixture {
protected:
    OdbxRoundTrip() : DesignTableFixture("odbxroundtrip") {}

    // The job's step (the first when none is named) as a design; null when it does not open.
    CLayerTable* Open(const std::string& job, const char* step,
                      std::unique_ptr<IFormatReader> (*make)() = &MakeOdbFormatReader)
    {
        // With no step named, entry 0 is taken. A negative entry means the job has no step of that
        // name, and the job is then passed over like one that does not open.
        const int entry = step ? OdbStepEntry(job, step) : 0;
        if (entry < 0)
            return nullptr;
        // Reading may ask which entry of a list to open. Nobody is there to answer in a test, so
        // the choice is queued before the reader starts.
        HeadlessUiPort().PushListAnswer(std::vector<int>{entry});
        std::unique_ptr<IFormatReader> reader = make();
        FileProbe probe;
        probe.path = job;
        // An ODB++ job may also be an unpacked folder. A folder has no first bytes to read, so its
        // probe holds just the path.
        if (!std::filesystem::is_directory(job)) {
            std::ifstream in(job, std::ios::binary);
            // The buffer gets its full size for the read and is then cut to the bytes that
            // arrived, so that a short file is not followed by zeros. Such a file also ends the
            // stream, which marks it as not truncated.
            probe.head.resize(FileProbe::kHeadBytes);
            in.read(probe.head.data(), static_cast<std::streamsize>(probe.head.size()));
            probe.head.resize(static_cast<std::size_t>(in.gcount()));
            probe.truncated = !in.eof();
        }
        // Anything short of a plain No is tried, as the caller has already picked the reader by
        // the kind of job.
        if (reader->Sniff(probe) == SniffResult::No)
            return nullptr;
        CLayerTable& design = NewTable();
        if (!reader->Read(probe, design))
            return nullptr;
        // The design becomes the current one only after it has been read, so a failed read leaves
        // the current table as it was.
        SetCurrentLayerTable(&design);
        return &design;
    }

    void Check(CLayerTable& design, const std::string& name, bool drawAgain = true)
    {
        const std::string a = m_folder / (name + "-a.xml");
        const std::string b = m_folder / (name + "-b.xml");
        // This exporter is kept until the end of the function: the layers and parts it wrote are
        // asked of it below, after Run.
        CODBXExporter x(design);
        x.SetTitle(name);
        x.SetClock(1700000000);
        x.Run(a, true, false);
        {
            // A second exporter with the same title and clock, so that only the path differs.
            // Anything taken from the time, or left in the design by the first run, would show as
            // a difference in the bytes.
            CODBXExporter again(design);
            again.SetTitle(name);
            again.SetClock(1700000000);
            again.Run(b, true, false);
        }
        EXPECT_EQ(RoundTripText(a), RoundTripText(b)) << "two exports differ";
        EXPECT_EQ(std::system(("xmllint --noout '" + a + "'").c_str()), 0);

        const pxtest::OdbxDocument d = pxtest::CollectOdbx(a);
        ASSERT_TRUE(d.ok) << d.error;

        // Layers, in order.
        const std::vector<CLayer*> layers = x.ExportedLayers();
        // Without this an export of nothing would pass, as the loops below would have no layer to
        // go through.
        ASSERT_FALSE(layers.empty());
        ASSERT_EQ(d.layers.size(), layers.size());
        std::set<std::string> userSymbols;
        for (const pxtest::OdbxSymbol& s : d.symbols)
            userSymbols.insert(s.name);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(layers[i]->GetName());
            EXPECT_EQ(d.layers[i].layer["NAME"], LayerODBXName(*layers[i]));
            int flashes = 0, filled = 0;
            layers[i]->ResetBrowser(false);
            for (CDbItem* item = layers[i]->BrowseNext(); item; item = layers[i]->BrowseNext()) {
                // The comparison gives 0 or 1, so adding it counts the flashes. The line below
                // does the same for polygons that are filled and have an outline, which are the
                // ones expected as surfaces.
                flashes += item->GetType() == ITEM_FLASH;
                filled += item->GetType() == ITEM_POLY && !static_cast<CDbPoly*>(item)->IsStroked() &&
                          static_cast<CDbPoly*>(item)->GetOutline();
            }
            int pads = 0, surfaces = 0;
            for (const pxtest::OdbxFeature& f : d.layers[i].features) {
                // Drill hits are pads as well, but their sets have a tool number. Leaving those
                // out keeps the count comparable with the flashes of the design.
                if (f.element.name == "CAD_P" && f.set["TOOL_NUM"].empty())
                    ++pads;
                if (f.element.name == "CAD_S")
                    ++surfaces;
                const std::string angle = f.element["ANGLE"];
                if (!angle.empty()) {
                    const double v = std::stod(angle);
                    // The upper end is excluded: a full turn has to be written as 0.0, not 360.0.
                    EXPECT_TRUE(v >= 0 && v < 360) << angle;
                }
                const std::string sym = f.set["SYM"];
                // Names with this prefix are the file's own and have to be in its symbol list.
                // Standard names such as "r10" describe themselves and need no definition.
                if (sym.rfind("usersymb-", 0) == 0) {
                    EXPECT_TRUE(userSymbols.count(sym)) << sym << " is not defined";
                }
                if (!f.set["TOOL_NUM"].empty()) {
                    // Numbers start at 1, so the highest one allowed equals the count of the
                    // tools.
                    EXPECT_LE(std::stoul(f.set["TOOL_NUM"]), d.layers[i].tools.size());
                }
            }
            EXPECT_EQ(pads, flashes);
            EXPECT_EQ(surfaces, filled);
            m_compared += CompareGeometry(*layers[i], d.layers[i], design.GetApertureList());
        }
        if (drawAgain)
            ExpectDrawnAlike(design, layers, d);

        // Nets: one per design net, none merged.
        std::set<uint64_t> designNets;
        // Nets are gathered as ids in a set, so one that runs over several layers counts once.
        // Zero means no net, and items that are not Gerber items are not counted.
        for (CLayer* l : layers) {
            l->ResetBrowser(false);
            for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
                if (item->GetNet() && item->IsGerber())
                    designNets.insert(item->GetNet());
        }
        std::set<std::string> written;
        // insert reports whether the name was new, which makes a repeated name fail with the name
        // itself in the message.
        for (const pxtest::OdbxNet& n : d.logicalNets)
            EXPECT_TRUE(written.insert(n.name).second) << n.name << " twice";
        // Two design nets written under one name would make this count too small, and a net
        // written with nothing behind it would make it too large.
        EXPECT_EQ(written.size(), designNets.size());
        EXPECT_EQ(d.physicalNets.size(), d.logicalNets.size());

        // Components: each part at its first pad, on its side.
        ASSERT_EQ(d.components.size(), x.Parts().size());
        for (std::size_t i = 0; i < d.components.size(); ++i) {
            const CPartBlock& part = *x.Parts()[i];
            EXPECT_EQ(d.components[i]["NAME"], part.GetRefDes());
            EXPECT_EQ(d.components[i]["SIDE"], part.Top ? "TOP" : "BOTTOM");
            // Each component is expected to have an angle, unlike a pad, where a missing one
            // stands for no rotation.
            const double angle = std::stod(d.components[i]["ANGLE"]);
            EXPECT_TRUE(angle >= 0 && angle < 360) << d.components[i]["ANGLE"];
        }
        // The names are gathered first, so that each component can be checked to refer to a
        // package the file defines.
        std::set<std::string> packages;
        for (const pxtest::OdbxElement& p : d.packages)
            packages.insert(p["NAME"]);
        for (const pxtest::OdbxElement& c : d.components)
            EXPECT_TRUE(packages.count(c["PACKAGE"])) << c["PACKAGE"];
    }

    // Each layer drawn again from the collected features, with the design's apertures by the
    // symbol names and angles the file gives them, flattened: XOR the design's layer at most its
    // perimeter x 2.54 units (six inch decimals, as the file has mils to three).
    void ExpectDrawnAlike(CLayerTable& design, const std::vector<CLayer*>& layers, const pxtest::OdbxDocument& d)
    {
        // The features are drawn into a table of its own with a copy of the apertures. Rounds for
        // tools and stroke widths can then be added to the copy without changing the design that
        // is being compared.
        CLayerTable& scratch = NewTable();
        CApertureList& apertures = *scratch.GetApertureList();
        ASSERT_TRUE(apertures.CopyFrom(*design.GetApertureList()));
        // From a symbol name and angle, as the file has them, to a D-code. Where several D-codes
        // share both, emplace keeps the first and so the lowest.
        std::map<std::pair<std::string, std::string>, int> byName;
        for (int dcode = 0; dcode < kDCodeCount; ++dcode)
            if (const CAperture* ap = design.GetApertureList()->GetAt(dcode)) {
                // Repeats the export's turn of direction: a rotation of 90000 is looked up under
                // "270.0". An unrotated aperture has an empty angle, as its pads carry none.
                const int rotation = ap->GetRotation();
                byName.emplace(std::make_pair(OdbxSymbolName(dcode, design.GetApertureList()),
                                              rotation ? FormatOdbxAngle(360.0 - rotation / 1000.0) : std::string()),
                               dcode);
            }
        auto dcodeOf = [&](const std::string& sym, const std::string& angle) {
            if (auto it = byName.find({sym, angle}); it != byName.end())
                return it->second;
            // Round symbols of stroke widths and tools are not apertures of the design.
            if (sym.size() > 1 && sym[0] == 'r' && sym.find_first_not_of("0123456789.", 1) == std::string::npos && angle.empty()) {
                // The digits after the "r" are the diameter in mils: "r10" is 25400 units. The
                // D-code found or added is kept in the map, so the next feature with this symbol
                // takes the short way.
                const int dcode = apertures.FindOrAddShape(ApShapeRound, static_cast<int>(std::lround(Mils(sym.substr(1)) * 2540.0)), 0, 0, 0, true);
                byName[{sym, angle}] = dcode;
                return dcode;
            }
            // A name that is neither an aperture of the design nor a plain round. The callers
            // count these instead of drawing them, and one is enough to fail the layer.
            return -1;
        };
        for (std::size_t i = 0; i < layers.size() && i < d.layers.size(); ++i) {
            if (!DrawnAgain(*layers[i]) || layers[i]->IsEmpty(true))
                continue;
            SCOPED_TRACE(std::string("drawn again: ") + layers[i]->GetName());
            // One layer of the scratch table serves for all, cleared for each layer in turn.
            CLayer* again = scratch.GetLayer(0);
            again->Clear(false);
            int unknown = 0;
            for (const pxtest::OdbxFeature& f : d.layers[i].features) {
                // Polarity comes from the set and is needed for the drawing order to mean the
                // same: a clear feature takes away from those before it.
                const uint32_t flags = f.set["POL"] == "N" ? static_cast<uint32_t>(IF_CLEAR) : 0u;
                const pxtest::OdbxElement& e = f.element;
                if (e.name == "CAD_P") {
                    // A pad has its symbol and angle on the element, while lines have the symbol
                    // on the set and no angle.
                    const int dcode = dcodeOf(e["SYM"], e["ANGLE"]);
                    // The increment never gives zero, so the condition is true for each negative
                    // code: the feature is counted and then skipped.
                    if (dcode < 0 && ++unknown)
                        continue;
                    again->AddFlash(Units(e["X"], e["Y"]), dcode, flags, 0, 0, false);
                } else if (e.name == "CAD_L") {
                    const int dcode = dcodeOf(f.set["SYM"], "");
                    if (dcode < 0 && ++unknown)
                        continue;
                    // A straight line has no centre. With one given, the same element is an arc.
                    if (e["XC"].empty())
                        again->AddDraw(Units(e["XS"], e["YS"]), Units(e["XE"], e["YE"]), dcode, flags, 0, 0, false);
                    else
                        again->AddArc(Units(e["XS"], e["YS"]), Units(e["XC"], e["YC"]), Units(e["XE"], e["YE"]),
                                      e["CW"] == "YES", dcode, flags, 0, 0, false);
                } else if (e.name == "CAD_S") {
                    std::unique_ptr<CPolygon> outline;
                    std::vector<std::unique_ptr<CPolygon>> holes;
                    // The first island becomes the outline and each other contour is added to the
                    // holes. The place to assign to is chosen by the condition, so a new hole is
                    // made only when it is needed.
                    for (const auto& [kind, contour] : f.boundaries)
                        (kind == "ISLAND" && !outline ? outline : holes.emplace_back()) = ContourOf(contour);
                    if (!outline)
                        continue;
                    CDbPoly poly;
                    // Corners are passed on with their arc and direction flags, so the arc centres
                    // put in by ContourOf stay centres.
                    for (const CPolyCrn& c : outline->GetCrns())
                        poly.AddCorner(c.Loc(), c.IsArc(), c.IsCW());
                    for (auto& h : holes)
                        if (h)
                            poly.AddVoid(std::move(h));
                    // Surfaces are filled areas, so raster is switched on; without it the outline
                    // would count as strokes.
                    poly.SetRaster(true);
                    poly.SetPolarityFrom(flags);
                    again->AddItem(&poly, 0, false, false);
                }
            }
            // Checked ahead of the areas, because a skipped feature would otherwise show only as
            // an unexplained difference.
            EXPECT_EQ(unknown, 0) << "features of symbols not found";
            // Both layers are turned into polygons with the same settings, so that the difference
            // found below comes from the file and not from the way they were flattened.
            const std::unique_ptr<CZandroPolyList> was(MakePolyList(*layers[i], PolyListMode{}, true, 0));
            const std::unique_ptr<CZandroPolyList> read(MakePolyList(*again, PolyListMode{}, true, 0));
            if (!was || !read)
                continue;
            // The XOR holds what only one of the two covers, so area lost and area added both
            // count and cannot cancel out. No result is taken as no difference.
            const std::unique_ptr<CZandroPolyList> diff(was->XOR(read.get(), 6));
            const double area = diff ? std::fabs(diff->Area()) : 0.0;
            // Allows a band 2.54 units wide, which is 0.001 mil, along the whole contour. For a
            // one inch square the perimeter is 10160000 units and the allowance about 25.8 million
            // square units, some four millionths of its area.
            EXPECT_LE(area, was->Perimeter(true) * 2.54) << std::fabs(was->Area()) << " / " << std::fabs(read->Area());
            // Help for tracking down a failure, printed only when the environment variable is set;
            // it changes no result.
            if (std::getenv("PRADELIX_ODBX_DIAG") && diff && area > was->Perimeter(true) * 2.54) {
                // Just the part the design has and the file lacks. At most three pieces are
                // printed, each with the items of the design that could have drawn it.
                const std::unique_ptr<CZandroPolyList> lost(was->Subtract(read.get(), 6));
                int shown = 0;
                for (auto* n = lost ? lost->GetFirst() : nullptr; n && shown < 3; n = lost->GetNext(n), ++shown) {
                    const CZandroRect r = n->Obj()->BBox();
                    std::cerr << "LOST " << n->Obj()->Area() << " [" << r.minX << "," << r.minY << " " << r.maxX << "," << r.maxY << "]\n";
                    for (int64_t k = 0, c = layers[i]->GetSlotCount(); k < c; ++k)
                        if (const CItemSlot* slot = layers[i]->GetSlot(k); slot && slot->item && slot->IsLive()) {
                            const TRct<int> e = slot->item->GetExtents();
                            // The two boxes overlap or touch. This is a rough choice by extents,
                            // so an item listed need not be the cause.
                            if (e.x1 <= r.maxX && e.x2 >= r.minX && e.y1 <= r.maxY && e.y2 >= r.minY) {
                                std::cerr << "  " << slot->item->GetTypeName() << " d" << slot->item->GetDCodeValue();
                                if (slot->item->GetType() == ITEM_POLY) {
                                    const auto& p = static_cast<const CDbPoly&>(*slot->item);
                                    std::cerr << " raster " << p.IsRaster() << " stroked " << p.IsStroked() << " :";
                                    for (const CPolyCrn& c2 : p.GetOutline()->GetCrns())
                                        std::cerr << " " << (c2.IsArc() ? "a" : "") << c2.Loc().x << "," << c2.Loc().y;
                                }
                                if (const CAperture* ap = design.GetApertureList()->GetAt(slot->item->GetDCodeValue()))
                                    std::cerr << " shape " << static_cast<int>(ap->GetShapeType()) << " " << ap->GetWidth() << "x" << ap->GetHeight();
                                std::cerr << "\n";
                            }
                        }
                }
            }
            // Reached only by layers whose areas were really compared, not by those passed over
            // above.
            ++m_drawnAgain;
        }
    }

    int m_compared = 0;
    int m_drawnAgain = 0;
};

TEST_F(OdbxRoundTrip, SharedOdbJobs)
{
    // The two large boards are drawn again with PRADELIX_DRC_ALL_BOARDS (half a minute).
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    // A null step opens the job's first one. The last job names its step, so the choice does not
    // hang on the order of the steps in the job.
    const struct {
        const char* job;
        const char* step;
        bool large;
    } jobs[] = {{"/odb/allegro-parallella-buddy/buddy_odb_rev1.zip", nullptr, true},
                {"/odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip", nullptr, true},
                {"/odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", "EDIT", false}};
    int opened = 0;
    for (const auto& j : jobs) {
        const std::string path = kSharedData + j.job;
        // Jobs that are absent, or do not open, are passed over one by one. The test is skipped
        // only if none at all was opened, so a partial set of data still tests what it has.
        if (!std::filesystem::exists(path))
            continue;
        SCOPED_TRACE(j.job);
        CLayerTable* design = Open(path, j.step);
        if (!design)
            continue;
        ++opened;
        // The file's stem names the exports, "buddy_odb_rev1-a.xml" for the first job. Large
        // boards still go through the other checks when drawing them again is left out.
        Check(*design, std::filesystem::path(path).stem().string(), all || !j.large);
    }
    RecordProperty("opened", opened);
    RecordProperty("items compared", m_compared);
    if (opened == 0)
        GTEST_SKIP() << "no shared ODB++ job opened";
}

// The Gerber files of a job folder, one layer each (at most the layers the table has), as the
// Gerber reader reads them into a design. Three jobs; every job of the shared data with
// PRADELIX_DRC_ALL_BOARDS set.
TEST_F(OdbxRoundTrip, SharedGerberJobs)
{
    std::vector<std::string> jobs = {"allegro-minnowboard-max", "eagle-arduino-uno", "kicad4-chibi"};
    if (std::getenv("PRADELIX_DRC_ALL_BOARDS") && std::filesystem::is_directory(kSharedData + "/gerber")) {
        // The fixed list is dropped, as the folder holds the jobs it would name.
        jobs.clear();
        for (const auto& e : std::filesystem::directory_iterator(kSharedData + "/gerber"))
            if (e.is_directory())
                jobs.push_back(e.path().filename().string());
        // A directory is listed in no particular order; sorting makes each run go through the jobs
        // in the same one.
        std::sort(jobs.begin(), jobs.end());
    }
    int opened = 0;
    for (const std::string& job : jobs) {
        const std::filesystem::path folder = kSharedData + "/gerber/" + job;
        if (!std::filesystem::is_directory(folder))
            continue;
        SCOPED_TRACE(job);
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file() && e.file_size() < 8 * 1024 * 1024)
                files.push_back(e.path());
        // The files are sorted as well, since their order decides which becomes the top layer and
        // which position the others get.
        std::sort(files.begin(), files.end());
        CLayerTable& design = NewTable();
        SetCurrentLayerTable(&design);
        // A copy of the Gerber input format, held by a shared pointer so that all layers of the
        // job can refer to the same one. It is marked as a copy before any layer gets it.
        auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
        format->formatFlags |= kFmtOwnCopy;
        int layer = 0;
        for (const auto& path : files) {
            if (layer >= design.GetCount())
                break;
            FileProbe probe;
            probe.path = path.string();
            std::ifstream in(path, std::ios::binary);
            probe.head.resize(FileProbe::kHeadBytes);
            in.read(probe.head.data(), static_cast<std::streamsize>(probe.head.size()));
            probe.head.resize(static_cast<std::size_t>(in.gcount()));
            // Stricter than Open, which accepts all but a No: a job folder may also hold drill
            // files, reports and the like, and only sure Gerber files should take a layer.
            if (MakeGerberFormatReader()->Sniff(probe) != SniffResult::Sure)
                continue;
            CLayer* l = design.GetLayer(layer);
            // The format, the file name and the type are put on the layer before the reader fills
            // it.
            l->importFormat = format;
            l->SetFile(probe.path.c_str());
            l->Type = layer == 0 ? LT_TOP : LT_INNER;
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(probe.path);
            if (!source)
                continue;
            CGerberReader r;
            r.Read(*source, l, nullptr, false, 0, probe.path);
            // The position moves on only when the file brought items. After a file that gave none,
            // the next one takes the same layer, so no gaps arise and the first layer with items
            // is the top one.
            if (!l->IsEmpty(true))
                ++layer;
        }
        if (layer == 0)
            continue;
        ++opened;
        Check(design, job);
        // The job is done with this table, so it is not left as the current one while the next job
        // is set up.
        SetCurrentLayerTable(nullptr);
    }
    RecordProperty("opened", opened);
    RecordProperty("items compared", m_compared);
    if (opened == 0)
        GTEST_SKIP() << "no shared Gerber job read";
}

TEST_F(OdbxRoundTrip, SharedGenCadAndIpc2581Boards)
{
    const struct {
        const char* file;
        // The function that makes the reader for this format; Open calls it in place of its
        // default, the ODB++ one.
        std::unique_ptr<IFormatReader> (*make)();
        bool ours = false;  // under the project's own test data
    } boards[] = {{"/gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", &MakeGenCADFormatReader},
                  {"/gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", &MakeGenCADFormatReader},
                  {"/gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", &MakeGenCADFormatReader},
                  // TO-92 hand-solder pads off their holes
                  {"/cadset/kicad6-complex_hierarchy.cad", &MakeGenCADFormatReader, true},
                  {"/ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", &MakeIpc2581FormatReader},
                  {"/ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", &MakeIpc2581FormatReader}};
    int opened = 0;
    for (const auto& b : boards) {
        // Boards of the project's own test data lie under another root than the shared ones.
        const std::string path = (b.ours ? std::string(PRADELIX_TEST_DATA) : kSharedData) + b.file;
        if (!std::filesystem::exists(path))
            continue;
        SCOPED_TRACE(b.file);
        CLayerTable* design = Open(path, nullptr, b.make);
        // Recorded for each file that exists, so the report shows which boards took part even when
        // the test passes.
        RecordProperty(std::filesystem::path(path).filename().string(), design ? "opened" : "did not open");
        if (!design)
            continue;
        ++opened;
        Check(*design, std::filesystem::path(path).stem().string());
    }
    RecordProperty("opened", opened);
    RecordProperty("items compared", m_compared);
    if (opened == 0)
        GTEST_SKIP() << "no shared board opened";
}

// A mill circle has to come out as lines and arcs of its tool. Milled from the inside it gives
// four features, led in by an arc; from the outside three, led in by a straight line.
TEST_F(OdbxRoundTrip, MillCircleIsItsLeadTwoHalvesAndExit)
{
    const struct {
        bool inside;
        std::size_t lines;
    } cases[] = {{true, 4}, {false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inside ? "inside" : "outside");
        CLayerTable& design = NewTable();
        SetCurrentLayerTable(&design);
        CLayer* nc = design.GetLayer(0);
        nc->Type = LT_NC;
        // The centre is at one inch in x and y, hence the "1000" expected for XC and YC of both
        // halves.
        CDbMillCirc circle({2540000, 2540000}, 254000, true, c.inside, 1);
        ASSERT_TRUE(nc->AddItem(&circle, SLOT_INDEXED, false, false));
        const std::string path = m_folder / "mill.xml";
        CODBXExporter x(design);
        // Neither title nor clock is set, as this file is only read back and not compared with
        // another.
        x.Run(path, false, false);
        const pxtest::OdbxDocument d = pxtest::CollectOdbx(path);
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.layers.size(), 1u);
        const auto& f = d.layers[0].features;
        ASSERT_EQ(f.size(), c.lines);
        EXPECT_EQ(f[0].element["XC"].empty(), !c.inside);  // the lead: an arc inside, a line outside
        // Features 1 and 2 are the two halves in both cases; feature 0 is the lead. Both halves
        // must have the circle's centre and turn clockwise.
        for (std::size_t k : {std::size_t(1), std::size_t(2)}) {
            EXPECT_EQ(f[k].element["XC"], "1000");
            EXPECT_EQ(f[k].element["YC"], "1000");
            EXPECT_EQ(f[k].element["CW"], "YES");
        }
        // The halves meet: the first ends where the second starts and the second ends where the
        // first started.
        EXPECT_EQ(f[1].element["XE"], f[2].element["XS"]);
        EXPECT_EQ(f[2].element["XE"], f[1].element["XS"]);
        // The layer has a single tool, so it has number 1.
        EXPECT_EQ(f[0].set["TOOL_NUM"], "1");
        SetCurrentLayerTable(nullptr);
    }
}

}  // namespace
