// The manual's picture of "Footprint Library Load Conflict Resolution" for a design with parts
// whose library conflicts with the incoming one, merge chosen, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   footprint_load_conflict_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>

#include "assembly/footprints/FootPrintLoadConflict.h"
#include "assembly/footprints/ui/FootPrintLoadConflictWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CFootPrintLoadConflictModel model(true, true);
    CFootPrintLoadConflictWindow window(model, nullptr);
    window.MergeButton().click();
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
