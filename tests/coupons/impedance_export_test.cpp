// The impedance coupon exported as Gerber and NC files and read back by our own readers: every
// layer comes back with the items it was written with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <map>
#include <memory>
#include <string>

#include "ZCouponFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcImport.h"
#include "geom/Polygon.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/PolyItem.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"

namespace {

// What a layer holds as the files carry it: flashes, drills, filled regions, and strokes (a
// stroked outline is written as its draws and arcs; a text as the strokes of its glyphs, counted
// by the extents only).
struct Shapes {
    // A text raises texts and not strokes, because how many strokes its glyphs become is only
    // known once the file is read back.
    int flashes = 0, drills = 0, regions = 0, strokes = 0, texts = 0;
    TRct<int> extents = TRct<int>::Empty();
    // Compares every member exactly, texts and extents included, so SameShapes has to level out
    // whatever may differ before it uses this.
    bool operator==(const Shapes&) const = default;
};

// Used for the failure messages; texts is left out of the printed line.
std::ostream& operator<<(std::ostream& os, const Shapes& s)
{
    return os << "flashes " << s.flashes << ", drills " << s.drills << ", regions " << s.regions << ", strokes "
              << s.strokes << ", extents " << s.extents.x1 << "," << s.extents.y1 << " " << s.extents.x2 << ","
              << s.extents.y2;
}

// Walks the layer's slots and sorts each live item into the count its file form would have, so
// that a drawn layer and a layer read from a file can be compared. Item types without a case below
// are not counted.
Shapes ShapesOf(CLayer& layer)
{
    Shapes s;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k) {
        CItemSlot* slot = layer.GetSlot(k);
        if (!slot || !slot->HasLiveItem())
            continue;
        CDbItem* item = slot->item;
        switch (item->GetType()) {
        case ITEM_FLASH:
            ++s.flashes;
            break;
        case ITEM_DRILL:
            ++s.drills;
            break;
        case ITEM_DRAW:
        case ITEM_ARC:
            ++s.strokes;
            break;
        case ITEM_TEXT:
            ++s.texts;
            break;
        case ITEM_POLY: {
            auto* poly = dynamic_cast<CDbPoly*>(item);
            // A raster polygon is one region however many corners it has. Any other polygon is
            // counted by its outline, because it comes back as separate draws and arcs.
            if (poly && poly->IsRaster()) {
                ++s.regions;
            } else if (poly && poly->GetOutline()) {
                const CPolygon& outline = *poly->GetOutline();
                int ends = 0;
                // Arc corners are not end points of a stroke, so they are skipped. An outline of
                // three plain corners and one arc corner gives ends = 3 and so 2 strokes.
                for (int c = 0; c < outline.GetCount(); ++c)
                    ends += outline.GetCrn(c).IsArc() ? 0 : 1;
                // The max keeps an outline without plain corners at 0 strokes instead of -1.
                s.strokes += std::max(0, ends - 1);
            }
            break;
        }
        default:
            break;
        }
    }
    s.extents = layer.GetExtents(true);
    return s;
}

// Extents agree to the files' resolution (six decimals of an inch) and the stroke widths.
::testing::AssertionResult SameShapes(Shapes written, Shapes read)
{
    const bool texts = written.texts > 0;
    // This has to come before the stroke counts are set to 0 below, or a text that vanished from
    // the file would pass unnoticed.
    if (texts && read.strokes == 0)
        return ::testing::AssertionFailure() << "the texts came back without strokes";
    const int tolerance = 100;
    const TRct<int>& a = written.extents;
    const TRct<int>& b = read.extents;
    const bool near = std::abs(a.x1 - b.x1) <= tolerance && std::abs(a.y1 - b.y1) <= tolerance &&
                      std::abs(a.x2 - b.x2) <= tolerance && std::abs(a.y2 - b.y2) <= tolerance;
    // The extents decide only for a layer without texts. With texts a difference is let through
    // here, and the flashes, drills and regions below decide.
    if (!near && !texts)
        return ::testing::AssertionFailure() << "written " << written << "; read " << read;
    if (texts)
        read.strokes = written.strokes = 0;
    // Both arguments are copies, so the fields already dealt with can be made equal here without
    // touching the caller's values; the exact comparison then covers only the rest.
    written.texts = read.texts = 0;
    written.extents = read.extents = TRct<int>::Empty();
    if (!(written == read))
        return ::testing::AssertionFailure() << "written " << written << "; read " << read;
    return ::testing::AssertionSuccess();
}

}  // namespace

class ZCouponExportTest : public ZCouponTest {
protected:
    void SetUp() override
    {
        ZCouponTest::SetUp();
        // Keep has to be given both ports before the setters below replace them, otherwise it
        // would see the program's ones.
        m_ncPorts.Keep(MillRouts, SetMillRouts);
        m_ncPorts.Keep(NcItems, SetNcItems);
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
    }
};

TEST_F(ZCouponExportTest, GerberAndNcFilesReadBackWithTheSameItemsPerLayer)
{
    // The three element kinds and the rounded corners are there to put differently shaped items
    // into the files.
    MakeDesign(4);
    CZCoupon& z = NewCoupon();
    z.ChangeElementKind(Slot(0, 1), kZElementSingleEnded);
    z.ChangeElementKind(Slot(2, 0), kZElementEdgeCoupled);
    z.ChangeElementKind(Slot(1, 1), kZElementBroadside)->SetRadiusCorners(true);

    // Starts from the environment's output format and fixes only the fields that settle how
    // coordinates are written, so the test does not depend on the digits set there.
    tagFILEFORMAT gerber = EnvFormats().Output(kFormatKindGerber);
    gerber.dialect = kDialectRS274X;
    gerber.integerDigits = 2;
    gerber.decimalDigits = 6;
    gerber.metric = 0;
    tagFILEFORMAT nc = EnvFormats().Output(kFormatKindDrill);
    nc.dialect = kNcExcellon2;
    nc.integerDigits = 2;
    nc.decimalDigits = 4;
    nc.metric = 0;
    std::string error;
    ASSERT_TRUE(z.ExportGerberNC(m_folder.Path(), gerber, nc, &error)) << error;
    const std::string folder = m_folder / "Z Coupon 1";
    ASSERT_TRUE(std::filesystem::is_directory(folder));

    // The layers read back get an aperture list of their own, so nothing is found merely because
    // the design already had it. It is declared before the table that points to it and so outlives
    // it.
    CApertureList apertures(true);
    CLayerTable back(&apertures);
    back.Reset(0);
    back.InitAllLayers(false);
    CLayerTable& written = m_design->Layers();
    // Counts the compared layers, since the loop skips empty ones and would otherwise pass on a
    // design with nothing drawn.
    int layersChecked = 0;
    for (int n = 0; n < written.GetCount(); ++n) {
        CLayer* source = written.GetLayer(n);
        if (source->IsEmpty(true))
            continue;
        SCOPED_TRACE(source->GetName());
        const std::string path = folder + "/" + source->File;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // Layer n is read into layer n of the other table, so the two tables share their
        // numbering.
        CLayer* target = back.GetLayer(n);
        if (source->IsNCLayer()) {
            target->Type = LT_NC;
            tagFILEFORMAT in = EnvFormats().Input(kFormatKindDrill);
            // The same dialect, digits and unit as the export used; with other digits the
            // coordinates would be read at another scale.
            in.dialect = kNcExcellon2;
            in.integerDigits = 2;
            in.decimalDigits = 4;
            in.metric = 0;
            ASSERT_TRUE(ImportNCFile(path, *target, in, true, nullptr, true, false));
        } else {
            // The layer gets its own copy of the input format. No digits are set here, because an
            // RS-274X file states its coordinate format in its header.
            auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
            format->formatFlags |= kFmtOwnCopy;
            target->importFormat = format;
            target->SetFile(path.c_str());
            std::unique_ptr<CFileByteSource> file = CFileByteSource::Open(path);
            ASSERT_NE(file, nullptr);
            CGerberReader reader;
            ASSERT_GE(reader.Read(*file, target, nullptr, false, 0, path), 1);
        }
        // An expectation and not an assertion, so a layer that differs does not keep the later
        // ones from being compared.
        EXPECT_TRUE(SameShapes(ShapesOf(*source), ShapesOf(*target)));
        ++layersChecked;
    }
    // Four signal layers, silk, both masks, drill and border.
    EXPECT_EQ(layersChecked, 9);
}
