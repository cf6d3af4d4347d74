// The manual's picture of the "Export IPC-2581" window: revision B1 in mode FABRICATION with its
// optional sections, millimetres, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   export_ipc2581_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/ExportIpc2581Window.h"
#include "io/ipc2581/write/Export2581Dialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CExport2581Dlg model;
    model.ChangeFormatVersion("Revision B1");
    model.ChangeMode("FABRICATION");
    model.metric = 1;
    model.comment = "Fabrication data";
    CExportIpc2581Window window(model, nullptr);
    window.resize(420, 460);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
