// The bitmap export: every encoder's file reads back as the rows given, a flash lands where the
// design has it at the chosen resolution, batch files per layer, and failures keep the old file.
#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "io/export/image/BitmapLayout.h"
#include "io/export/ui/BandImageWriter.h"
#include "io/export/ui/BitmapExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/Units.h"
#include "support/qt/QtTestApp.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace fs = std::filesystem;

namespace {

// A picture of gradients in the RGB32 layout the writers take.
QImage Gradient(int w, int h)
{
    // At 37 x 23, the size used with JPEG, no channel wraps: red reaches 36 * 7 = 252, green 22 *
    // 5 = 110 and blue 58 * 3 = 174. The picture stays smooth, which keeps JPEG's loss small.
    // Larger pictures do wrap.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    return image;
}

// Runs a writer through its whole life: open, rows from the top down, commit. Any failure returns
// early and destroys the writer uncommitted. The band height must be positive, or the loop would
// not advance.
bool WriteInBands(const std::string& format, const std::string& path, const QImage& image, int band)
{
    // An unknown format name gives a null writer, so the pointer is tested before Open.
    std::unique_ptr<IBandImageWriter> writer = MakeBandImageWriter(format);
    if (!writer || !writer->Open(path, image.width(), image.height()))
        return false;
    for (int y = 0; y < image.height(); y += band) {
        // The last band is cut to what is left: 23 rows in bands of 5 go in as 5, 5, 5, 5 and 3.
        const int rows = std::min(band, image.height() - y);
        if (!writer->WriteRows(image.constScanLine(y), rows, static_cast<int>(image.bytesPerLine())))
            return false;
    }
    return writer->Commit();
}

// Reads through libtiff, so the check does not depend on Qt having a TIFF plugin. It expects 8-bit
// samples with red, green and blue side by side, and gives a null image when the file cannot be
// opened.
QImage ReadTiff(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    // libtiff gives the size of a decoded row in bytes: 37 pixels of three samples take 111.
    std::vector<uint8_t> row(TIFFScanlineSize(tiff));
    for (uint32_t y = 0; y < h; ++y) {
        TIFFReadScanline(tiff, row.data(), y, 0);
        for (uint32_t x = 0; x < w; ++x)
            image.setPixel(static_cast<int>(x), static_cast<int>(y), qRgb(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]));
    }
    TIFFClose(tiff);
    return image;
}

// Gives the worst difference of any one channel at any pixel, not a sum or an average. The loops
// run over the size of the first picture, so the caller must know that the second is as large.
int LargestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The view host makes its drawing ports through this function, so what the tests draw goes into
// pictures in memory, not to a screen.
std::unique_ptr<CDrawPort> MakeBitmapTestPort(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

// Each test gets a layer table, four colours, one aperture and a headless window. Much of this is
// reached through program-wide pointers, which TearDown has to clear before the fixture's members
// are destroyed.
class BitmapExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtApplication();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        CColorTable& colours = ProgramColors();
        // Colour numbers 0 to 3 become black, red, green and white. Flash draws with number 1,
        // which is why a pad shows as 0xFF0000 when black and white is off.
        const COLORREF rgb[] = {0, MakeRGB(255, 0, 0), MakeRGB(0, 255, 0), MakeRGB(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            colours.entries[static_cast<size_t>(i)].defined = true;
            colours.entries[static_cast<size_t>(i)].rgb = rgb[i];
        }
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        // No test here draws on layer 5, so the active layer is never one whose pixels are
        // checked.
        GetDesignEnv().ActiveLayer = 5;
        // The windows exported here have the origin at a corner. With the marker off, the layers
        // are the only source of ink in the pictures.
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&m_host);
        m_window = m_host.AddWindow(64, 64);
        SetCurrentView(m_window, false);
        // Aperture 10 is a square of 0.1 inch. The flashes and draws below refer to it by this
        // number, so it must exist before they are added.
        ASSERT_TRUE(m_apertures->SetShape(10, ApShapeSquare, kInch / 10, kInch / 10, 0, 0));
    }
    // The program-wide pointers are cleared before what they point at goes: the table is withdrawn
    // as the current one and only then destroyed.
    void TearDown() override
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        HeadlessUiPort().Clear();
    }
    // Adds one pad to layer n, counted from 0, and makes the layer visible in colour 1. The
    // assertion is inside a void helper, so its failure returns from the helper while the calling
    // test goes on.
    void Flash(int n, TPt<int> at)
    {
        CLayer* l = m_table->GetLayer(n);
        l->Visibility = 1;
        l->FlashColor = l->DrawColor = 1;
        ASSERT_TRUE(l->AddFlash(at, 10, 0, 0, 0, false));
        // The extents are asked for after the flash is added, so that they take it in.
        l->GetExtents(true);
    }
    std::string Path(const std::string& name) const { return (fs::path(m_folder.Path()) / name).string(); }

    std::unique_ptr<CLayerTable> m_table;

private:
    pxtest::TempFolder m_folder{"bitmapui"};
    // The table is given a bare pointer to this list. Members are destroyed in reverse order of
    // declaration, so the list would go before m_table; TearDown resets the table first for that
    // reason.
    std::unique_ptr<CApertureList> m_apertures;
    CHeadlessViewHost m_host{MakeBitmapTestPort};
    ViewWindowId m_window = 0;
};

}  // namespace

TEST_F(BitmapExportTest, EveryFormatReadsBackAsWritten)
{
    // 23 rows are no multiple of the band of 5, so each format also has to take a short last band.
    const QImage image = Gradient(37, 23);
    for (const char* format : {"BMP", "PNG", "TIFF", "JPEG"}) {
        const std::string path = Path(std::string("g.") + format);
        ASSERT_TRUE(WriteInBands(format, path, image, 5)) << format;
        // Qt chooses the pixel format of a loaded picture by the file, so it is brought to RGB32
        // before the comparison.
        const QImage back = std::string(format) == "TIFF"
            ? ReadTiff(path)
            : QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        // This has to stop the test on a mismatch, since LargestDifference reads both pictures
        // over the size of the first.
        ASSERT_EQ(back.size(), image.size()) << format;
        // JPEG loses a little; the others nothing.
        EXPECT_LE(LargestDifference(back, image), std::string(format) == "JPEG" ? 40 : 0) << format;
        // Readable by all, as a file made the ordinary way: not the temporary file's mode.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0644)) << format;
    }
}

TEST_F(BitmapExportTest, LargePngBandsDeflatedInPiecesReadBackAsWritten)
{
    // Bands large enough to be cut into pieces deflated apart, of uneven heights; a picture of
    // runs (as the program draws) with noise that no filter predicts.
    QImage image(1500, 6000, QImage::Format_RGB32);
    // A fixed seed makes the noise the same in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Black and white blocks of 40 pixels by 30 rows alternate. Where x + y is a multiple
            // of 97 the pixel is random instead: on row 0 at x = 0, 97, 194 and so on, one place
            // to the left on each row below.
            const bool lit = ((x / 40 + y / 30) & 1) != 0;
            image.setPixel(x, y,
                           (x + y) % 97 == 0 ? qRgb(rng() & 255, rng() & 255, rng() & 255)
                               : lit         ? qRgb(255, 255, 255)
                                             : qRgb(0, 0, 0));
        }
    // 6000 is the whole picture in one band. 1777 gives three full bands and one of 669 rows.
    // Bands of one row use the top 300 rows only, which is still 300 calls.
    for (const int band : {6000, 1777, 1}) {
        const std::string path = Path("large.png");
        ASSERT_TRUE(WriteInBands("PNG", path, band == 1 ? image.copy(0, 0, 1500, 300) : image, band)) << band;
        // A reader is used instead of loading into QImage directly because it can say why a file
        // did not decode.
        QImageReader reader(QString::fromStdString(path));
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(back.isNull()) << band << ": " << reader.errorString().toStdString();
        EXPECT_EQ(back, band == 1 ? image.copy(0, 0, 1500, 300) : image) << band;
    }
}

// The PNG writer's Adler-32 is zlib's: every length about the 16-byte steps and the 5552 bytes
// between the sums' reductions, from any start within the data, from a running value, and with
// bytes of 255 (the largest sums) and none at all.
TEST(PngAdler32, SumsAsZlibDoes)
{
    // This makes 16,756 bytes. The furthest case below, 16,671 bytes from start 15, ends at 16,686
    // and so fits.
    std::vector<uint8_t> noise(3 * 5552 + 100);
    std::mt19937 rng(11);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> full(noise.size(), 255);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    // These lie about one, two and three runs of 5552 bytes: 5536 and 5568 are 16 to either side
    // of one run, 11104 is two, 16656 three, and 16671 three and 15 more.
    for (size_t n : std::vector<size_t>{5536, 5551, 5552, 5553, 5568, 11104, 11105, 16656, 16671})
        lengths.push_back(n);
    for (const std::vector<uint8_t>* data : std::vector<const std::vector<uint8_t>*>{&noise, &full})
        for (size_t start : {size_t{0}, size_t{1}, size_t{7}, size_t{15}})
            for (size_t n : lengths) {
                // Keeps a length added to the list later from reading past the end of the data.
                if (start + n > data->size())
                    continue;
                const uint8_t* p = data->data() + start;
                // An Adler-32 value holds two sums, each below 65521. 1 is the usual start,
                // 0xFFF0FFF0 has both sums at their largest, 65520, and the last value has its
                // upper sum at zero.
                for (uint32_t from : {1u, 0xFFF0FFF0u, 0x12345678u % 65521u}) {
                    const uint32_t zlibs = static_cast<uint32_t>(adler32_z(from, p, n));
                    EXPECT_EQ(Adler32(from, p, n), zlibs) << "from " << from << ", " << n << " bytes at " << start;
                }
            }
    // Running over a row at a time is the same as over the whole.
    uint32_t running = 1;
    // 1001 is no multiple of 16, so the pieces end off the 16-byte steps. There are 16 full pieces
    // and a last one of 740 bytes.
    for (size_t at = 0; at < noise.size(); at += 1001)
        running = Adler32(running, noise.data() + at, std::min<size_t>(1001, noise.size() - at));
    EXPECT_EQ(running, static_cast<uint32_t>(adler32_z(1, noise.data(), noise.size())));
    // A null pointer asks for the start value, as with zlib: the answer is 1 whatever was passed
    // in, here 77. Zero bytes at a real pointer, as in the loops above, leave the running value as
    // it was.
    EXPECT_EQ(Adler32(77, nullptr, 0), 1u);
}

// A file that cannot be opened gives an empty string. Two results may be compared only once both
// files are known to have been written.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(BitmapExportTest, PngBandsStartedWhileTheNextIsDrawnMakeTheSameFile)
{
    // Buffers in turn, as the export draws: the band after is drawn into another buffer, and the
    // one handed in is scribbled on only once it is free again: after the next StartRows, or with
    // two bands kept and three buffers, after the second next. Handed in to be filled once read,
    // a buffer holds the fill alone by then. Bands of several pieces, each piece's first row under
    // the last row of the piece before.
    QImage image(1500, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x / 25 + y / 40) & 1) != 0 ? qRgb(255, 255, 255) : qRgb((x * y) & 255, 0, 0));
    // 4000 rows make five bands of 777 and a last one of 115.
    const int band = 777;
    const QRgb fill = qRgb(0, 0, 255);
    // This file is written by plain WriteRows at the same band height; every way of starting bands
    // below has to match it byte for byte.
    ASSERT_TRUE(WriteInBands("PNG", Path("whole.png"), image, band));
    // Looks only at the rows that were handed in, since a short last band leaves the rest of its
    // buffer untouched. With no rows it is true.
    auto allFill = [&](const QImage& buffer, int rows) {
        for (int r = 0; r < rows; ++r) {
            const QRgb* row = reinterpret_cast<const QRgb*>(buffer.constScanLine(r));
            if (!std::all_of(row, row + buffer.width(), [&](QRgb p) { return p == fill; }))
                return false;
        }
        return true;
    };
    for (const int kept : {1, 2})
        for (const bool thenFill : {false, true}) {
            auto writer = MakeBandImageWriter("PNG");
            ASSERT_TRUE(writer->Open(Path("ahead.png"), image.width(), image.height()));
            // The number of bands kept is set before the first StartRows, because it decides how
            // long each buffer must be left alone.
            writer->KeepBands(kept);
            // One buffer more than the bands kept: while those are still being read, there is one
            // to draw in.
            const int count = kept + 1;
            // The images begin as copies sharing one block of pixels. The first write through
            // scanLine or fill gives a buffer pixels of its own, so drawing in one does not change
            // another.
            std::vector<QImage> buffers(count, QImage(image.width(), band, QImage::Format_RGB32));
            std::vector<int> handedRows(count, 0);
            int turn = 0;
            for (int y = 0; y < image.height(); y += band, turn = (turn + 1) % count) {
                const int rows = std::min(band, image.height() - y);
                QImage& mine = buffers[turn];
                for (int r = 0; r < rows; ++r)
                    std::copy_n(image.constScanLine(y + r), image.bytesPerLine(), mine.scanLine(r));
                const int stride = static_cast<int>(mine.bytesPerLine());
                // Only the filling call takes writable pixels, as it puts the fill colour into the
                // buffer after reading the rows.
                ASSERT_TRUE(thenFill ? writer->StartRowsThenFill(mine.bits(), rows, stride, fill)
                                     : writer->StartRows(mine.constBits(), rows, stride))
                    << y;
                handedRows[turn] = rows;
                // The buffer free again: the one handed in `kept` bands before this one.
                const int freed = (turn + 1) % count;
                // With two bands kept, the third band is in buffer 2 and buffer 0, handed in two
                // bands before, comes free. During the first bands the next buffer has not been
                // handed in yet; its count is 0 and there is nothing to check.
                if (thenFill && handedRows[freed] > 0) {
                    ASSERT_TRUE(allFill(buffers[freed], handedRows[freed])) << "kept " << kept << ", before " << y;
                }
                // Green is neither in the picture nor the fill colour, so a writer still reading
                // this buffer would leave a visible mark in the file.
                buffers[freed].fill(qRgb(0, 255, 0));
                handedRows[freed] = 0;
            }
            ASSERT_TRUE(writer->Commit());
            // The commit ends the use of the buffers still held, so these must be filled by now
            // too. Buffers already freed have a count of 0 and pass.
            for (int i = 0; thenFill && i < count; ++i)
                EXPECT_TRUE(allFill(buffers[i], handedRows[i])) << "kept " << kept << ", the last bands, buffer " << i;
            writer.reset();
            EXPECT_EQ(FileBytes(Path("ahead.png")), FileBytes(Path("whole.png"))) << kept << " " << thenFill;
            EXPECT_EQ(QImage(QString::fromStdString(Path("ahead.png"))).convertToFormat(QImage::Format_RGB32), image)
                << kept << " " << thenFill;
        }
}

// A writer that writes the rows before it returns fills them then: the file is the same.
TEST_F(BitmapExportTest, RowsFilledOnceWrittenByTheOtherFormatsMakeTheSameFile)
{
    const QImage image = Gradient(37, 23);
    const QRgb fill = qRgb(9, 8, 7);
    for (const char* format : {"BMP", "TIFF", "JPEG"}) {
        ASSERT_TRUE(WriteInBands(format, Path("rows.img"), image, 10)) << format;
        auto writer = MakeBandImageWriter(format);
        ASSERT_TRUE(writer->Open(Path("filled.img"), image.width(), image.height())) << format;
        for (int y = 0; y < image.height(); y += 10) {
            const int rows = std::min(10, image.height() - y);
            // A copy, because the fill overwrites the band's pixels and the source picture is
            // needed for the rows that follow.
            QImage band = image.copy(0, y, image.width(), rows);
            ASSERT_TRUE(writer->StartRowsThenFill(band.bits(), rows, static_cast<int>(band.bytesPerLine()), fill))
                << format << " " << y;
            // The pixels are checked straight after the call and before any commit, so the fill
            // must be complete when the call returns.
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < band.width(); ++x)
                    ASSERT_EQ(band.pixel(x, r), fill) << format << " " << x << "," << y + r;
        }
        ASSERT_TRUE(writer->Commit()) << format;
        EXPECT_EQ(FileBytes(Path("filled.img")), FileBytes(Path("rows.img"))) << format;
    }
}

TEST_F(BitmapExportTest, PngBandStartedButNotCommittedKeepsTheOldFile)
{
    const std::string path = Path("started.png");
    std::ofstream(path) << "old";
    {
        auto writer = MakeBandImageWriter("PNG");
        ASSERT_TRUE(writer->Open(path, 2000, 1200));
        const QImage image = Gradient(2000, 600);
        ASSERT_TRUE(writer->StartRows(image.constBits(), 600, static_cast<int>(image.bytesPerLine())));
        // 600 rows are started and 600 remain of the 1200, so 601 is the smallest count that goes
        // too far.
        EXPECT_FALSE(writer->StartRows(image.constBits(), 601, static_cast<int>(image.bytesPerLine())))
            << "past the height";
        // Destroyed with its band in flight: the export stopped there.
    }
    EXPECT_EQ(FileBytes(path), "old");
}

TEST_F(BitmapExportTest, PngShortOfItsRowsOrPastThemIsNotCommitted)
{
    const std::string path = Path("short.png");
    std::ofstream(path) << "old";
    const QImage image = Gradient(10, 8);
    auto writer = MakeBandImageWriter("PNG");
    ASSERT_TRUE(writer->Open(path, 10, 6));
    // The refused call must not count its rows. Otherwise the 5 rows handed in next would not fit
    // the height of 6 either.
    EXPECT_FALSE(writer->WriteRows(image.constBits(), 8, static_cast<int>(image.bytesPerLine()))) << "past the height";
    ASSERT_TRUE(writer->WriteRows(image.constBits(), 5, static_cast<int>(image.bytesPerLine())));
    EXPECT_FALSE(writer->Commit()) << "a row short";
    writer.reset();
    EXPECT_EQ(FileBytes(path), "old");
}

TEST_F(BitmapExportTest, UnknownFormatAndTooLargeJpeg)
{
    // Format names are matched with their case: "BMP" has a writer, "bmp" has none.
    EXPECT_EQ(MakeBandImageWriter("GIF"), nullptr);
    EXPECT_EQ(MakeBandImageWriter("bmp"), nullptr);
    auto jpeg = MakeBandImageWriter("JPEG");
    // The limit holds for each side alone: one pixel too many across is refused even with only 10
    // rows. The refusal comes at Open, before a file appears.
    EXPECT_FALSE(jpeg->Open(Path("big.jpg"), kJpegMaxSide + 1, 10));
    EXPECT_FALSE(fs::exists(Path("big.jpg")));
}

TEST_F(BitmapExportTest, FailedWriteKeepsTheOldFile)
{
    const std::string path = Path("keep.png");
    std::ofstream(path) << "old";
    {
        auto writer = MakeBandImageWriter("PNG");
        ASSERT_TRUE(writer->Open(path, 10, 10));
        const QImage image = Gradient(10, 5);
        ASSERT_TRUE(writer->WriteRows(image.constBits(), 5, static_cast<int>(image.bytesPerLine())));
        // Destroyed without its commit: the export stopped half-way.
    }
    EXPECT_EQ(FileBytes(path), "old");
    // The temporary file is looked for in the target's own folder. The old file does not match the
    // search, as keep.png has no dot in front.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".keep.png."), std::string::npos) << "temporary file left";
}

TEST_F(BitmapExportTest, FlashLandsAtItsPlace)
{
    Flash(0, TPt<int>(kInch, kInch));
    tagBITMAPSETTINGS s;
    s.fileName = Path("board.bmp");
    s.format = "BMP:Windows Bitmap";
    s.batch = false;
    s.blackWhite = false;
    s.useExtentsFrom = 0;
    s.dpi = 100;
    // A 2 x 2 inch window: 201 x 201 pixels in bands of at most half an inch.
    ASSERT_TRUE(RunBitmapExport(*m_table, s, TRct<int>(0, 0, 2 * kInch, 2 * kInch)));
    QImage image(QString::fromStdString(s.fileName));
    ASSERT_EQ(image.width(), 201);
    // The height may exceed 201, because the picture is made of whole bands. Rows are therefore
    // counted from the bottom: design y grows upwards, so 1 inch at 100 dpi is row height - 1 -
    // 100.
    ASSERT_GE(image.height(), 201);
    // The 0.1 inch pad in the middle is red, the corner background black.
    EXPECT_EQ(image.pixel(100, image.height() - 101) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x000000u);
}

TEST_F(BitmapExportTest, AnEscapeDuringTheBandsStopsTheExportAndWritesNothing)
{
    Flash(0, TPt<int>(kInch, kInch));
    tagBITMAPSETTINGS s;
    s.fileName = Path("board.png");
    s.format = "PNG:Portable Network Graphic";
    s.batch = false;
    s.useExtentsFrom = 0;
    s.dpi = 100;
    const size_t logBefore = LogEntries().size();
    // The key is pressed before the export starts, so the export has to notice it itself. The
    // press must also be used up by that run: the second export below gets no new one and has to
    // succeed.
    PressEscape();
    EXPECT_FALSE(RunBitmapExport(*m_table, s, TRct<int>(0, 0, 2 * kInch, 2 * kInch)));
    EXPECT_FALSE(fs::exists(s.fileName));
    // Any name containing "board" counts, so a temporary file left behind would fail here as well
    // as a finished one.
    for (const auto& entry : fs::directory_iterator(fs::path(s.fileName).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("board"), std::string::npos) << entry.path();
    std::vector<std::string> added;
    // Only entries added by this run are compared, and in order: the abort first, then the failed
    // export.
    for (size_t i = logBefore; i < LogEntries().size(); ++i)
        added.push_back(LogEntries()[i].text);
    EXPECT_EQ(added, (std::vector<std::string>{"User Abort.", "Export Bitmap failed."}));
    // The next export, not stopped, is whole.
    EXPECT_TRUE(RunBitmapExport(*m_table, s, TRct<int>(0, 0, 2 * kInch, 2 * kInch)));
    EXPECT_TRUE(fs::exists(s.fileName));
}

TEST_F(BitmapExportTest, BatchWritesOneFilePerLayer)
{
    Flash(0, TPt<int>(kInch, kInch));
    Flash(2, TPt<int>(kInch / 2, kInch));
    tagBITMAPSETTINGS s;
    // The name gives only the stem in a batch. Layer number, counted from 1, and format name are
    // added, so layers 0 and 2 become board_L1.PNG and board_L3.PNG despite the .bmp here.
    s.fileName = Path("board.bmp");
    s.format = "PNG:Portable Network Graphic";
    s.batch = true;
    s.useExtentsFrom = 0;
    s.dpi = 20;
    ASSERT_TRUE(RunBitmapExport(*m_table, s, TRct<int>(0, 0, 2 * kInch, 2 * kInch)));
    EXPECT_TRUE(fs::exists(Path("board_L1.PNG")));
    EXPECT_TRUE(fs::exists(Path("board_L3.PNG")));
    // Black and white on white: every layer black, and the colours are back afterwards.
    QImage image(QString::fromStdString(Path("board_L1.PNG")));
    ASSERT_FALSE(image.isNull());
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_GT(ink, 0);
    // At 20 dpi the pad's centre, 1 inch in and 1 inch up, is column 20 and the 21st row from the
    // bottom.
    EXPECT_EQ(image.pixel(20, image.height() - 21) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    // The export must leave the layers as it found them, in their colours and in which of them are
    // shown.
    EXPECT_EQ(m_table->GetLayer(0)->FlashColor, 1u);
    EXPECT_EQ(m_table->GetLayer(2)->Visibility, 1);
}

TEST_F(BitmapExportTest, BandsDrawnAheadOnlyWhenTwoOrThreeFitTheBudgetAndTheFileIsTheSame)
{
    CLayer* l = m_table->GetLayer(0);
    // The draws each run from the bottom of the window to its top, so every band holds part of all
    // eight. A band drawn or written out of turn would change the file.
    for (int i = 0; i < 8; ++i) {
        Flash(0, TPt<int>(kInch / 4 + i * kInch / 5, kInch / 3 + i * kInch / 6));
        ASSERT_TRUE(l->AddDraw(TPt<int>(i * kInch / 4, 0), TPt<int>(2 * kInch - i * kInch / 8, 2 * kInch), 10, 0, 0, 0, false));
    }
    // Flash last asked for the extents before the final draw was added, so they are taken once
    // more.
    l->GetExtents(true);
    const TRct<int> window(0, 0, 2 * kInch, 2 * kInch);
    // 200 dpi: 401 x 401 pixels in five bands of 81 rows, 129,924 bytes each.
    const int64_t bandBytes = int64_t(401) * 4 * 81;
    tagBITMAPLAYOUT layout;
    // The budgets lie on both sides of each limit: 259,847 bytes are one short of two bands,
    // 259,848 hold two, 389,771 are one short of three and 389,772 hold three.
    for (const int64_t budget : {2 * bandBytes - 1, 2 * bandBytes, 3 * bandBytes - 1, 3 * bandBytes}) {
        ASSERT_TRUE(ComputeBitmapLayout(*m_table, true, window, 200, budget, 0, layout));
        EXPECT_EQ(layout.bandCount, 5);
        EXPECT_EQ(layout.bandHeight, 81);
        EXPECT_EQ(layout.drawAhead, budget >= 2 * bandBytes) << budget;
        EXPECT_EQ(layout.drawTwoAhead, budget >= 3 * bandBytes) << budget;
    }
    tagBITMAPSETTINGS s;
    s.format = "PNG:Portable Network Graphic";
    s.batch = false;
    s.blackWhite = false;
    s.useExtentsFrom = 0;
    s.dpi = 200;
    s.fileName = Path("one.png");
    // Just short of two bands, so this file is made without drawing ahead. It is the reference for
    // the runs with two and three buffers.
    s.bandMemory = 2 * bandBytes - 1;
    ASSERT_TRUE(RunBitmapExport(*m_table, s, window));
    s.fileName = Path("two.png");
    s.bandMemory = 3 * bandBytes - 1;
    ASSERT_TRUE(RunBitmapExport(*m_table, s, window));
    EXPECT_EQ(FileBytes(Path("one.png")), FileBytes(Path("two.png")));
    s.fileName = Path("three.png");
    s.bandMemory = int64_t(256) << 20;
    ASSERT_TRUE(RunBitmapExport(*m_table, s, window));
    EXPECT_EQ(FileBytes(Path("one.png")), FileBytes(Path("three.png")));
    const QImage image(QString::fromStdString(Path("three.png")));
    // The picture is 405 rows high, not 401, because the five bands of 81 are written whole.
    ASSERT_EQ(image.size(), QSize(401, 405));
}

TEST_F(BitmapExportTest, APictureWiderThanTheDrawingPortIsRefusedBeforeAnyFile)
{
    Flash(0, TPt<int>(kInch, kInch));
    tagBITMAPSETTINGS s;
    s.fileName = Path("wide.png");
    s.format = "PNG:Portable Network Graphic";
    s.batch = false;
    s.useExtentsFrom = 0;
    // A row of 32,768 pixels takes 131,072 bytes, so this budget holds 64 of them.
    s.bandMemory = int64_t(8) << 20;
    // 2 inches at 16,384 and 16,385 dpi: 32,768 pixels across is the most a band holds.
    s.dpi = 16384;
    // The window ends one unit short of 2 inches. A full 2 inches at 16,384 dpi would need 32,769
    // pixels, as it needs 201 at 100 dpi, and the first export would be refused too.
    const TRct<int> window(0, 0, 2 * kInch - 1, kInch / 100);
    EXPECT_TRUE(RunBitmapExport(*m_table, s, window));
    EXPECT_TRUE(fs::exists(s.fileName));
    // Removed so that finding no file after the second export shows that it wrote none.
    fs::remove(s.fileName);
    s.dpi = 16385;
    const size_t logBefore = LogEntries().size();
    EXPECT_FALSE(RunBitmapExport(*m_table, s, window));
    EXPECT_FALSE(fs::exists(s.fileName));
    ASSERT_GT(LogEntries().size(), logBefore);
    // The refusal must be the first entry the run logs, and it names the limit.
    EXPECT_NE(LogEntries()[logBefore].text.find("at most 32768 can be drawn across"), std::string::npos)
        << LogEntries()[logBefore].text;
}

TEST_F(BitmapExportTest, UnknownFormatFailsToCreate)
{
    Flash(0, TPt<int>(kInch, kInch));
    tagBITMAPSETTINGS s;
    s.fileName = Path("board.gif");
    s.format = "GIF:Graphics Interchange";
    s.batch = false;
    EXPECT_FALSE(RunBitmapExport(*m_table, s, TRct<int>(0, 0, kInch, kInch)));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(HeadlessUiPort().Messages().empty());
    EXPECT_EQ(HeadlessUiPort().Messages().back().request.text, "Bitmap file create operation failed.");
}

// What the picture port says a text takes is what its letters cover: the part drawing fits
// designators and pin names by it.
TEST(QImageDrawPortText, TextSizeCoversTheLettersDrawn)
{
    pxtest::EnsureQtApplication();
    // Wide letters, narrow letters and a mixed designator, since their widths differ for nearly
    // the same count.
    for (const char* text : {"WWWW", "iiii", "U17"}) {
        CQImageDrawPort port(200, 60, MakeRGB(0, 0, 0));
        port.SetTextColor(MakeRGB(255, 255, 255));
        port.SetTransparentText(true);
        port.Text(CPoint(10, 10), text, 0);
        const CPoint size = port.TextSize(text);
        int right = -1, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (port.Pixel(x, y) != MakeRGB(0, 0, 0)) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        // Without this an empty picture would pass: right and bottom would stay at -1, below both
        // limits.
        ASSERT_GE(right, 10) << text;
        // The text starts at 10, so its ink may reach 10 plus the reported size. The check is
        // one-sided: a size larger than the ink passes.
        EXPECT_LE(right, 10 + size.x) << text;
        EXPECT_LE(bottom, 10 + size.y) << text;
    }
    CQImageDrawPort port(10, 10);
    // Both texts have four letters, so a width worked out from their count would be equal.
    EXPECT_GT(port.TextSize("WWWW").x, port.TextSize("iiii").x) << "measured in the font, not estimated";
    EXPECT_EQ(port.TextSize("").x, 0);
}
