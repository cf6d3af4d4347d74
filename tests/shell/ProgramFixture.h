// The program as a user starts it, in a folder of the test's own: a clean session, the program's
// ports installed and the program initialised with no message recorded; the session is reset when
// the test ends. The window dialogs variant installs the test's own for the test; the ports
// variants stop before the initialisation, one of them with a design of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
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

// An empty aperture list and a table of the default layers beside the ports; the table is the
// current design only where the test makes it so, and none is when the test ends.
class PortsDesignTest : public ProgramPortsTest {
protected:
    using ProgramPortsTest::ProgramPortsTest;
    void SetUp() override
    {
        ProgramPortsTest::SetUp();
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
    }
    void TearDown() override
    {
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ProgramPortsTest::TearDown();
    }

    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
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
