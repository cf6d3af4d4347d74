// The manual's picture of the paste layer report: a few openings of a small board's top paste
// layer (fine-pitch rows, chip pads, a lone fiducial opening), one pitch rule failing and one
// ratio below its limit, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X
// screen.
//   paste_layer_report_shot <out.png>
#include <QApplication>
#include <QTableWidget>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/PasteLayerReportWindow.h"
#include "stencil/PitchRules.h"
#include "stencil/report/PasteLayerReport.h"

namespace {

// One row of the lookup table behind the report's callbacks. Width and height are in database
// units. The area, aspect and volume figures are typed in rather than computed from the sides, so
// changing a size leaves them as they were.
struct ShotAperture {
    const char* shape;
    int width, height;
    double area, aspect, volume;
};

// Appends count pads along X, the first one at x. Row(top, 10, 24, 50000, 0, 0) puts the last pad
// at 23 * 50000 = 1150000, or 11.5 mm. The extents are the same for each aperture: 10000 either
// side in X and 30000 in Y.
void Row(std::vector<ReportPad>& pads, int dcode, int count, int pitch, int x, int y)
{
    for (int i = 0; i < count; ++i) {
        ReportPad p;
        p.DCode = dcode;
        p.X = x + i * pitch;
        p.Y = y;
        p.Extents = {p.X - 10000, p.Y - 30000, p.X + 10000, p.Y + 30000};
        pads.push_back(p);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // Static storage lets the lambdas below read the table without capturing it.
    static const std::map<int, ShotAperture> apertures = {
        {10, {"Rectangle", 25000, 120000, 0.71, 1.97, 0.000381}},
        {11, {"Rectangle", 30000, 150000, 0.79, 2.36, 0.000572}},
        {12, {"Oblong", 90000, 100000, 1.86, 7.09, 0.001143}},
        {13, {"Round", 50000, 50000, 0.98, 3.94, 0.000249}},
        {14, {"Rectangle", 22000, 80000, 0.60, 1.73, 0.000224}},
    };
    // The layer entry below keeps the address of this vector, so it has to outlive the design and
    // the report.
    std::vector<ReportPad> top;
    Row(top, 10, 24, 50000, 0, 0);  // 0.5 mm QFP side
    Row(top, 10, 8, 65000, 0, 800000);  // the same opening at 0.65 mm: several pitches
    Row(top, 11, 16, 80000, 0, 400000);
    Row(top, 12, 12, 200000, 2000000, 0);
    // A single pad never uses the pitch, so 0 will do.
    Row(top, 13, 1, 0, 3000000, 3000000);
    Row(top, 14, 10, 40000, 0, 1500000);
    PasteReportDesign design;
    design.Layers = {{"Paste Top", false, true, &top}};
    design.TopPaste = 0;
    design.FileName = "sensor.prdx";
    design.UnitsName = "Millimeters";
    design.Decimals = 4;
    // An unknown D-code returns the default ReportAperture, without Defined being set here. The
    // width and metric callbacks use at() instead, which throws for a code that is not in the
    // table.
    design.Aperture = [](int d) {
        ReportAperture a;
        const auto it = apertures.find(d);
        if (it == apertures.end())
            return a;
        a.Defined = true;
        a.Shape = it->second.shape;
        a.Width = it->second.width;
        a.Height = it->second.height;
        a.QuickConvertible = true;
        return a;
    };
    // The second pad is ignored: the answer is the table width of the first pad's aperture,
    // whichever way the neighbour lies.
    design.Width = [](const ReportPad& a, const ReportPad&) { return apertures.at(a.DCode).width; };
    design.Metrics.AreaRatio = [](int d, int) { return apertures.at(d).area; };
    design.Metrics.AspectRatio = [](int d, int) { return apertures.at(d).aspect; };
    design.Metrics.Volume = [](int d, int) { return apertures.at(d).volume; };
    // Database units to millimetres with three decimals: 25000 becomes "0.250".
    design.FormatLength = [](int v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v / 100000.0);
        return std::string(buf);
    };
    // The view is copied because atof needs a terminated string. Adding 0.5 before the cut to int
    // rounds a product that falls just short of a whole number, and text that is no number gives
    // 0.
    design.ParseLength = [](std::string_view t) { return int(std::atof(std::string(t).c_str()) * 100000.0 + 0.5); };
    CPitchRule fine;
    fine.Thickness = 12700;
    fine.Pitch = 50000;
    fine.MinWidth = 22000;
    fine.MaxWidth = 28000;
    fine.PasteWidth = 25000;
    // Of the values set above, only the thickness carries over; the pitch and the three widths are
    // replaced. D-code 11 is 30000 wide at a pitch of 80000, below this rule's minimum of 32000,
    // while D-code 10 at 50000 fits the fine rule.
    CPitchRule wide = fine;
    wide.Pitch = 80000;
    wide.MinWidth = 32000;
    wide.MaxWidth = 40000;
    wide.PasteWidth = 36000;
    const PitchRuleList rules = {fine, wide};
    bool ok = false;
    {
        CPasteLayerReportDlg model(design, true, &rules);
        CPasteLayerReportWindow window(model, nullptr);
        // The array is sized by the column count: more values than columns will not compile, and a
        // missing one becomes width 0.
        const int widths[kPasteReportColumnCount] = {48, 90, 70, 60, 60, 56, 70, 50, 56, 64, 72, 82, 40, 70, 60};
        for (int c = 0; c < kPasteReportColumnCount; ++c)
            window.Table().setColumnWidth(c, widths[c]);
        window.resize(1020, 420);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    return ok ? 0 : 1;
}
