// The batch import of Gerber files: files that a read names to follow it (chained) read into the
// layers waiting for them, and layers that a read inserts moving the waiting layers of the files
// after it without mixing them up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "appsvc/LogList.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/import/batch/BatchImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "DesignTableFixture.h"
#include "model/DbItem.h"

namespace {

bool GerberBatchLogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text.find(text) != std::string::npos)
            return true;
    return false;
}

int GerberLayerItems(const CLayer& layer)
{
    int n = 0;
    if (layer.HasStorage())
        for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
            if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
                ++n;
    return n;
}

// A FIRE9000 file: its header defines D10 and may name the file that follows it.
std::string Fire9000File(const char* next, int x)
{
    std::string text = "G04%PAR.*\n";
    if (next)
        text += std::string("G04%NEXT=\"") + next + "\";EOP.*\n";
    else
        text += "G04%EOP.*\n";
    text += "G04%APR,100.*\nG04%A10:CIR,5,X0,Y0:EOA.*\nD10*\nX" + std::to_string(x) + "Y0D03*\nM02*\n";
    return text;
}

class BatchImportGerberTest : public DesignTableFixture {
protected:
    BatchImportGerberTest() : DesignTableFixture("batch-import-gerber") {}

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_folder.Path() + "/" + name, std::ios::binary) << text;
    }

    // The files in load order, each with the dialect given.
    ImportFileMap Map(const std::vector<std::pair<std::string, int>>& files, bool composites = false)
    {
        ImportFileMap map;
        map.folder = m_folder.Path();
        int order = 0;
        for (const auto& [name, dialect] : files) {
            ImportFileRecord r;
            r.name = name;
            r.format = EnvFormats().Input(kFormatKindGerber);
            r.format.kind = kImportGerber;
            r.format.dialect = dialect;
            r.format.integerDigits = 2;
            r.format.decimalDigits = 4;
            r.format.zeroSuppression = kZeroLeading;
            r.format.mode = kModeAbsolute;
            r.format.metric = 0;
            r.format.createComposites = composites ? 1 : 0;
            r.selected = true;
            r.loadOrder = order++;
            map.Add(r);
        }
        return map;
    }
};

TEST_F(BatchImportGerberTest, ChainedFilesAreReadIntoTheLayersWaitingForThem)
{
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    Write("a.gbr", Fire9000File("b.gbr", 10000));
    Write("b.gbr", Fire9000File("c.gbr", 20000));
    Write("c.gbr", Fire9000File(nullptr, 30000));
    Write("d.gbr", "%FSLAX24Y24*%%MOIN*%%ADD11C,0.010*%D11*X40000Y0D03*M02*\n");
    ImportFileMap map = Map({{"a.gbr", kDialectFire9000}, {"d.gbr", kDialectRS274X}});
    ResetLogList();
    ASSERT_TRUE(RunBatchImport(t, map));
    EXPECT_TRUE(GerberBatchLogHas("Importing chained Gerber file: b.gbr"));
    EXPECT_TRUE(GerberBatchLogHas("Importing chained Gerber file: c.gbr"));
    EXPECT_TRUE(GerberBatchLogHas("Import Completed Successfully."));
    struct Expected {
        const char* file;
        int type;
        int x;  // of the one flash
    } expected[] = {
        {"a.gbr", LT_COMPOSITE, 2540000},
        {"b.gbr", LT_COMPOSITE, 5080000},
        {"c.gbr", LT_COMPOSITE, 7620000},
        // The file after the chain, moved on by the layers that the chain took.
        {"d.gbr", LT_UNDEFINED, 10160000},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].file);
        const CLayer& l = *t.GetLayer(i);
        EXPECT_EQ(l.File, expected[i].file);
        EXPECT_EQ(l.Type, expected[i].type);
        if (expected[i].type == LT_COMPOSITE) {
            EXPECT_EQ(l.Key, 0);
        }
        EXPECT_EQ(l.importFlags & kLayerChained, 0u);
        ASSERT_EQ(GerberLayerItems(l), 1);
        EXPECT_EQ(const_cast<CLayer&>(l).GetItem(0)->GetLocation().x, expected[i].x);
    }
    EXPECT_TRUE(t.GetLayer(4)->IsEmpty(true));
}

TEST_F(BatchImportGerberTest, ChainsThatComeBackOrNameAMissingFile)
{
    struct Case {
        const char* what;
        const char* aNext;
        const char* bNext;
        bool completes;
        int layersRead;  // layers holding items after the run
    } cases[] = {
        // b names a again: the chain ends with b, the layer made for the second a goes.
        {"a chain that comes back", "b.gbr", "a.gbr", true, 2},
        // A file that cannot be opened fails the import: nothing of it stays.
        {"a missing chained file", "gone.gbr", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLayerTable& t = NewTable();
        SetCurrentLayerTable(&t);
        Write("a.gbr", Fire9000File(c.aNext, 10000));
        Write("b.gbr", Fire9000File(c.bNext, 20000));
        ImportFileMap map = Map({{"a.gbr", kDialectFire9000}});
        ResetLogList();
        ASSERT_TRUE(RunBatchImport(t, map));
        EXPECT_EQ(GerberBatchLogHas("Import Completed Successfully."), c.completes);
        EXPECT_EQ(GerberBatchLogHas("Import Failed."), !c.completes);
        int read = 0;
        for (int i = 0; i < t.GetCount(); ++i) {
            const CLayer& l = *t.GetLayer(i);
            read += l.IsEmpty(true) ? 0 : 1;
            EXPECT_EQ(l.importFlags & kLayerChained, 0u) << i;
            if (l.IsEmpty(true)) {
                EXPECT_TRUE(l.File.empty()) << i;
                EXPECT_NE(l.Type, LT_COMPOSITE) << i;
            }
        }
        EXPECT_EQ(read, c.layersRead);
    }
}

TEST_F(BatchImportGerberTest, PolarityLevelsOfOneFileLeaveTheNextFilesLayerToIt)
{
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    const char* head = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*";
    Write("one.gbr", std::string(head) + "X10000Y0D03*%LPC*%X10000Y0D03*%LPD*%X10000Y0D03*M02*\n");
    Write("two.gbr", std::string(head) + "X20000Y0D03*X30000Y0D03*M02*\n");
    ImportFileMap map = Map({{"one.gbr", kDialectRS274X}, {"two.gbr", kDialectRS274X}}, true);
    ResetLogList();
    ASSERT_TRUE(RunBatchImport(t, map));
    EXPECT_TRUE(GerberBatchLogHas("Import Completed Successfully."));
    // one.gbr's three levels, then two.gbr on the layer after them.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.GetLayer(i)->File, "one.gbr") << i;
        EXPECT_EQ(GerberLayerItems(*t.GetLayer(i)), 1) << i;
    }
    const CLayer& two = *t.GetLayer(3);
    EXPECT_EQ(two.File, "two.gbr");
    EXPECT_EQ(two.LyrName, "two");
    EXPECT_EQ(GerberLayerItems(two), 2);
}

TEST_F(BatchImportGerberTest, AFileOfNoItemsWithoutItsEndCodeIsLeftOutAndTheWalkGoesOn)
{
    // An aperture macro library (Altium's .APR_LIB) reads as Gerber: macros, no item, no M02.
    Write("job-macro.lib", "%FSLAX24Y24*%%MOIN*%\n%AMRECT1*\n21,1,0.1,0.1,0,0,0*%\n");
    Write("job.gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X10000Y0D03*M02*\n");
    // A file cut after its first items still fails the import.
    Write("cut.gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.010*%D10*X10000Y0D03*X20000Y0D03*\n");
    struct Case {
        const char* first;
        bool completes;
        int layersRead;
    } cases[] = {
        {"job-macro.lib", true, 1},
        {"cut.gbr", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        CLayerTable& table = NewTable();
        SetCurrentLayerTable(&table);
        ImportFileMap map = Map({{c.first, kDialectRS274X}, {"job.gbr", kDialectRS274X}});
        ResetLogList();
        ASSERT_TRUE(RunBatchImport(table, map));
        EXPECT_EQ(GerberBatchLogHas("Import Completed Successfully."), c.completes);
        EXPECT_EQ(GerberBatchLogHas(std::string("No items were read from ") + c.first + "."), c.completes);
        int read = 0;
        for (int i = 0; i < table.GetCount(); ++i) {
            read += table.GetLayer(i)->IsEmpty(true) ? 0 : 1;
            if (table.GetLayer(i)->IsEmpty(true)) {
                EXPECT_TRUE(table.GetLayer(i)->File.empty()) << i;
            }
        }
        EXPECT_EQ(read, c.layersRead);
    }
}

TEST_F(BatchImportGerberTest, EachFileIsWarnedOfItsOwnDrawsWithAShapeThatCannotDraw)
{
    CLayerTable& t = NewTable();
    SetCurrentLayerTable(&t);
    // An oblong is not valid for draws.
    const std::string file = "%FSLAX24Y24*%%MOIN*%%ADD12O,0.080X0.040*%D12*X0Y0D02*X10000Y0D01*M02*\n";
    Write("one.gbr", file);
    Write("two.gbr", file);
    ImportFileMap map = Map({{"one.gbr", kDialectRS274X}, {"two.gbr", kDialectRS274X}});
    ResetLogList();
    ASSERT_TRUE(RunBatchImport(t, map));
    int warnings = 0;
    for (const auto& e : LogEntries())
        warnings += e.text.find("not valid for draws") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 2);
}

}  // namespace
