// A Gerber or drill file drawn by the view over a given window, for the comparison with gerbv
// (bench/gerbv_compare.py). Each mode prints one JSON line.
//   extents <gerber|drill> <file>                      the layers' extents in inches
//   render <gerber|drill> <file> <dpi> <x> <y> <w> <h> <out.png>
//                                                      the window from (x, y), w by h inches, at
//                                                      dpi, white on black
//   compare <a.png> <b.png>                            both thresholded to one bit: the pixels lit
//                                                      in one with no lit pixel within one pixel
//                                                      in the other, over the pixels lit in either
//   diff <a.png> <b.png> <out.png> [tile [zoom]]       compare's mismatches as a picture (the
//                                                      worst tile of that many pixels, each
//                                                      pixel zoom pixels wide)
// Before the toolkit, whose "slots" keyword the reader's header uses as a name.
#include "io/nc/NcImport.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Heap.h"
#include "view/LayerDraw.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

namespace {

constexpr double kInch = 2540000.0;

std::unique_ptr<CDrawPort> MakeImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

// A design of its own, its layers white on black.
struct tagRENDERDESIGN {
    CApertureList apertures{true};
    std::unique_ptr<CLayerTable> table;
    CHeadlessViewHost host{MakeImage};
    CNcToolLibrary library;

    tagRENDERDESIGN()
    {
        SetNcTools(&library);
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetDesignLayers(&LayerTableDesignLayers());
        SetDefaultLayerCount(kMinDefaultLayers);
        table = std::make_unique<CLayerTable>(&apertures);
        table->Reset(0);
        table->InitAllLayers(false);
        SetCurrentLayerTable(table.get());
        CColorTable& colours = ProgramColors();
        colours.entries[0].defined = true;
        colours.entries[0].rgb = 0;
        colours.entries[1].defined = true;
        colours.entries[1].rgb = 0xFFFFFF;
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().DisplayNC.CrossHairVisible = false;
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&host);
    }
    ~tagRENDERDESIGN()
    {
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
    }

    // Reads the file; every layer it filled is shown white. False when nothing was read.
    bool Read(const std::string& kind, const char* path)
    {
        CLayer* first = table->GetLayer(0);
        if (kind == "drill") {
            // As the program opens a drill file: the format the file states or the sniffer guesses.
            const std::unique_ptr<IFormatReader> reader = MakeNcFormatReader();
            if (!CFormatRegistry::ReadWith(*reader, path, *table))
                return false;
        } else {
            first->SetFile(path);
            first->importFormat = CloneReaderFormat(EnvFormats().Input(kFormatKindGerber));
            std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
            if (!source)
                return false;
            CGerberReader reader;
            if (reader.Read(*source, first, nullptr, false, 0, path) != 1)
                return false;
        }
        bool any = false;
        for (int n = 0; n < table->GetCount(); ++n) {
            CLayer* l = table->GetLayer(n);
            if (!l || l->IsEmpty(true))
                continue;
            l->Visibility = 1;
            l->FlashColor = 1;
            l->DrawColor = 1;
            any = true;
        }
        return any;
    }

    TRct<int> Extents()
    {
        TRct<int> e = TRct<int>::Empty();
        for (int n = 0; n < table->GetCount(); ++n)
            if (CLayer* l = table->GetLayer(n); l && !l->IsEmpty(true)) {
                const TRct<int> le = l->GetExtents(true);
                if (!le.IsEmpty())
                    e.Union(le);
            }
        return e;
    }
};

int Extents(const std::string& kind, const char* path)
{
    tagRENDERDESIGN d;
    if (!d.Read(kind, path))
        return 1;
    const TRct<int> e = d.Extents();
    if (e.IsEmpty())
        return 1;
    std::printf("{\"x1\": %.6f, \"y1\": %.6f, \"x2\": %.6f, \"y2\": %.6f}\n", e.x1 / kInch, e.y1 / kInch, e.x2 / kInch,
                e.y2 / kInch);
    return 0;
}

int Render(const std::string& kind, const char* path, double dpi, double x, double y, double w, double h,
           const char* png)
{
    tagRENDERDESIGN d;
    if (!d.Read(kind, path))
        return 1;
    const int pw = static_cast<int>(std::lround(w * dpi)), ph = static_cast<int>(std::lround(h * dpi));
    if (pw < 1 || ph < 1 || pw > 20000 || ph > 20000)
        return 1;
    const ViewWindowId window = d.host.AddWindow(pw, ph);
    if (!window)
        return 1;
    SetCurrentView(window, false);
    auto db = [](double inches) { return static_cast<int>(std::lround(inches * kInch)); };
    SetViewWindowRect(TRct<int>(db(x), db(y), db(x + w), db(y + h)));
    NewScale();
    // The view's pixel i stands for the point i pixels from the window's corner (it rounds to the
    // nearest pixel), gerbv's pixel i for the span from i to i + 1: the window goes half a pixel in
    // so that both sample the same points, and the scale is the dpi itself, not the fit's.
    tagVIEWSTATE& v = ViewStateRecord();
    const double half = 0.5 / dpi;
    v.window = TRct<int>(db(x + half), db(y + half), db(x + w + half), db(y + h + half));
    v.scale = dpi / kInch;
    v.lastWindow = v.window;
    v.lastScale = v.scale;
    v.haveLastFit = true;
    SetDrawLimits();
    auto& port = static_cast<CQImageDrawPort&>(*d.host.WindowPort(window));
    PaintView(d.table.get(), port, nullptr);
    const bool saved = port.Image().save(QString::fromUtf8(png), "PNG");
    std::printf("{\"width\": %d, \"height\": %d, \"saved\": %s}\n", pw, ph, saved ? "true" : "false");
    return saved ? 0 : 1;
}

// One bit a pixel: brighter than half.
std::vector<uint8_t> Lit(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> out(static_cast<size_t>(g.width()) * g.height());
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            out[static_cast<size_t>(y) * g.width() + x] = row[x] > 127 ? 1 : 0;
    }
    return out;
}

int Compare(const char* a, const char* b)
{
    QImageReader::setAllocationLimit(0);
    const QImage ia(QString::fromUtf8(a)), ib(QString::fromUtf8(b));
    if (ia.isNull() || ib.isNull())
        return 1;
    // gerbv's picture can be a pixel larger or smaller than the window's rounding gives.
    const int w = std::min(ia.width(), ib.width()), h = std::min(ia.height(), ib.height());
    const std::vector<uint8_t> la = Lit(ia), lb = Lit(ib);
    auto at = [](const std::vector<uint8_t>& l, int iw, int x, int y) { return l[static_cast<size_t>(y) * iw + x]; };
    auto near = [&](const std::vector<uint8_t>& l, int iw, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && at(l, iw, u, v))
                    return true;
            }
        return false;
    };
    long long either = 0, onlyA = 0, onlyB = 0, litA = 0, litB = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool pa = at(la, ia.width(), x, y), pb = at(lb, ib.width(), x, y);
            litA += pa;
            litB += pb;
            if (!pa && !pb)
                continue;
            ++either;
            if (pa && !near(lb, ib.width(), x, y))
                ++onlyA;
            if (pb && !near(la, ia.width(), x, y))
                ++onlyB;
        }
    const double share = either ? static_cast<double>(onlyA + onlyB) / static_cast<double>(either) : 0.0;
    std::printf("{\"width\": %d, \"height\": %d, \"lit_a\": %lld, \"lit_b\": %lld, \"either\": %lld, "
                "\"only_a\": %lld, \"only_b\": %lld, \"share\": %.6f}\n",
                w, h, litA, litB, either, onlyA, onlyB, share);
    return 0;
}

// The mismatches of compare as a picture, to look at a layer above the limit: lit in both grey, in
// a alone (beyond a pixel from b's) red, in b alone green, within a pixel of the other's dark
// grey; cut to the tile of size x size pixels that holds the most mismatches (or the whole picture
// when size is 0). Prints the tile's corner and its mismatches.
int Diff(const char* a, const char* b, const char* out, int size, int zoom)
{
    QImageReader::setAllocationLimit(0);
    const QImage ia(QString::fromUtf8(a)), ib(QString::fromUtf8(b));
    if (ia.isNull() || ib.isNull())
        return 1;
    const int w = std::min(ia.width(), ib.width()), h = std::min(ia.height(), ib.height());
    const std::vector<uint8_t> la = Lit(ia), lb = Lit(ib);
    auto lit = [&](const std::vector<uint8_t>& l, int iw, int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && l[static_cast<size_t>(y) * iw + x];
    };
    auto near = [&](const std::vector<uint8_t>& l, int iw, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (lit(l, iw, x + dx, y + dy))
                    return true;
        return false;
    };
    QImage pic(w, h, QImage::Format_RGB32);
    std::vector<int> bad(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool pa = lit(la, ia.width(), x, y), pb = lit(lb, ib.width(), x, y);
            QRgb c = qRgb(0, 0, 0);
            if (pa && pb)
                c = qRgb(160, 160, 160);
            else if (pa)
                c = near(lb, ib.width(), x, y) ? qRgb(90, 60, 60) : qRgb(255, 0, 0);
            else if (pb)
                c = near(la, ia.width(), x, y) ? qRgb(60, 90, 60) : qRgb(0, 255, 0);
            bad[static_cast<size_t>(y) * w + x] = (c == qRgb(255, 0, 0) || c == qRgb(0, 255, 0)) ? 1 : 0;
            pic.setPixel(x, y, c);
        }
    int bx = 0, by = 0, best = -1;
    if (size > 0) {
        for (int ty = 0; ty < h; ty += size / 2)
            for (int tx = 0; tx < w; tx += size / 2) {
                int n = 0;
                for (int y = ty; y < std::min(h, ty + size); ++y)
                    for (int x = tx; x < std::min(w, tx + size); ++x)
                        n += bad[static_cast<size_t>(y) * w + x];
                if (n > best) {
                    best = n;
                    bx = tx;
                    by = ty;
                }
            }
        pic = pic.copy(bx, by, std::min(size, w - bx), std::min(size, h - by));
    }
    if (zoom > 1)
        pic = pic.scaled(pic.width() * zoom, pic.height() * zoom);
    std::printf("{\"x\": %d, \"y\": %d, \"mismatched\": %d}\n", bx, by, best);
    return pic.save(QString::fromUtf8(out), "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapsGrown();  // as the program does
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char name[] = "window_render";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "extents" && argc >= 4)
        return Extents(argv[2], argv[3]);
    if (mode == "render" && argc >= 10)
        return Render(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]), std::atof(argv[7]),
                      std::atof(argv[8]), argv[9]);
    if (mode == "compare" && argc >= 4)
        return Compare(argv[2], argv[3]);
    if (mode == "diff" && argc >= 5)
        return Diff(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 0, argc >= 7 ? std::atoi(argv[6]) : 1);
    std::fprintf(stderr,
                 "usage: %s extents <gerber|drill> <file> | render <gerber|drill> <file> <dpi> <x> <y> <w> <h> "
                 "<out.png> | compare <a.png> <b.png> | diff <a.png> <b.png> <out.png> [tile [zoom]]\n",
                 argv[0]);
    return 2;
}
