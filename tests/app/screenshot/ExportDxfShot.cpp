// The manual's picture of the "Export DXF" window: a board's output and report files, Hatch
// chosen, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   export_dxf_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/ExportDxfWindow.h"
#include "appsvc/Env.h"
#include "io/dxf/write/DxfExportDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    tagDXF_EXPORT settings;
    settings.OutputFile = "/home/cam/jobs/minnowboard/board.dxf";
    settings.ReportFile = "/home/cam/jobs/minnowboard/board-dxf.rpt";
    settings.PolygonMode = kDxfHatch;
    CExportDXFDialog model(settings);
    CExportDxfWindow window(model, nullptr);
    window.resize(520, 300);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
