// The manual's picture of "Pradelix Macro Developer": a short macro after Beautify and two user
// watches, grabbed into a PNG. scripts/make-screenshots runs it on a
// virtual X screen.
//   macro_developer_shot <out.png>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeWidget>
#include <clocale>

#include "app/MacroDeveloperWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2)
        return 2;
    bool saved = false;
    {
        CMacroDeveloperWindow window;
        window.SetText("MACRO Fiducials\n"
                       "SET $count = 3\n"
                       "REPEAT $count\n"
                       "ADDFLASH $count * 0.5, 0.25\n"
                       "SET $count = $count - 1\n"
                       "END\n"
                       "IF $$STATUS\n"
                       "MESSAGE \"Fiducials added\"\n"
                       "ELSE\n"
                       "MESSAGE \"No fiducial added\"\n"
                       "END\n"
                       "ENDMACRO\n",
                       false);
        window.Beautify();
        window.UserWatch()->topLevelItem(0)->setText(0, "count");
        window.UserWatch()->topLevelItem(1)->setText(0, "$$STATUS");
        window.Sync();
        window.resize(1000, 640);
        window.show();
        window.GoToLine(1);
        app.processEvents();
        saved = window.grab().toImage().save(QString::fromLocal8Bit(argv[1]), "PNG");
    }
    return saved ? 0 : 1;
}
