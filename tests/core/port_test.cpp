#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/Port.h"

namespace {

class IAnswer {
public:
    virtual ~IAnswer() = default;
    virtual int Answer() = 0;
};

class CNoAnswer : public IAnswer {
public:
    int Answer() override { return 0; }
};

class CFortyTwo : public IAnswer {
public:
    int Answer() override { return 42; }
};

TEST(PortTest, StandInUntilInstalledAndAfterUninstall)
{
    TPort<IAnswer, CNoAnswer> port;
    EXPECT_FALSE(port.IsInstalled());
    IAnswer* none = &port.Get();
    EXPECT_EQ(port.Get().Answer(), 0);

    CFortyTwo provider;
    port.Install(&provider);
    EXPECT_TRUE(port.IsInstalled());
    EXPECT_EQ(&port.Get(), &provider);

    port.Install(nullptr);
    EXPECT_FALSE(port.IsInstalled());
    EXPECT_EQ(&port.Get(), none);  // the same stand-in as before

    // Putting back what Get returned while nothing was installed leaves nothing installed.
    port.Install(&provider);
    port.Install(none);
    EXPECT_FALSE(port.IsInstalled());
    EXPECT_EQ(&port.Get(), none);
}

// A worker asks while the main thread installs and uninstalls (ThreadSanitizer sees a plain pointer).
TEST(PortTest, AskedFromAnotherThread)
{
    TPort<IAnswer, CNoAnswer> port;
    CFortyTwo provider;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) {
            const int a = port.Get().Answer();
            ASSERT_TRUE(a == 0 || a == 42);
        }
    });
    for (int i = 0; i < 1000; ++i)
        port.Install(i % 2 ? nullptr : &provider);
    stop = true;
    worker.join();
}

bool exitNoneDestroyed = false;

class CExitNone : public IAnswer {
public:
    ~CExitNone() override { exitNoneDestroyed = true; }
    int Answer() override { return 0; }
};

constinit TPort<IAnswer, CExitNone> exitPort;

// A handler registered before the stand-in is made runs after static destructors would have
// destroyed it: the stand-in must still be there.
TEST(PortTest, StandInOutlivesExitHandlers)
{
    EXPECT_EXIT(
        {
            std::atexit([] {
                const int answer = exitPort.Get().Answer();
                std::_Exit(exitNoneDestroyed || answer != 0 ? 1 : 0);
            });
            exitPort.Get();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
