// Fixture of the application-service tests: a fresh session, a headless UI port with no answers
// scripted, and a private settings file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Env.h"
#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("pradelix-app-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_folder);
    // Temporary files of the code under test go below the test's own folder.
    ::setenv("TMP", m_folder.c_str(), 1);
    SetSettingsPath((m_folder / "settings.ini").string());
    SetUiPort(nullptr);
    HeadlessUiPort().Clear();
    ResetSession();
  }
  void TearDown() override {
    ResetSession();
    HeadlessUiPort().Clear();
    ::unsetenv("TMP");
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  // Display units of the design: unit code, metric flag, decimals, trailing zeros removed.
  static void Units(int code, int decimals, bool noTrailZeros) {
    tagDESIGNENV& env = GetDesignEnv();
    env.Units = code;
    env.ViewMetric = (code >= 2) ? 1 : 0;
    env.Precision = decimals;
    env.NoTrailZeros = noTrailZeros;
  }
  std::string Folder() const { return m_folder.string(); }

  std::filesystem::path m_folder;
};
