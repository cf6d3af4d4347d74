// Every reader stops at 100 counted errors; the reading's progress reaches the front end.
#include "OdbTestSupport.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbFont.h"
#include "libs/odb/OdbMatrix.h"
#include "libs/odb/OdbTools.h"

using namespace odbtest;
using namespace quenby;

namespace {

// Checks two behaviours that the readers share: giving up after too many errors, and reporting
// progress. The first test drives the matrix, tools and font parsers directly with junk from
// memory and judges them by one common lambda. The second writes a tiny job to disk and runs
// ParseODBFile over it with a callback that records what arrives.
class LimitsTest : public OdbTest {};

std::string Repeat(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

TEST_F(LimitsTest, MassiveErrorsEndEveryReader)
{
    const std::string bad = Repeat("STEP x\nTOOLS x\nBOGUS\n", 150);
    // Manager and domain come in by reference, so the log and the count are seen as they stand
    // after the read, even where the read is itself an argument of the call. The bound of 110
    // leaves some room above 100, as readers may differ in when they notice the limit.
    auto check = [&](COdbManager& m, pxdb::CPcbDomain& d, bool ok, const char* what) {
        EXPECT_FALSE(ok) << what;
        EXPECT_EQ(LogOf(&d).back(), "Massive errors. Translation aborted.") << what;
        EXPECT_LE(m.errorCount, 110) << what;
    };
    {
        COdbManager m("/job", true, true);
        pxdb::CPcbDomain d(StringId("pcb"));
        m.SetDomain(&d);
        COdbMatrixParser p(&m, true);
        p.LoadBuffer("matrix", bad);
        bool comp = false;
        // Has to run before GetSteps is asked, since the reading creates the step records.
        const bool ok = p.ReadMatrix(comp);
        // The matrix reader's step records take over the messages: the last domain has the line.
        pxdb::CPcbDomain* last = p.GetSteps().empty() ? &d : p.GetSteps().back()->domain;
        check(m, *last, ok, "matrix");
    }
    {
        COdbManager m("/job", true, true);
        pxdb::CPcbDomain d(StringId("pcb"));
        m.SetDomain(&d);
        CLayerFeaturesFile file(&m);
        file.SetLayerName(StringId("drill"));
        COdbToolsParser p(&m, &file);
        p.LoadBuffer("tools", bad);
        check(m, d, p.ReadTools(), "tools");
    }
    {
        COdbManager m("/job", true, true);
        pxdb::CPcbDomain d(StringId("pcb"));
        m.SetDomain(&d);
        COdbFont font(StringId("standard"));
        COdbFontParser p(&m);
        p.LoadBuffer("font", bad);
        check(m, d, p.ReadFont(font), "font");
    }
}

TEST_F(LimitsTest, ProgressReachesTheFrontEnd)
{
    Job job;
    job.Write("matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\nLAYER {\nROW=1\nNAME=top\nCONTEXT=BOARD\nTYPE=SIGNAL\n}\n");
    job.Write("steps/pcb/layers/top/features", "$0 r1\nP 0 0 0 P 0 0\n");
    std::vector<std::string> texts;
    int steps = 0;
    // Captures local variables by reference, so the callback must not outlive this test.
    SetOdbProgressCallback([&](const OdbProgress& p) {
        if (p.kind == OdbProgress::Text)
            texts.push_back(p.text);
        else if (p.kind == OdbProgress::Step)
            ++steps;
    });
    Domains d;
    EXPECT_TRUE(ParseODBFile(d.list, job.Path().c_str(), nullptr, true, true, true));
    EXPECT_TRUE(Contains(texts, "Reading ODB++ Job at " + job.Path()));
    EXPECT_TRUE(Contains(texts, "Reading top/features"));
    EXPECT_GE(steps, 3);
    // Removes the callback while its captures still exist. The checks above are EXPECT, not
    // ASSERT, so a failed one does not return early and skip this.
    SetOdbProgressCallback(nullptr);
}

}  // namespace
