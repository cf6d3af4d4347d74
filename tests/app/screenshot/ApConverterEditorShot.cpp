// The manual's picture of the aperture converter editor: a small foreign list with a D-prefix, a
// shape the user mapped and a comment line, the window grabbed into a PNG. scripts/make-screenshots
// runs it on a virtual X screen. The list is written to the sample path (the window shows it),
// by default beside the picture, and removed again.
//   ap_converter_editor_shot <out.png> [sample.apr]
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/ConverterEditorWindow.h"
#include "io/convert/ApConverterEditor.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    std::string sample = argc > 2 ? std::string(argv[2]) : std::string(argv[1]) + ".sample.apr";
    {
        std::ofstream out(sample, std::ios::binary);
        out << "D10   ROUNDED    39.370   39.370   0.000 FLASH\n"
               "D11   ROUNDED    12.165   12.165   0.000 LINE\n"
               "D12   RECTANGULAR 59.055  47.244   0.000 FLASH\n"
               "D13   Octo       70.866   70.866   0.000 FLASH\n"
               "; end of list\n";
    }
    CApertureConverterDialog editor(sample, "");
    editor.settings.units = 1;
    editor.settings.comment.assign(1, ';');
    CConverterEditorWindow shown(editor, nullptr);
    // "Octo" mapped to the Octagon shape, as a right click under the Shape column does.
    shown.RunCellMenuCommand(3, 1, 6);
    shown.resize(720, 620);
    shown.show();
    app.processEvents();
    const bool ok = shown.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    std::remove(sample.c_str());
    return ok ? 0 : 1;
}
