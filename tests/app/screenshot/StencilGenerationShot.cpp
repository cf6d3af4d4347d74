// The manual's picture of "Stencil Generation": a design with parts on both sides and two shape
// sets, the settings' first values, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   stencil_generation_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <memory>

#include "app/StencilGenerationWindow.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/generation/StencilGenerationDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    CFootPrintLibrary& library = GetFootPrintLibrary(design);
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Standard"));
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Fine Pitch"));
    for (const bool top : {true, false}) {
        auto* part = new CPartBlock(&design);
        part->Top = top;
        part->RefDes = top ? "U1" : "C1";
        design.RegisterBlock(part);
    }
    int result = 1;
    {
        CStencilGenerationDlg model(design);
        CStencilGenerationWindow window(model, nullptr);
        window.show();
        app.processEvents();
        result = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
    }
    SetCurrentLayerTable(nullptr);
    return result;
}
