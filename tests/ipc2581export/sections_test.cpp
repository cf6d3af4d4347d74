// The IPC-2581 sections around the steps: logistic header and history, CadHeader with its V-cut
// requirement sets, Layer elements, the layer choice per section flag, and the step's profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "geom/Polygon.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Database units per millimetre; positions and sizes in these tests are multiples or fractions of
// it.
constexpr int kSecMm = 100000;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied before the change, as the pointer from getenv may not survive
    // setenv. A null value clears the variable.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An unset variable is told apart from an empty one: without a saved value the variable is
    // removed, not set to "".
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Holds one design with a minimal set of layers and a fixed clock. Tests turn its layers into the
// kind they need, add items and look for text in the exported file.
class SectionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetClock(&m_clock);
        m_apertures = std::make_unique<CApertureList>(true);
        m_apertures->SetShape(10, ApShapeRound, kSecMm / 10, kSecMm / 10, ApTypeThruHole, -1);
        // Set before the table is made and its layers initialised; the tests use layers 0 to 3 and
        // rely on their being there.
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(m_apertures.get());
        m_design->Reset(0);
        m_design->InitAllLayers(false);
    }
    void TearDown() override
    {
        // The table goes while its aperture list still exists, and the clock is detached before
        // the fixture that owns it is destroyed.
        m_design.reset();
        SetClock(nullptr);
        ResetSession();
        HeadlessUiPort().Clear();
    }
    // The version text picks the revision and the mode picks the sections. The step is named after
    // the file, so exports that are to be compared need the same name.
    std::string Export(const char* version = "Revision B", const char* mode = "USERDEF", const char* name = "b.xml")
    {
        const std::string path = m_folder / name;
        COffspringExporter x(CIpc2581Options::Make(true, version, mode, 1, nullptr, ""));
        x.RunForDesign(path, m_design.get());
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Changes an existing layer and does not add one. The number must lie within the table, as the
    // pointer is used unchecked.
    CLayer* Layer(int n, int type, const char* name)
    {
        CLayer* l = m_design->GetLayer(n);
        l->SetType(type, false);
        l->SetLyrName(name);
        return l;
    }
    // Draws a 10 mm line at the given height and marks it as a V-cut carrying the text.
    void AddVCut(CLayer* layer, const char* text, int y)
    {
        CDbDraw draw(TPt<int>(0, y), TPt<int>(10 * kSecMm, y), 10);
        ASSERT_TRUE(layer->AddItem(&draw, 0, false, false));  // the layer keeps a copy
        // Flag and property must go on the layer's copy, because the local draw is gone after this
        // method. The last item is that copy only as long as nothing is added in between.
        CDbItem* kept = layer->GetLastItem();
        ASSERT_NE(kept, nullptr);
        kept->SetFlag(IF_VSCORE);
        // The cut's values travel as text in this property; ParseVCutText is what reads that
        // format.
        kept->EnsurePropertyList()->SetText(StringId("^VCUT"), text);
    }
    static int CountLogLines() { return static_cast<int>(LogEntryCount()); }
    static std::string LastLogLine()
    {
        const auto entries = LogEntries();
        // An empty log gives an empty string, so a test looking for a message fails on its check.
        return entries.empty() ? std::string() : entries.back().text;
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    // 4 May 2026, 03:02:01, which the history record must show as 2026-05-04T03:02:01.
    CFixedClock m_clock{CFixedClock::MakeTime(2026, 5, 4, 3, 2, 1)};
    // Declared before the design that points to it, so it is destroyed later.
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_design;
    pxtest::TempFolder m_folder{"ipc2581sections"};
};

}  // namespace

TEST_F(SectionsTest, LogisticHeaderNamesTheUserAndEnterprise)
{
    {
        // Each block ends the life of its variables, so the second case starts from the restored
        // environment.
        ScopedEnv user("USERNAME", "jdoe");
        ScopedEnv domain("USERDOMAIN", nullptr);
        const std::string t = Export();
        EXPECT_TRUE(Has(t, "<Role id=\"OWNER\" roleFunction=\"DESIGNER\" />")) << t;
        EXPECT_TRUE(Has(t, "<Enterprise id=\"jdoe_Enterprise\" code=\"NONE\" />")) << t;
        EXPECT_TRUE(Has(t, "<Person name=\"jdoe\" enterpriseRef=\"jdoe_Enterprise\" roleRef=\"OWNER\" />")) << t;
    }
    {
        // The reverse case: without a user the person gets a fallback name, and the domain itself
        // serves as the enterprise, with its ampersand escaped wherever it is written.
        ScopedEnv user("USERNAME", nullptr);
        ScopedEnv domain("USERDOMAIN", "R&D");
        // This version writes the role with a name attribute, where Revision B above has id and
        // roleFunction.
        const std::string t = Export("Amendment 1");
        EXPECT_TRUE(Has(t, "<Role name=\"OWNER\" />")) << t;
        EXPECT_TRUE(Has(t, "<Enterprise id=\"R&amp;D\" code=\"NONE\" />")) << t;
        EXPECT_TRUE(Has(t, "<Person name=\"Pradelix_User\" enterpriseRef=\"R&amp;D\"")) << t;
    }
}

TEST_F(SectionsTest, HistoryRecordAtAFixedClockAndTwoExportsAreByteIdentical)
{
    ScopedEnv user("USERNAME", "jdoe");
    const std::string first = Export("Revision B1", "USERDEF", "one.xml");
    EXPECT_TRUE(Has(first, "<HistoryRecord number=\"1\" origination=\"2026-05-04T03:02:01\" software=\"Pradelix "))
        << first;
    EXPECT_TRUE(Has(first, "lastChange=\"2026-05-04T03:02:01\">")) << first;
    EXPECT_TRUE(Has(first, "<Certification certificationStatus=\"BETA\" />"));
    // The same path is written again; the first text was read into memory before that. Another
    // file name would change the step's name and with it the bytes.
    EXPECT_EQ(Export("Revision B1", "USERDEF", "one.xml"), first);
}

TEST(Ipc2581VCut, PropertyTextsReadBounded)
{
    // The expected values after the text: angle in thousandths of a degree, its two tolerances,
    // then web and offset in database units.
    struct Case {
        const char* text;
        int angle;
        double plus, minus;
        int web, offset;
    };
    // Reading stops at the first field that is malformed or too large; it and the later ones keep
    // their defaults 30000, 1, 1, 20320 and 0. So "90000 nan 3" keeps its angle but not the 3.
    // Angle and tolerances are decimal, the web (fourth field) and the offset (seventh)
    // hexadecimal, and ffffffff reads as -1.
    const Case cases[] = {
        {"45000 2.00 2.00", 45000, 2.0, 2.0, 20320, 0},
        {"30000 1.00 1.50 9ec4 13d8 13d8 0 13d8 13d8", 30000, 1.0, 1.5, 0x9ec4, 0},
        {"", 30000, 1.0, 1.0, 20320, 0},
        {"x 2 2", 30000, 1.0, 1.0, 20320, 0},
        {"90000 nan 3", 90000, 1.0, 1.0, 20320, 0},
        {"1 2 3 zz", 1, 2.0, 3.0, 20320, 0},
        {"99999999999999999999 1 1", 30000, 1.0, 1.0, 20320, 0},
        {"1 1 1 1 1 1 ffffffff", 1, 1.0, 1.0, 1, -1},
    };
    for (const Case& c : cases) {
        const CVCutValues v = ParseVCutText(c.text);
        EXPECT_EQ(v.angle, c.angle) << c.text;
        EXPECT_EQ(v.anglePlus, c.plus) << c.text;
        EXPECT_EQ(v.angleMinus, c.minus) << c.text;
        EXPECT_EQ(v.web, c.web) << c.text;
        EXPECT_EQ(v.offset, c.offset) << c.text;
    }
    // Only the first 256 bytes are read: a long run of blanks hides what follows.
    EXPECT_EQ(ParseVCutText(std::string(256, ' ') + "45000").angle, 30000);
    // 250 blanks and five digits make 255 bytes, so the number still fits whole.
    EXPECT_EQ(ParseVCutText(std::string(250, ' ') + "45000").angle, 45000);
}

TEST_F(SectionsTest, TwoVCutDrawsOfOneTextShareOneSpec)
{
    // The three draws lie at different heights; only the text may decide which of them share a
    // requirement set.
    CLayer* vscore = Layer(1, LT_VSCORE, "VSCORE");
    AddVCut(vscore, "45000 2.00 2.00", 0);
    AddVCut(vscore, "45000 2.00 2.00", kSecMm);
    AddVCut(vscore, "30000 1.00 1.00", 2 * kSecMm);
    const std::string t = Export();
    EXPECT_EQ(Count(t, "<Spec name=\"VCut_1\">"), 1) << t;
    EXPECT_EQ(Count(t, "<Spec name=\"VCut_2\">"), 1) << t;
    EXPECT_FALSE(Has(t, "VCut_3"));
    // The 45000 and 2.00 of the text: thousandths of a degree become degrees, and the tolerance is
    // marked as a percentage.
    EXPECT_TRUE(Has(t, "<Property value=\"45\" unit=\"DEGREES\" tolPlus=\"2\" tolMinus=\"2\" tolPercent=\"true\" />"))
        << t;
    // The text ends after three fields, so the web is the default of 20320 units, which is 0.2032
    // mm.
    EXPECT_TRUE(Has(t, "<Property value=\"0.2032\" unit=\"MM\" tolPlus=\"0.0508\" tolMinus=\"0.0508\" />")) << t;
    EXPECT_TRUE(Has(t, "<Layer name=\"VSCORE\" layerFunction=\"V_CUT\""));

    // Revision A writes no requirement sets; the V-Score layer is documentation.
    const std::string a = Export("Revision A");
    EXPECT_FALSE(Has(a, "VCut_1"));
    EXPECT_TRUE(Has(a, "<Layer name=\"VSCORE\" layerFunction=\"DOCUMENT\"")) << a;
}

TEST_F(SectionsTest, TheSameVCutTextInANestedStepGetsItsNamespace)
{
    CLayer* vscore = Layer(1, LT_VSCORE, "VSCORE");
    AddVCut(vscore, "45000 2.00 2.00", 0);
    // The context is built by hand and only the ECAD section is written, because the test looks at
    // the list of V-cuts the writer collects and not at the file.
    CXmlWriter w;
    CIpc2581Context cx(w, CIpc2581Options::Make(true, "Revision B", "USERDEF", 1, nullptr, ""));
    // The outer step has an empty namespace and the nested one NS0. Both use the same design, so
    // the text of the cut is certain to be equal.
    cx.steps.push_back({"", "panel", m_design.get(), nullptr});
    cx.steps.push_back({"NS0", "board", m_design.get(), nullptr});
    const std::string path = m_folder / "vcut.xml";
    w.Open(path, false);
    WriteEcad(cx);
    // The writer is closed before the checks, and a failed write ends the test here.
    ASSERT_TRUE(w.Close());
    ASSERT_EQ(cx.vcuts.size(), 2u);
    EXPECT_EQ(cx.vcuts[0].name, "VCut_1");
    // The numbering runs on across the steps: the second set is number 2 although its text was
    // seen before, and it carries the prefix of its step.
    EXPECT_EQ(cx.vcuts[1].name, "NS0:VCut_2");
}

TEST_F(SectionsTest, LayersFollowTheirSectionFlags)
{
    struct Case {
        int type, side, function;
        int section;  // -1: never exported
    };
    // The type alone does not settle the section: LT_PLANE_NEG is inner or outer copper by its
    // side, and for LT_UNDEFINED the function decides, with 99 falling under the miscellaneous
    // layers.
    const Case cases[] = {
        {LT_PLANE_NEG, 3, 0, SECTION_INNER_COPPER_LAYERS},
        {LT_PLANE_NEG, 1, 0, SECTION_OUTER_COPPER_LAYERS},
        {LT_UNDEFINED, 0, 23, SECTION_OTHER_MISCELLANEOUS_LAYERS},
        {LT_UNDEFINED, 0, 6, SECTION_DIELECTRIC_LAYERS},
        {LT_UNDEFINED, 2, 39, SECTION_OUTER_COPPER_LAYERS},
        {LT_UNDEFINED, 0, 99, SECTION_OTHER_MISCELLANEOUS_LAYERS},
        {LT_NC, 0, 0, SECTION_DRILLING_AND_ROUTING_LAYERS},
        {LT_EXTERNAL_NET, 0, 0, -1},
    };
    CLayer* l = m_design->GetLayer(2);
    // The layer holds an item in all cases, so an expected "not exported" cannot come from the
    // layer being empty.
    CDbFlash flash(TPt<int>(0, 0), 10);
    l->AddItem(&flash, 0, false, false);
    for (const Case& c : cases) {
        l->SetType(c.type, false);
        // Side and function are written on each pass, so no value of the case before is left over.
        l->Side = c.side;
        l->Function = c.function;
        for (int s = 0; s < kIpc2581SectionCount; ++s) {
            // Exactly one section is switched on at a time. The layer must be exported for its own
            // section and for no other; with -1 no index matches, so it must be refused
            // throughout.
            uint8_t flags[kIpc2581SectionCount] = {};
            flags[s] = 1;
            CXmlWriter w;
            const CIpc2581Context cx(w, CIpc2581Options::Make(true, "Revision B1", "USERDEF", 1, flags, ""));
            EXPECT_EQ(IsLayerExported(cx, l), s == c.section)
                << c.type << " " << c.side << " " << c.function << " " << s;
        }
    }
}

TEST_F(SectionsTest, ABoardProfileRectangleIsTheProfile)
{
    CLayer* border = Layer(3, LT_BORDER, "BoardProfile");
    CPolygon rect;
    // An outline of 80 by 50 mm whose last corner repeats the first.
    for (const auto& p : {TPt<int>(0, 0), TPt<int>(0, 50 * kSecMm), TPt<int>(80 * kSecMm, 50 * kSecMm),
                          TPt<int>(80 * kSecMm, 0), TPt<int>(0, 0)})
        rect.AddCrn(p);
    rect.SetFlagBits(POLY_CLOSED, true);
    CDbPoly poly(rect);
    border->AddItem(&poly, 0, false, false);
    // Taken before the export, to show later that a usable outline causes no message.
    const int logBefore = CountLogLines();
    const std::string t = Export();
    const std::size_t profile = t.find("<Profile>");
    ASSERT_NE(profile, std::string::npos) << t;
    // Cut down to the profile, so polygons elsewhere in the file do not count.
    const std::string body = t.substr(profile, t.find("</Profile>") - profile);
    EXPECT_EQ(Count(body, "<Polygon>"), 1) << body;
    EXPECT_FALSE(Has(body, "<Cutout>"));
    // The corner opposite the origin, which shows that the drawn outline was used with its real
    // size.
    EXPECT_TRUE(Has(body, "<PolyStepSegment x=\"80\" y=\"50\" />")) << body;
    EXPECT_EQ(CountLogLines(), logBefore) << LastLogLine();
}

// Every revision, with V-cut requirement sets, a profile and a text that needs escaping, is well-formed XML
// (checked when xmllint is installed).
TEST_F(SectionsTest, EveryRevisionIsWellFormed)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    // The name holds characters with a meaning in XML; written unescaped, they would break the
    // Layer element.
    CLayer* vscore = Layer(1, LT_VSCORE, "V<SCORE>&\"1\"");
    AddVCut(vscore, "45000 2.00 2.00", 0);
    CLayer* border = Layer(3, LT_BORDER, "BoardProfile");
    CPolygon rect;
    for (const auto& p : {TPt<int>(0, 0), TPt<int>(0, kSecMm), TPt<int>(kSecMm, kSecMm), TPt<int>(kSecMm, 0)})
        rect.AddCrn(p);
    rect.SetFlagBits(POLY_CLOSED, true);
    CDbPoly poly(rect);
    border->AddItem(&poly, 0, false, false);
    // A line break and an ampersand in the user name, which goes into attributes of the logistic
    // header.
    ScopedEnv user("USERNAME", "j\r\ndoe & co");
    for (const char* version : {"Revision A", "Revision B", "Revision B1", "Amendment 1"}) {
        for (const char* mode : {"USERDEF", "FABRICATION", "STACKUP"}) {
            // First and last letter of the version keep the files apart: "Revision B1" in STACKUP
            // mode gives wf-R1STACKUP.xml and "Amendment 1" gives wf-A1STACKUP.xml.
            const std::string name =
                std::string("wf-") + version[0] + version[std::strlen(version) - 1] + mode + ".xml";
            const std::string text = Export(version, mode, name.c_str());
            EXPECT_EQ(text.find("j\r\ndoe"), std::string::npos);  // no line break inside a name
            const std::string command = "xmllint --noout '" + (m_folder / name) + "' 2>&1";
            // On failure the start of the file is printed with version and mode, as the loops
            // reuse one check for twelve files.
            EXPECT_EQ(std::system(command.c_str()), 0) << version << " " << mode << "\n" << text.substr(0, 3000);
        }
    }
}

TEST_F(SectionsTest, WithoutAProfileLayerTheExtentsAreWrittenAndLogged)
{
    // A single pad on the first layer and no border layer, so the extents are all the writer has
    // to go by.
    CDbFlash flash(TPt<int>(kSecMm, 2 * kSecMm), 10);
    m_design->GetLayer(0)->AddItem(&flash, 0, false, false);
    const std::string t = Export();
    const std::size_t profile = t.find("<Profile>");
    ASSERT_NE(profile, std::string::npos) << t;
    const std::string body = t.substr(profile, t.find("</Profile>") - profile);
    // A closed rectangle takes five points: one PolyBegin and four segments, the last leading back
    // to the start.
    EXPECT_EQ(Count(body, "<PolyBegin") + Count(body, "<PolyStepSegment"), 5) << body;
    // The image is called "b" after the default file name b.xml, and the message must be the last
    // one logged.
    EXPECT_TRUE(Has(LastLogLine(),
                    "Invalid border layer for image \"b\". The exported profile will be the extents of the image."))
        << LastLogLine();
}
