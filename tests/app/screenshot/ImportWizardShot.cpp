// The manual's pictures of the import wizard: page 1 with the job folder typed, and page 2 with
// the folder's files typed and ticked, grabbed into PNGs. scripts/make-screenshots runs it on a
// virtual X screen; the folder history it leaves goes to a settings folder of its own.
//   import_wizard_shot <job folder> <page1.png> <page2.png>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>
#include <string>

#include "apertures/ApertureList.h"
#include "io/import/wizard/ImportWizard.h"
#include "io/import/wizard/ui/ImportWizardView.h"
#include "layers/LayerTable.h"

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    char settings[] = "/tmp/wizard-shot-XXXXXX";
    if (!::mkdtemp(settings))
        return 1;
    ::setenv("XDG_CONFIG_HOME", settings, 1);
    QApplication app(argc, argv);
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    tagIMPORTWIZARDVIEWS views;
    CImportWizardSheet sheet(design, views);
    sheet.Start();
    // Columns as a user widened them for the long names of a KiCad job.
    sheet.page2Columns = {{0, 250}, {1, 70}, {2, 220}, {3, 60}, {4, 60}};
    CImportWizardView window(sheet, nullptr);
    window.resize(760, 440);
    window.Folder().setEditText(QString::fromLocal8Bit(argv[1]));
    window.show();
    app.processEvents();
    if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return 1;
    window.NextButton().click();
    app.processEvents();
    if (window.Page() != 1)
        return 1;
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
