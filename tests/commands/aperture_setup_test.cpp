// The aperture set-up window's model: D-codes added from range text and deleted when unused, the
// selection stepped and edited on its shape's page, Reset, and Cancel giving the list back whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "commands/edit/ApertureSetup.h"
#include "core/Session.h"
#include "platform/UiPort.h"

namespace {

struct ApState {
    int dcode, shape, width, height, useCount;
    bool operator==(const ApState&) const = default;
};

class ApertureSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        HeadlessUiPort().Clear();
        ResetSession();
    }
    CApertureList& Apertures() { return m_list; }
    std::vector<ApState> State()
    {
        std::vector<ApState> out;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
            if (CAperture* a = Apertures().GetAt(d))
                out.push_back({d, a->GetShapeType(), a->GetWidth(), a->GetHeight(), a->GetUseCount()});
        return out;
    }
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    std::vector<std::vector<int>> Groups(CApertureSetupModel& m, int shape)
    {
        std::vector<std::vector<int>> out;
        for (const auto& g : m.Tree().Root(shape)->children)
            out.push_back(CApShapeTree::GroupDCodes(*g));
        return out;
    }
    CApertureList m_list{false};
};

TEST_F(ApertureSetupTest, RangeTextAddsCopiesAndStopsAtADCodeInUseOrOutOfRange)
{
    CApertureSetupModel m(Apertures(), 0);
    m.Start();
    EXPECT_EQ(m.PageMessage(), "Aperture list is empty!\nClick Add D-Code button.");
    EXPECT_FALSE(m.Enabled().edit);

    // Nothing selected: a round of size 0, and 10 proposed.
    HeadlessUiPort().PushStringAnswer(std::string("15"));
    EXPECT_EQ(m.AddDCodeCommand(), 15);
    ASSERT_EQ(HeadlessUiPort().StringDialogs().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[0].initial, "10");
    EXPECT_EQ(State(), (std::vector<ApState>{{15, ApShapeRound, 0, 0, 0}}));
    Apertures().SetAperture(15, new CApRectangle(20000, 10000));
    Apertures().GetAperture(15)->SetWorkMark(15);
    m.SelectDCode(15);

    HeadlessUiPort().PushStringAnswer(std::string("20:22"));
    EXPECT_EQ(m.AddDCodeCommand(), 22);
    EXPECT_EQ(m.CurrentDCode(), 22);
    EXPECT_EQ(m.SelectionText(), "D22");
    EXPECT_EQ(m.ShapeTab(), ApShapeRectangle);
    for (int d : {20, 21, 22})
        EXPECT_EQ(Apertures().GetWidth(d), 20000) << d;

    struct Case {
        const char* text;
        int selected;
        std::size_t count;
    };
    const Case refused[] = {{"15", 15, 4}, {"10000", 15, 4}, {"30:31,21", 21, 4}, {"9998:10001", 15, 6}};
    for (const Case& c : refused) {
        HeadlessUiPort().Clear();
        m.SelectDCode(15);
        HeadlessUiPort().PushStringAnswer(std::string(c.text));
        m.AddDCodeCommand();
        EXPECT_EQ(m.CurrentDCode(), c.selected) << c.text;
        EXPECT_EQ(State().size(), c.count) << c.text;
        EXPECT_EQ(Warnings(), std::vector<std::string>{"D-Code in use or out of range..."}) << c.text;
    }
    // Cancel of the prompt adds nothing.
    HeadlessUiPort().PushStringAnswer(std::nullopt);
    EXPECT_EQ(m.AddDCodeCommand(), -1);
    EXPECT_EQ(State().size(), 6u);
}

TEST_F(ApertureSetupTest, OnlyAnUnusedDCodeIsDeletedAndTheLastLeavesTheEmptyListMessage)
{
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(11, new CApRound(2000));
    Apertures().GetAperture(11)->SetUseCount(3);
    CApertureSetupModel m(Apertures(), 10);
    m.Start();
    EXPECT_EQ(m.CurrentDCode(), 10);

    struct Case {
        const char* answer;
        const char* warning;
    };
    const Case refused[] = {{"11", "D-Code in use, unable to delete."}, {"12", "Dcode not found."},
                            {"x", "Dcode not found."}};
    for (const Case& c : refused) {
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushStringAnswer(std::string(c.answer));
        m.DeleteDCodeCommand();
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.answer;
        EXPECT_EQ(State().size(), 2u);
    }
    HeadlessUiPort().PushStringAnswer(std::string("10"));
    m.DeleteDCodeCommand();
    EXPECT_EQ(m.CurrentDCode(), 11);
    Apertures().GetAperture(11)->SetUseCount(0);
    HeadlessUiPort().PushStringAnswer(std::string("11"));
    m.DeleteDCodeCommand();
    EXPECT_TRUE(State().empty());
    EXPECT_EQ(m.PageMessage(), "Aperture list is empty!\nClick Add D-Code button.");
    EXPECT_TRUE(static_cast<CShpRoundPropPage&>(m.Page(ApShapeRound)).messageShown);
    EXPECT_EQ(m.CurrentDCode(), -1);
}

TEST_F(ApertureSetupTest, CancelGivesBackTheListAsItWasUseCountsIncluded)
{
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(11, new CApRectangle(3000, 1000));
    Apertures().SetAperture(12, new CApRound(5000));
    Apertures().GetAperture(11)->SetUseCount(4);
    const std::vector<ApState> before = State();
    {
        CApertureSetupModel m(Apertures(), 11);
        m.Start();
        HeadlessUiPort().PushStringAnswer(std::string("40:41"));
        m.AddDCodeCommand();
        HeadlessUiPort().PushStringAnswer(std::string("12"));
        m.SelectDCode(12);
        m.DeleteDCodeCommand();
        m.SelectDCode(11);
        auto& page = static_cast<CShpRectPropPage&>(m.Page(ApShapeRectangle));
        page.width = "9";
        m.ApplyPage(true);
        EXPECT_NE(State(), before);
        EXPECT_EQ(Apertures().GetUseCount(11), 4);  // kept by the edit
        m.Cancel();
    }
    EXPECT_EQ(State(), before);
    // Left without OK or Cancel, the edit is cancelled as well.
    {
        CApertureSetupModel m(Apertures(), 10);
        HeadlessUiPort().PushStringAnswer(std::string("50"));
        m.AddDCodeCommand();
    }
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(Apertures().HasBackup());
}

TEST_F(ApertureSetupTest, APageEditIsKeptWithAutoApplyAndDroppedWithout)
{
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(11, new CApRound(2000));
    for (const bool autoApply : {false, true}) {
        CApertureSetupModel m(Apertures(), 10);
        m.Start();
        if (m.AutoApply() != autoApply)
            m.ToggleAutoApply();
        EXPECT_EQ(m.Enabled().apply, !autoApply);
        auto& page = static_cast<CShpRoundPropPage&>(m.Page(ApShapeRound));
        page.diameter = "0.5";
        page.ValueChanged(m);
        m.SelectDCode(11);
        EXPECT_EQ(Apertures().GetWidth(10), autoApply ? 1270000 : 1000) << autoApply;
        ASSERT_TRUE(m.Ok());
        EXPECT_FALSE(Apertures().HasBackup());
    }
}

TEST_F(ApertureSetupTest, StepsWrapResetDeletesAnAddedDCodeAndEqualRoundsShareAGroup)
{
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(11, new CApRound(1000));
    Apertures().SetAperture(12, new CApRound(3000));
    CApertureSetupModel m(Apertures(), 12);
    m.Start();
    EXPECT_FALSE(m.HasCustomTab());
    EXPECT_EQ(Groups(m, ApShapeRound), (std::vector<std::vector<int>>{{10, 11}, {12}}));
    m.Next();
    EXPECT_EQ(m.CurrentDCode(), 10);
    m.Previous();
    EXPECT_EQ(m.CurrentDCode(), 12);

    m.SelectGroup({10, 11});
    EXPECT_EQ(m.SelectionText(), "D10, D11");
    EXPECT_EQ(m.CurrentDCode(), -1);
    ASSERT_NE(m.GroupAperture(), nullptr);
    static_cast<CShpRoundPropPage&>(m.Page(ApShapeRound)).diameter = "0.5";
    m.ApplyPage(true);
    EXPECT_EQ(Apertures().GetWidth(10), 1270000);
    EXPECT_EQ(Apertures().GetWidth(11), 1270000);
    m.Reset();
    EXPECT_EQ(Apertures().GetWidth(10), 1000);
    EXPECT_EQ(Apertures().GetWidth(11), 1000);
    EXPECT_EQ(m.CurrentDCode(), 10);

    HeadlessUiPort().PushStringAnswer(std::string("30"));
    m.AddDCodeCommand();
    ASSERT_EQ(m.CurrentDCode(), 30);
    m.Reset();
    EXPECT_FALSE(Apertures().IsDefined(30));
    EXPECT_EQ(m.CurrentDCode(), -1);
    EXPECT_EQ(m.PageMessage(), "Select D-Code to begin editing.");
    EXPECT_FALSE(m.Enabled().edit);
    m.Cancel();
}

}  // namespace

namespace {

// An editor's side of the link, spoken by hand: connect with the token, then lines.
int ConnectEditor(CDDEInterface& link)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", link.SocketPath().c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string hello = "CONNECT " + link.Token() + " Data Transfer\n";
    EXPECT_EQ(::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
    link.Poll();
    return fd;
}

TEST_F(ApertureSetupTest, ClosingWithAConnectedEditorAsksAndNoKeepsTheWindowOpen)
{
    CGraphic pad(new tagADCIRCLE{});
    const int def = Apertures().AddCustomAp("PAD", pad, -1);
    ASSERT_TRUE(Apertures().SetAperture(20, new CApCustom(def, ApTypeThruHole, &Apertures())));
    const char* question = "Abort Custom Aperture Editor and lose any changes?";
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        HeadlessUiPort().Clear();
        CApertureSetupModel m(Apertures(), 20);
        m.Start();
        // no editor program here: the warning, and the link stays up until the window closes
        EXPECT_FALSE(m.EditCustomAperture(def));
        ASSERT_EQ(Warnings().size(), 1u);
        EXPECT_NE(Warnings()[0].find("Programs sub folder"), std::string::npos);
        ASSERT_TRUE(m.EditorLink().IsStarted());
        const std::string exchange = m.EditorLink().ExchangePath();
        int fd = ConnectEditor(m.EditorLink());
        ASSERT_TRUE(m.EditorLink().IsConnected());

        HeadlessUiPort().PushAnswer(IdNo);
        EXPECT_FALSE(ok ? m.Ok() : m.Cancel());
        EXPECT_FALSE(m.Ended());
        EXPECT_TRUE(m.EditorLink().IsConnected());
        ASSERT_EQ(Warnings().size(), 2u);
        EXPECT_EQ(Warnings()[1], question);
        EXPECT_EQ(HeadlessUiPort().Messages()[1].request.caption, "Confirm");

        HeadlessUiPort().PushAnswer(IdYes);
        EXPECT_TRUE(ok ? m.Ok() : m.Cancel());
        EXPECT_TRUE(m.Ended());
        EXPECT_FALSE(m.EditorLink().IsStarted());
        EXPECT_FALSE(std::filesystem::exists(exchange));
        ::close(fd);
    }
    // without a connected editor the link closes without asking
    HeadlessUiPort().Clear();
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    EXPECT_FALSE(m.EditCustomAperture(def));
    EXPECT_TRUE(m.Ok());
    EXPECT_EQ(Warnings().size(), 1u);
}

TEST_F(ApertureSetupTest, TheIdlePassTakesTheEditorsSaveOnce)
{
    CGraphic pad(new tagADCIRCLE{});
    const int def = Apertures().AddCustomAp("PAD", pad, -1);
    ASSERT_TRUE(Apertures().SetAperture(20, new CApCustom(def, ApTypeThruHole, &Apertures())));
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    EXPECT_FALSE(m.EditCustomAperture(def));
    {
        std::FILE* f = std::fopen(m.EditorLink().ExchangePath().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("$CustomApertureData\nPAD 2710 1388 1 0\n1\n14 1 2710 0 0 0\n", f);
        std::fclose(f);
    }
    int fd = ConnectEditor(m.EditorLink());
    EXPECT_FALSE(m.Idle());
    const std::string poke = "POKE AOK\n";
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(::send(fd, poke.data(), poke.size(), MSG_NOSIGNAL), static_cast<ssize_t>(poke.size()));
        EXPECT_EQ(m.Idle(), round == 0);  // the file is gone after the first
        EXPECT_FALSE(m.EditorLink().DataReceived());
    }
    EXPECT_EQ(Apertures().GetAt(20)->GetWidth(), 10000);
    EXPECT_EQ(Apertures().GetAt(20)->GetHeight(), 5000);
    ::close(fd);
    m.Idle();  // sees the editor go
    EXPECT_TRUE(m.EditorLink().EditorGone());
    EXPECT_TRUE(m.Ok());
    EXPECT_TRUE(Warnings().size() == 1u);  // only the missing editor's warning, no question
}

}  // namespace
