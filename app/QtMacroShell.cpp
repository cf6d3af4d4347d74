/*
 * Serves the macro language's requests that need the window system: the printer list, a timed
 * picture and a copy of the drawing. Each call does its work before it returns, and the picture
 * call keeps a local event loop running until its time is over.
 */
#include "app/QtMacroShell.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"

std::optional<std::vector<std::string>> CQtMacroShell::PrinterNames()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

bool CQtMacroShell::DisplayImage(const std::string& path, double seconds)
{
    QImageReader reader(QString::fromStdString(path));
    const QImage image = reader.read();
    if (image.isNull()) {
        AddLogLine("Image \"" + path + "\" could not be loaded.", LOG_WARNING);
        return false;
    }
    QLabel popup(m_main, Qt::Tool | Qt::FramelessWindowHint);
    popup.setPixmap(QPixmap::fromImage(image));
    popup.adjustSize();
    if (m_main) {
        const QPoint centre = m_main->mapToGlobal(m_main->rect().center());
        popup.move(centre - QPoint(popup.width() / 2, popup.height() / 2));
    }
    popup.show();
    // The macro waits while the picture is up; the window keeps painting meanwhile.
    QEventLoop wait;
    // The time is held to 0 to 3600 seconds before it becomes milliseconds: 2.5 gives 2500, -1
    // gives 0, and the largest value, 3600000, still fits an int.
    QTimer::singleShot(static_cast<int>(std::clamp(seconds, 0.0, 3600.0) * 1000), &wait, &QEventLoop::quit);
    wait.exec();
    popup.close();
    return true;
}

bool CQtMacroShell::CopyViewToClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QPixmap picture = m_drawing ? m_drawing->grab() : QPixmap();
    // Having no drawing window ends here too. The user is told and the result is still true; false
    // means there was no clipboard.
    if (picture.isNull()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "Memory allocation failure.");
        return true;
    }
    clipboard->setPixmap(picture);
    return true;
}
