// The manual's picture of the "Aperture Setup" window: a short list of rounds, a rectangle, a
// thermal and a custom pad, the rectangle selected, grabbed into a PNG. scripts/make-screenshots
// runs it on a virtual X screen.
//   aperture_setup_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/Graphic.h"
#include "app/ApertureSetupWindow.h"
#include "appsvc/Color.h"
#include "appsvc/ServicePorts.h"
#include "commands/edit/ApertureSetup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetColorTable(&ProgramColorTablePort());
    LoadColorTable();
    CApertureList apertures(false);
    apertures.SetAperture(10, new CApRound(152400));
    apertures.SetAperture(11, new CApRound(152400));
    apertures.SetAperture(12, new CApRound(254000));
    apertures.SetAperture(13, new CApRectangle(1524000, 762000));
    apertures.SetAperture(14, apertures.CreateAperture(ApShapeThermal, 1778000, 1778000, 0, -1));
    auto* disc = new tagADCIRCLE;
    disc->diameter = 1016000;
    const int pad = apertures.AddCustomAp("PAD-60", CGraphic(disc), -1);
    apertures.SetAperture(15, new CApCustom(pad, ApTypeThruHole, &apertures));
    bool ok = false;
    {
        CApertureSetupModel model(apertures, 13);
        CApertureSetupWindow window(model, nullptr);
        window.resize(1000, 540);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
        model.Cancel();
    }
    return ok ? 0 : 1;
}
