// Layer features files: records, symbols, surfaces, texts and the drill-layer tool rule.
#include "OdbTestSupport.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbSymbols.h"

using namespace odbtest;
using namespace quenby;

namespace {

// Feeds short features texts, held in memory, to COdbFeatureParser and checks the feature objects,
// d-codes and messages that come out. FeatureRead does a whole read in its constructor: it joins
// manager, domain, layer file and parser, loads the text under a path inside the given job folder
// and keeps the parser's result in ok. The tests then look at the finished features through At and
// at the domain's messages through Log. Layer file and parser share one manager, whose errorCount
// separates counted errors from mere notices.
struct FeatureRead {
    COdbManager manager;
    pxdb::CPcbDomain domain{StringId("pcb")};
    // Takes the address of manager, and parser takes the address of this file. Members are built
    // in the order declared and destroyed in reverse, so a reordering would hand out pointers to
    // objects that do not exist yet.
    CLayerFeaturesFile file{&manager};
    COdbFeatureParser parser{&manager, &file};
    bool ok;
    FeatureRead(const std::string& folder, const std::string& text, int type = 3, CDrillTools* tools = nullptr)
        : manager(folder, true, true)
    {
        // The domain collects the messages that Log returns, so it is attached before any text is
        // parsed.
        manager.SetDomain(&domain);
        file.SetLayerName(StringId("top"));
        file.SetLayerType(type);
        // Type 10 is the drill layer case. Its tool table is in place before ReadFeatures runs, an
        // empty one unless the test passes its own; for other types the tools argument is ignored.
        if (type == 10)
            file.SetDrillTools(tools ? tools : new CDrillTools);
        parser.LoadBuffer((folder + "/steps/pcb/layers/top/features").c_str(), text);
        ok = parser.ReadFeatures();
    }
    std::vector<std::string> Log() { return LogOf(&domain); }
    // The cast is unchecked: T must be the class of feature i or a base of it, such as CFeature
    // where just dcode or GetKind is read. The index counts features, not lines of the text.
    template <class T>
    T* At(int i)
    {
        return static_cast<T*>(file.GetFeature(i));
    }
};


class FeaturesTest : public OdbTest {
protected:
    Job job;
};

// Seven features come out in text order: two pads, two lines, an arc, a text and a surface. The
// comment, units, symbol, attribute and ';' lines take no index.
TEST_F(FeaturesTest, RecordsOfEveryKind)
{
    FeatureRead r(job.Path(),
                  "# comment\nUNITS=INCH\nF 5\n$0 r10\n$1 rect20x10\n@0 .pad_usage\n@1 .drill\n&0 text\n"
                  ";skipped\n"
                  "P 1 2 0 P 7 6;0=3,1=2\n"
                  "P 0 0 -1 1 1.5 N 0 9 45.5\n"
                  "L 0 0 1 1 0 P 12\n"
                  "L 0 0 1 1 0 N\n"
                  "A 0 0 1 0 0.5 0 0 P 0 Y\n"
                  "T 1 1 standard P 0 0.1 0.2 0.5 'a b'\n"
                  "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nSE\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.manager.errorCount, 0) << ::testing::PrintToString(r.Log());
    ASSERT_EQ(r.file.GetFeatureCount(), 7);
    auto* pad = r.At<CPadFeature>(0);
    EXPECT_EQ(pad->GetKind(), FK_PAD);
    EXPECT_EQ(pad->loc, TPt<int>(2540000, 5080000));
    // Orientation 6 is 180 degrees mirrored. Angles are held in thousandths of a degree.
    EXPECT_EQ(pad->rotation, 180000u);
    EXPECT_EQ(pad->mirror, 1u);
    EXPECT_EQ(pad->dcode, 7u);
    EXPECT_TRUE(pad->IsPositive());
    // The list after the semicolon, 0=3,1=2, is resolved through the @ lines: number 0 is
    // .pad_usage and gets 3, number 1 is .drill and gets 2.
    EXPECT_EQ(pad->padUsage, 3);
    EXPECT_EQ(pad->drill, 2);
    EXPECT_EQ(pad->index, 0);
    auto* resized = r.At<CPadFeature>(1);
    // A symbol number of -1 announces a resized pad, with the real number (1) and the factor (1.5)
    // next. The pad still refers to the aperture of the unscaled name.
    EXPECT_EQ(resized->symbol, r.manager.FindAperture(StringId("rect20x10")));
    EXPECT_FALSE(resized->IsPositive());
    // Orientation 9 is mirrored with a free angle, taken from the extra field after it: 45.5
    // becomes 45500.
    EXPECT_EQ(resized->rotation, 45500u);
    EXPECT_EQ(resized->mirror, 1u);
    EXPECT_EQ(r.At<CLineFeature>(2)->dcode, 12u);
    // The d-code may be left out after the polarity and then reads as 0.
    EXPECT_EQ(r.At<CLineFeature>(3)->dcode, 0u);
    auto* arc = r.At<CArcFeature>(4);
    EXPECT_EQ(arc->GetKind(), FK_ARC);
    EXPECT_EQ(arc->center, TPt<int>(1270000, 0));
    EXPECT_EQ(arc->cw, 1);
    auto* text = r.At<CTextFeature>(5);
    EXPECT_EQ(text->width, 254000);
    EXPECT_EQ(text->height, 508000);
    // The sizes 0.1 and 0.2 are lengths in inches, but the 0.5 after them is a factor: it yields
    // 15240, which is 0.006 inch.
    EXPECT_EQ(text->strokeWidth, 15240);
    EXPECT_STREQ(StringPtr(text->text), "a b");
    EXPECT_EQ(text->symbol, nullptr);
    auto* s = r.At<CSurfaceFeature>(6);
    ASSERT_EQ(s->polygons.GetCount(), 1);
    // The OB start and two OS points give three corners; the edge back to the start adds no
    // fourth.
    EXPECT_EQ((*s->polygons.GetFirst())->CornerCount(), 3);
    EXPECT_STREQ(StringPtr((*s->polygons.GetFirst())->GetName()), "poly_1");
}

// Symbol 0 is defined ahead of the line under test, so a complaint about a symbol comes from that
// line itself. A bad line must leave no half-built feature behind. The last case overflows in
// scaling: 900 inches would be 2286000000 units, above the 32-bit limit of 2147483647.
TEST_F(FeaturesTest, BadRecordsAreReportedAndSkipped)
{
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"P 0 0 0 P 0 10", "Orient expected to be between 0 and 9."},
        {"P 0 0 5 P 0 0", "Symbol serial number not defined."},
        {"P 0 0 0 P x 0", "Illegal d-code encountered."},
        {"P 0 0 0 P 0", "Expected pad orientation is missing."},
        {"P 0 0 0 P 0 8", "Expected pad angle not found."},
        {"P x 0 0 P 0 0", "Failed to read pad location."},
        {"P 0 0 -1 0", "Expected symbol resize factor not found."},
        {"L 0 0", "Failed to read end point."},
        {"L 0 0 1 1", "Expected symbol serial number not found."},
        {"L 0 0 1 1 0", "Expected polarity code is missing."},
        {"A 0 0 1 1 0 0 0 P 0", "Expected cw/ccw flag is missing."},
        {"T 0 0", "Expected font name is missing."},
        {"T 0 0 f P 8", "Expected text angle not found."},
        {"T 0 0 f P 0 x", "Illegal text xsize encountered."},
        {"T 0 0 f P 0 1 1 1", "Expected text string is missing."},
        {"B 0 0", "Unrecognized data."},
        {"$x r1", "Invalid symbol number."},
        {"$99999999 r1", "Invalid symbol number."},
        {"$0 r1\n$0 r2", "Cardinal number of symbol already defined."},
        {"@x .drill", "Invalid attribute number."},
        {"&x y", "Invalid attribute text number."},
        {"U", "Expected units value is missing."},
        {"$1", "Missing symbol name."},
        {"$1 ../x", "Symbol name is not usable as a file name."},
        {"P 900 0 0 P 0 0", "Unable to scale. Value out of range."},
    };
    for (const Case& c : cases) {
        FeatureRead r(job.Path(), std::string("$0 r1\n") + c.line + "\n");
        EXPECT_EQ(r.file.GetFeatureCount(), 0) << c.line;
        EXPECT_TRUE(Contains(r.Log(), c.message)) << c.line << ": " << ::testing::PrintToString(r.Log());
    }
}

// Layer type 3, the default of FeatureRead, keeps d-codes up to 9990. Here 9991 and -1 become 0,
// and the pad itself is kept in both cases.
TEST_F(FeaturesTest, DCodesOnSignalLayers)
{
    FeatureRead r(job.Path(), "$0 r1\nP 0 0 0 P 9991 0\nP 0 0 0 P 9990 0\nP 0 0 0 P -1 0\n");
    ASSERT_EQ(r.file.GetFeatureCount(), 3);
    EXPECT_EQ(r.At<CFeature>(0)->dcode, 0u);
    EXPECT_EQ(r.At<CFeature>(1)->dcode, 9990u);
    EXPECT_EQ(r.At<CFeature>(2)->dcode, 0u);
}

// Pins how the two directives differ for the same lower-case word: after UNITS=mm a 1 is still
// scaled as an inch (2540000), after U mm it is a millimetre (100000).
TEST_F(FeaturesTest, UnitsWords)
{
    FeatureRead a(job.Path(), "UNITS=mm\n$0 r1\nP 1 0 0 P 0 0\n");
    EXPECT_EQ(a.At<CPadFeature>(0)->loc.x, 2540000);
    FeatureRead b(job.Path(), "U mm\n$0 r1\nP 1 0 0 P 0 0\n");
    EXPECT_EQ(b.At<CPadFeature>(0)->loc.x, 100000);
}

// Equal ends mean a full circle, so it matters whether they were equal in the text or just met by
// rounding. 0.0000001 inch is 0.254 units and rounds to 0: that tiny arc becomes a line, as a full
// circle would be far too large. The second record has identical ends in the text and stays an
// arc.
TEST_F(FeaturesTest, ArcEndsThatMeetAfterScaling)
{
    FeatureRead r(job.Path(), "$0 r1\nA 0 0 0.0000001 0 0.5 0 0 P 0 Y\nA 0 0 0 0 0.5 0 0 P 0 N\n");
    ASSERT_EQ(r.file.GetFeatureCount(), 2);
    EXPECT_EQ(r.At<CFeature>(0)->GetKind(), FK_LINE);
    EXPECT_EQ(r.At<CFeature>(1)->GetKind(), FK_ARC);
}

TEST_F(FeaturesTest, SurfacePolygonArcs)
{
    FeatureRead r(job.Path(),
                  "S P 0\nOB 0 0\nOC 1 0 0.5 0 Y\nOC 1.0000001 0 0.5 0 Y\nOC 1 0 0.5 0 N\nOE\n"
                  "OB 0 0 H\nOC 0 0 1 0 Y\nOE\nSE\n");
    ASSERT_EQ(r.file.GetFeatureCount(), 1);
    auto* s = r.At<CSurfaceFeature>(0);
    ASSERT_EQ(s->polygons.GetCount(), 2);
    pxdb::CPolygon* p = *s->polygons.GetFirst();
    // start, arc (centre, end), a straight corner (the end rounds to the start), a zero sweep.
    ASSERT_EQ(p->CornerCount(), 5);
    // An arc takes two corners: its centre at index 1, which carries the arc and direction flags,
    // and its end at index 2.
    EXPECT_TRUE(p->GetCrn(1)->IsArc());
    EXPECT_TRUE(p->GetCrn(1)->IsCW());
    // 1.0000001 inch is 2540000.254 units and rounds to the arc's own start at 2540000, so a plain
    // corner is stored instead of a circle.
    EXPECT_FALSE(p->GetCrn(3)->IsArc());
    EXPECT_TRUE(p->IsClosed());
    EXPECT_FALSE(p->IsCutout());
    // The arrow binds before the increment, so this steps the list position to the second polygon
    // and then reads it.
    pxdb::CPolygon* full = *++s->polygons.GetFirst();
    EXPECT_TRUE(full->IsCutout());
    ASSERT_EQ(full->CornerCount(), 3);  // a full circle
    EXPECT_TRUE(full->GetCrn(1)->IsArc());
    EXPECT_TRUE(Contains(r.Log(), "Expected 'H' or 'I' surface poly type is missing. Defaulting to 'I'."));
    // The missing polygon type is logged but not counted, so it does not bring the file nearer to
    // the error limit.
    EXPECT_EQ(r.manager.errorCount, 0);
}

// The second polygon is still open when the text ends and is dropped; the first, closed by OE,
// survives even though no SE ends the surface.
TEST_F(FeaturesTest, SurfaceEndedByTheFileIsKept)
{
    FeatureRead r(job.Path(), "S P 0\nOB 0 0 I\nOS 1 0\nOS 1 1\nOE\nOB 0 0 I\nOS 1 0\n");
    ASSERT_EQ(r.file.GetFeatureCount(), 1);
    EXPECT_EQ(r.At<CSurfaceFeature>(0)->polygons.GetCount(), 1);
    EXPECT_TRUE(Contains(r.Log(), "End-Of-File reached before End-Of-Poly (OE) code."));
}

// The order callback is needed when holes have to be matched to more than one island. One island
// with two holes gives 0 calls; two islands with holes give a single call for the whole surface,
// however the polygons are interleaved.
TEST_F(FeaturesTest, PolygonOrderCallback)
{
    // Static, so the lambda can count without a capture, and the counter stays valid for calls
    // made after this test returns.
    static int calls;
    calls = 0;
    SetPolyOrderCallback([](TList<pxdb::CPolygon*>& l, bool f) {
        ++calls;
        return TestPolyOrder(l, f);
    });
    const std::string isl = "OB 0 0 I\nOS 1 0\nOS 1 1\nOE\n", hole = "OB 0.2 0.2 H\nOS 0.3 0.2\nOS 0.3 0.3\nOE\n";
    struct Case {
        std::string body;
        int calls;
    } cases[] = {{isl + hole + hole, 0}, {isl + isl + hole, 1}, {isl + hole + isl + hole, 1}};
    for (const Case& c : cases) {
        calls = 0;
        FeatureRead r(job.Path(), "S P 0\n" + c.body + "SE\n");
        EXPECT_EQ(calls, c.calls) << c.body;
    }
}

// The folder's last part, in upper case, is the job name. Nothing has to exist on disk under that
// name, as the text comes from memory.
TEST_F(FeaturesTest, TextSubstitutions)
{
    FeatureRead r("/jobs/board1", "T 0 0 f P 0 1 1 1 '$$JOB $$STEP $$LAYER $$DATE-DDMMYY'\n");
    ASSERT_EQ(r.file.GetFeatureCount(), 1);
    const std::string t = StringPtr(r.At<CTextFeature>(0)->text);
    EXPECT_EQ(t.rfind("BOARD1 pcb top ", 0), 0u) << t;
    // The long tag has to be replaced as a whole; matching a shorter $$DATE first would leave this
    // tail in the text.
    EXPECT_EQ(t.find("-DDMMYY"), std::string::npos) << t;
    // The date changes from day to day, so its length is compared instead: 15 characters up to the
    // date plus 10 for the date.
    EXPECT_EQ(t.size(), std::string("BOARD1 pcb top 01/02/2026").size()) << t;
}

// A job unpacked from an archive at its top is named after the archive, not the unpack folder.
TEST_F(FeaturesTest, TextSubstitutionsOfAnUnpackedJob)
{
    const std::string unpack = MakeOdbTempFolder();
    ASSERT_FALSE(unpack.empty());
    // Ties the folder to its archive before the read; the name then loses its directory and .zip
    // and is put in upper case.
    NoteOdbArchive(unpack, "/data/buddy_odb_rev1.zip");
    {
        FeatureRead r(unpack, "T 0 0 f P 0 1 1 1 '$$JOB'\n");
        ASSERT_EQ(r.file.GetFeatureCount(), 1);
        EXPECT_STREQ(StringPtr(r.At<CTextFeature>(0)->text), "BUDDY_ODB_REV1");
    }
    // The inner block has ended by now, so the reader is destroyed before its folder is removed.
    EXPECT_TRUE(DeleteDirectory(unpack.c_str(), true));
}

// Drill layers turn d-codes into the layer's tool numbers.
TEST_F(FeaturesTest, DrillLayerToolRule)
{
    auto* tools = new CDrillTools;
    auto* t = new pxdb::CDrillTool;
    pxdb::VARIABLE v = pxdb::VARIABLE::Int(1);
    // The table starts with tool number 1 alone, so d-codes 5, 6 and 7 below find no tool of their
    // own.
    t->Do(pxdb::DoAction::Set, pxdb::PropId::ToolNumber, v);
    tools->AddTool(t);
    FeatureRead r(job.Path(), "$0 r10\n$1 r20\nP 0 0 0 P 1 0\nP 0 0 1 P 5 0\nP 0 0 1 P 6 0\nP 0 0 0 P 7 0\n", 10,
                  tools);
    ASSERT_EQ(r.file.GetFeatureCount(), 4);
    EXPECT_EQ(r.At<CFeature>(0)->dcode, 1u);
    // A d-code without its tool: a tool of the symbol's size, made once.
    const int made = (int)r.At<CFeature>(1)->dcode;
    EXPECT_EQ(r.At<CFeature>(2)->dcode, (unsigned)made);
    // Symbol r20 is 20 mil wide: 0.020 * 2540000 = 50800.
    EXPECT_EQ(r.file.GetDrillTools()->GetTool(made)->GetDrillSize(), 50800);
    // This pad uses r10, so the tool made for r20 does not fit it.
    EXPECT_NE(r.At<CFeature>(3)->dcode, (unsigned)made);
}

TEST_F(FeaturesTest, MassiveErrorsStopTheFile)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "B\n";
    FeatureRead r(job.Path(), text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.Log().back(), "Massive errors. Translation aborted.");
    // Reading ends with the count at 101, long before the 150 bad lines are used up.
    EXPECT_EQ(r.manager.errorCount, 101);
}

}  // namespace
