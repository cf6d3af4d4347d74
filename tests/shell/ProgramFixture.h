// The program as a user starts it, in a folder of the test's own: a clean session, the program's
// ports installed and the program initialised with no message recorded; the session is reset when
// the test ends. The window dialogs variant installs the test's own for the test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/Session.h"
#include "platform/UiPort.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "shell/WindowDialogs.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace shelltest {

// The clean session with the program's ports, not yet initialised.
class ProgramPortsTest : public ::testing::Test {
protected:
    explicit ProgramPortsTest(std::string_view folder) : m_folder(folder) {}
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
    }
    void TearDown() override
    {
        ResetSession();
        HeadlessUiPort().Clear();
    }

    std::string Path(const std::string& name) const { return m_folder / name; }
    // A file of the folder holding the text, by its path.
    std::string File(const std::string& name, const std::string& text) const
    {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    pxtest::TempFolder m_folder;
};

class ProgramTest : public ProgramPortsTest {
protected:
    using ProgramPortsTest::ProgramPortsTest;
    void SetUp() override
    {
        ProgramPortsTest::SetUp();
        ASSERT_TRUE(InitializeProgram());
        HeadlessUiPort().Clear();
    }
};

template <class Dialogs>
class ProgramDialogsTest : public ProgramTest {
protected:
    using ProgramTest::ProgramTest;
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        SetWindowDialogs(&dialogs);
    }
    void TearDown() override
    {
        SetWindowDialogs(nullptr);
        ProgramTest::TearDown();
    }

    Dialogs dialogs;
};

}  // namespace shelltest
