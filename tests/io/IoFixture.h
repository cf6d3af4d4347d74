// Fixture of the file-format tests: a fresh session with a private settings file and folder, a
// headless UI port, an own aperture list, and designs made by each test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

class IoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        m_apertures = std::make_unique<CApertureList>(false);
    }
    void TearDown() override
    {
        m_designs.clear();
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // An open design: every fixed layer free, with item storage. The fewest layers keep the
    // tests quick (a growth raises the count; each design starts from the fewest again).
    CLayerTable* NewDesign()
    {
        SetDefaultLayerCount(kLayers);
        m_designs.push_back(std::make_unique<CLayerTable>(m_apertures.get()));
        CLayerTable* t = m_designs.back().get();
        t->Reset(0);
        t->InitAllLayers(false);
        return t;
    }
    std::string WriteFile(std::string_view name, std::string_view content)
    {
        const std::string path = m_folder / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }
    std::string Folder() const { return m_folder.Path(); }

    static constexpr int kLayers = kMinDefaultLayers;

private:
    pxtest::TempFolder m_folder{"io"};
    std::unique_ptr<CApertureList> m_apertures;
    std::vector<std::unique_ptr<CLayerTable>> m_designs;
};
