// The manual's picture of the "Import IDF" window: a hand-written IDF board of tests/data read, its
// rows shown with the board outline on the first layer, grabbed into a PNG. scripts/make-screenshots
// runs it on a virtual X screen.
//   import_idf_shot <board.emn> <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <filesystem>

#include "app/ImportIdfWindow.h"
#include "io/idf/IdfReader.h"
#include "io/idf/ImportIdfDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    try {
        CImportIDF reader{std::string(argv[1])};
        reader.Read(0, -1);
        CImportIDFDialog model(reader, std::filesystem::path(argv[1]).filename().string(),
                               [](int n) { return n >= 0 && n < 16; });
        model.OnInitDialog();
        model.layerCount = 16;
        CImportIdfWindow window(model, nullptr);
        window.show();
        app.processEvents();
        return window.grab().toImage().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    } catch (const CIdfError&) {
        return 1;
    }
}
