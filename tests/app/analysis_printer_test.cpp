// The analysis report printer on the offscreen platform: one page per error into the PDF file of a
// run without a display, the prompt line counting the pages, a text-only page for an error
// without a layer, and the layers' colours and shown flags put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "QtWidgetsApp.h"
#include "analysis/AnalysisError.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "app/AnalysisReportPrinter.h"
#include "app/ViewPrint.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The headless answers, keeping every prompt text shown.
class CPromptRecorder : public CHeadlessUiPort {
public:
    void SetPromptText(std::string_view text) override
    {
        CHeadlessUiPort::SetPromptText(text);
        // The prompt line's own texts (the idle help) are not the job's.
        if (text.find("errors") != std::string_view::npos)
            prompts.emplace_back(text.substr(text.find_first_not_of(' ')));
    }
    std::vector<std::string> prompts;
};

// An error on a layer, or on none.
class CReportTestError final : public CAnalysisError {
public:
    CReportTestError(int type, int layer) : CAnalysisError(type), m_layer(layer) {}
    CAnalysisError* Clone() const override { return new CReportTestError(m_type, m_layer); }
    int GetItemCount() const override { return m_layer >= 0 ? 1 : 0; }
    int GetItemPosition(int i) override { return i == 0 && m_layer >= 0 ? 0 : -1; }
    int GetLayerIndex(int i) override { return i == 0 ? m_layer : -1; }

private:
    int m_layer;
};

class AnalysisPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_oldCwd = fs::current_path();
        fs::current_path(m_folder.Path());
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeRound, 254000, 254000, 0, 0));
        CLayer* l = m_table->GetLayer(1);
        l->Visibility = 1;
        l->FlashColor = l->DrawColor = 5;
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000000, 1000000), 10, 0, 0, 0, false));
        l->GetExtents(true);
        GetDesignEnv().DesignLoaded = 1;
    }
    void TearDown() override
    {
        SetUiPort(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(nullptr);
        fs::current_path(m_oldCwd);
    }

    pxtest::TempFolder m_folder{"analysis-print"};
    fs::path m_oldCwd;
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace

TEST_F(AnalysisPrinterTest, OnePagePerErrorIntoThePdfFile)
{
    CReportTestError onLayer(33, 1), withoutLayer(31, -1);
    onLayer.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    withoutLayer.SetExtents(TRct<int>(0, 0, 100, 100));
    CPromptRecorder port;
    SetUiPort(&port);
    CAnalysisReportPrinter printer;
    ASSERT_TRUE(printer.PrintErrors({&onLayer, &withoutLayer}));
    const fs::path pdf = HeadlessPrintPath();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 2);
    EXPECT_EQ(port.prompts, (std::vector<std::string>{"Printing 1 of 2 errors...", "Printing 2 of 2 errors..."}));
    // The layers are as they were.
    EXPECT_EQ(m_table->GetLayer(1)->Visibility, 1);
    EXPECT_EQ(m_table->GetLayer(1)->FlashColor, 5u);
    EXPECT_EQ(m_table->GetLayer(0)->Visibility, 0);
}

TEST_F(AnalysisPrinterTest, TheAnalysisPrintPortReachesThePrinter)
{
    CReportTestError error(46, 1);
    error.SetExtents(TRct<int>(900000, 900000, 1100000, 1100000));
    SetAnalysisPrinter(&ProgramAnalysisPrinter());
    EXPECT_TRUE(PrintAnalysisErrors({&error}));
    SetAnalysisPrinter(nullptr);
    EXPECT_EQ(PdfPageCount(HeadlessPrintPath()), 1);
    // Without the printer the port says so and prints nothing.
    EXPECT_FALSE(PrintAnalysisErrors({&error}));
}
