// The manual's picture of "Define Barcode" on a Data Matrix symbol, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   define_barcode_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "apertures/ApertureList.h"
#include "app/BarcodeWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/StrokeFont.h"
#include "apertures/barcode/BarcodeDialog.h"
#include "layers/LayerTable.h"
#include "platform/Paths.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LoadStrokeFonts(ApplicationFolder());
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    GetDesignEnv().Units = 0;
    GetDesignEnv().Precision = 4;
    ProfilePutInt(barcode::kBarcodeSection, "Bar Code Type", barcode::kDataMatrix);
    ProfilePutString(barcode::kBarcodeSection, "Mixed Case String", std::string_view("PX-150 Lot 2027-01"));
    barcode::CBarCodeDialog model(apertures);
    model.Open();
    CBarcodeWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    model.Cancel();
    return ok ? 0 : 1;
}
