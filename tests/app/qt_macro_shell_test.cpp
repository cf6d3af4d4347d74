// The window's side of the macro language on the offscreen platform: the image popup, the screen
// copy, the printer list and a pick that waits in the event loop for a click on the drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <fstream>
#include <memory>

#include "QtWidgetsApp.h"
#include "app/MainFrame.h"
#include "app/QtMacroShell.h"
#include "app/QtUserInput.h"
#include "appsvc/Env.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "macro/Macro.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ViewWindow.h"
#include "view/ui/DrawingWidget.h"

namespace {

class QtMacroShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_frame = std::make_unique<CMainFrame>(m_host);
        m_frame->resize(400, 300);
        m_frame->show();
        QApplication::processEvents();
        m_shell = std::make_unique<CQtMacroShell>(m_frame.get(), &m_frame->MainView());
        m_input = std::make_unique<CQtUserInput>(m_frame.get(), [this] { m_frame->UpdateFrame(); });
        CWindowPorts ports = m_frame->Ports();
        ports.macroShell = m_shell.get();
        ports.userInput = m_input.get();
        InstallWindowPorts(ports);
    }
    void TearDown() override
    {
        InstallWindowPorts({});
        m_input.reset();
        m_shell.reset();
        m_frame.reset();
        ResetSession();
    }
    double Real(const char* name)
    {
        const int i = FindMacroVariable(name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? -1e9 : MacroVariableAt(i).real;
    }

    pxtest::TempFolder m_folder{"qt-macro-shell"};
    CQtViewHost m_host;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CQtMacroShell> m_shell;
    std::unique_ptr<CQtUserInput> m_input;
};

TEST_F(QtMacroShellTest, TheImagePopupShowsWhatLoads)
{
    const std::string png = m_folder / "logo.png";
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    const std::string text = m_folder / "note.png";
    std::ofstream(text) << "not an image";
    EXPECT_TRUE(MacroShell().DisplayImage(png, 0));
    EXPECT_FALSE(MacroShell().DisplayImage(text, 0));
    EXPECT_FALSE(MacroShell().DisplayImage(m_folder / "gone.png", 0));
}

TEST_F(QtMacroShellTest, TheScreenCopyPutsTheDrawingOnTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(MacroShell().CopyViewToClipboard());
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), m_frame->MainView().grab().size());
}

TEST_F(QtMacroShellTest, PrintersAreListed)
{
    // The machine may have none; the list itself never fails.
    EXPECT_TRUE(MacroShell().PrinterNames().has_value());
}

TEST_F(QtMacroShellTest, APickWaitsInTheEventLoopForAClick)
{
    GetDesignEnv().DesignLoaded = 1;
    CDrawingWidget& view = m_frame->MainView();
    SetCurrentView(view.Id(), false);
    SetViewWindowRect(TRct<int>(0, 0, 25400000, 25400000));
    NewScale();
    const QPointF at(20, 30);
    const TPt<int> expected = PixelToWorld(20, 30, true);
    QTimer::singleShot(50, &view, [&view, at] {
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
    });
    const std::string path = m_folder / "pick.mac";
    std::ofstream(path) << "MACRO Main\nSETGLOBAL $x = 0\nSETGLOBAL $y = 0\nGETPOINT \"Pick\", $x, $y\nENDMACRO\n";
    MacroLibrary().LoadMacroFile(path);
    ASSERT_TRUE(MacroLibrary().RunMacro("Main"));
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_DOUBLE_EQ(Real("x"), expected.x / 2540000.0);
    EXPECT_DOUBLE_EQ(Real("y"), expected.y / 2540000.0);
}

}  // namespace
