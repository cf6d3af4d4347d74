// The aperture set-up window's model: D-codes added from range text and deleted when unused, the
// selection stepped and edited on its shape's page, Reset, and Cancel giving the list back whole.
#include <gtest/gtest.h>

#include "appsvc/LogList.h"
#include "platform/Paths.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "commands/edit/ApertureSetup.h"
#include "commands/edit/CustomApPicker.h"
#include "core/Session.h"
#include "platform/UiPort.h"
#include "support/TempFolder.h"

namespace {

// A snapshot of one D-code. The defaulted comparison takes in all five members, so whole lists can
// be compared before and after an edit; rotation and names are not part of it.
struct ApState {
    int dcode, shape, width, height, useCount;
    bool operator==(const ApState&) const = default;
};

// The session and the headless port are cleared both before and after each test, so that queued
// answers and recorded messages do not leak into the next one.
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
    // Walks the whole user range and skips numbers without an aperture. The result is in ascending
    // D-code order and its size is the number of defined D-codes.
    std::vector<ApState> State()
    {
        std::vector<ApState> out;
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
            if (CAperture* a = Apertures().GetAt(d))
                out.push_back({d, a->GetShapeType(), a->GetWidth(), a->GetHeight(), a->GetUseCount()});
        return out;
    }
    // Holds the text of each message box since the last Clear, yes/no questions included, in the
    // order shown.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }
    // One inner list for each child under the shape's root in the tree. The shape must have a
    // root, since the pointer is used unchecked.
    std::vector<std::vector<int>> Groups(CApertureSetupModel& m, int shape)
    {
        std::vector<std::vector<int>> out;
        for (const auto& g : m.Tree().Root(shape)->children)
            out.push_back(CApShapeTree::GroupDCodes(*g));
        return out;
    }
    // A member of the fixture, so it outlives the models, which are locals of the test bodies and
    // work on this same list.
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
    // D15 is exchanged directly in the list for a rectangle 20000 wide and then selected, so that
    // copies of it can be told from the default round of size 0.
    Apertures().SetAperture(15, new CApRectangle(20000, 10000));
    Apertures().GetAperture(15)->SetWorkMark(15);
    m.SelectDCode(15);

    // The range includes both ends. D20, D21 and D22 are added, and the last one is returned and
    // becomes the selection.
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
    // Four D-codes exist at this point: 15, 20, 21 and 22. In the third case D21 is in use and
    // gets selected, and neither D30 nor D31 is added although they stand first in the text. In
    // the last, 9998 and 9999 are added before 10000 stops the run; they stay, giving 6, and the
    // selection remains D15.
    const Case refused[] = {{"15", 15, 4}, {"10000", 15, 4}, {"30:31,21", 21, 4}, {"9998:10001", 15, 6}};
    for (const Case& c : refused) {
        // Clearing in each pass keeps the warning list down to the one message of this case.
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
    // A use count above zero is what blocks the deletion of D11.
    Apertures().GetAperture(11)->SetUseCount(3);
    CApertureSetupModel m(Apertures(), 10);
    m.Start();
    EXPECT_EQ(m.CurrentDCode(), 10);

    struct Case {
        const char* answer;
        const char* warning;
    };
    // 12 is a number with no aperture and x is no number; both end in the same message.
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
    // Deleting the selected D10 moves the selection to the one D-code left.
    EXPECT_EQ(m.CurrentDCode(), 11);
    Apertures().GetAperture(11)->SetUseCount(0);
    HeadlessUiPort().PushStringAnswer(std::string("11"));
    m.DeleteDCodeCommand();
    EXPECT_TRUE(State().empty());
    EXPECT_EQ(m.PageMessage(), "Aperture list is empty!\nClick Add D-Code button.");
    // The cast holds only because the page asked for is the round one; the empty-list message
    // appears on the page of the shape last shown.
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
        // The answer may be queued ahead of the selection, since it waits until the delete prompt
        // takes it.
        HeadlessUiPort().PushStringAnswer(std::string("12"));
        m.SelectDCode(12);
        m.DeleteDCodeCommand();
        m.SelectDCode(11);
        auto& page = static_cast<CShpRectPropPage&>(m.Page(ApShapeRectangle));
        page.width = "9";
        m.ApplyPage(true);
        // Makes sure the edits did change the list, as the comparison after Cancel would otherwise
        // prove nothing.
        EXPECT_NE(State(), before);
        EXPECT_EQ(Apertures().GetUseCount(11), 4);  // kept by the edit
        m.Cancel();
    }
    // D40 and D41 are gone, D12 is back and D11 has its width of 3000 and its use count of 4
    // again.
    EXPECT_EQ(State(), before);
    // Left without OK or Cancel, the edit is cancelled as well.
    {
        CApertureSetupModel m(Apertures(), 10);
        HeadlessUiPort().PushStringAnswer(std::string("50"));
        m.AddDCodeCommand();
    }
    EXPECT_EQ(State(), before);
    // The copy kept for cancelling must be dropped when the model ends, whichever way it ends.
    EXPECT_FALSE(Apertures().HasBackup());
}

TEST_F(ApertureSetupTest, APageEditIsKeptWithAutoApplyAndDroppedWithout)
{
    Apertures().SetAperture(10, new CApRound(1000));
    Apertures().SetAperture(11, new CApRound(2000));
    // False has to come first: the dropped edit leaves D10 at 1000, which the false pass expects.
    // After the true pass D10 is 1270000.
    for (const bool autoApply : {false, true}) {
        CApertureSetupModel m(Apertures(), 10);
        m.Start();
        // The setting is toggled only when it differs, so the test does not depend on how the
        // model comes up.
        if (m.AutoApply() != autoApply)
            m.ToggleAutoApply();
        EXPECT_EQ(m.Enabled().apply, !autoApply);
        auto& page = static_cast<CShpRoundPropPage&>(m.Page(ApShapeRound));
        // ValueChanged hands the typed text to the model; moving on to D11 is the moment the edit
        // is kept or dropped. 0.5 inch at 2540000 units to the inch is 1270000.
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
    // D10 and D11 have the same diameter and so share a group, while D12 stands alone.
    EXPECT_EQ(Groups(m, ApShapeRound), (std::vector<std::vector<int>>{{10, 11}, {12}}));
    // D12 is the last D-code, so Next wraps to D10, and Previous wraps back from there.
    m.Next();
    EXPECT_EQ(m.CurrentDCode(), 10);
    m.Previous();
    EXPECT_EQ(m.CurrentDCode(), 12);

    // A group has no single current D-code, hence -1, but it does offer an aperture for the page
    // to edit. Applying the page then writes the new diameter to both members.
    m.SelectGroup({10, 11});
    EXPECT_EQ(m.SelectionText(), "D10, D11");
    EXPECT_EQ(m.CurrentDCode(), -1);
    ASSERT_NE(m.GroupAperture(), nullptr);
    static_cast<CShpRoundPropPage&>(m.Page(ApShapeRound)).diameter = "0.5";
    m.ApplyPage(true);
    EXPECT_EQ(Apertures().GetWidth(10), 1270000);
    EXPECT_EQ(Apertures().GetWidth(11), 1270000);
    // Both members return to 1000, and the selection becomes the first of the group rather than
    // the group itself.
    m.Reset();
    EXPECT_EQ(Apertures().GetWidth(10), 1000);
    EXPECT_EQ(Apertures().GetWidth(11), 1000);
    EXPECT_EQ(m.CurrentDCode(), 10);

    HeadlessUiPort().PushStringAnswer(std::string("30"));
    m.AddDCodeCommand();
    ASSERT_EQ(m.CurrentDCode(), 30);
    // D30 was added in this session and has no earlier state to return to, so Reset deletes it.
    // Other D-codes remain, so the page asks for a selection instead of reporting an empty list.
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
    // Everything runs on one thread: the kernel completes the connect and buffers the greeting
    // before the link accepts, and Poll then takes both in. The caller owns the returned
    // descriptor and must close it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf keeps the path within sun_path and terminated. A path too long for it would be cut,
    // and the connect below would report the failure.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", link.SocketPath().c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string hello = "CONNECT " + link.Token() + " Data Transfer\n";
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE would
    // end the whole test run.
    EXPECT_EQ(::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
    link.Poll();
    return fd;
}

TEST_F(ApertureSetupTest, AfterUnitsTheSelectionStaysOrTheFirstDCodeIsTaken)
{
    Apertures().SetAperture(10, Apertures().CreateAperture(ApShapeRound, 1000, 0, 0, -1));
    Apertures().SetAperture(12, Apertures().CreateAperture(ApShapeSquare, 2000, 0, 0, -1));
    struct Case {
        int opened, selected;
    };
    // Opened on D12 the model keeps D12. Opened with 0 it has no selection, and UnitsChanged then
    // takes D10, the lowest defined.
    for (const Case c : {Case{12, 12}, Case{0, 10}}) {
        SCOPED_TRACE(c.opened);
        CApertureSetupModel m(Apertures(), c.opened);
        m.Start();
        m.UnitsChanged();
        EXPECT_EQ(m.CurrentDCode(), c.selected);
        EXPECT_EQ(m.SelectionText(), "D" + std::to_string(c.selected));
        EXPECT_EQ(m.ShapeTab(), Apertures().GetShape(c.selected));
        // Ending each pass with Cancel lets the second model start from the same list.
        EXPECT_TRUE(m.Cancel());
    }
}

TEST_F(ApertureSetupTest, ClosingWithAConnectedEditorAsksAndNoKeepsTheWindowOpen)
{
    CGraphic pad(new tagADCIRCLE{});
    // AddCustomAp returns the number by which both the aperture on D20 and EditCustomAperture
    // refer to the definition.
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
        // The path is copied while the link is up, so that the file can be looked for after the
        // link has closed.
        const std::string exchange = m.EditorLink().ExchangePath();
        int fd = ConnectEditor(m.EditorLink());
        ASSERT_TRUE(m.EditorLink().IsConnected());

        // No makes Ok or Cancel return false and changes nothing: the model has not ended and the
        // editor is still connected. The question is the second message, after the one about the
        // missing editor.
        HeadlessUiPort().PushAnswer(IdNo);
        EXPECT_FALSE(ok ? m.Ok() : m.Cancel());
        EXPECT_FALSE(m.Ended());
        EXPECT_TRUE(m.EditorLink().IsConnected());
        ASSERT_EQ(Warnings().size(), 2u);
        EXPECT_EQ(Warnings()[1], question);
        EXPECT_EQ(HeadlessUiPort().Messages()[1].request.caption, "Confirm");

        // Yes ends the model, takes the link down and removes the exchange file.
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
    // The link was started but no editor connected, so the one message is that of the missing
    // program and no question follows.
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
        // The file must be complete and closed before the poke announces it, because text still in
        // the stdio buffer would not be seen by the reader.
        std::FILE* f = std::fopen(m.EditorLink().ExchangePath().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("$CustomApertureData\nPAD 2710 1388 1 0\n1\n14 1 2710 0 0 0\n", f);
        std::fclose(f);
    }
    int fd = ConnectEditor(m.EditorLink());
    // A connection alone is not a save: although the file is already there, Idle takes nothing
    // until the editor pokes.
    EXPECT_FALSE(m.Idle());
    const std::string poke = "POKE AOK\n";
    // The first poke has the file to load. The second finds none and Idle returns false, but the
    // received flag is cleared in both rounds, so an empty poke is not left pending.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(::send(fd, poke.data(), poke.size(), MSG_NOSIGNAL), static_cast<ssize_t>(poke.size()));
        EXPECT_EQ(m.Idle(), round == 0);  // the file is gone after the first
        EXPECT_FALSE(m.EditorLink().DataReceived());
    }
    EXPECT_EQ(Apertures().GetAt(20)->GetWidth(), 10000);
    EXPECT_EQ(Apertures().GetAt(20)->GetHeight(), 5000);
    ::close(fd);
    m.Idle();  // sees the editor go
    // Once the editor is known to be gone, Ok has nothing to ask about and closes at once.
    EXPECT_TRUE(m.EditorLink().EditorGone());
    EXPECT_TRUE(m.Ok());
    EXPECT_TRUE(Warnings().size() == 1u);  // only the missing editor's warning, no question
}

}  // namespace

namespace {

CGraphic SetupDisc(int diameter)
{
    auto* c = new tagADCIRCLE;
    c->diameter = diameter;
    return CGraphic(c);
}

// Each run selects the rows given for it (and, in rename mode, types the names given) and ends
// with OK; without rows left it cancels. The names each run offered are kept.
class CMenuPicker final : public ICustomApPickerView {
public:
    // One run's input: rows holds the row indexes to select, names the pairs of row index and new
    // name to type.
    struct Answer {
        std::vector<int> rows;
        std::vector<std::pair<int, std::string>> names;
    };
    // The offer is recorded before the run decides anything, so cancelled runs appear in shown and
    // titles too.
    bool Run(COpenCustomApDialog& dialog) override
    {
        std::vector<std::string> offered;
        for (const auto& r : dialog.Rows())
            offered.push_back(r.name);
        shown.push_back(offered);
        titles.push_back(dialog.Title());
        if (answers.empty())
            return false;
        // A copy, not a reference, because the erase that follows destroys the front element.
        const Answer a = answers.front();
        answers.erase(answers.begin());
        // All rows are cleared first, so that a row the dialog selected beforehand does not slip
        // into the choice.
        for (size_t r = 0; r < dialog.Rows().size(); ++r)
            dialog.SetSelected(static_cast<int>(r), false);
        for (int r : a.rows)
            dialog.SetSelected(r, true);
        for (const auto& [row, name] : a.names)
            dialog.EndEdit(row, name);
        return dialog.Ok();
    }
    std::vector<Answer> answers;
    std::vector<std::vector<std::string>> shown;
    std::vector<std::string> titles;
};

// Compares the whole text of each log entry, not a part of it.
bool LoggedText(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

// Two global pointers are set to members of the fixture here. They are cleared in TearDown, while
// those members still exist, so no later test meets a dangling picker or list.
class CustomApMenuTest : public ApertureSetupTest {
protected:
    void SetUp() override
    {
        ApertureSetupTest::SetUp();
        SetCustomApPickerView(&m_picker);
        // the picker tells used definitions by the design's list
        SetDesignApertureList(&Apertures());
    }
    void TearDown() override
    {
        SetDesignApertureList(nullptr);
        SetCustomApPickerView(nullptr);
        ApertureSetupTest::TearDown();
    }
    // Names come in list order. Empty places and definitions marked free are skipped, so a deleted
    // one does not show.
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Apertures().GetCustomApCount(); ++i)
            if (const CCustomAp* d = Apertures().GetCustomApAt(i); d && !d->IsFree())
                out.push_back(d->name);
        return out;
    }
    // The answer is -1 when no definition of that name is found, which no real width equals.
    int WidthOf(const std::string& name)
    {
        const CCustomAp* d = Apertures().GetCustomApAt(Apertures().FindCustomAp(name));
        return d ? d->GetWidth() : -1;
    }
    // PAD on D20 and D21, RING on nothing.
    void PadAndRing()
    {
        // The list order matters to the tests: PAD is row 0 and RING row 1 whenever both are
        // offered. An ASSERT failing in here leaves only this helper, not the test that called it.
        const int pad = Apertures().AddCustomAp("PAD", SetupDisc(1000), -1);
        Apertures().AddCustomAp("RING", SetupDisc(2000), -1);
        for (int d : {20, 21})
            ASSERT_TRUE(Apertures().SetAperture(d, new CApCustom(pad, ApTypeThruHole, &Apertures())));
    }
    CMenuPicker m_picker;
    pxtest::TempFolder m_folder{"custom-menu"};
};

TEST_F(CustomApMenuTest, TheMenuListsTheCommands)
{
    PadAndRing();
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    // The menu answer has to be queued before the button is pressed. It can be a command number,
    // as here, or the entry's text, as further down.
    HeadlessUiPort().PushMenuAnswer(CApertureSetupModel::kCustomConvert);
    m.CustomApButton();
    ASSERT_EQ(HeadlessUiPort().PopupMenus().size(), 1u);
    const PopupMenuRequest menu = HeadlessUiPort().PopupMenus()[0];
    EXPECT_EQ(menu.Texts(), (std::vector<std::string>{"&Edit...", "&Copy...", "&New...", "&Delete...", "&Rename...",
                                                      "Sc&ale...", "&Flatten...", "Convert to &Intrinsic...", "-",
                                                      "&Load From Lib...", "&Save To Lib..."}));
    EXPECT_TRUE(menu.Find(CApertureSetupModel::kCustomConvert)->enabled);
    // Convert asks for definitions; cancelled, nothing changes
    ASSERT_EQ(m_picker.titles.size(), 1u);
    // The picker had no answers queued, so its one run was a cancel and D20 is still custom.
    EXPECT_EQ(Apertures().GetShape(20), ApShapeCustom);
    // a chosen entry runs: Delete offers only the unused definition
    HeadlessUiPort().PushMenuAnswer("&Delete...");
    m.CustomApButton();
    ASSERT_EQ(m_picker.shown.size(), 2u);
    // PAD is in use by D20 and D21 and is therefore not offered.
    EXPECT_EQ(m_picker.shown[1], (std::vector<std::string>{"RING"}));
}

TEST_F(CustomApMenuTest, ConvertToIntrinsicReplacesTheDCodesOfTheDefinition)
{
    // standard apertures draw through the shipped intrinsic macros
    SetApplicationDataFolder(PRADELIX_RESOURCE_DIR);
    ASSERT_TRUE(Apertures().LoadIntrinsics());
    PadAndRing();
    // The use count must move over to the aperture that replaces the custom one, and the rotation
    // on D21 must not stop its conversion.
    Apertures().GetAt(20)->SetUseCount(3);
    Apertures().GetAt(21)->SetRotation(90000);
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    m_picker.answers.push_back({{0, 1}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomConvert);
    EXPECT_EQ(Apertures().GetShape(20), ApShapeRound);
    EXPECT_EQ(Apertures().GetShape(21), ApShapeRound);
    EXPECT_EQ(Apertures().GetAt(20)->GetUseCount(), 3);
    EXPECT_TRUE(LoggedText("DCodes 20, 21 converted from custom \"PAD\" to intrinsic apertures."));
    // RING counts among the identified definitions although no D-code uses it; the 2 converted
    // apertures are D20 and D21.
    EXPECT_TRUE(LoggedText("Identified intrinsics in 2 of 2 customs, converted 2 apertures to intrinsic apertures."));
}

TEST_F(CustomApMenuTest, NewRefusesSpacesLeadingDigitsAndTakenNamesThenOpensTheEditor)
{
    PadAndRing();
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    // Each refused name brings the prompt up again, so one command uses all four answers and only
    // the last is accepted.
    for (const char* answer : {"my pad", "1pad", "PAD", "my-pad"})
        HeadlessUiPort().PushStringAnswer(std::string(answer));
    m.RunCustomApCommand(CApertureSetupModel::kCustomNew);
    const auto prompts = HeadlessUiPort().StringDialogs();
    ASSERT_EQ(prompts.size(), 4u);
    EXPECT_EQ(prompts[0].prompt, "New Custom Aperture Name");
    EXPECT_EQ(prompts[0].initial, "");
    EXPECT_EQ(prompts[0].maxLength, 80u);
    // After "my pad" is refused, the next prompt proposes the same name with a hyphen in place of
    // the space.
    EXPECT_EQ(prompts[1].initial, "my-pad");
    const auto w = Warnings();
    // Three refusals and then the warning about the missing editor, in that order.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], "Spaces not allowed in name.");
    EXPECT_EQ(w[1], "Numbers not allowed as first character in name.");
    EXPECT_EQ(w[2], "Custom aperture name \"PAD\" already in use.");
    EXPECT_EQ(HeadlessUiPort().Messages()[2].request.caption, "Note");
    // the new one goes to the editor, which this machine lacks
    EXPECT_NE(w[3].find("Programs sub folder"), std::string::npos);
    EXPECT_TRUE(m.EditorLink().IsStarted());
    EXPECT_EQ(Names(), (std::vector<std::string>{"PAD", "RING", "my-pad"}));
    EXPECT_EQ(m.Page(ApShapeCustom).Shape(), ApShapeCustom);
    // The custom page's own list of names must follow the new definition as well.
    EXPECT_EQ(static_cast<CShpCustomPropPage&>(m.Page(ApShapeCustom)).Names(),
              (std::vector<std::string>{"PAD", "RING", "my-pad"}));

    // Copy names the source first; Cancel at the name makes nothing
    HeadlessUiPort().Clear();
    // Row 1 is RING. No name is queued for this first run, so the prompt counts as cancelled and
    // nothing is copied.
    m_picker.answers.push_back({{1}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomCopy);
    EXPECT_EQ(Names().size(), 3u);
    m_picker.answers.push_back({{1}, {}});
    HeadlessUiPort().PushStringAnswer(std::string("RING2"));
    m.RunCustomApCommand(CApertureSetupModel::kCustomCopy);
    EXPECT_EQ(m_picker.titles.back(), "Select Custom Aperture to Copy");
    EXPECT_EQ(WidthOf("RING2"), 2000);
    EXPECT_TRUE(Warnings().empty());  // no editor for a copy
}

TEST_F(CustomApMenuTest, ScaleAsksOncePerUsedDefinitionAndNoLeavesItUnscaled)
{
    PadAndRing();
    CApertureSetupModel m(Apertures(), 20);
    m.Start();
    const int ring = WidthOf("RING");
    const int pad = WidthOf("PAD");
    // 1.0 and Cancel change nothing
    for (std::optional<std::string> answer : {std::optional<std::string>("1.0"), std::optional<std::string>()}) {
        // PAD is in use and chosen, yet no question comes: the factor is settled before the model
        // asks about used definitions.
        m_picker.answers.push_back({{0, 1}, {}});
        HeadlessUiPort().PushStringAnswer(answer);
        m.RunCustomApCommand(CApertureSetupModel::kCustomScale);
    }
    EXPECT_EQ(WidthOf("RING"), ring);
    EXPECT_TRUE(Warnings().empty());

    m_picker.answers.push_back({{0, 1}, {}});
    // A negative factor and a text that is no number get the same message and a new prompt; the
    // third answer is taken for both rows.
    for (const char* answer : {"-2", "abc", "2"})
        HeadlessUiPort().PushStringAnswer(std::string(answer));
    // One answer is enough, since only PAD is used. RING is scaled without a question, from 2000
    // to 4000.
    HeadlessUiPort().PushAnswer(IdNo);
    m.RunCustomApCommand(CApertureSetupModel::kCustomScale);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Scale too small!", "Scale too small!",
                                                     "\"PAD\" is being used by one or more apertures.\nContinue?"}));
    // The two prompts of the loop above are still recorded, so index 2 is the first prompt of this
    // run.
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[2].prompt, "Enter scale factor");
    EXPECT_EQ(HeadlessUiPort().StringDialogs()[2].initial, "1.0");
    EXPECT_EQ(WidthOf("PAD"), pad);
    EXPECT_EQ(WidthOf("RING"), 2 * ring);

    // Yes scales it, and the D-codes on it take the new size
    m_picker.answers.push_back({{0}, {}});
    HeadlessUiPort().PushStringAnswer(std::string("2.5"));
    HeadlessUiPort().PushAnswer(IdYes);
    m.RunCustomApCommand(CApertureSetupModel::kCustomScale);
    // Multiplying before dividing keeps the factor of 2.5 exact in integers: 1000 * 5 / 2 is 2500,
    // while 5 / 2 alone would be 2.
    EXPECT_EQ(WidthOf("PAD"), pad * 5 / 2);
    for (int d : {20, 21})
        EXPECT_EQ(Apertures().GetAt(d)->GetWidth(), pad * 5 / 2) << d;
}

TEST_F(CustomApMenuTest, TheEditorsSaveReachesItsDefinitionAfterADeleteMovedIt)
{
    Apertures().AddCustomAp("OLD", SetupDisc(1000), -1);
    // This number is handed to the editor below and goes stale once OLD, which stands before it,
    // is deleted.
    const int ring = Apertures().AddCustomAp("RING", SetupDisc(2000), -1);
    Apertures().SetAperture(10, Apertures().CreateAperture(ApShapeRound, 100, 0, 0, -1));
    CApertureSetupModel m(Apertures(), 10);
    m.Start();
    EXPECT_FALSE(m.EditCustomAperture(ring));  // no editor installed: the link waits all the same
    const int before = WidthOf("RING");
    // OLD goes, so the pack moves RING down one place while its editor is open.
    m_picker.answers.push_back({{0}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomDelete);
    ASSERT_EQ(Names(), (std::vector<std::string>{"RING"}));
    {
        std::FILE* f = std::fopen(m.EditorLink().ExchangePath().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("$CustomApertureData\nRING 2710 1388 1 0\n1\n14 1 2710 0 0 0\n", f);
        std::fclose(f);
    }
    int fd = ConnectEditor(m.EditorLink());
    const std::string poke = "POKE AOK\n";
    ASSERT_EQ(::send(fd, poke.data(), poke.size(), MSG_NOSIGNAL), static_cast<ssize_t>(poke.size()));
    EXPECT_TRUE(m.Idle());
    // The save must land on RING at its new place. A changed width, with RING still the only name,
    // shows that it was neither lost nor added as a second definition.
    EXPECT_NE(WidthOf("RING"), before);
    EXPECT_EQ(Names(), (std::vector<std::string>{"RING"}));
    ::close(fd);
    // Lets the link notice the closed socket, so that Cancel does not stop to ask about a
    // connected editor.
    m.Idle();
    EXPECT_TRUE(m.Cancel());
}

TEST_F(CustomApMenuTest, RenameDeleteAndLibrariesChangeTheListAndCancelGivesItBack)
{
    PadAndRing();
    {
        CApertureSetupModel m(Apertures(), 20);
        m.Start();
        // every row comes back with its name; a name another definition holds is refused
        m_picker.answers.push_back({{}, {{0, "BIGPAD"}, {1, "BIGPAD"}}});
        m.RunCustomApCommand(CApertureSetupModel::kCustomRename);
        EXPECT_EQ(m_picker.titles.back(), "Rename Custom Apertures");
        EXPECT_EQ(Names(), (std::vector<std::string>{"BIGPAD", "RING"}));
        EXPECT_EQ(Warnings(), (std::vector<std::string>{"Custom aperture name \"BIGPAD\" already in use."}));
        // The aperture takes its name from the definition, so D20 follows the rename without being
        // touched.
        EXPECT_EQ(Apertures().GetAt(20)->GetName(), "BIGPAD");

        // Row 0 is RING here, not BIGPAD, because the delete picker leaves out definitions in use.
        m_picker.answers.push_back({{0}, {}});
        m.RunCustomApCommand(CApertureSetupModel::kCustomDelete);
        EXPECT_EQ(Names(), (std::vector<std::string>{"BIGPAD"}));
        EXPECT_TRUE(m.Cancel());
    }
    // Cancel brings back the deleted definition and the old name along with the D-codes.
    EXPECT_EQ(Names(), (std::vector<std::string>{"PAD", "RING"}));
    EXPECT_EQ(Apertures().GetAt(20)->GetName(), "PAD");

    // the last definition deleted takes the Custom tab; a library brings it back
    HeadlessUiPort().Clear();
    // Emptying D20 and D21 leaves both definitions unused, so that both can be deleted. D10 then
    // gives the model something to open on.
    for (int d : {20, 21})
        Apertures().SetAperture(d, nullptr);
    Apertures().SetAperture(10, Apertures().CreateAperture(ApShapeRound, 100, 0, 0, -1));
    CApertureSetupModel m(Apertures(), 10);
    m.Start();
    ASSERT_TRUE(m.HasCustomTab());
    const std::string library = m_folder.Path() + "/pads.pxlb";
    HeadlessUiPort().PushFileAnswer(library);
    m_picker.answers.push_back({{0, 1}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomSave);
    EXPECT_EQ(m_picker.titles.back(), "Select Custom Apertures to Save");
    // Both definitions are saved in the library before this delete, which the load further down
    // relies on.
    m_picker.answers.push_back({{0, 1}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomDelete);
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(m.HasCustomTab());
    HeadlessUiPort().PushFileAnswer(library);
    // Row 1 of the library is RING, so only that one returns, and a single definition is enough to
    // bring the Custom tab back.
    m_picker.answers.push_back({{1}, {}});
    m.RunCustomApCommand(CApertureSetupModel::kCustomLoad);
    EXPECT_EQ(Names(), (std::vector<std::string>{"RING"}));
    EXPECT_TRUE(m.HasCustomTab());
    EXPECT_EQ(static_cast<CShpCustomPropPage&>(m.Page(ApShapeCustom)).Names(), (std::vector<std::string>{"RING"}));
    EXPECT_EQ(Warnings(), std::vector<std::string>{});

    // a design file is overwritten only after Yes
    const std::string design = m_folder.Path() + "/job.prdx";
    {
        std::FILE* f = std::fopen(design.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // These few lines are enough for the file to be recognised as a design.
        std::fputs("$Header\n$Program Pradelix\n$Environment\n", f);
        std::fclose(f);
    }
    HeadlessUiPort().PushFileAnswer(design);
    HeadlessUiPort().PushAnswer(IdNo);
    // The count is taken so that the check below can show that No stops the save before the picker
    // opens.
    const size_t pickerRuns = m_picker.titles.size();
    m.RunCustomApCommand(CApertureSetupModel::kCustomSave);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "\"" + design +
                                 "\" is a Pradelix design file.\nSaving to this file will DESTROY all existing\nlayer "
                                 "and aperture data!\n\nContinue anyway?");
    EXPECT_EQ(m_picker.titles.size(), pickerRuns);
    // The first line is read back to show that the refused save left the design in place.
    auto kept = CApTextFile::Open(design);
    ASSERT_TRUE(kept);
    std::string first;
    ASSERT_TRUE(kept->ReadLine(first));
    EXPECT_EQ(first, "$Header");
    EXPECT_TRUE(m.Ok());
}

}  // namespace
