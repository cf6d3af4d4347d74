/*
 * Builds a CReqSet in memory, has WriteSpec write it to a temporary file and compares the text
 * read back. The match is exact, so attribute order, indentation and CRLF line ends all count. The
 * code-to-name lookups are tested separately, at and just beyond the ends of their ranges.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/StringTable.h"
#include "io/ipc2581/write/SpecWriter.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "pxdb/stackup/ReqSet.h"

namespace {

namespace fs = std::filesystem;

std::string WriteOneSpec(pxdb::CReqSet& spec, bool withNames)
{
    // The process id keeps test processes running side by side apart; calls within one process
    // share the path, so each removes its file.
    const fs::path p = fs::temp_directory_path() / ("pxspec-" + std::to_string(::getpid()) + ".xml");
    {
        CXmlWriter w;
        w.Open(p.string(), false);
        WriteSpec(&spec, w, withNames);
        // Closed before the file is read back; a failure here is recorded, yet the read and the
        // removal still run.
        EXPECT_TRUE(w.Close());
    }
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    fs::remove(p);
    return s.str();
}

TEST(SpecWriter, Names)
{
    EXPECT_STREQ(PropertyUnitName(1), "MM");
    EXPECT_STREQ(PropertyUnitName(5), "MHO/CM");
    EXPECT_STREQ(PropertyUnitName(19), "OTHER");
    // 0 and 20 lie just outside 1 to 19 and give the fallback name.
    EXPECT_STREQ(PropertyUnitName(0), "UNDEFINED");
    EXPECT_STREQ(PropertyUnitName(20), "UNDEFINED");
    // Kinds start at 0, unlike units, so the value below the range is -1.
    EXPECT_STREQ(SpecEntryKindName(0), "Backdrill");
    EXPECT_STREQ(SpecEntryKindName(9), "V_Cut");
    EXPECT_STREQ(SpecEntryKindName(10), "Undefined");
    EXPECT_STREQ(SpecEntryKindName(-1), "Undefined");
}

TEST(SpecWriter, EntriesPropertiesAndColour)
{
    pxdb::CReqSet spec(StringId("S\"1"));
    pxdb::CReqSetEntry* d = spec.AddEntry(pxdb::kReqSetDielectric, StringId("DE_CONSTANT"));
    d->comment = StringId("a<b");
    pxdb::CReqSetProperty p;
    p.name = StringId("Dk");
    // A zero value is still written as value="0", whereas unit 0 yields no unit attribute.
    p.value = 0;
    p.unit = 0;
    p.tolMinus = 0.1;
    p.layerOrGroupRef = StringId("L1");
    d->AddProperty(p);
    pxdb::CReqSetProperty q;
    // Ten significant digits must survive; a stream's default six would give 4.12346.
    q.value = 4.123456789;
    q.unit = pxdb::kReqSetUnitMM;
    q.refUnit = pxdb::kReqSetUnitInch;
    q.refValue = 2;
    d->AddProperty(q);
    // The downcast relies on AddEntry creating a CGeneralReqSetEntry for this kind.
    auto* g = static_cast<pxdb::CGeneralReqSetEntry*>(spec.AddEntry(pxdb::kReqSetGeneral, StringId("MATERIAL")));
    g->SetColorName("RED");
    // Made without a type, an impedance entry keeps its own.
    spec.AddEntry(pxdb::kReqSetImpedance, 0);
    const std::string el = Mivvet::kReqSetElement;
    EXPECT_EQ(WriteOneSpec(spec, true),
              "<" + el +
                  " name=\"S&quot;1\">\r\n"
                  "    <Dielectric type=\"DE_CONSTANT\" comment=\"a&lt;b\">\r\n"
                  "        <Property name=\"Dk\" value=\"0\" tolMinus=\"0.1\" tolPercent=\"false\" "
                  "layerOrGroupRef=\"L1\" />\r\n"
                  "        <Property value=\"4.123456789\" unit=\"MM\" refUnit=\"INCH\" refValue=\"2\" />\r\n"
                  "    </Dielectric>\r\n"
                  "    <General type=\"MATERIAL\">\r\n"
                  "        <ColorTerm name=\"RED\" />\r\n"
                  "    </General>\r\n"
                  "    <Impedance type=\"IMPEDANCE\" transmission=\"SINGLE_ENDED\" structure=\"STRIPLINE\">\r\n"
                  "    </Impedance>\r\n"
                  "</" +
                  el + ">\r\n");
    // Without names the property's name is left out.
    EXPECT_EQ(WriteOneSpec(spec, false).find("name=\"Dk\""), std::string::npos);
}

}  // namespace
