// The manual's picture of the "Export ODB++" window with EDA data chosen, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   export_odb_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/ExportOdbWindow.h"
#include "io/odb/write/OdbExportRun.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CExportODBDialog model;
    model.radio = 0;
    CExportOdbWindow window(model, nullptr);
    window.resize(300, 160);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
