// Printing the view through the toolkit's printer on the offscreen platform: the PDF printer of a
// run without a display, the macro's print settings, the print commands and the preview window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "QtWidgetsApp.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "app/ViewPrint.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/PrintSettings.h"
#include "appsvc/PromptLine.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "macro/Macro.h"
#include "macro/MacroShell.h"
#include "model/DesignLayers.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/MacroShellPort.h"
#include "shell/ShellOperations.h"
#include "support/CleanSession.h"
#include "support/PdfPages.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"
#include "view/ViewWindow.h"
#include "view/ui/DrawingWidget.h"

namespace {

namespace fs = std::filesystem;

bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

class ViewPrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        m_widget = std::make_unique<CDrawingWidget>();
        pxtest::StartCleanSession(m_folder);
        m_oldCwd = fs::current_path();
        fs::current_path(m_folder.Path());
        // What the program installed comes back afterwards, for the tests after these.
        m_layers = &DesignLayers();
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        ASSERT_TRUE(m_apertures.SetShape(10, ApShapeSquare, 254000, 254000, 0, 0));
        CLayer* l = m_table->GetLayer(1);
        l->Visibility = 1;
        l->FlashColor = l->DrawColor = 1;
        ProgramColors().entries[1].defined = true;
        ProgramColors().entries[1].rgb = MakeRGB(255, 0, 0);
        ASSERT_TRUE(l->AddFlash(TPt<int>(1000000, 1000000), 10, 0, 0, 0, false));
        l->GetExtents(true);
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().ActiveLayer = 1;
        SetViewHost(&m_host);
        m_widget->resize(300, 200);
        m_host.AddWidget(m_widget.get());
        SetCurrentView(m_widget->Id(), false);
        CalcLimits();
        NewScale();
        RegisterViewPrintCommands(m_widget.get());
    }
    void TearDown() override
    {
        RegisterViewPrintCommands(nullptr);
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        ResetSession();
        SetDesignLayers(m_layers);
        fs::current_path(m_oldCwd);
    }

    pxtest::TempFolder m_folder{"app"};
    fs::path m_oldCwd;
    IDesignLayers* m_layers = nullptr;
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    CQtViewHost m_host;
    std::unique_ptr<CDrawingWidget> m_widget;
};

}  // namespace

TEST_F(ViewPrintWindowTest, WithoutADisplayTheMacrosPrintGoesToAPdfWithItsCopies)
{
    const fs::path pdf = fs::path(HeadlessPrintPath());
    EXPECT_EQ(pdf.parent_path(), fs::current_path());
    EXPECT_EQ(pdf.filename(), "Pradelix.pdf") << "no design path: the program's name";
    GetDesignEnv().MacroRunning = 1;
    PrintSettingsInForce().copies = 3;
    PrintSettingsInForce().orientation = 2;
    ASSERT_TRUE(RunViewPrint(nullptr));
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 3) << "a PDF file cannot make copies: each is printed";
    EXPECT_TRUE(LogHas("Printed to \"" + pdf.string() + "\"."));
    EXPECT_FALSE(PrintState().printing);
    // Nothing but the PDF is left in the folder.
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        files += e.path().extension() == ".pdf" || e.path().filename().string().find(".pdf") != std::string::npos;
    EXPECT_EQ(files, 1);
}

// A design wider than an upright page but within a turned one prints on one turned page, and the
// log says so; an orientation the print settings give is kept.
TEST_F(ViewPrintWindowTest, AWideDesignPrintsOnOneTurnedPage)
{
    CLayer* l = m_table->GetLayer(1);
    ASSERT_TRUE(l->AddFlash(TPt<int>(1000000 + 9 * 2540000, 1000000 + 5 * 2540000), 10, 0, 0, 0, false));
    l->GetExtents(true);
    const fs::path pdf = fs::path(HeadlessPrintPath());
    ASSERT_TRUE(RunViewPrint(nullptr));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(LogHas("The print takes 1 page on a landscape page, not 2: the page is turned."));

    PrintSettingsInForce().orientation = 1;  // upright, as a macro's print asks
    ASSERT_TRUE(RunViewPrint(nullptr));
    EXPECT_EQ(PdfPageCount(pdf), 2);
}

TEST_F(ViewPrintWindowTest, TheMacrosSettingsReachThePrinter)
{
    tagPRINTSETTINGS& s = PrintSettingsInForce();
    s.orientation = 2;
    s.paperSize = 9;  // A4
    s.copies = 2;
    s.firstPage = 1;
    s.lastPage = 4;
    QPrinter printer;
    bool dialog = true;
    std::string path;
    ASSERT_TRUE(PrepareViewPrinter(printer, dialog, path));
    EXPECT_FALSE(dialog) << "nobody could answer a print dialog";
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.copyCount(), 2);
    EXPECT_EQ(printer.fromPage(), 1);
    EXPECT_EQ(printer.toPage(), 4);

    // Values of 0 leave the printer's own.
    s = tagPRINTSETTINGS();
    QPrinter plain;
    const QPageLayout::Orientation own = plain.pageLayout().orientation();
    ASSERT_TRUE(PrepareViewPrinter(plain, dialog, path));
    EXPECT_EQ(plain.pageLayout().orientation(), own);
    EXPECT_EQ(plain.copyCount(), 1);
    EXPECT_EQ(plain.fromPage(), 0);
}

TEST_F(ViewPrintWindowTest, ThePrintCommandsPrintThroughTheDispatcher)
{
    ASSERT_TRUE(HasCommandOperation(1910));
    ASSERT_TRUE(HasCommandOperation(1911));
    DispatchCommand(1910);
    const fs::path pdf = fs::path(HeadlessPrintPath());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // A second print replaces the file whole.
    const auto size = fs::file_size(pdf);
    DispatchCommand(1911);
    EXPECT_EQ(fs::file_size(pdf), size);
    RegisterViewPrintCommands(nullptr);
    EXPECT_FALSE(HasCommandOperation(1911));
    EXPECT_FALSE(HasCommandOperation(1920));
}

TEST_F(ViewPrintWindowTest, APrintThatCannotBeWrittenLeavesNothingAndSaysSo)
{
    // A folder stands where the PDF would go: the finished file cannot take its place.
    const fs::path pdf = fs::path(HeadlessPrintPath());
    fs::create_directory(pdf);
    EXPECT_FALSE(RunViewPrint(nullptr));
    EXPECT_TRUE(LogHas("Printing to \"" + pdf.string() + "\" failed."));
    EXPECT_TRUE(fs::is_directory(pdf));
    EXPECT_TRUE(fs::is_empty(pdf));
    int left = 0;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        left += e.path() != pdf && e.path().filename().string().find(".pdf") != std::string::npos;
    EXPECT_EQ(left, 0) << "no temporary file is left behind";
    EXPECT_FALSE(PrintState().printing);
}

TEST_F(ViewPrintWindowTest, ThePreviewOpensAWindowThatDrawsTheView)
{
    // The whole design is previewed; the screen keeps showing its own part.
    SetViewWindowRect(TRct<int>(0, 0, 100000, 100000));
    NewScale();
    const TRct<int> shown = ViewWindow();
    DispatchCommand(1920);
    EXPECT_EQ(ViewWindow(), shown);
    QPrintPreviewDialog* preview = m_widget->findChild<QPrintPreviewDialog*>();
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    const QPrintPreviewWidget* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 1);
    EXPECT_FALSE(PrintState().printing) << "the preview's pages are drawn and the job ended";
    EXPECT_FALSE(fs::exists(HeadlessPrintPath())) << "a preview prints nothing";
    preview->close();
    QApplication::processEvents();
}

// A macro's PRINT block prints through the window's print command: its settings reach the pages.
TEST_F(ViewPrintWindowTest, AMacrosPrintBlockPrintsThroughTheWindowsPrintCommand)
{
    CProgramMacroShell shell;
    pxtest::CKeptPorts ports;
    ports.Keep(MacroShell, SetMacroShell);
    SetMacroShell(&shell);
    // A second printable layer: batch mode prints one page for each.
    CLayer* second = m_table->GetLayer(2);
    second->Visibility = 1;
    ASSERT_TRUE(second->AddFlash(TPt<int>(2000000, 1000000), 10, 0, 0, 0, false));
    second->GetExtents(true);
    LoadMacroText("MACRO Main\nPRINT\nBATCH 1\nFITTOPAGE 1\nBORDER 1\nCOPIES 2\nGO\nEND\n"
                  "SETGLOBAL $printed = $$STATUS\nENDMACRO\n",
                  (m_folder / "print.mac"));
    ASSERT_EQ(RunMacroByName("Main"), 1);
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    const fs::path pdf = fs::path(HeadlessPrintPath());
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPageCount(pdf), 4) << "two layers, two copies";
    EXPECT_EQ(GetRealVariable(FindMacroVariable("printed")), 1);

    // Without the window's print command nothing is printed, and the log says why.
    RegisterViewPrintCommands(nullptr);
    EXPECT_FALSE(shell.PrintDesign());
    EXPECT_TRUE(LogHas("Nothing printed: printing needs the program's window."));
    ports.Restore();
}

namespace {

// The headless answers, with Escape pressed when the second page's prompt shows (the second copy
// of page 1: a PDF file prints every copy).
class CEscapeOnPageTwo : public CHeadlessUiPort {
public:
    void SetPromptText(std::string_view text) override
    {
        CHeadlessUiPort::SetPromptText(text);
        if (text.find("printing page 1... [Esc] to stop") != std::string_view::npos && ++seen == 2) {
            PressEscape();
            AbortPollOnce();
        }
    }
    int seen = 0;
};

}  // namespace

TEST_F(ViewPrintWindowTest, EscapeBetweenPagesEndsTheJob)
{
    GetDesignEnv().MacroRunning = 1;
    PrintSettingsInForce().copies = 3;
    SetBatchConfirmsAbort(true);
    CEscapeOnPageTwo port;
    SetUiPort(&port);
    const bool printed = RunViewPrint(nullptr);
    SetUiPort(nullptr);
    SetBatchConfirmsAbort(false);
    ClearAbort();
    EXPECT_EQ(port.seen, 2) << "the third copy is not started";
    EXPECT_FALSE(printed);
    EXPECT_FALSE(PrintState().printing);
}

namespace {

// The headless answers, with Escape pressed when the prompt names page 2; the page prompts kept.
class CEscapeAtPageTwo : public CHeadlessUiPort {
public:
    void SetPromptText(std::string_view text) override
    {
        CHeadlessUiPort::SetPromptText(text);
        if (text.find("printing page") != std::string_view::npos)
            prompts.emplace_back(text);
        if (text.find("printing page 2... [Esc] to stop") != std::string_view::npos) {
            PressEscape();
            AbortPollOnce();
        }
    }
    std::vector<std::string> prompts;
};

}  // namespace

TEST_F(ViewPrintWindowTest, PageTwoSaysSoAndEscapeThereEndsTheJob)
{
    // Batch mode: a page for each of the two printable layers.
    CLayer* second = m_table->GetLayer(2);
    second->Visibility = 1;
    ASSERT_TRUE(second->AddFlash(TPt<int>(1500000, 1000000), 10, 0, 0, 0, false));
    second->GetExtents(true);
    GetDesignEnv().MacroRunning = 1;
    PrintSettingsInForce().Set(kPrintBatch, true);
    SetBatchConfirmsAbort(true);
    CEscapeAtPageTwo port;
    SetUiPort(&port);
    const bool printed = RunViewPrint(nullptr);
    SetUiPort(nullptr);
    SetBatchConfirmsAbort(false);
    ClearAbort();
    ASSERT_EQ(port.prompts.size(), 2u) << ::testing::PrintToString(port.prompts);
    EXPECT_NE(port.prompts[0].find("printing page 1... [Esc] to stop"), std::string::npos) << port.prompts[0];
    EXPECT_NE(port.prompts[1].find("printing page 2... [Esc] to stop"), std::string::npos) << port.prompts[1];
    EXPECT_FALSE(printed);
    EXPECT_FALSE(PrintState().printing);
    EXPECT_FALSE(fs::exists(HeadlessPrintPath())) << "an ended job leaves no file";
}
