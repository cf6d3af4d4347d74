// The manual's picture of "Device Spacing Analysis" on a small design of five parts with two checks,
// the first current, grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
//   assembly_analysis_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblySetup.h"
#include "apertures/ApertureList.h"
#include "app/AssemblyAnalysisWindow.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

void AddPart(CLayerTable& table, int id, const std::string& name)
{
    auto* part = new CPartBlock(&table);
    const std::vector<std::string> lines = {"Id " + std::to_string(id), "RefDes " + name, "$End"};
    std::size_t next = 0;
    part->Read([&](std::string& line) {
        if (next == lines.size())
            return false;
        line = lines[next++];
        return true;
    });
    table.RegisterBlock(part);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    int id = 1;
    for (const char* name : {"C1", "C2", "R1", "R2", "U1"})
        AddPart(design, id++, name);
    CAASetup setup;
    CAACheck* first = setup.AddCheck("Check_1", AA_PIN_TO_PIN, kAADefaultSpacing);
    first->checkees.AddAllParts(design);
    first->checkers.AddId(5);
    setup.AddCheck("Bodies", AA_OUTLINE_TO_OUTLINE, 25400)->enabled = false;
    CAssemblyAnalysisDlg model(setup, design);
    CAssemblyAnalysisWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
