/*
 * Keeps one splash picture and one window in a state shared by the whole process.
 * LoadSplashPicture can supply the picture ahead of time; otherwise ShowSplash reads the default
 * file. CloseSplash resets all the state, so a later ShowSplash reads the file again.
 */
#include "app/Splash.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <memory>

#include "appsvc/Options.h"
#include "platform/Paths.h"

namespace {

struct SplashState {
    std::unique_ptr<QLabel> window;
    QPixmap picture;
    bool loadedBefore = false;  // a picture was given before the splash was asked for
};

SplashState& State()
{
    // Never deleted, so no pixmap or label is destroyed by static destructors after the
    // QApplication has gone.
    static SplashState* s = new SplashState;  // lives for the run with the application
    return *s;
}

bool ReadPicture(const std::string& path, QPixmap& out)
{
    QImageReader reader(QString::fromStdString(path));
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    out = QPixmap::fromImage(image);
    return true;
}

}  // namespace

bool LoadSplashPicture(const std::string& path)
{
    QPixmap picture;
    if (!ReadPicture(path, picture))
        return false;
    State().picture = picture;
    State().loadedBefore = true;
    return true;
}

void ShowSplash(QWidget* owner)
{
    SplashState& s = State();
    const bool loadedBefore = s.loadedBefore && !s.picture.isNull();
    if (s.picture.isNull()) {
        std::string folder = Options().folders.application;
        if (folder.empty())
            folder = ApplicationFolder();
        ReadPicture(JoinPath(folder, "program/Splash.bmp"), s.picture);
    }
    if (s.picture.isNull())
        return;
    s.window = std::make_unique<QLabel>(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    s.window->setPixmap(s.picture);
    s.window->resize(s.picture.size());
    QRect around;
    if (loadedBefore && owner)
        around = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->geometry();
    // A 400 by 300 picture on a 1920 by 1080 screen at the origin has its centre at (959, 539) and
    // its corner at (759, 389). With neither owner nor screen to go by, the window is not moved.
    if (around.isValid())
        s.window->move(around.center() - QPoint(s.picture.width() / 2, s.picture.height() / 2));
    s.window->show();
}

void CloseSplash()
{
    SplashState& s = State();
    s.window.reset();
    s.picture = QPixmap();
    s.loadedBefore = false;
}

bool SplashShown() { return State().window != nullptr; }
