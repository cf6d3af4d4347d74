// Gerber data read onto a layer whose design's aperture list was made without the intrinsic
// macros (as scratch designs make theirs) gives the layer the design's list would give.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GerberTestdata.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "support/CleanSession.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// One item as read: its kind, D-code, place and the aperture it draws with.
struct ReadItem {
    // Holds the typeid name. Its spelling depends on the compiler, which does no harm because it
    // is compared just with names taken in the same run.
    std::string kind;
    int dcode = -1;
    TRct<int> box;
    // Shape, width and height keep these defaults when the list has no aperture for the D-code, so
    // an aperture missing from one list shows up as a difference.
    int shape = -1;
    int width = 0;
    int height = 0;
    bool operator==(const ReadItem&) const = default;
};

// Plain values copied out of a read. The aperture list, the layer table and the session behind
// them are gone before two results are compared, so no pointers may be kept here.
struct ReadLayer {
    std::vector<ReadItem> items;
    TRct<int> extents;
    bool undefinedLogged = false;
};

class ScratchListReadTest : public ::testing::Test {
protected:
    void TearDown() override { ResetSession(); }

    // Reads with a fresh session and a design whose list has (or lacks) the intrinsics.
    ReadLayer ReadWith(bool intrinsics, const std::string& text, const fs::path& file = {})
    {
        // Both reads of a comparison start from the same state; otherwise the second could see
        // settings or log entries of the first.
        pxtest::StartCleanSession(m_folder);
        // Declared before the table that points to it, so it is destroyed after the table.
        CApertureList list(intrinsics);
        SetDefaultLayerCount(kMinDefaultLayers);
        CLayerTable design(&list);
        design.Reset(0);
        design.InitAllLayers(false);
        CLayer* layer = design.GetLayer(0);
        // An empty path selects the in-memory text; with a path the text is ignored.
        if (file.empty()) {
            // A copy of the environment's input format, so the flag set below does not change the
            // environment.
            auto fmt = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
            fmt->formatFlags |= kFmtOwnCopy;
            layer->importFormat = fmt;
            layer->SetFile((fs::path(m_folder.Path()) / "layer.gbr").c_str());
            CMemoryByteSource source(text);
            CGerberReader reader;
            EXPECT_NE(reader.Read(source, layer, nullptr, false, 0, layer->File), 0);
        } else {
            EXPECT_TRUE(pxtest::LoadGerberLayerFile(file, layer));
        }
        ReadLayer out;
        // Storage is tested before the slot count is asked for, on each pass. Slots can be empty,
        // so the index is a slot number and not an item number.
        for (int64_t k = 0; layer->HasStorage() && k < layer->GetSlotCount(); ++k) {
            CDbItem* it = layer->GetItem(static_cast<int>(k));
            if (!it)
                continue;
            ReadItem r;
            r.kind = typeid(*it).name();
            r.dcode = it->GetDCodeValue();
            r.box = it->GetExtents();
            // Looks in the list this read was made with, so the scratch read must have supplied
            // its own matching apertures.
            if (const CAperture* ap = list.GetAt(r.dcode)) {
                r.shape = ap->GetShapeType();
                r.width = ap->GetWidth();
                r.height = ap->GetHeight();
            }
            out.items.push_back(r);
        }
        out.extents = layer->GetExtents(true);
        for (const auto& e : LogEntries())
            out.undefinedLogged |= e.text.find("not defined") != std::string::npos ||
                e.text.find("is undefined") != std::string::npos;
        // Must come after the log has been searched.
        ResetSession();
        return out;
    }
    void ExpectSameLayer(const std::string& text, const fs::path& file = {})
    {
        const ReadLayer full = ReadWith(true, text, file);
        const ReadLayer scratch = ReadWith(false, text, file);
        // Two empty layers would compare equal and prove nothing.
        ASSERT_FALSE(full.items.empty());
        EXPECT_FALSE(scratch.undefinedLogged);
        EXPECT_EQ(scratch.extents, full.extents);
        // Has to stop the test on a mismatch, because the loop below indexes both vectors with one
        // counter.
        ASSERT_EQ(scratch.items.size(), full.items.size());
        // the first item that differs tells enough
        for (size_t i = 0; i < full.items.size(); ++i)
            if (!(scratch.items[i] == full.items[i])) {
                // Kind and box are compared but not printed, so equal numbers in this message mean
                // that one of those two differs.
                ADD_FAILURE() << "item " << i << " differs: D" << scratch.items[i].dcode << " shape "
                              << scratch.items[i].shape << " width " << scratch.items[i].width << " against D"
                              << full.items[i].dcode << " shape " << full.items[i].shape << " width "
                              << full.items[i].width;
                break;
            }
    }

    pxtest::TempFolder m_folder{"scratchlist"};
};

TEST_F(ScratchListReadTest, StandardTemplatesAndRegionsReadAsWithTheDesignList)
{
    // rounds, squares, rectangles, obrounds, polygons, a thermal of the program's templates, a
    // round with a hole, a region while a round is selected and one before any D-code
    const char* const cases[] = {
        "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%%ADD11R,0.05X0.05*%%ADD12R,0.08X0.03*%"
        "%ADD13O,0.1X0.05*%%ADD14P,0.08X6*%%ADD15C,0.06X0.02*%"
        "D10*X0Y0D02*X10000Y0D01*D11*X2000Y2000D03*D12*X4000Y2000D03*D13*X6000Y2000D03*"
        "D14*X8000Y2000D03*D15*X9000Y4000D03*M02*",
        "%FSLAX24Y24*%%MOIN*%G36*X0Y0D02*X5000Y0D01*X5000Y5000D01*X0Y5000D01*X0Y0D01*G37*"
        "%ADD10C,0.02*%D10*G36*X10000Y0D02*X15000Y0D01*X15000Y5000D01*X10000Y0D01*G37*"
        "X20000Y0D03*M02*",
        "%FSLAX24Y24*%%MOMM*%%ADD20VARNOTHERMAL,2.0X1.0X0.3*%%ADD21O,1.6X1.6X0.8*%"
        "D20*X0Y0D03*D21*X50000Y0D03*M02*",
    };
    // The second text opens a region before D10 is even defined, then another with D10 selected.
    // The third is metric: X50000 with four decimals is 5 mm.
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ExpectSameLayer(text);
    }
}

TEST_F(ScratchListReadTest, RealBoardsReadAsWithTheDesignList)
{
    const char* const files[] = {
        "allegro172-adi-08_057494d/l1_primary.art",
        "allegro172-adi-08_057494d/l2_gnd.art",
        "kicad8-g4-arena-top/arena_top_12-12-F_Cu.gtl",
    };
    // Missing files are passed over one by one; the test counts as skipped when none of them is
    // there.
    int found = 0;
    for (const char* f : files) {
        const fs::path p = GerberTestdataRoot() / f;
        if (!fs::exists(p))
            continue;
        ++found;
        SCOPED_TRACE(f);
        ExpectSameLayer({}, p);
    }
    if (found == 0)
        GTEST_SKIP() << "shared Gerber test data not present";
}

}  // namespace
