// Progress levels, the busy state, the status button, the coordinate label and the log alert,
// seen through a recording status bar.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"

namespace {

class CRecordingStatusBar final : public IStatusBar {
public:
    std::intptr_t ShowProgressBar(std::string_view label) override
    {
        calls.push_back("bar " + std::string(label));
        return ++m_next;
    }
    void DestroyProgressBar(std::intptr_t bar) override { calls.push_back("destroy " + std::to_string(bar)); }
    void SetProgressPosition(std::intptr_t bar, int position) override
    {
        calls.push_back("pos " + std::to_string(bar) + " " + std::to_string(position));
    }
    void ShowNormalPanes() override { calls.push_back("panes"); }
    std::string MessageText() override { return message; }
    void SetMessageText(std::string_view text) override { message = std::string(text); }
    void ShowBusy(bool busy, bool blink) override
    {
        calls.push_back(std::string("busy ") + (busy ? "on" : "off") + (blink ? " blink" : ""));
    }
    void ShowButton(std::string_view text) override { calls.push_back("button " + std::string(text)); }
    void SetCoordinateLabel(std::string_view text) override { label = std::string(text); }
    void ShowAlertIcon(int icon) override { alert = icon; }

    std::vector<std::string> calls;
    std::string message = "For Help, press F1";
    std::string label;
    int alert = INT_MAX;

private:
    std::intptr_t m_next = 1;
};

class StatusServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        SetStatusBar(&m_bar);
    }
    void TearDown() override
    {
        SetStatusBar(nullptr);
        ResetSession();
    }
    CRecordingStatusBar m_bar;
};

}  // namespace

TEST_F(StatusServicesTest, OnlyTheOutermostProgressLevelShowsABar)
{
    const ProgressHandle outer = BeginProgress("Reading");
    EXPECT_GE(outer, 2);
    m_bar.message = "something else";
    EXPECT_EQ(BeginProgress("Inner"), 0) << "a nested level shares the outer bar";
    EXPECT_EQ(ProgressDepth(), 2);
    SetProgressPos(0, 40);  // the nested level reports nothing
    SetProgressPos(outer, 40);
    SetProgressPos(outer, 40);  // unchanged: not sent again
    SetProgressPos(outer, 55);
    EXPECT_EQ(EndProgress(0), 1);
    EXPECT_EQ(EndProgress(outer), 0);
    EXPECT_EQ(EndProgress(outer), 0) << "never below 0";
    const std::vector<std::string> expected = {"bar Reading", "pos 2 40", "pos 2 55",
                                               "destroy 2",   "panes",    "destroy 2"};
    EXPECT_EQ(m_bar.calls, expected);
    EXPECT_EQ(m_bar.message, "For Help, press F1") << "the message shown before the bar comes back";
}

TEST_F(StatusServicesTest, AnEmptyCaptionGivesTheDummyHandleButSuspendsThePanes)
{
    struct Case {
        const char* caption;
        ProgressHandle handle;
    } cases[] = {{"", kNoProgressBar}, {nullptr, kNoProgressBar}};
    for (const Case& c : cases) {
        const ProgressHandle h = BeginProgress(c.caption);
        EXPECT_EQ(h, c.handle);
        EXPECT_EQ(ProgressDepth(), 1);
        SetProgressPos(h, 50);
        EXPECT_EQ(LastProgressPosition(), 0);
        EXPECT_EQ(EndProgress(h), 0);
    }
    EXPECT_EQ(m_bar.calls, (std::vector<std::string>{"panes", "panes"}));
    // Restart: null stays null; the dummy gets a bar.
    EXPECT_EQ(RestartProgress(0, "x"), 0);
    const ProgressHandle h = RestartProgress(kNoProgressBar, "Writing");
    EXPECT_GE(h, 2);
}

TEST_F(StatusServicesTest, BusyLevelsRestoreTheOuterBlink)
{
    SetBusy(true, true);
    SetBusy(true, false);
    EXPECT_FALSE(BusyBlinks());
    SetBusy(false, false);
    EXPECT_TRUE(BusyBlinks()) << "the outer level blinks again";
    EXPECT_TRUE(IsBusy());
    SetBusy(false, false);
    EXPECT_FALSE(IsBusy());
    SetBusy(false, true);  // an end without a begin
    EXPECT_EQ(BusyDepth(), 0);
    const std::vector<std::string> expected = {"busy on blink", "busy on", "busy on blink", "busy off",
                                               "busy off blink"};
    EXPECT_EQ(m_bar.calls, expected);
    m_bar.calls.clear();
    ResumeBusyIndicator();
    EXPECT_TRUE(m_bar.calls.empty()) << "not busy: nothing to resume";
}

TEST_F(StatusServicesTest, TheStatusButtonComesAndGoesKeepingTheMessage)
{
    int pressed = 0;
    m_bar.message = "Pick a point";
    ShowStatusButton("Snap: Off", [&] { ++pressed; });
    EXPECT_EQ(MessagePaneIndex(), 1);
    EXPECT_EQ(StatusButtonText(), "Snap: Off");
    PressStatusButton();
    SetStatusButtonText("Snap: On");
    EXPECT_EQ(StatusButtonText(), "Snap: On");
    ShowStatusButton(nullptr, nullptr);
    PressStatusButton();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(MessagePaneIndex(), 0);
    EXPECT_EQ(m_bar.message, "Pick a point");
    EXPECT_EQ(m_bar.calls, (std::vector<std::string>{"button Snap: Off", "button Snap: On", "button "}));
}

TEST_F(StatusServicesTest, CoordinateLabelEndsInTheShortUnits)
{
    struct Case {
        int units;
        const char* label;
    } cases[] = {
        {0, " 1.0 : 2.0 in"}, {1, " 1.0 : 2.0 mil"}, {2, " 1.0 : 2.0 cm"}, {3, " 1.0 : 2.0 mm"}, {4, " 1.0 : 2.0 mic"}};
    for (const Case& c : cases) {
        GetDesignEnv().Units = c.units;
        EXPECT_EQ(SetCoordUnitsLabel("1.0 : 2.0"), c.label) << c.units;
        EXPECT_EQ(m_bar.label, c.label);
    }
}

TEST_F(StatusServicesTest, TheLogAlertShowsTheMostSevereUntilCleared)
{
    struct Step {
        int type;
        int icon;
    } steps[] = {{1, 32515}, {1, 32515}, {1, 32515}, {0, 32515}, {3, 32513}, {1, 32513}, {2, INT_MAX}, {0, 32516}};
    for (const Step& s : steps) {
        EXPECT_EQ(SetLogAlert(s.type), s.icon) << s.type;
        EXPECT_EQ(m_bar.alert, s.icon) << s.type;
    }
    ClearLogAlert();
    EXPECT_EQ(LogAlertIcon(), INT_MAX);
}
