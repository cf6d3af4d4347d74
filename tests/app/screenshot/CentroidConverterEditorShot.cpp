// The manual's picture of the centroid converter editor making a converter from a small
// comma-separated position list (designator, X, Y, rotation, side), the side column's texts
// assigned, the window grabbed into a PNG. scripts/make-screenshots runs it on a virtual X screen.
// The list is written beside the picture and removed again.
//   centroid_converter_editor_shot <out.png>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/PartConverterEditorWindow.h"
#include "io/convert/PartConverterEditor.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::string sample = std::string(argv[1]) + ".positions.csv";
    {
        std::ofstream out(sample, std::ios::binary);
        out << "Designator,Mid X,Mid Y,Rotation,Layer\n"
               "C1,272.0782,-161.2628,270.0,bottom\n"
               "C2,255.1176,-176.3536,240.0,bottom\n"
               "J4,176.5300,-164.3380,0.0,bottom\n"
               "R7,201.4220,-150.1140,90.0,top\n"
               "R8,204.9780,-150.1140,90.0,top\n";
    }
    CPartConverterEditor editor(PartConverterKind::Centroid);
    editor.LoadSampleFile(sample);
    editor.settings.delimiter = 1;
    editor.settings.units = 2;
    editor.settings.initialLines = 1;
    editor.formats[0].columns = {0, 5, 6, 3, 4};
    editor.formats[0].widths.assign(5, 0);
    editor.AssignSideText("bottom", 1);
    editor.AssignSideText("top", 0);
    editor.ConvertSample();
    CPartConverterEditorWindow shown(editor, "", "", nullptr);
    shown.resize(860, 640);
    shown.show();
    app.processEvents();
    const bool ok = shown.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    std::remove(sample.c_str());
    return ok ? 0 : 1;
}
