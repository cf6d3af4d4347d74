// Fixture of the window tests: a clean session with the program's wiring and a main window whose
// ports are installed, taken down again in the order it was built.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "QtWidgetsApp.h"
#include "shell/Ports.h"
#include "app/MainFrame.h"
#include "core/Session.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "view/ui/DrawingWidget.h"

class MainFrameFixture : public ::testing::Test {
protected:
    explicit MainFrameFixture(const char* folder) : m_folder(folder) {}

    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        m_frame = std::make_unique<CMainFrame>(m_host);
        InstallWindowPorts(m_frame->Ports());
    }
    void TearDown() override
    {
        InstallWindowPorts({});
        m_frame.reset();
        ResetSession();
    }

    pxtest::TempFolder m_folder;
    CQtViewHost m_host;
    std::unique_ptr<CMainFrame> m_frame;
};
