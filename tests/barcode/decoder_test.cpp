// Symbols flashed on a layer and drawn by the bitmap export decode, with the decoders of
// zbar-tools (Code 39, Code 128) and dmtx-utils (Data Matrix), to the data they were made of.
// Skipped when the decoder is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BarcodeFixture.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "apertures/barcode/Barcode.h"
#include "io/export/ui/BitmapExport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "support/qt/QtTestApp.h"
#include "view/ViewHost.h"
#include "view/ViewWindow.h"
#include "view/ui/QImageDrawPort.h"

// Closes the loop from data to picture and back: a symbol is generated into the aperture list,
// flashed on a layer, exported to a PNG, and read by an external decoder whose output is compared
// with the expected text. The fixture installs the layer table, colours and view that the export
// draws with, and takes its global pointers away again afterwards. Decoders run as child processes
// without a shell, with their output sent to a file beside the image. This declaration gives the
// child the parent's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr double kDecoderDpi = 400;

bool DecoderOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // Falls back to the usual folders when PATH is unset, since a null pointer cannot initialise
    // the stream.
    std::stringstream rest(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(rest, folder, ':');) {
        // The overload with an error code does not throw on a folder that is missing or cannot be
        // read; the search just moves on.
        std::error_code ec;
        if (!folder.empty() && fs::is_regular_file(fs::path(folder) / name, ec))
            return true;
    }
    return false;
}

// Runs a decoder with its standard output into a file; what it printed, or "" when it failed.
std::string DecoderOutput(const std::vector<std::string>& argv, const std::string& outFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncates the file, so output of an earlier run cannot be taken for the new result.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which stay alive until the child has been
    // started; the cast satisfies the spawn signature.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = -1;
    // Searches PATH for the name and returns the error number directly, with 0 for success.
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return {};
    int status = 0;
    // Waiting comes before reading, because the file is complete only once the child has ended. A
    // signal or a non-zero exit status gives an empty text, which then fails the comparison in the
    // test.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(outFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tools end their output with a line break that is not part of the data.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Factory handed to the view host, which calls it for a drawing surface of the given size.
std::unique_ptr<CDrawPort> MakeDecoderImage(int w, int h) { return std::make_unique<CQImageDrawPort>(w, h, 0); }

class DecoderTest : public bctest::BarcodeTest {
protected:
    void SetUp() override
    {
        // The Qt application has to exist before any drawing surface or image is made.
        pxtest::EnsureQtApplication();
        BarcodeTest::SetUp();
        SetDesignLayers(&LayerTableDesignLayers());
        // The table is built on the same aperture list that Generate writes to, so a D-code
        // returned there can be flashed and drawn here.
        m_table = std::make_unique<CLayerTable>(&list);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Dark ink on a white page, as a label is printed.
        CColorTable& colours = ProgramColors();
        // Entry 0 is the white page and entry 1 the black ink; the background and the layer refer
        // to them by index.
        colours.entries[0].defined = true;
        colours.entries[0].rgb = 0xFFFFFF;
        colours.entries[1].defined = true;
        colours.entries[1].rgb = 0;
        GetDesignEnv().BkColor = 0;
        GetDesignEnv().DesignLoaded = 1;
        // The symbol is flashed at the origin, where a marker would be drawn across its bars.
        GetEnvironment().OriginMarkerShown = false;
        SetViewHost(&m_host);
        SetCurrentView(m_host.AddWindow(64, 64), false);
    }
    void TearDown() override
    {
        // The global pointers are cleared before the table they refer to is destroyed, so nothing
        // is left pointing at it.
        SetViewHost(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
    }

    // The D-code flashed at the origin of a fresh layer and drawn to a PNG of its own.
    std::string Render(int d, const std::string& name)
    {
        CLayer* layer = m_table->GetLayer(0);
        // One layer serves every call, so the previous symbol has to go first.
        layer->Clear(false);
        layer->Visibility = 1;
        layer->FlashColor = layer->DrawColor = 1;
        // EXPECT and not ASSERT, because the fatal form can be used only in functions returning
        // void.
        EXPECT_TRUE(layer->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
        const int w = list.GetWidth(d), h = list.GetHeight(d);
        // Adds 0.1 in of white on each side of the aperture, so the decoder finds a clear margin.
        const TRct<int> window(-w / 2 - 254000, -h / 2 - 254000, w / 2 + 254000, h / 2 + 254000);
        // There are 2540000 units to the inch. A symbol 1 in wide has a window of 1.2 in, or 480
        // pixels at 400 dpi, and a 25400 unit bar covers 4 pixels.
        const int px = static_cast<int>((window.x2 - window.x1) / 2540000.0 * kDecoderDpi);
        const int py = static_cast<int>((window.y2 - window.y1) / 2540000.0 * kDecoderDpi);
        const QImage image = RenderDesignWindow(*m_table, window, px, py, 0);
        const std::string path = (fs::path(m_folder.Path()) / (name + ".png")).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    std::string Zbar(const std::string& png)
    {
        // --raw leaves out the symbology prefix, so the output is just the data.
        return DecoderOutput({"zbarimg", "--quiet", "--raw", png}, png + ".txt");
    }
    // -N1 stops the search after the first symbol found.
    std::string Dmtx(const std::string& png) { return DecoderOutput({"dmtxread", "-N1", png}, png + ".txt"); }

    std::unique_ptr<CLayerTable> m_table;
    CHeadlessViewHost m_host{MakeDecoderImage};
};

}  // namespace

TEST_F(DecoderTest, Code39AndCode128ReadBackWithZbar)
{
    if (!DecoderOnPath("zbarimg"))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case {
        int type;
        std::string data, decoded;
    };
    // The decoded column differs from the data where escapes are used: "\x61~\x7f" must come back
    // as the characters they stand for.
    const Case cases[] = {
        {barcode::kCode39, "ABC123", "ABC123"},
        {barcode::kCode39, "PX-2.5 $/+%", "PX-2.5 $/+%"},
        {barcode::kCode128, "Abc123", "Abc123"},
        {barcode::kCode128, "1234567890", "1234567890"},
        {barcode::kCode128, "AB12345CD", "AB12345CD"},
        {barcode::kCode128, "lot 12345678 x", "lot 12345678 x"},
        {barcode::kCode128, "ab\\tcd", "ab\tcd"},
        {barcode::kCode128, "\\x61~\\x7f", "a~\x7f"},
    };
    int n = 0;
    for (const Case& c : cases) {
        barcode::CBarCode39 c39;
        barcode::CBarCode128 c128;
        // The two branches have different types, so one is cast to the base to give the
        // conditional a common one. After that the loop treats both symbologies alike.
        barcode::CBarCode& code = c.type == barcode::kCode39 ? static_cast<barcode::CBarCode&>(c39) : c128;
        code.bySize = false;
        code.barSize = 25400;
        code.annotation = 1;
        const int d = code.Generate(list, c.data);
        ASSERT_GE(d, 0) << c.data;
        // The counter gives each case its own image and output file.
        EXPECT_EQ(Zbar(Render(d, "linear" + std::to_string(n++))), c.decoded) << c.data;
    }
}

TEST_F(DecoderTest, DataMatrixOfSeveralSizesReadsBackWithDmtxread)
{
    if (!DecoderOnPath("dmtxread"))
        GTEST_SKIP() << "dmtxread (dmtx-utils) is not installed";
    const std::string cases[] = {
        "123456",  // digit pairs, 10 x 10
        "Pradelix",  // 14 x 14
        "Lot 2027-01-03 panel 7 of 12",  // 22 x 22
        std::string(60, '7') + "and text",  // 32 x 32: four regions
        std::string(170, 'Q'),  // 48 x 48
    };
    int n = 0;
    for (const std::string& data : cases) {
        // A new object for each string, so no size or error carries over from the last one.
        barcode::CBarCodeDM code;
        code.bySize = false;
        code.barSize = 38100;
        const int d = code.Generate(list, data);
        ASSERT_GE(d, 0) << data;
        EXPECT_EQ(Dmtx(Render(d, "matrix" + std::to_string(n++))), data) << data;
    }
    // Size mode: a cell of an odd number of units, the cells meeting without gaps.
    barcode::CBarCodeDM code;
    // The 18 characters make 14 codewords and need 18 x 18, so the cell is (2540000 - 76200) / 18
    // = 136877.
    code.width = code.height = 2540000;
    const int d = code.Generate(list, "PX-150 Lot 2027-01");
    ASSERT_GE(d, 0);
    // Guards the premise of the case: half an odd cell is no whole unit, which is where rounding
    // could open gaps between neighbours.
    EXPECT_EQ(code.barSize % 2, 1);
    EXPECT_EQ(Dmtx(Render(d, "matrix-size")), "PX-150 Lot 2027-01");
}
