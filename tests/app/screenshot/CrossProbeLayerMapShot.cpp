// The manual's picture of "Map CAD to CAM Layers" on a design of three layers, the CAD side's
// layers and films answered by a stand-in, the films mapped, grabbed into a PNG.
// scripts/make-screenshots runs it on a virtual X screen.
//   cross_probe_layer_map_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "apertures/ApertureList.h"
#include "app/CrossProbeWindows.h"
#include "assembly/parts/CrossProbeLayerMapDialog.h"
#include "assembly/parts/CrossProbeLink.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// The CAD side answers each query at once.
struct CadSide final : ICrossProbeView {
    void Wait(int) override
    {
        std::ifstream in(CrossProbeExchange().RequestPath(), std::ios::binary);
        std::stringstream request;
        request << in.rdbuf();
        std::ofstream(CrossProbeExchange().ReplyPath(), std::ios::binary)
            << (request.str().find("GetLayers") != std::string::npos
                    ? "(\"TOP\" \"ETCH\") (\"GND2\" \"ETCH\") (\"BOTTOM\" \"ETCH\") (\"TOP\" \"PIN\") "
                      "(\"BOTTOM\" \"PIN\") (\"TOP\" \"VIA CLASS\") (\"BOTTOM\" \"VIA CLASS\") "
                      "(\"SILKSCREEN_TOP\" \"PACKAGE GEOMETRY\")\n"
                    : "\"TOP_FILM\" \"ETCH/TOP\" \"PIN/TOP\" \"VIA CLASS/TOP\"\n"
                      "\"GND2\" \"ETCH/GND2\"\n\"BOTTOM_FILM\" \"ETCH/BOTTOM\" \"PIN/BOTTOM\"\n");
        std::remove(CrossProbeExchange().RequestPath().c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CadSide cad;
    SetCrossProbeView(&cad);
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    const struct {
        const char* name;
        int type;
    } layers[] = {{"TOP", LT_TOP}, {"GND2", LT_INNER}, {"BOTTOM", LT_BOTTOM}};
    for (int n = 0; n < 3; ++n) {
        design.GetLayer(n)->LyrName = layers[n].name;
        design.GetLayer(n)->Type = layers[n].type;
    }
    CCrossProbeLayerMapDialog model(design);
    model.MapToArtwork();
    CCrossProbeLayerMapWindow window(model, nullptr);
    window.show();
    app.processEvents();
    const bool saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    SetCrossProbeView(nullptr);
    return saved ? 0 : 1;
}
