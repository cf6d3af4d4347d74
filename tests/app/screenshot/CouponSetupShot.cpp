// The manual's picture of "Coupon Setup": the stack-up of an IPC-2581 file imported into an empty
// design, a CITC and a D coupon added, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   coupon_setup_shot <file.xml> <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <string>
#include <string_view>

#include "app/CouponSetupWindow.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/native/StackupFile.h"
#include "layers/LayerTable.h"
#include "layers/Stackup.h"
#include "layers/StackupSections.h"
#include "model/DesignLayers.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/CouponWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    // The layers' colours come from the program's colour table; without it they all match the
    // background.
    LoadColorTable();
    SetDesignLayers(&LayerTableDesignLayers());
    CLayerTable* table = GetMainLayerTable();
    table->Reset(0);
    table->InitAllLayers(false);
    SetCurrentLayerTable(table);
    const std::string file = argv[1];
    if (!ImportIpc2581Stackup(&file))
        return 1;
    GetDesignEnv().DesignLoaded = 1;
    bool ok = false;
    {
        SCouponWindowSetup setup;
        setup.board = table;
        setup.readStackup = [](std::string_view text, CStackupLoadModel& model) { return ReadStackupText(text, model); };
        CCouponWindow model(setup);
        model.Open();
        model.AddCoupon(kCouponCitc);
        model.AddCoupon(kCouponD);
        CCouponSetupWindow window(model, nullptr);
        window.resize(900, 640);
        window.show();
        app.processEvents();
        ok = window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG");
        window.Detach();
        model.Cancel();
    }
    ResetDesignStackup();
    SetCurrentLayerTable(nullptr);
    return ok ? 0 : 1;
}
