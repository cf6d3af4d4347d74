// DXF, HPGL, BARCO DPF, the plot files and bitmaps as the composition root registers them: each
// reader and writer found by name with its kind, a read or write through the registry giving what
// the format's own run gives, and the refusals the registry adds before a format sees a request.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/FormatOptions.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/dpf/read/DpfImport.h"
#include "io/dpf/write/DpfExport.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/write/DxfExportRun.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "io/export/ui/BitmapExport.h"
#include "io/export/ui/GuiApplication.h"
#include "io/hpgl/HpglImport.h"
#include "io/import/batch/BatchImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/PlotCommands.h"
#include "shell/WindowDialogs.h"
#include "support/TempFolder.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// A log entry since the first entries holding the text.
bool LoggedSince(std::size_t first, const std::string& text)
{
    for (std::size_t i = first; i < LogEntries().size(); ++i)
        if (LogEntries()[i].text.find(text) != std::string::npos)
            return true;
    return false;
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's text without the lines that carry the clock.
std::string WithoutClock(const fs::path& path)
{
    std::istringstream in(FileText(path));
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("; Created By:", 0) != 0)
            out += line + "\n";
    return out;
}

// Each live item of a layer as its kind and place.
std::vector<std::string> Items(const CLayer& layer)
{
    std::vector<std::string> items;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (const CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem()) {
            const TRct<int> e = s->item->GetExtents();
            items.push_back(std::to_string(s->item->GetType()) + "@" + std::to_string(e.x1) + "," +
                            std::to_string(e.y1) + "," + std::to_string(e.x2) + "," + std::to_string(e.y2));
        }
    return items;
}

// The DPF export dialog as a user answers it: its rows as they come, the folder typed, then OK.
struct ScriptedDpfDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportDpf(CExportDpfDialog& dialog) override
    {
        dialog.SetFolder(folder);
        return true;
    }
    std::string folder;
};

// Makes the offscreen application object as the batch program's hook does.
struct OffscreenGuiHook final : IGuiApplicationHook {
    bool MakeGuiApplication() override
    {
        if (!QGuiApplication::instance()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            static int argc = 1;
            static char name[] = "shell_tests";
            static char* argv[] = {name, nullptr};
            // Kept for the rest of the process, as the program keeps its own.
            new QGuiApplication(argc, argv);
            std::setlocale(LC_NUMERIC, "C");
        }
        return true;
    }
};

const char kDxf[] = "0\nSECTION\n2\nENTITIES\n"
                    "0\nLINE\n8\nEDGE\n10\n0\n20\n0\n11\n1\n21\n0\n"
                    "0\nLINE\n8\nEDGE\n10\n1\n20\n0\n11\n1\n21\n1\n"
                    "0\nENDSEC\n0\nEOF\n";
const char kHpgl[] = "IN;SP1;PU0,0;PD1016,0,1016,1016;PU;";
const char kDpf[] = "U=IN\nA10=C,0.01\nF1,1\nF2,2\n";

class PlotDrawingFormatsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        CLayer* top = m_table->GetLayer(0);
        ASSERT_TRUE(top->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(2 * kInch, kInch / 2), 11, 0, 0, 0, false));
        top->Visibility = 1;
        top->GetExtents(true);
    }
    fs::path Out(const std::string& name) const { return fs::path(out.Path()) / name; }
    fs::path Write(const std::string& name, const char* text) const
    {
        std::ofstream(Out(name), std::ios::binary) << text;
        return Out(name);
    }
    // A design of its own with its aperture list, every layer free.
    struct Design {
        Design() : apertures(false), table(&apertures)
        {
            table.Reset(0);
            table.InitAllLayers(false);
        }
        CApertureList apertures;
        CLayerTable table;
    };
    pxtest::TempFolder out{"plotformats"};
};

TEST_F(PlotDrawingFormatsTest, EveryFormatIsRegisteredByItsNameAndKind)
{
    const struct {
        const char* name;
        ReadKind kind;
    } readers[] = {{"DXF", ReadKind::Layers}, {"HPGL", ReadKind::Layers}, {"BARCO DPF", ReadKind::Design}};
    for (const auto& r : readers) {
        const IFormatReader* reader = FileFormats().FindReader(r.name);
        ASSERT_NE(reader, nullptr) << r.name;
        EXPECT_EQ(reader->Name(), r.name);
        EXPECT_EQ(reader->Kind(), r.kind) << r.name;
    }
    // The DPF reader stays the last of the open chain's own readers; only the CAM350 reader, whose
    // files the design reader is sure of first, comes after it.
    std::vector<const IFormatReader*> design;
    for (const auto& reader : FileFormats().Readers())
        if (reader->Kind() == ReadKind::Design)
            design.push_back(reader.get());
    ASSERT_GE(design.size(), 2u);
    EXPECT_EQ(design[design.size() - 2], FileFormats().FindReader("BARCO DPF"));
    EXPECT_EQ(design.back(), FileFormats().FindReader("CAM350"));
    const struct {
        const char* name;
        const char* extension;
    } writers[] = {{"DXF", "dxf"}, {"BARCO DPF", "dpf"}, {"HPGL", nullptr}, {"PostScript", nullptr}, {"Bitmap", "png"}};
    for (const auto& w : writers) {
        const IFormatWriter* writer = FileFormats().FindWriter(w.name);
        ASSERT_NE(writer, nullptr) << w.name;
        EXPECT_EQ(writer->Name(), w.name);
        if (w.extension) {
            EXPECT_EQ(FileFormats().WritersForFile(std::string("a.") + w.extension).front(), writer) << w.name;
        }
    }
}

TEST_F(PlotDrawingFormatsTest, ReadsThroughTheRegistryBringWhatTheFormatsRunsBring)
{
    const fs::path dxf = Write("outline.dxf", kDxf), plot = Write("plot.plt", kHpgl), dpf = Write("a.dpf", kDpf);
    tagDXFIMPORT dxfSettings;
    dxfSettings.PlaceAtOrigin = 0;
    const TFormatOptions<tagDXFIMPORT> dxfOptions(dxfSettings);
    const tagHPGLIN hpglSettings;
    const TFormatOptions<tagHPGLIN> hpglOptions(hpglSettings);
    const struct {
        const char* name;
        fs::path path;
        const CFormatOptions* options;
    } cases[] = {{"DXF", dxf, &dxfOptions}, {"HPGL", plot, &hpglOptions}, {"BARCO DPF", dpf, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Design direct, registered;
        if (std::string(c.name) == "DXF")
            ASSERT_TRUE(ImportDxfFile(direct.table, 2, c.path.string(), dxfSettings));
        else if (std::string(c.name) == "HPGL")
            ASSERT_TRUE(ImportHpgl(c.path.string(), direct.table, *direct.table.GetLayer(2), hpglSettings));
        else
            ASSERT_EQ(ImportDpfFile(direct.table, *direct.table.GetLayer(2), c.path.string(), false, true), 1);
        FileProbe request;
        request.path = c.path.string();
        request.layer = 2;
        request.options = c.options;
        ASSERT_TRUE(FileFormats().Import(c.name, request, registered.table));
        const std::vector<std::string> items = Items(*registered.table.GetLayer(2));
        EXPECT_FALSE(items.empty());
        EXPECT_EQ(items, Items(*direct.table.GetLayer(2)));
    }
}

TEST_F(PlotDrawingFormatsTest, AReadTheRegistryCannotOpenIsRefusedAndLeavesTheLayersFree)
{
    const fs::path fifo = Out("pipe.plt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        fs::path path;
        const char* logged;
    } cases[] = {{"DXF", Out("missing.dxf"), ": no such file or folder."},
                 {"HPGL", fifo, ": not a regular file."},
                 {"BARCO DPF", Out("missing.dpf"), ": no such file or folder."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Design design;
        FileProbe request;
        request.path = c.path.string();
        request.layer = 0;
        EXPECT_FALSE(FileFormats().Import(c.name, request, design.table));
        EXPECT_TRUE(LogHas("Can't open \"" + c.path.string() + "\"" + c.logged));
        EXPECT_TRUE(design.table.GetLayer(0)->IsUnused());
    }
    // A drawing too large for the design fails: the free layer its map named is free again.
    const fs::path oversize = Write("huge.dxf",
                                    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1e9\n21\n0\n"
                                    "0\nENDSEC\n0\nEOF\n");
    Design design;
    tagDXFIMPORT settings;
    settings.LayerMap.Allocate(1);
    settings.LayerMap.names = {"A"};
    settings.LayerMap.Assign(0, 4);
    const TFormatOptions<tagDXFIMPORT> options(settings);
    FileProbe request;
    request.path = oversize.string();
    request.options = &options;
    EXPECT_FALSE(FileFormats().Import("DXF", request, design.table));
    EXPECT_TRUE(design.table.GetLayer(3)->IsUnused());
}

// The batch import reads its plot and drawing files with the program's readers: a failed one is
// logged as before and marks the run's import as failed (the batch run's exit code 4).
TEST_F(PlotDrawingFormatsTest, TheBatchImportReadsThroughTheRegistry)
{
    Write("a.plt", kHpgl);
    Write("a.dpf", kDpf);
    Write("outline.dxf", kDxf);
    Write("broken.dpf", "A10=C,1\nF0,0\n)\n");
    const struct {
        const char* name;
        int kind;
        bool failed;
    } cases[] = {{"a.plt", kImportHpgl, false},
                 {"a.dpf", kImportDpf, false},
                 {"outline.dxf", kImportDxf, false},
                 {"broken.dpf", kImportDpf, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t first = LogEntries().size();
        Design design;
        ImportFileMap map;
        map.folder = out.Path();
        ImportFileRecord r;
        r.name = c.name;
        r.format.kind = c.kind;
        r.format.dxfImport.PlaceAtOrigin = 0;
        r.selected = true;
        r.loadOrder = 0;
        map.Add(r);
        ASSERT_TRUE(RunBatchImport(design.table, map));
        EXPECT_EQ(LoggedSince(first, "Import Failed."), c.failed);
        EXPECT_EQ(LoggedSince(first, "Import Completed Successfully."), !c.failed);
        EXPECT_FALSE(LoggedSince(first, "Import of this file type is not available"));
        EXPECT_EQ(AnyImportFailed(), c.failed);
        EXPECT_EQ(design.table.GetLayer(0)->File, c.name);
        if (!c.failed) {
            EXPECT_FALSE(design.table.GetLayer(0)->IsEmpty(true));
        }
    }
}

TEST_F(PlotDrawingFormatsTest, WritesThroughTheRegistryWriteWhatTheFormatsRunsWrite)
{
    // DXF: the export settings' file is the request's path.
    tagDXF_EXPORT dxf = GetDesignEnv().DxfExport;
    dxf.OutputFile = Out("direct.dxf").string();
    ASSERT_TRUE(ExportDxfFile(*m_table, dxf, false));
    const TFormatOptions<tagDXF_EXPORT> dxfOptions(dxf);
    ASSERT_TRUE(
        FileFormats().Export("DXF", *m_table, WriteRequest{Out("registry.dxf").string(), {}, &dxfOptions, false}));
    EXPECT_EQ(FileText(Out("registry.dxf")), FileText(Out("direct.dxf")));

    // BARCO DPF: one layer into the file at the path; the layers it went through come back.
    ASSERT_EQ(ExportDpfLayer(*m_table, Out("direct.dpf").string(), 0), 1);
    CDpfWriteOptions dpfOptions;
    ASSERT_TRUE(FileFormats().Export("BARCO DPF", *m_table,
                                     WriteRequest{Out("registry.dpf").string(), {0}, &dpfOptions, false}));
    EXPECT_EQ(WithoutClock(Out("registry.dpf")), WithoutClock(Out("direct.dpf")));
    EXPECT_EQ(dpfOptions.done, std::vector<int>{0});

    // The plot files with the design's plot settings.
    for (const bool postScript : {false, true}) {
        SCOPED_TRACE(postScript ? "PostScript" : "HPGL");
        tagPLOT& settings = GetDesignEnv().Plots[postScript ? kPlotPostScript : kPlotHpgl];
        settings.MediaWidth = settings.MediaHeight = 10 * kInch;
        settings.OutFile = Out(postScript ? "direct.ps" : "direct.plt").string();
        ASSERT_TRUE(postScript ? PlotPostScript(*m_table, settings) : HpglPlot(*m_table, settings));
        const fs::path registry = Out(postScript ? "registry.ps" : "registry.plt");
        ASSERT_TRUE(FileFormats().Export(postScript ? "PostScript" : "HPGL", *m_table,
                                         WriteRequest{registry.string(), {}, nullptr, false}));
        EXPECT_EQ(FileText(registry), FileText(settings.OutFile));
    }
}

// The bitmap of the open design through the registry is the export's own, for each image format.
TEST_F(PlotDrawingFormatsTest, BitmapsThroughTheRegistryAreTheExportsOwn)
{
    OffscreenGuiHook hook;
    SetGuiApplicationHook(&hook);
    for (const char* format : {"BMP:Windows Bitmap", "PNG:Portable Network Graphic"}) {
        SCOPED_TRACE(format);
        tagBITMAPSETTINGS settings;
        settings.format = format;
        settings.batch = false;
        settings.useExtentsFrom = 1;
        settings.dpi = 100;
        settings.fileName = Out(std::string("direct.") + (format[0] == 'B' ? "bmp" : "png")).string();
        ASSERT_TRUE(RunBitmapExport(*m_table, settings, TRct<int>(0, 0, 3 * kInch, 2 * kInch)));
        const std::string registry = Out(std::string("registry.") + (format[0] == 'B' ? "bmp" : "png")).string();
        const TFormatOptions<tagBITMAPSETTINGS> options(settings);
        ASSERT_TRUE(FileFormats().Export("Bitmap", *m_table, WriteRequest{registry, {}, &options, false}));
        EXPECT_EQ(FileText(registry), FileText(settings.fileName));
    }
    SetGuiApplicationHook(nullptr);
}

// File > Export > BARCO DPF writes the dialog's files through the registry as the format's run
// writes them, and the layers it wrote are no longer marked for export.
TEST_F(PlotDrawingFormatsTest, ExportBarcoDpfWritesTheDialogsFilesThroughTheRegistry)
{
    CLayer* top = m_table->GetLayer(0);
    top->LyrName = "top";
    ScriptedDpfDialogs dialogs;
    dialogs.folder = Out("registry").string();
    fs::create_directory(dialogs.folder);
    SetWindowDialogs(&dialogs);
    RegisterGerberCommands();
    DispatchCommand(1680);
    SetWindowDialogs(nullptr);
    ASSERT_TRUE(fs::exists(Out("registry/top.dpf")));
    EXPECT_EQ(top->exportMark, 0);

    fs::create_directory(Out("direct"));
    top->exportMark = 1;
    ASSERT_TRUE(ExportDpfFiles(*m_table, {{0, "top.dpf"}}, Out("direct").string()));
    EXPECT_EQ(WithoutClock(Out("registry/top.dpf")), WithoutClock(Out("direct/top.dpf")));
}

// Each shown layer into a file of its own: the layer alone in it, whatever else is shown, and the
// design's layers shown as they were.
TEST_F(PlotDrawingFormatsTest, PlotFilesOfEachLayerLeaveTheDesignAsItWas)
{
    CLayer* second = m_table->GetLayer(2);
    ASSERT_TRUE(second->AddFlash(TPt<int>(3 * kInch, kInch), 10, 0, 0, 0, false));
    second->Visibility = 1;
    second->GetExtents(true);
    for (const bool postScript : {false, true}) {
        SCOPED_TRACE(postScript ? "PostScript" : "HPGL");
        tagPLOT& settings = GetDesignEnv().Plots[postScript ? kPlotPostScript : kPlotHpgl];
        settings.MediaWidth = settings.MediaHeight = 10 * kInch;
        settings.OutFile = Out(postScript ? "ps.ps" : "hp.plt").string();
        CPlotWriteOptions options;
        options.eachLayer = true;
        ASSERT_TRUE(FileFormats().Export(postScript ? "PostScript" : "HPGL", *m_table,
                                         WriteRequest{settings.OutFile, {}, &options, false}));
        EXPECT_EQ(options.files, 2);
        EXPECT_EQ(m_table->GetLayer(0)->Visibility, 1);
        EXPECT_EQ(m_table->GetLayer(1)->Visibility, 0);
        EXPECT_EQ(m_table->GetLayer(2)->Visibility, 1);
        // The third layer's file is the plot of that layer shown alone.
        const std::string each = FileText(Out(postScript ? "ps.003" : "hp.003"));
        m_table->GetLayer(0)->Visibility = 0;
        settings.OutFile = Out(postScript ? "alone.ps" : "alone.plt").string();
        ASSERT_TRUE(postScript ? PlotPostScript(*m_table, settings) : HpglPlot(*m_table, settings));
        m_table->GetLayer(0)->Visibility = 1;
        EXPECT_EQ(each, FileText(settings.OutFile));
    }
}

TEST_F(PlotDrawingFormatsTest, AWriteTheRegistryRefusesWritesNothing)
{
    const struct {
        const char* name;
        WriteRequest request;
        const char* logged;
    } cases[] = {
        {"DXF", WriteRequest{"", {}, nullptr, false}, "Cannot export \"DXF\": no file name given."},
        {"BARCO DPF", WriteRequest{Out("nolayer.dpf").string(), {5000}, nullptr, false},
         "Cannot export \"BARCO DPF\": no layer 5001 in the design."},
        {"HPGL", WriteRequest{Out("nolayer.plt").string(), {-1}, nullptr, false},
         "Cannot export \"HPGL\": no layer 0 in the design."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(FileFormats().Export(c.name, *m_table, c.request));
        EXPECT_TRUE(LogHas(c.logged));
        if (!c.request.path.empty()) {
            EXPECT_FALSE(fs::exists(c.request.path));
        }
    }
    // A plot run without a file name keeps the plot's own refusal.
    GetDesignEnv().Plots[kPlotHpgl].OutFile.clear();
    HeadlessUiPort().Clear();
    const std::size_t first = LogEntries().size();
    EXPECT_FALSE(PlotHpglWithStoredSettings());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "Can't open ");
    EXPECT_FALSE(LoggedSince(first, "Cannot export"));
    // The bitmap export draws the open design through the view, and no other.
    Design other;
    EXPECT_FALSE(
        FileFormats().Export("Bitmap", other.table, WriteRequest{Out("other.bmp").string(), {}, nullptr, false}));
    EXPECT_TRUE(LogHas("Cannot export \"Bitmap\": only the open design is drawn."));
    EXPECT_FALSE(fs::exists(Out("other.bmp")));
}

}  // namespace
