// The program's wiring with a design of its own: a layer table with its aperture list as the
// current design, a loaded design record, the headless UI, a macro library whose macros the
// test names, and the view operations recorded instead of drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/FakePorts.h"
#include "appsvc/LogList.h"
#include "appsvc/ViewCoords.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "shell/CommandState.h"
#include "shell/CrossProbeCommands.h"
#include "shell/Ports.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/WindowDialogs.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace shelltest {

// Loaded macros; running one records its name. Installed over the program's macro store for the
// test and the store put back afterwards.
struct MacroLibrary final : IMacroLibrary {
    void Install()
    {
        previous = &::MacroLibrary();
        SetMacroLibrary(this);
    }
    ~MacroLibrary() override
    {
        if (previous)
            SetMacroLibrary(previous);
    }
    IMacroLibrary* previous = nullptr;
    std::vector<std::string> names;
    std::vector<std::string> ran;
    void LoadMacroFile(const std::string&) override {}
    std::vector<std::string> MacroNames(const char*) const override { return names; }
    bool RunMacro(const std::string& name) override
    {
        ran.push_back(name);
        return true;
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        macros.Install();
        m_apertures = std::make_unique<CApertureList>(false);
        for (int d : {10, 11, 20})
            m_apertures->SetShape(d, ApShapeRound, 1000, 1000, 0, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_NC;
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        for (ViewOp op : {ViewOp::Window, ViewOp::ZoomIn, ViewOp::ZoomOut, ViewOp::Pan, ViewOp::All, ViewOp::FilmBox,
                          ViewOp::Redraw, ViewOp::Previous, ViewOp::CrossProbeSend})
            RegisterViewOperation(op, [this, op] { views.push_back(op); });
    }
    void TearDown() override
    {
        for (ViewOp op : {ViewOp::Window, ViewOp::ZoomIn, ViewOp::ZoomOut, ViewOp::Pan, ViewOp::All, ViewOp::FilmBox,
                          ViewOp::Redraw, ViewOp::Previous, ViewOp::CrossProbeSend})
            RegisterViewOperation(op, nullptr);
        // The program's own view operations come back for the tests that follow: its wiring is
        // installed once per process.
        RegisterViewZoomOperations();
        RegisterCrossProbeViewOperation();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
    }

    std::vector<HeadlessMessageRecord> Boxes() const { return HeadlessUiPort().Messages(); }
    bool LogHas(const std::string& text) const
    {
        for (const auto& e : LogEntries())
            if (e.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // A point typed into the active command, as the coordinate entry sends it.
    void Type(int x, int y)
    {
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        CurrentViewInputHandler()(tagVIEWEVENT{kMsgTypedPoint, 0, 0, 0, 0, 1});
    }

    pxtest::TempFolder m_folder{"shell"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    MacroLibrary macros;
    std::vector<ViewOp> views;
};

// A dialog the test answers: counted, its caption kept, the message answers queued for what
// follows it (the boxes before it are not the test's), the test's edit made, then OK or Cancel.
template <class Dlg>
struct DialogScript {
    bool Run(Dlg& dialog)
    {
        ++shown;
        caption = dialog.Caption();
        HeadlessUiPort().Clear();
        for (const int answer : answers) {
            if (checkBox)
                HeadlessUiPort().PushAnswer(answer, *checkBox);
            else
                HeadlessUiPort().PushAnswer(answer);
        }
        if (edit)
            edit(dialog);
        return ok && dialog.OnOK();
    }
    int shown = 0;
    std::string caption;
    bool ok = true;
    std::optional<bool> checkBox;  // the answers' check box state; none: the box is not answered
    std::vector<int> answers;
    std::function<void(Dlg&)> edit;
};

// An interactive command's test: the test's window dialogs, a fixed clock, a drawing window, the
// select filter reset, the first two layers shown and undo on; a command still running at the end
// is ended.
template <class Dialogs>
class CommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetClock(&clock);
        side.drawingWindow = true;
        SetWindowDialogs(&dialogs);
        CurrentSelectFilter().Reset();
        for (int i = 0; i < 2; ++i)
            m_table->GetLayer(i)->Visibility = 1;
        ASSERT_TRUE(SetUndoEnabled(true));
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        GetDesignEnv().MacroRunning = 0;
        SetWindowDialogs(nullptr);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // A typed point; the clock then moves on by typeAdvanceMs, so that the next is no second click.
    void Type(int x, int y)
    {
        ShellTest::Type(x, y);
        clock.AdvanceMs(typeAdvanceMs);
    }
    // The message boxes shown, "caption: text".
    std::vector<std::string> Texts() const { return pxtest::ShownBoxes(); }
    CLayer& L(int n) { return *m_table->GetLayer(n); }
    // The items standing on the layer, in slot order.
    std::vector<CDbItem*> Live(int n)
    {
        std::vector<CDbItem*> out;
        for (int64_t i = 0; i < L(n).GetSlotCount(); ++i)
            if (CItemSlot* s = L(n).GetSlot(i); s && s->HasLiveItem())
                out.push_back(s->item);
        return out;
    }

    CFixedClock clock{CFixedClock::MakeTime(2027, 1, 1), 1000};
    apptest::FakeWindowSide side;
    Dialogs dialogs;
    int typeAdvanceMs = 600;
};

}  // namespace shelltest
