// One board in two formats, area against area (skipped when the shared test data is absent): the
// fab-3000 job's step EDIT opened as a design and its Gerber export read layer by layer, both
// flattened through the band route; what lies in one picture and not in the other is bounded by
// the rounding of the export's coordinates.
#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "odbimport/OdbSteps.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "fab/LayerPolys.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/odb/read/OdbImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "native/DesignTableFixture.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

const std::string kSharedData = std::string(PRADELIX_SHARED_TESTDATA);

class CrossFormatArea : public DesignTableFixture {
protected:
    CrossFormatArea() : DesignTableFixture("edaimport") {}
};

CLayer* LayerNamed(CLayerTable& table, const char* name)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (CLayer* l = table.GetLayer(i); l && strcasecmp(l->GetName(), name) == 0)
            return l;
    return nullptr;
}

// The export's 2.6 coordinates lie on a grid of 2.54 units: an edge of either picture may sit up
// to 1.27 units off the other's, and chords about as much, so a band of one unit each side of the
// Gerber outline's length bounds what the two pictures do not share.
TEST_F(CrossFormatArea, Fab3000StepEditCoversItsGerbersArea)
{
    const std::string archive = kSharedData + "/odb/cam-export-jaseg-fab3000/2340080a_p2.tgz";
    const std::string gerbers = kSharedData + "/gerber/cam-export-jaseg-fab3000";
    if (!std::filesystem::exists(archive) || !std::filesystem::is_directory(gerbers))
        GTEST_SKIP() << "no " << archive;
    const int entry = OdbStepEntry(archive, "EDIT");
    ASSERT_GE(entry, 0);
    HeadlessUiPort().PushListAnswer(std::vector<int>{entry});
    std::unique_ptr<IFormatReader> reader = MakeOdbFormatReader();
    FileProbe probe;
    probe.path = archive;
    ASSERT_EQ(reader->Sniff(probe), SniffResult::Sure);
    CLayerTable& design = NewTable();
    ASSERT_TRUE(reader->Read(probe, design));

    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    // TO's one text is the date stamp "2340080A_P2-$$yy$$mm$$dd" (simple font, 0.0256 by 0.0283 in,
    // at 0.0427, 1.8976 in), which the export expanded into other strokes: both pictures are
    // compared outside the stamp's box (its 24 characters, and 0.01 in round them for the strokes).
    constexpr double kInchUnits = 2540000.0;
    const CZandroRect stamp(static_cast<int>((0.0427 - 0.01) * kInchUnits),
                            static_cast<int>((1.8976 - 0.01) * kInchUnits),
                            static_cast<int>((0.0427 + 24 * 0.0256 + 0.01) * kInchUnits),
                            static_cast<int>((1.8976 + 0.0283 + 0.01) * kInchUnits));
    for (const char* name : {"TL", "BL", "TS", "BS", "BO", "TO"}) {
        SCOPED_TRACE(name);
        CLayer* odb = LayerNamed(design, name);
        ASSERT_NE(odb, nullptr);
        // The export read as the Gerber reader reads a file into a design of its own; the reader
        // and the flattening take the apertures of the current design.
        CApertureList exportApertures(true);
        CLayerTable export_(&exportApertures);
        export_.Reset(0);
        export_.InitAllLayers(false);
        CLayer* gbr = export_.GetLayer(0);
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string path = gerbers + "/" + lower;
        gbr->importFormat = format;
        gbr->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        ASSERT_NE(source, nullptr);
        SetCurrentLayerTable(&export_);
        CGerberReader r;
        r.Read(*source, gbr, nullptr, false, 0, path);
        ASSERT_FALSE(gbr->IsEmpty(true));
        const PolyListMode mode;
        std::unique_ptr<CZandroPolyList> b = MakePolyList(*gbr, mode, true, 0);
        SetCurrentLayerTable(&design);
        std::unique_ptr<CZandroPolyList> a = MakePolyList(*odb, mode, true, 0);
        ASSERT_TRUE(a && b);
        if (std::string(name) == "TO") {
            const CZandroPolyList box(stamp);
            a.reset(a->Subtract(&box, 3));
            b.reset(b->Subtract(&box, 3));
            ASSERT_TRUE(a && b);
        }
        ASSERT_GT(b->Area(), 0.0);
        std::unique_ptr<CZandroPolyList> x(a->XOR(b.get(), 3));
        ASSERT_NE(x, nullptr);
        EXPECT_LE(x->Area(), b->Perimeter(true) * 2.54) << "areas " << a->Area() << " and " << b->Area();
    }
}

}  // namespace
