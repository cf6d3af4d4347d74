// Fixture of the macro tests: a clean session, macro texts loaded from strings, and what a run
// left behind (variables, log lines, message boxes).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroShell.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class MacroTest : public ::testing::Test {
protected:
    void SetUp() override { pxtest::StartCleanSession(m_folder); }
    void TearDown() override { ResetSession(); }

    // A fresh session for the next case of a table.
    void Restart()
    {
        ResetSession();
        pxtest::StartCleanSession(m_folder);
    }

    // The session's design with its fixed layers, for the keywords that name a layer.
    static void UseDesign()
    {
        GetLayerTable()->Reset(0);
        GetLayerTable()->InitAllLayers(false);
    }

    // Loads the text as "test.mac" and runs its macro "Main".
    void Run(const std::string& text, const std::string& name = "Main")
    {
        LoadMacroText(text, m_folder / "test.mac");
        ASSERT_EQ(RunMacroByName(name), 1) << "no macro " << name;
    }

    static double Number(const std::string& name)
    {
        const int i = FindMacroVariable(name);
        EXPECT_GE(i, 0) << name;
        if (i < 0)
            return -999999;
        const CMacroVariable& v = MacroVariableAt(i);
        return v.type == kVarInteger ? static_cast<double>(v.integer) : v.real;
    }
    static std::string Text(const std::string& name)
    {
        const int i = FindMacroVariable(name);
        EXPECT_GE(i, 0) << name;
        return i < 0 ? std::string("<none>") : MacroVariableAt(i).text;
    }
    static std::vector<std::string> LogTexts()
    {
        std::vector<std::string> texts;
        for (const tagBXLOG& e : LogEntries())
            texts.push_back(e.text);
        return texts;
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            texts.push_back(m.request.caption + "|" + m.request.text);
        return texts;
    }
    static bool Logged(const std::string& text)
    {
        for (const auto& t : LogTexts())
            if (t == text)
                return true;
        return false;
    }

    pxtest::TempFolder m_folder{"macro"};
};

// A shell whose design and application calls do nothing; a test overrides the one it counts.
class CQuietMacroShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
};

// The macro fixture with the session's design and the test's shell installed for the run.
template <class Shell>
class MacroShellTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
        SetMacroShell(&shell);
    }
    void TearDown() override
    {
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    Shell shell;
};

// Globals survive the end of a run; a test that wants to read a macro's variables makes them so.
inline std::string Wrap(const std::string& body) { return "MACRO Main\n" + body + "ENDMACRO\n"; }
