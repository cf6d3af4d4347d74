// GETFIRSTITEM and GETNEXTITEM: which layers a walk covers, where it starts, what each item
// reports, and that the walk ends with its run and with its layer.
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "macro/MacroShell.h"
#include "model/Browse.h"
#include "model/DbItem.h"

#include <algorithm>
#include "support/Units.h"

namespace {

constexpr const char* kVars = "$l, $s, $net, $dc, $t, $x, $y, $x2, $y2, $d, $dir, $f";

class ItemWalkTest : public MacroTest {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        UseDesign();
    }
    static CLayer* Layer(int n) { return GetLayerTable()->GetLayer(n); }
    static void Flash(int n, double x, double y, int dcode = 10)
    {
        ASSERT_TRUE(Layer(n)->AddFlash(TPt<int>(Db(x), Db(y)), dcode, 0, 0, 0, false));
    }
    static int Db(double inches) { return static_cast<int>(inches * 2540000 + (inches < 0 ? -0.5 : 0.5)); }

    // Walks from the given start and returns "layer:seq" of each item reported.
    std::vector<std::string> Visits(int layer, int seq, const std::string& extra = "")
    {
        Run(Wrap("STRSETGLOBAL $seen, \"\"\nSETGLOBAL $status0 = -1\nSETGLOBAL $last = -7\n"
                 "SET $l = " + std::to_string(layer) + "\nSET $s = " + std::to_string(seq) +
                 "\nGETFIRSTITEM " + kVars + extra + "\nSET $status0 = $$STATUS\nSET $go = $$STATUS\n"
                 "REPEAT $go\n  STRWRITE $piece, \"%d:%d \", $l, $s\n  STRCAT $seen, $piece\n  GETNEXTITEM\n"
                 "  SET $go = $$STATUS\nEND\nSET $last = $s\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        std::vector<std::string> out;
        std::string seen = Text("seen");
        size_t p = 0;
        while (p < seen.size()) {
            const size_t sp = seen.find(' ', p);
            out.push_back(seen.substr(p, sp - p));
            p = sp + 1;
        }
        return out;
    }
};

}  // namespace

TEST_F(ItemWalkTest, TheStartLayerPicksOneLayerOrEveryLaterNonEmptyOne)
{
    Flash(0, 0, 0);
    Flash(0, 1, 0);
    Flash(2, 0, 1);
    Flash(4, 1, 1);
    // 0 names no layer: layer 1, then every later layer that holds items.
    EXPECT_EQ(Visits(0, 0), (std::vector<std::string>{"1:0", "1:1", "3:0", "5:0"}));
    EXPECT_EQ(Number("status0"), 1);
    // The walk's end sets the sequence variable to -1.
    EXPECT_EQ(Number("last"), -1);
    // 3: only layer 3.
    EXPECT_EQ(Visits(3, 0), (std::vector<std::string>{"3:0"}));
    // An empty start layer alone has nothing to report.
    EXPECT_EQ(Visits(2, 0), std::vector<std::string>{});
    EXPECT_EQ(Number("status0"), 0);
}

TEST_F(ItemWalkTest, TheSequenceVariableStartsTheWalkAtThatSlot)
{
    for (int i = 0; i < 8; ++i)
        Flash(0, i, 0);
    EXPECT_EQ(Visits(1, 5), (std::vector<std::string>{"1:5", "1:6", "1:7"}));
    // A slot the layer does not have starts at the beginning.
    EXPECT_EQ(Visits(1, 50).size(), 8u);
}

TEST_F(ItemWalkTest, AnEmptyDesignReportsNothing)
{
    EXPECT_EQ(Visits(0, 0), std::vector<std::string>{});
    EXPECT_EQ(Number("status0"), 0);
    EXPECT_EQ(Number("last"), -1);
    // GETNEXTITEM with no walk running leaves the variables alone.
    Run(Wrap("SETGLOBAL $st = -1\nSETGLOBAL $s = 42\nGETNEXTITEM\nSET $st = $$STATUS\n"));
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("s"), 42);
}

TEST_F(ItemWalkTest, EachItemReportsItsValuesFromTheOrigin)
{
    GetDesignEnv().DesignOffset[0] = Db(1);
    GetDesignEnv().DesignOffset[1] = Db(-0.5);
    Flash(0, 0.25, 0.5, 12);
    ASSERT_TRUE(Layer(0)->AddDraw(TPt<int>(0, 0), TPt<int>(Db(1), 0), 11, 0, 7, 0, false));
    // A quarter arc of radius 0.5 about (1, 1), counter-clockwise from (1.5, 1) to (1, 1.5).
    ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(Db(1.5), Db(1)), TPt<int>(Db(1), Db(1)), TPt<int>(Db(1), Db(1.5)), false,
                                 10, 0, 0, 0, false));
    Run(Wrap("STRSETGLOBAL $r, \"\"\nSET $l = 1\nSET $s = 0\nSET $d = -5\nSET $dir = -5\nGETFIRSTITEM " +
             std::string(kVars) +
             "\nREPEAT $$STATUS\n  STRWRITE $p, \"[%.0f %.0f %.0f %.0f %.0f %.2f %.2f %.2f %.2f %.2f %.0f] \", $l, $s, $net, $dc, $t, $x, "
             "$y, $x2, $y2, $d, $dir\n  STRCAT $r, $p\n  IF $t == 3\n    STRWRITE $p, \"c(%.2f %.2f) \", "
             "$$GIARCCENTERX, $$GIARCCENTERY\n    STRCAT $r, $p\n  END\n  GETNEXTITEM\nEND\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The flash: x2 = x, y2 = y, the diameter and direction left as they were; the draw: diameter 0;
    // the arc: diameter 1, its direction and centre. Coordinates carry the origin offset, the
    // diameter does not.
    EXPECT_EQ(Text("r"), "[1 0 0 12 1 1.25 0.00 1.25 0.00 -5.00 -5] "
                         "[1 1 7 11 2 1.00 -0.50 2.00 -0.50 0.00 -5] "
                         "[1 2 0 10 3 2.50 0.50 2.00 1.00 1.00 0] c(2.00 0.50) ");
}

TEST_F(ItemWalkTest, OldTypeCodesReportArcsAsDrawsAndKeepTheirArcValues)
{
    ASSERT_TRUE(Layer(0)->AddArc(TPt<int>(Db(1.5), Db(1)), TPt<int>(Db(1), Db(1)), TPt<int>(Db(1), Db(1.5)), true,
                                 10, 0, 0, 0, false));
    Run(Wrap("SETGLOBAL $t1 = -1\nSETGLOBAL $d1 = -1\nSETGLOBAL $cx = -1\nSET $$V11MODE = 0\nSET $l = 1\nSET $s = 0\n"
             "GETFIRSTITEM " + std::string(kVars) + "\nSET $t1 = $t\nSET $d1 = $d\nSET $cx = $$GIARCCENTERX\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("t1"), 2);
    EXPECT_DOUBLE_EQ(Number("d1"), 1);
    EXPECT_DOUBLE_EQ(Number("cx"), 1);
}

namespace {

// An item of any type code at one location, so every code can be walked.
class CCodedItem : public CDbItem {
public:
    CCodedItem(int type, const TPt<int>& at) : m_type(type), m_at(at) {}
    CCodedItem(const CCodedItem&) = default;
    CCodedItem(CCodedItem&&) noexcept = default;
    PX_ITEM_STORAGE(CCodedItem)
    CDbItem* Clone() const override { return new CCodedItem(*this); }
    double GetArea() const override { return 0; }
    int GetType() const override { return m_type; }
    TPt<int> GetLocation() const override { return m_at; }
    TRct<int> GetExtents() const override { return TRct<int>(m_at.x, m_at.y, m_at.x, m_at.y); }

private:
    int m_type;
    TPt<int> m_at;
};

}  // namespace

// Line codes (2, 3, 7) write both points and a diameter; codes 8 to 12 write no coordinates;
// every other code writes its location twice. With the old codes, 1 and 6 report as 1, 8 to 12
// keep their code, the rest report as 2 and take the line's points.
TEST_F(ItemWalkTest, TheReportedTypeCodeSelectsWhichCoordinatesAreWritten)
{
    for (int code = 1; code <= 16; ++code) {
        CCodedItem item(code, TPt<int>(Db(code), Db(0.5)));
        ASSERT_TRUE(Layer(0)->AddItem(&item, 0, false, false)) << code;
    }
    const auto walk = [&](const std::string& prefix, const std::string& result) {
        Run(Wrap("STRSETGLOBAL $" + result + ", \"\"\n" + prefix +
                 "SET $l = 1\nSET $s = 0\n"
                 "SET $x = -9\nSET $y = -9\nSET $x2 = -9\nSET $y2 = -9\nSET $d = -9\n"
                 "GETFIRSTITEM " +
                 std::string(kVars) +
                 "\nREPEAT $$STATUS\n  STRWRITE $p, \"[%.0f %.2f %.2f %.2f %.2f %.2f]\", $t, $x, $y, $x2, $y2, $d\n"
                 "  STRCAT $" +
                 result +
                 ", $p\n  SET $x = -9\n  SET $y = -9\n  SET $x2 = -9\n  SET $y2 = -9\n  SET $d = -9\n"
                 "  GETNEXTITEM\nEND\n"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        return Text(result);
    };
    enum Written { kLine, kNone, kPoint };
    const struct {
        int code;
        Written written;
        int oldCode;
        Written oldWritten;
    } cases[] = {
        {1, kPoint, 1, kPoint}, {2, kLine, 2, kLine},   {3, kLine, 2, kLine},   {4, kPoint, 2, kLine},
        {5, kPoint, 2, kLine},  {6, kPoint, 1, kPoint}, {7, kLine, 2, kLine},   {8, kNone, 8, kNone},
        {9, kNone, 9, kNone},   {10, kNone, 10, kNone}, {11, kNone, 11, kNone}, {12, kNone, 12, kNone},
        {13, kPoint, 2, kLine}, {14, kPoint, 2, kLine}, {15, kPoint, 2, kLine}, {16, kPoint, 2, kLine},
    };
    const auto report = [](int code, int reported, Written w) {
        const std::string x = std::to_string(code) + ".00";
        switch (w) {
        case kLine:
            return "[" + std::to_string(reported) + " " + x + " 0.50 " + x + " 0.50 0.00]";
        case kNone:
            return "[" + std::to_string(reported) + " -9.00 -9.00 -9.00 -9.00 -9.00]";
        case kPoint:
            break;
        }
        return "[" + std::to_string(reported) + " " + x + " 0.50 " + x + " 0.50 -9.00]";
    };
    std::string now, old;
    for (const auto& c : cases) {
        now += report(c.code, c.code, c.written);
        old += report(c.code, c.oldCode, c.oldWritten);
    }
    EXPECT_EQ(walk("", "now"), now);
    EXPECT_EQ(walk("SET $$V11MODE = 0\n", "old"), old);
}

TEST_F(ItemWalkTest, TheWalkEndsWithItsRun)
{
    Flash(0, 0, 0);
    Flash(0, 1, 0);
    Run(Wrap("SET $l = 1\nSET $s = 0\nGETFIRSTITEM " + std::string(kVars) + "\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The next run's variables are others: its GETNEXTITEM finds no walk.
    Run(Wrap("SETGLOBAL $st = -1\nSETGLOBAL $s = 42\nGETNEXTITEM\nSET $st = $$STATUS\n"));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("s"), 42);
}

TEST_F(ItemWalkTest, AMalformedVariableListIsTheSyntaxError)
{
    for (const char* args : {"$a, $b", "$a, $b, $c, $d, $e, $f, $g, $h, $i, $j, $k, l",
                             "$a, $b, $c, $d, $e, $f, $g, $h, $i, $j, $k, $l, 1, 2", "$, $b, $c, $d, $e, $f, $g, $h, "
                                                                                     "$i, $j, $k, $l"}) {
        SCOPED_TRACE(args);
        Run(Wrap(std::string("GETFIRSTITEM ") + args + "\n"));
        EXPECT_EQ(LastMacroError(), kMacroSyntax);
    }
}

TEST_F(ItemWalkTest, FilterModeWalksTheLayersAndItemsTheSelectFilterAdmits)
{
    Flash(0, 0, 0);
    Flash(2, 0, 0);
    ASSERT_TRUE(Layer(2)->AddDraw(TPt<int>(0, 0), TPt<int>(Db(1), 0), 11, 0, 0, 0, false));
    Flash(2, 1, 0, 12);
    Flash(3, 0, 0);
    CSelectFilter& f = CurrentSelectFilter();
    std::fill(f.layers.begin(), f.layers.end(), 0);
    f.layers[2] = 1;
    f.layers[3] = 1;
    std::fill(f.kinds.begin(), f.kinds.end(), 0);
    f.kinds[ITEM_FLASH] = 1;
    f.dcodes[12] = 0;
    EXPECT_EQ(Visits(0, 0, ", $$TRUE"), (std::vector<std::string>{"3:0", "4:0"}));
    // Nothing marked: no walk.
    std::fill(f.layers.begin(), f.layers.end(), 0);
    EXPECT_EQ(Visits(0, 0, ", $$TRUE"), std::vector<std::string>{});
    EXPECT_EQ(Number("status0"), 0);
}

namespace {

// NEW makes another design the current one, as File New does.
class CSwapShell : public IMacroShell {
public:
    std::string DesignPath() override { return {}; }
    bool SaveDesign() override { return false; }
    void CloseApplication() override {}
    void RefreshAfterRun() override {}
    bool NewDesign(bool) override
    {
        other.Reset(0);
        other.InitAllLayers(false);
        // Items where the old layer had them, which a walk must not take for the old ones.
        for (int i = 0; i < 3; ++i)
            other.GetLayer(0)->AddFlash(TPt<int>(i, i), 10, 0, 0, 0, false);
        previous = GetLayerTable();
        SetCurrentLayerTable(&other);
        return true;
    }
    CApertureList apertures{false};
    CLayerTable other{&apertures};
    CLayerTable* previous = nullptr;
};

}  // namespace

TEST_F(ItemWalkTest, ADesignReplacedUnderTheWalkEndsIt)
{
    Flash(0, 0, 0);
    Flash(0, 1, 0);
    CSwapShell shell;
    SetMacroShell(&shell);
    Run(Wrap("SETGLOBAL $st = -1\nSETGLOBAL $s2 = 9\nSET $l = 1\nSET $s = 0\nGETFIRSTITEM " + std::string(kVars) +
             "\nNEW $$NO\nGETNEXTITEM\nSET $st = $$STATUS\nSET $s2 = $s\n"));
    SetMacroShell(nullptr);
    SetCurrentLayerTable(shell.previous);
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    // The walk's layer is no longer the design's: it ends instead of reading the old layer.
    EXPECT_EQ(Number("st"), 0);
    EXPECT_EQ(Number("s2"), -1);
}
