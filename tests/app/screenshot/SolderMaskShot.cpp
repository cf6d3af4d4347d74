// The manual's picture of "Generate Solder Mask" with the settings' first values, grabbed into a
// PNG. scripts/make-screenshots runs it on a virtual X screen.
//   solder_mask_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/SolderMaskWindow.h"
#include "appsvc/DefaultRecords.h"
#include "fab/mask/SolderMaskDialog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CSolderMaskDlg::Context context;
    context.hasTop = context.hasBottom = true;
    CSolderMaskDlg model(CSolderMask{}, true, context);
    CSolderMaskWindow window(model, nullptr);
    window.show();
    app.processEvents();
    return window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
