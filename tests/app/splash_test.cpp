// The splash screen: nothing without a picture; a loaded picture shown at its size over the owner,
// closed by a message box; an unreadable file keeps the picture loaded before.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "QtWidgetsApp.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "shell/Ports.h"
#include "app/MainFrame.h"
#include "app/Splash.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The application folder points at the test's own folder, so a Splash.bmp is found there
        // only if a test has put one in.
        Options().folders.application = m_folder.Path();
    }
    void TearDown() override
    {
        // Closes a splash that a failed assertion may have left on the screen.
        CloseSplash();
        ResetSession();
    }
    // Writes a picture of one colour into the test's folder and returns its path, ready for
    // LoadSplashPicture.
    std::string Picture(const char* name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const std::string path = m_folder / name;
        image.save(QString::fromStdString(path), "PNG");
        return path;
    }
    pxtest::TempFolder m_folder{"splash"};
};

}  // namespace

TEST_F(SplashTest, WithoutAPictureNothingIsShown)
{
    QWidget owner;
    ShowSplash(&owner);
    EXPECT_FALSE(SplashShown());
    const std::string junk = m_folder / "junk.bmp";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the load.
    std::ofstream(junk) << "not a picture";
    EXPECT_FALSE(LoadSplashPicture(junk));
    EXPECT_FALSE(LoadSplashPicture(m_folder / "missing.bmp"));
    // Two failed loads must leave no half-loaded picture behind that this call could show.
    ShowSplash(&owner);
    EXPECT_FALSE(SplashShown());
}

TEST_F(SplashTest, ALoadedPictureIsShownUntilAMessageBoxClosesIt)
{
    ASSERT_TRUE(LoadSplashPicture(Picture("one.png", 120, 80)));
    // A failed load returns false but does not drop the picture already held. ShowSplash below
    // depends on that.
    EXPECT_FALSE(LoadSplashPicture(m_folder / "missing.bmp")) << "the old picture stays";
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    ShowSplash(&owner);
    ASSERT_TRUE(SplashShown());
    CloseSplash();
    EXPECT_FALSE(SplashShown());

    // The program's own picture in the application folder, closed by the first message box.
    std::filesystem::create_directories(m_folder / "program");
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The file has to exist before the frame is constructed, since the splash is expected as soon
    // as the constructor is done.
    image.save(QString::fromStdString(m_folder / "program/Splash.bmp"), "BMP");
    InstallProgramPorts();
    CQtViewHost host;
    {
        CMainFrame frame(host);
        // The message box has to go through the frame's ports, which is the route that closes the
        // splash.
        InstallWindowPorts(frame.Ports());
        EXPECT_TRUE(SplashShown()) << "shown while the window is made";
        ShowMessage(64, "Note", "Ready.");
        EXPECT_FALSE(SplashShown());
        // The ports came from the frame, so they are removed while it is still alive, before the
        // block ends.
        InstallWindowPorts({});
    }
}
