// Panel image designs: a moved file is found in the remembered or the named folder, a cancelled
// search tells the user, and a found file loads apart from the current design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DesignTableFixture.h"
#include "appsvc/LogList.h"
#include "io/native/DesignFile.h"
#include "io/native/ImageDesigns.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "platform/UiPort.h"

namespace {

class ImageDesignsTest : public DesignTableFixture {
protected:
    ImageDesignsTest() : DesignTableFixture("image-designs") { HeadlessUiPort().Clear(); }
    std::string Design(const std::string& folder, const char* name)
    {
        CLayerTable& source = NewTable();
        source.GetLayer(0)->Type = LT_TOP;
        source.GetLayer(0)->LyrName = "ImageTop";
        std::filesystem::create_directories(m_folder.Path() + "/" + folder);
        const std::string path = m_folder.Path() + "/" + folder + "/" + name;
        std::ofstream(path, std::ios::binary) << DesignFileText(NewContext(source));
        return path;
    }
    static int Boxes(const std::string& text)
    {
        int n = 0;
        for (const auto& m : HeadlessUiPort().Messages())
            n += m.request.text == text ? 1 : 0;
        return n;
    }
    CNativeImageDesigns m_designs;
};

TEST_F(ImageDesignsTest, AFileWhereStoredLoadsApart)
{
    const std::string path = Design("here", "board.prdx");
    EXPECT_EQ(m_designs.Locate(path), path);
    auto design = m_designs.Load(path);
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->Table().GetLayer(0)->LyrName, "ImageTop");
    EXPECT_FALSE(design->FromImport());
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(ImageDesignsTest, AMovedFileIsFoundInTheNamedFolderWhichServesTheNextBlocks)
{
    const std::string moved = Design("moved", "board.prdx");
    const std::string other = Design("moved", "other.prdx");
    FileDialogReply chosen;
    chosen.ok = true;
    chosen.acceptedFolder = m_folder.Path() + "/moved";
    HeadlessUiPort().PushFileDialogReply(chosen);
    EXPECT_EQ(m_designs.Locate("C:\\gone\\board.prdx"), moved);
    EXPECT_EQ(Boxes("Can't locate image file: board.prdx\n\nPlease identify containing folder."), 1);
    // The folder chosen once: no further question.
    HeadlessUiPort().Clear();
    EXPECT_EQ(m_designs.Locate("/gone/other.prdx"), other);
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
}

TEST_F(ImageDesignsTest, ACancelledOrWrongFolderFindsNothing)
{
    RestartLog();
    HeadlessUiPort().PushFileDialogReply(FileDialogReply{});
    EXPECT_EQ(m_designs.Locate("/gone/board.prdx"), "");
    const std::string cancelled = "Can't open board.prdx!\nImage will be deleted.";
    EXPECT_EQ(Boxes(cancelled), 1);
    // The log keeps the line without its first line break.
    bool logged = false;
    for (const auto& e : LogEntries())
        logged = logged || (e.text == "Can't open board.prdx!Image will be deleted." && e.type == LOG_ERROR);
    EXPECT_TRUE(logged);

    Design("empty", "unrelated.prdx");
    FileDialogReply wrong;
    wrong.ok = true;
    wrong.acceptedFolder = m_folder.Path() + "/empty";
    HeadlessUiPort().PushFileDialogReply(wrong);
    EXPECT_EQ(m_designs.Locate("/gone/board.prdx"), "");
    EXPECT_EQ(RememberedImageFolder(), m_folder.Path() + "/empty");
}

TEST_F(ImageDesignsTest, AFileThatIsNoDesignDoesNotLoad)
{
    const std::string path = m_folder.Path() + "/junk.prdx";
    std::ofstream(path, std::ios::binary) << "no design here\n";
    EXPECT_EQ(m_designs.Load(path), nullptr);
    EXPECT_EQ(m_designs.Load(m_folder.Path() + "/absent.prdx"), nullptr);
}

}  // namespace
