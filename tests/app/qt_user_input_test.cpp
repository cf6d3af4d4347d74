// The window's input queue on the offscreen platform: input events that reach the widgets while a
// local loop looks are held as window messages, peeked without being taken, handed to their
// widget one at a time, and whatever a loop leaves queued reaches its widget afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/QtUserInput.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LocalLoops.h"
#include "appsvc/ServicePorts.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

namespace {

struct tagSEEN {
    int message;
    int key;
};

class QtUserInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_main = std::make_unique<QWidget>();
        m_main->resize(200, 150);
        m_view = new CDrawingWidget(m_main.get());
        m_view->setGeometry(0, 0, 200, 150);
        m_view->SetInputHandler([this](CDrawingWidget&, int message, int key, unsigned, int, int) {
            m_seen.push_back({message, key});
        });
        m_main->show();
        QApplication::processEvents();
        m_input = std::make_unique<CQtUserInput>(m_main.get(), [this] { ++m_idlePasses; });
        SetUserInput(m_input.get());
    }
    void TearDown() override
    {
        SetUserInput(nullptr);
        m_input.reset();
        m_main.reset();
        ResetSession();
    }
    void PostKey(QEvent::Type type, int key, const QString& text = {})
    {
        QCoreApplication::postEvent(m_view, new QKeyEvent(type, key, Qt::NoModifier, text));
    }
    void PostClick(int x, int y)
    {
        const QPointF at(x, y);
        QCoreApplication::postEvent(m_view,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, m_view->mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }
    // Key messages (key down, key up) the drawing widget's handler got, in order.
    std::vector<int> KeysSeen() const
    {
        std::vector<int> keys;
        for (const tagSEEN& s : m_seen)
            if (s.message == 256 || s.message == 257)
                keys.push_back(s.message == 256 ? s.key : -s.key);
        return keys;
    }

    pxtest::TempFolder m_folder{"qt-user-input"};
    std::unique_ptr<QWidget> m_main;
    CDrawingWidget* m_view = nullptr;
    std::unique_ptr<CQtUserInput> m_input;
    std::vector<tagSEEN> m_seen;
    int m_idlePasses = 0;
};

TEST_F(QtUserInputTest, APeekHoldsTheEventAndADispatchHandsItToItsWidget)
{
    PostKey(QEvent::KeyPress, Qt::Key_A, "a");
    PostClick(20, 30);
    tagINPUTMSG msg;
    ASSERT_TRUE(m_input->PeekNext(msg));
    EXPECT_EQ(msg.message, kMsgKeyDown);
    EXPECT_EQ(msg.wParam, static_cast<unsigned long long>('A'));
    // Peeking again takes nothing; the widget has had nothing yet.
    ASSERT_TRUE(m_input->PeekNext(msg));
    EXPECT_EQ(msg.message, kMsgKeyDown);
    EXPECT_EQ(m_input->HeldCount(), 2u);
    EXPECT_TRUE(m_seen.empty());
    ASSERT_TRUE(m_input->DispatchOne());
    EXPECT_EQ(KeysSeen(), std::vector<int>{'A'});
    ASSERT_TRUE(m_input->PeekNext(msg));
    EXPECT_EQ(msg.message, 0x201);
    EXPECT_EQ(msg.lParam, (30LL << 16) | 20);
    EXPECT_EQ(msg.wParam, 0x1u);  // the left button held
    ASSERT_TRUE(m_input->DispatchOne());
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().message, 513);
    EXPECT_FALSE(m_input->PeekNext(msg));
}

TEST_F(QtUserInputTest, ASinglePassStopsAtEscapeWhichThenReachesTheWindow)
{
    PostKey(QEvent::KeyPress, Qt::Key_B, "b");
    PostKey(QEvent::KeyPress, Qt::Key_Escape);
    PostKey(QEvent::KeyPress, Qt::Key_C, "c");
    const tagINPUTMSG msg = RunLocalMessageLoop(true, 0, false);
    EXPECT_TRUE(IsCancelMessage(msg.message, msg.wParam, msg.lParam));
    EXPECT_EQ(KeysSeen(), std::vector<int>{'B'});
    EXPECT_EQ(m_input->HeldCount(), 2u);
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_TRUE(m_input->EscapeDown());
    // Nobody looks any more: the toolkit's own loop hands the rest to the window in order, ahead
    // of a key that comes after them.
    PostKey(QEvent::KeyPress, Qt::Key_D, "d");
    for (int i = 0; i < 100 && (m_input->HeldCount() > 0 || KeysSeen().size() < 4); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m_input->HeldCount(), 0u);
    EXPECT_EQ(KeysSeen(), (std::vector<int>{'B', kKeyEscape, 'C', 'D'}));
}

TEST_F(QtUserInputTest, AKeyWaitSkipsKeyUpsAndEndsAtAKeyThatArrivesLater)
{
    QTimer::singleShot(20, m_view, [this] {
        PostKey(QEvent::KeyRelease, Qt::Key_D);
        PostKey(QEvent::KeyPress, Qt::Key_E, "e");
    });
    const tagINPUTMSG msg = RunLocalMessageLoop(false, 0, true);
    EXPECT_EQ(msg.message, kMsgKeyDown);
    EXPECT_EQ(msg.wParam, static_cast<unsigned long long>('E'));
    EXPECT_GE(m_idlePasses, 1);  // the window's idle processing ran while nothing waited
    // The key-up went to the window; the key that ended the wait is still queued, and the
    // macro's PAUSE takes it away from the drawing window.
    EXPECT_EQ(KeysSeen(), std::vector<int>{-'D'});
    tagINPUTMSG key;
    ASSERT_TRUE(m_input->PeekDrawingWindowKey(key));
    EXPECT_EQ(key.wParam, static_cast<unsigned long long>('E'));
    m_input->RemoveDrawingWindowKey();
    EXPECT_EQ(m_input->HeldCount(), 0u);
}

TEST_F(QtUserInputTest, WithADeadlineKeysAreHandledAndOnlyTheDeadlineEndsTheWait)
{
    PostKey(QEvent::KeyPress, Qt::Key_Escape);
    PostKey(QEvent::KeyPress, Qt::Key_F, "f");
    const uint64_t deadline = Clock().Ticks() + 60;
    RunLocalMessageLoop(false, deadline, true);
    EXPECT_GT(Clock().Ticks(), deadline);
    EXPECT_EQ(KeysSeen(), (std::vector<int>{kKeyEscape, 'F'}));
    EXPECT_EQ(m_input->HeldCount(), 0u);
}

TEST_F(QtUserInputTest, WithoutAVisibleMainWindowNoInputCanComeAndAKeyWaitCancels)
{
    m_main->hide();
    EXPECT_FALSE(m_input->WaitForMessage(0));
    const tagINPUTMSG msg = RunLocalMessageLoop(false, 0, true);
    EXPECT_TRUE(IsCancelMessage(msg.message, msg.wParam, msg.lParam));
}

TEST_F(QtUserInputTest, TheCommandWaitEndsAfterTheWakeUpPostedToTheDrawingWindow)
{
    // A click ends the command: it clears the wait and posts the wake-up, which is handled last.
    m_view->SetInputHandler([this](CDrawingWidget&, int message, int key, unsigned, int, int) {
        m_seen.push_back({message, key});
        if (message == 513)
            EndCommandWait();
    });
    QTimer::singleShot(20, m_view, [this] { PostClick(5, 5); });
    EXPECT_EQ(RunCommandWaitLoop(), 0);
    EXPECT_FALSE(GetEnvironment().WaitingForInput);
    EXPECT_FALSE(GetEnvironment().PumpingMessages);
    EXPECT_EQ(m_input->HeldCount(), 0u);
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.front().message, 513);
}

}  // namespace
