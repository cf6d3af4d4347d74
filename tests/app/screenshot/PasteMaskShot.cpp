// The manual's picture of "Generate Paste Mask" with the settings' first values, grabbed into a
// PNG. scripts/make-screenshots runs it on a virtual X screen.
//   paste_mask_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/PasteMaskWindow.h"
#include "appsvc/DefaultRecords.h"
#include "stencil/paste/PasteMaskDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CPasteMaskDlg::Context context;
    context.hasTop = context.hasBottom = true;
    context.drillLayer = 2;
    context.drillLayerRows = {"3 arena_top_12-12-PTH.drl"};
    CPasteMaskDlg model(CPasteMask{}, true, context);
    CPasteMaskWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
