// One board in two formats (skipped when the shared test data is absent): the fab-3000 job's
// step EDIT read by the ODB++ reader and its Gerber export read by the Gerber reader cover the
// same box, layer by layer (feature and item coordinates; no arc centres, no symbol sizes); the
// counts of each kind differ where the export drew features otherwise, each difference with its
// cause; every drill hit of the job lies on a flash of the drill export, of the hit's size.
#include <filesystem>
#include <ostream>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "gerber/ReaderFixture.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbMatrix.h"
#include "model/ArcItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/archive/Archive.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(PRADELIX_SHARED_TESTDATA);

// Bounding box that starts inverted, so the first point sets all four sides: adding (5, 7) to a
// new box gives x1 = x2 = 5 and y1 = y2 = 7. The sides are long long so that the difference of two
// int coordinates cannot overflow.
struct Box {
    long long x1 = LLONG_MAX, y1 = LLONG_MAX, x2 = LLONG_MIN, y2 = LLONG_MIN;
    void Add(const TPt<int>& p)
    {
        x1 = std::min<long long>(x1, p.x);
        y1 = std::min<long long>(y1, p.y);
        x2 = std::max<long long>(x2, p.x);
        y2 = std::max<long long>(y2, p.y);
    }
    // Add moves both axes together, so testing x alone is enough.
    bool Empty() const { return x1 > x2; }
};

// Takes reference points only: pad and text locations, end points of lines and arcs, corners of
// surfaces. Widths and the bulge of an arc beyond its ends are left out, and the Gerber side below
// is measured the same way, so the boxes stay comparable.
Box FeatureBox(const quenby::CLayerFeaturesFile& f)
{
    using namespace quenby;
    Box b;
    for (int i = 0; i < f.GetFeatureCount(); ++i) {
        const CFeature* x = f.GetFeature(i);
        switch (x->GetKind()) {
        case FK_PAD:
            b.Add(static_cast<const CPadFeature*>(x)->loc);
            break;
        case FK_LINE:
            b.Add(static_cast<const CLineFeature*>(x)->start);
            b.Add(static_cast<const CLineFeature*>(x)->end);
            break;
        case FK_ARC:
            b.Add(static_cast<const CArcFeature*>(x)->start);
            b.Add(static_cast<const CArcFeature*>(x)->end);
            break;
        case FK_SURFACE:
            // All polygons of a surface are visited, holes included. An arc corner holds a centre,
            // which may lie outside the copper, so it must not widen the box.
            for (pxdb::CPolygon* p : static_cast<const CSurfaceFeature*>(x)->polygons)
                for (int k = 0; k < p->CornerCount(); ++k)
                    if (!p->GetCrn(k)->IsArc())
                        b.Add(p->GetCrn(k)->GetLoc());
            break;
        case FK_TEXT:
            b.Add(static_cast<const CTextFeature*>(x)->loc);
            break;
        }
    }
    return b;
}

// Gerber counterpart of the surface case in FeatureBox, with arc corners skipped for the same
// reason. A null polygon leaves the box as it was.
void AddPolygon(Box& b, const CPolygon* p)
{
    if (!p)
        return;
    for (int k = 0; k < p->GetCount(); ++k)
        if (!p->GetCrn(k).IsArc())
            b.Add(p->GetCrn(k).Loc());
}

// Features of each kind in an ODB++ layer, items of each kind in a Gerber layer.
struct Counts {
    int pads = 0, lines = 0, arcs = 0, surfaces = 0, texts = 0;
    // Lets EXPECT_EQ compare all five counts at once.
    bool operator==(const Counts&) const = default;
};

// Used by the test framework to print a mismatch, in the same order as the initialisers of the
// expected table: pads, lines, arcs, surfaces, texts.
std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << "{" << c.pads << ", " << c.lines << ", " << c.arcs << ", " << c.surfaces << ", " << c.texts << "}";
}

Counts FeatureCounts(const quenby::CLayerFeaturesFile& f)
{
    using namespace quenby;
    Counts c;
    for (int i = 0; i < f.GetFeatureCount(); ++i)
        switch (f.GetFeature(i)->GetKind()) {
        case FK_PAD:
            ++c.pads;
            break;
        case FK_LINE:
            ++c.lines;
            break;
        case FK_ARC:
            ++c.arcs;
            break;
        case FK_SURFACE:
            ++c.surfaces;
            break;
        case FK_TEXT:
            ++c.texts;
            break;
        }
    return c;
}

// Sorts items by their dynamic type into the fields used for features: flash to pads, draw to
// lines, polygon to surfaces. Gerber has no text item, so texts stays 0 here, and an item of
// another type is not counted.
Counts ItemCounts(const std::vector<CDbItem*>& items)
{
    Counts c;
    for (CDbItem* it : items) {
        if (dynamic_cast<CDbFlash*>(it))
            ++c.pads;
        else if (dynamic_cast<CDbDraw*>(it))
            ++c.lines;
        else if (dynamic_cast<CDbArc*>(it))
            ++c.arcs;
        else if (dynamic_cast<CDbPoly*>(it))
            ++c.surfaces;
    }
    return c;
}

// Both counts of a layer and why they differ: the Gerber export drew every pad that is not round
// or square as strokes or regions, and split each surface into the regions of its islands.
struct LayerCounts {
    const char* name;
    Counts odb, gerber;
    // Null in the measured entries; only the expected table fills it, for the failure trace.
    const char* cause;
};

class CrossFormat : public GerberReaderTest {};

// The job is unpacked and parsed once, then each of six layers is compared with its Gerber file by
// box while the counts are collected. The drill hits follow, and the collected counts are checked
// last against the table.
TEST_F(CrossFormat, Fab3000StepEditMatchesItsGerbers)
{
    const std::string archive = kData + "/odb/cam-export-jaseg-fab3000/2340080a_p2.tgz";
    const std::string gerbers = kData + "/gerber/cam-export-jaseg-fab3000";
    if (!fs::exists(archive) || !fs::is_directory(gerbers))
        GTEST_SKIP() << "no " << archive;
    const std::string folder = MakeOdbTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(pxarchive::ExtractArchive(archive, pxarchive::ArchiveKind::Tar, pxarchive::TarFilter::Gzip, folder).ok);
    std::string first;
    // The job is the first folder inside the unpacked archive, so its name need not be known here.
    ASSERT_GE(GetFirstDirectory(folder, first), 1);
    const std::string job = JoinPath(folder, first);
    {
        quenby::COdbManager manager(job, true, true);
        quenby::COdbMatrixParser matrix(&manager, true);
        ASSERT_TRUE(matrix.OpenFile(JoinPath(job, "matrix/matrix").c_str(), true));
        manager.matrix = &matrix;
        bool componentFiles = false;
        ASSERT_TRUE(matrix.ReadMatrix(componentFiles));
        TList<pxdb::CPcbDomain*> domains;
        // Restricts reading to the step EDIT; the loop below picks up the step that was handed
        // over.
        ASSERT_TRUE(matrix.ReadSteps(domains, job, true, &componentFiles, StringId("EDIT")));
        // Points into a step owned by the matrix parser, so it and the layer files taken from it
        // are valid only inside this block.
        const quenby::CMatrixStep* edit = nullptr;
        for (const auto& s : matrix.GetSteps())
            if (s->handedOver)
                edit = s.get();
        ASSERT_NE(edit, nullptr);
        int compared = 0;
        std::vector<LayerCounts> counted;
        for (const char* name : {"TL", "BL", "TS", "BS", "TO", "BO"}) {
            SCOPED_TRACE(name);
            const quenby::CLayerFeaturesFile* file = nullptr;
            for (const auto& f : edit->layerFiles)
                if (f && f->GetLayerName() == StringPresent(name))
                    file = f.get();
            ASSERT_NE(file, nullptr);
            const Box odb = FeatureBox(*file);

            // The export names its files after the job's layers in lower case: layer "TL" is
            // compared with file "tl".
            std::string lower = name;
            for (char& c : lower)
                c = (char)std::tolower((unsigned char)c);
            const std::string path = gerbers + "/" + lower;
            // Restarts the fixture's session so that Items() holds this layer's items alone;
            // without it the box and counts would include the layers before. The parsed job
            // belongs to manager and matrix, not to the fixture, and is still used after the
            // reset.
            TearDown();
            SetUp();
            CGerberReader r;
            CLayer* l = Layer();
            l->importFormat = format;
            l->SetFile(path.c_str());
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            ASSERT_NE(source, nullptr);
            r.Read(*source, l, nullptr, false, 0, path);
            Box gbr;
            for (CDbItem* it : Items()) {
                if (auto* f = dynamic_cast<CDbFlash*>(it))
                    gbr.Add(f->GetLocation());
                else if (auto* d = dynamic_cast<CDbDraw*>(it)) {
                    gbr.Add(d->GetStart());
                    gbr.Add(d->GetEnd());
                } else if (auto* a = dynamic_cast<CDbArc*>(it)) {
                    gbr.Add(a->GetStart());
                    gbr.Add(a->GetEnd());
                } else if (auto* p = dynamic_cast<CDbPoly*>(it)) {
                    AddPolygon(gbr, p->GetOutline());
                    // Voids are added because FeatureBox also takes every polygon of a surface.
                    if (p->GetVoids())
                        for (const auto& v : *p->GetVoids())
                            AddPolygon(gbr, v.get());
                }
            }
            // Stored now and checked after the loop, since the next pass resets the session that
            // holds the items.
            counted.push_back({name, FeatureCounts(*file), ItemCounts(Items()), nullptr});
            // An empty box still has its extreme start values, and subtracting from those could
            // overflow; the test stops here before the differences are taken.
            ASSERT_FALSE(odb.Empty());
            ASSERT_FALSE(gbr.Empty());
            // 2540 units to 0.001 in makes one unit 10 nm, so the sides may differ by up to 25.4
            // µm.
            constexpr long long tol = 2540;  // 0.001 in
            EXPECT_LE(std::llabs(odb.x1 - gbr.x1), tol);
            EXPECT_LE(std::llabs(odb.y1 - gbr.y1), tol);
            EXPECT_LE(std::llabs(odb.x2 - gbr.x2), tol);
            EXPECT_LE(std::llabs(odb.y2 - gbr.y2), tol);
            ++compared;
        }
        EXPECT_EQ(compared, 6);

        // The drill layer: every hit of the job lies on a flash of the drill export, of its size.
        const quenby::CLayerFeaturesFile* drl = nullptr;
        for (const auto& f : edit->layerFiles)
            if (f && f->GetLayerName() == StringPresent("DRL"))
                drl = f.get();
        ASSERT_NE(drl, nullptr);
        {
            const std::string path = kData + "/drill/cam-export-jaseg-fab3000/drl";
            // The drill export is also a Gerber file, read the same way after another reset that
            // drops the items of the last copper or legend layer.
            TearDown();
            SetUp();
            CGerberReader r;
            CLayer* l = Layer();
            l->importFormat = format;
            l->SetFile(path.c_str());
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            ASSERT_NE(source, nullptr);
            r.Read(*source, l, nullptr, false, 0, path);
            std::vector<CDbFlash*> flashes;
            for (CDbItem* it : Items())
                if (auto* f = dynamic_cast<CDbFlash*>(it))
                    flashes.push_back(f);
            EXPECT_EQ(flashes.size(), 26u);
            // Three stages, each a subset of the one before: pads in the job, those with a flash
            // at their place, and those whose flash also has the right width. The first total
            // below 26 shows which stage failed.
            int hits = 0, matched = 0, sized = 0;
            for (int i = 0; i < drl->GetFeatureCount(); ++i) {
                if (drl->GetFeature(i)->GetKind() != quenby::FK_PAD)
                    continue;
                ++hits;
                const auto* pad = static_cast<const quenby::CPadFeature*>(drl->GetFeature(i));
                const CDbFlash* near = nullptr;
                // A match allows 3 units, or 30 nm, on each axis. The cast comes before the
                // subtraction so that it is done in 64 bits. A flash is not used up by a match,
                // and if several are in range the last one is taken.
                for (CDbFlash* f : flashes)
                    if (std::llabs((long long)f->GetLocation().x - pad->loc.x) <= 3 &&
                        std::llabs((long long)f->GetLocation().y - pad->loc.y) <= 3)
                        near = f;
                if (!near)
                    continue;
                ++matched;
                // The flash carries only its D-code; the size comes from the aperture list the
                // reader filled for this file.
                const CAperture* ap = Apertures().GetAperture(near->GetDCodeValue());
                // The cast to a primitive is valid only after the class check. A pad without a
                // symbol, or with one that is not a primitive, gives null and stays out of the
                // sized count.
                const auto* prim = pad->symbol && pad->symbol->GetEntity() &&
                        pad->symbol->GetEntity()->GetClass() == pxdb::DBC_PRIMITIVE
                    ? static_cast<const pxdb::CPrimitive*>(pad->symbol->GetEntity())
                    : nullptr;
                // Only the widths are compared, which for a round hole is its diameter.
                if (ap && prim && std::abs(prim->GetWidth() - ap->GetWidth()) <= 3)
                    ++sized;
            }
            EXPECT_EQ(hits, 26);
            EXPECT_EQ(matched, 26);
            EXPECT_EQ(sized, 26);
        }
        // What the export did with each kind (the symbols are those of the layers' features):
        // round pads stay flashes; oval and rectangle pads become one stroke each, pads of the
        // user symbol "construct..." one region each; text becomes strokes; surfaces become
        // regions, cut apart differently from the job's islands and holes.
        const LayerCounts expected[] = {
            {"TL",
             {8, 41, 0, 4, 0},
             {0, 47, 0, 9, 0},
             "no round pad: 5 oval and 1 rectangle pad as 6 strokes, 2 construct pads and the 4 surfaces as 9 regions"},
            {"BL", {8, 41, 0, 4, 0}, {0, 47, 0, 12, 0}, "as TL; the 4 surfaces (2 holes) as 10 regions"},
            {"TS",
             {28, 41, 0, 8, 0},
             {24, 43, 0, 10, 0},
             "24 round pads flashed, 1 oval and 1 rectangle pad as strokes, 2 construct pads as regions"},
            {"BS", {28, 41, 0, 8, 0}, {24, 43, 0, 10, 0}, "as TS"},
            {"TO",
             {30, 80, 0, 68, 1},
             {26, 267, 0, 121, 0},
             "26 round pads flashed, oval and rectangle pad as strokes, 2 construct pads as regions; the one "
             "text (a date stamp) as 185 strokes; 68 surfaces (8 negative) as 119 regions"},
            {"BO",
             {30, 70, 0, 70, 0},
             {26, 72, 0, 118, 0},
             "as TO without text; 70 surfaces (8 negative) as 116 regions"},
        };
        // Entries are paired by index below, so the table must keep the order of the layer names
        // in the loop above.
        ASSERT_EQ(counted.size(), std::size(expected));
        // The counts follow from the causes. For TO, 80 lines, 2 pad strokes and 185 text strokes
        // make 267 draws, and 2 pad regions plus 119 surface regions make 121. For TL, 41 lines
        // and 6 pad strokes make 47. A change in either reader that moves one count breaks this
        // sum.
        for (std::size_t i = 0; i < counted.size(); ++i) {
            SCOPED_TRACE(std::string(expected[i].name) + ": " + expected[i].cause);
            EXPECT_STREQ(counted[i].name, expected[i].name);
            EXPECT_EQ(counted[i].odb, expected[i].odb);
            EXPECT_EQ(counted[i].gerber, expected[i].gerber);
        }
        // ReadSteps leaves the domains to the test. They are deleted after the last use of the
        // features and pad symbols.
        for (auto it = domains.GetFirst(); it; ++it)
            delete *it;
        // matrix is declared after manager and so is destroyed first; clearing the pointer keeps
        // manager from holding the address of a destroyed parser.
        manager.matrix = nullptr;
    }
    // The fixture's session resets forget the folder: removed directly.
    EXPECT_TRUE(pxarchive::RemoveTree(folder));
}

}  // namespace
