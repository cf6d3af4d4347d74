// The preview read on real files: what it leaves on the scratch layer for the preview to draw is
// what an import reads, and it shows, logs and inserts nothing.
#include <memory>
#include <string>

#include "GerberTestdata.h"
#include "ReaderFixture.h"
#include "appsvc/Env.h"
#include "io/gerber/GerberPreview.h"
#include "io/gerber/Sniffer.h"

namespace {

TEST_F(GerberReaderTest, PreviewOfARealFileHoldsWhatAnImportReads)
{
    const char* files[] = {
        "eagle-arduino-uno/arduino-uno.gko",
        "kicad8-g4-arena-top/arena_top_12-12-Edge_Cuts.gm1",
        "kicad8-g4-arena-top/arena_top_12-12-F_Paste.gtp",
    };
    int n = 0;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = (GerberTestdataRoot() / name).string();
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no shared test data";
        std::unique_ptr<tagFILEFORMAT> sniffed = SniffFileFormat(path, kFormatKindGerber, false, nullptr);
        ASSERT_TRUE(sniffed);

        // The import: a layer of the design.
        CLayer* imported = Layer(n++);
        imported->importFormat = CloneReaderFormat(*sniffed);
        {
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            ASSERT_TRUE(source);
            CGerberReader r;
            ASSERT_EQ(1, r.Read(*source, imported, nullptr, false, 0, path));
        }

        // The preview: a scratch table of its own.
        CApertureList apertures(true);
        CLayerTable scratch(&apertures);
        scratch.Reset(0);
        scratch.InitAllLayers(false);
        CLayer* sample = scratch.GetLayer(0);
        sample->importFormat = CloneReaderFormat(*sniffed);
        ResetLogList();
        const int count = scratch.GetCount();
        ASSERT_EQ(1, ImportGerberPreview(*sample, path));
        EXPECT_TRUE(LogEntries().empty());
        EXPECT_EQ(scratch.GetCount(), count);
        EXPECT_TRUE(scratch.GetLayer(1)->IsEmpty(true)) << "no layer inserted";
        EXPECT_EQ(sample->GetSlotCount(), imported->GetSlotCount());
        EXPECT_EQ(sample->GetExtents(false), imported->GetExtents(false));
        EXPECT_FALSE(sample->IsEmpty(true));
    }
}

TEST_F(GerberReaderTest, PreviewOfAFileThatWillNotOpenOrHoldsNothing)
{
    CApertureList apertures(true);
    CLayerTable scratch(&apertures);
    scratch.Reset(0);
    scratch.InitAllLayers(false);
    CLayer* sample = scratch.GetLayer(0);
    sample->importFormat = format;
    EXPECT_EQ(-1, ImportGerberPreview(*sample, Folder() + "/missing.gbr"));
    EXPECT_TRUE(sample->IsEmpty(true));
    // A file without items: extents of zeros, not the empty rectangle.
    const std::string empty = WriteFile("empty.gbr", std::string(kInchHeader) + "M02*");
    EXPECT_EQ(1, ImportGerberPreview(*sample, empty));
    EXPECT_EQ(sample->extents, TRct<int>(0, 0, 0, 0));
}

}  // namespace
