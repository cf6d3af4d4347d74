// Requirement sets: entries, properties, colours, references.
#include <cfloat>

#include "Ipc2581TestSupport.h"

using namespace ipctest;
using ReqSets = Ipc2581Test;

namespace {

// Puts the given sets in a document whose single step holds nothing, so what the reader delivers
// beyond the step itself comes from the sets.
std::string Header(const std::string& reqSets) { return Doc("<Step name=\"s\"/>", reqSets); }

}  // namespace

// The set has seven child elements that between them cover attributes given, left out, given but
// empty, and given with a value that can't be used. These cases must stay apart: a missing word
// takes a default, an empty one becomes id 0, and a missing number differs from an unreadable one.
TEST_F(ReqSets, EntriesPropertiesAndDefaults)
{
    const std::string reqSets =
        "<ReqSet name=\"S\">"
        "<Impedance comment=\"c\"><Property text=\"only\"/></Impedance>"
        "<Impedance type=\"SPACING\" transmission=\"EDGE_COUPLED\" structure=\"\"/>"
        "<Tool type=\"ROUTER\" toolProperty=\"FLAT\"><Property value=\"1.5\" unit=\"mm\" tolPlus=\"0.1\" "
        "tolMinus=\"x\" tolPercent=\"True\" refUnit=\"nonsense\" refValue=\"2\" refText=\"r\" "
        "layerOrGroupRef=\"L1\" comment=\"k\" name=\"n\"/><Property tolPercent=\"yes\"/></Tool>"
        "<General type=\"OTHER\"><Color r=\"255\" g=\"0\" b=\"0\"/></General><General/>"
        "<Unknown/><Dielectric type=\"LOSS_TANGENT\"><Bogus/></Dielectric>"
        "</ReqSet>";
    Domains d;
    ASSERT_TRUE(Read(Header(reqSets), "s", d));
    ASSERT_EQ(d.Count(), 1);
    TList<pxdb::CReqSet*>* sets = d[0]->GetReqSets();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetCount(), 1);
    pxdb::CReqSet* s = sets->GetHead()->value;
    std::vector<int> kinds;
    for (pxdb::CReqSetEntry* e : s->entries)
        kinds.push_back(e->GetKind());
    // Seven elements give six kinds: Unknown leaves no entry, while the Dielectric keeps its entry
    // although it holds an unknown child. This has to be an ASSERT, because the static_casts below
    // pick their class by position and would read the wrong type if the order changed.
    ASSERT_EQ(kinds, (std::vector<int>{5, 5, 8, 4, 4, 3}));
    auto entry = [&](int i) { return s->entries.GetNodeAt(i)->value; };

    auto* imp = static_cast<pxdb::CImpedanceReqSetEntry*>(entry(0));
    // A missing type stays id 0, whereas missing transmission and structure are filled with
    // default words.
    EXPECT_EQ(imp->type, 0u);
    EXPECT_STREQ(StringPtr(imp->comment), "c");
    EXPECT_STREQ(StringPtr(imp->transmission), "SINGLE_ENDED");
    EXPECT_STREQ(StringPtr(imp->structure), "STRIPLINE");
    ASSERT_EQ(imp->properties.GetCount(), 1);
    const pxdb::CReqSetProperty& onlyText = *imp->properties.GetHead()->value;
    EXPECT_STREQ(StringPtr(onlyText.text), "only");
    // This is DBL_MIN, the smallest normalised double, and here it marks a number that was not
    // given. It differs from 0.0, which tolMinus="x" yields below. Exact comparison is right since
    // the value is stored, not calculated.
    for (double v : {onlyText.value, onlyText.tolPlus, onlyText.tolMinus, onlyText.refValue})
        EXPECT_EQ(v, 2.2250738585072014e-308);
    EXPECT_EQ(onlyText.unit, 0);
    EXPECT_EQ(onlyText.refUnit, 0);

    auto* imp2 = static_cast<pxdb::CImpedanceReqSetEntry*>(entry(1));
    EXPECT_STREQ(StringPtr(imp2->type), "SPACING");
    EXPECT_STREQ(StringPtr(imp2->transmission), "EDGE_COUPLED");
    // The STRIPLINE default applies where the attribute is absent; structure="" overrides it with
    // id 0.
    EXPECT_EQ(imp2->structure, 0u);  // present and empty

    auto* tool = static_cast<pxdb::CToolReqSetEntry*>(entry(2));
    EXPECT_STREQ(StringPtr(tool->toolProperty), "FLAT");
    ASSERT_EQ(tool->properties.GetCount(), 2);
    const pxdb::CReqSetProperty& p = *tool->properties.GetHead()->value;
    EXPECT_EQ(p.value, 1.5);
    // The word mm gives 1. A missing unit gave 0 above, and so does the unknown word in refUnit
    // below, so the two can't be told apart afterwards.
    EXPECT_EQ(p.unit, 1);
    EXPECT_EQ(p.tolPlus, 0.1);
    EXPECT_EQ(p.tolMinus, 0.0);  // present without a number
    // The word is accepted with a capital letter, but "yes" on the second property counts as
    // false.
    EXPECT_TRUE(p.tolPercent);
    EXPECT_EQ(p.refUnit, 0);
    EXPECT_EQ(p.refValue, 2.0);
    EXPECT_STREQ(StringPtr(p.refText), "r");
    EXPECT_STREQ(StringPtr(p.layerOrGroupRef), "L1");
    EXPECT_STREQ(StringPtr(p.comment), "k");
    EXPECT_STREQ(StringPtr(p.name), "n");
    EXPECT_FALSE(tool->properties.GetTail()->value->tolPercent);

    // Red sits in the lowest byte, so r=255, g=0, b=0 gives 0x000000FF and not 0xFF0000.
    EXPECT_EQ(static_cast<pxdb::CGeneralReqSetEntry*>(entry(3))->color, 0x000000FF);
    // The value of an entry without a colour. The constant doesn't fit a signed 32-bit int, hence
    // the cast, which makes it negative.
    EXPECT_EQ(static_cast<pxdb::CGeneralReqSetEntry*>(entry(4))->color, (int)0xA0A0A0A0);
    EXPECT_STREQ(StringPtr(entry(5)->type), "LOSS_TANGENT");
}

// Three references meet three situations: Empty exists but its single child is unknown, so it has
// no entries; Twice is the name of two sets; Later names no set at all.
TEST_F(ReqSets, ReferencesLinkOnlySetsEndedEarlierWithEntries)
{
    const std::string reqSets =
        "<ReqSet name=\"Empty\"><Unknown/></ReqSet>"
        "<ReqSet name=\"Twice\"><General/></ReqSet><ReqSet name=\"Twice\"><Conductor/></ReqSet>";
    const std::string data = "<Layer name=\"L\"><SpecRef id=\"Empty\"/><SpecRef id=\"Twice\"/><SpecRef id=\"Later\"/>"
                             "</Layer><Step name=\"s\"/>";
    // A set named in the data section is never a target: only the header's sets are read.
    Domains d;
    ASSERT_TRUE(Read(Doc(data, reqSets), "s", d));
    ASSERT_EQ(d.Count(), 1);
    // Layers are numbered from 1 here, so this is the first layer, L.
    auto* l = dynamic_cast<pxdb::CSingleLayer*>(d[0]->GetLayer(1));
    ASSERT_NE(l, nullptr);
    std::vector<std::string> refs;
    for (auto it = l->GetFirstReqSetRefId(); it; ++it)
        refs.push_back(StringPtr(*it));
    // One SpecRef to Twice links both sets of that name, which gives the name two times. Empty and
    // Later add nothing and don't make the reading fail.
    EXPECT_EQ(refs, (std::vector<std::string>{"Twice", "Twice"}));
    // Three sets were read and two are kept: the one without entries is missing from the domain's
    // list as well.
    EXPECT_EQ(d[0]->GetReqSets()->GetCount(), 2);
}

// Three ways to colour a General entry: through a dictionary entry, through a colour name, and
// through an id that the dictionary doesn't have.
TEST_F(ReqSets, SetColoursAndTermsAndDictionaryReferences)
{
    const std::string content = "<DictionaryColor><EntryColor id=\"blue\"><Color r=\"0\" g=\"0\" b=\"255\"/>"
                                "</EntryColor></DictionaryColor>";
    const std::string reqSets =
        "<ReqSet name=\"S\"><General><ColorRef id=\"blue\"/></General>"
        "<General><ColorTerm name=\"RED\"/></General><General><ColorRef id=\"nope\"/></General></ReqSet>";
    Domains d;
    ASSERT_TRUE(Read(Doc("<Step name=\"s\"/>", reqSets, "MILLIMETER", content), "s", d));
    pxdb::CReqSet* s = d[0]->GetReqSets()->GetHead()->value;
    auto color = [&](int i) { return static_cast<pxdb::CGeneralReqSetEntry*>(s->entries.GetNodeAt(i)->value)->color; };
    // Blue is the third byte from the bottom: 255 shifted left by 16 bits is 0xFF0000.
    EXPECT_EQ(color(0), 0xFF0000);
    // A named colour is kept as the negated string id of its name. The id is looked up here
    // instead of being written as a number because it depends on the string table.
    EXPECT_EQ(color(1), -(int)StringId("RED"));
    // An id that can't be resolved leaves the same value as an entry without any colour.
    EXPECT_EQ(color(2), (int)0xA0A0A0A0);
}

// CadData comes before CadHeader in this text, so set X is still unknown when the SpecRef is met.
// The reference is resolved at that moment and isn't tried again once the set has been read.
TEST_F(ReqSets, ASetAfterTheReferenceLinksNothing)
{
    const std::string text =
        "<IPC-2581><Ecad><CadData><Layer name=\"L\"><SpecRef id=\"X\"/></Layer><Step name=\"s\"/>"
        "</CadData><CadHeader><ReqSet name=\"X\"><General/></ReqSet></CadHeader></Ecad></IPC-2581>";
    Domains d;
    ASSERT_TRUE(Read(text, "s", d));
    auto* l = dynamic_cast<pxdb::CSingleLayer*>(d[0]->GetLayer(1));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->GetReqSetRefIdList().IsEmpty());
    // The set itself is still read and kept; just the link from the layer is lost.
    EXPECT_EQ(d[0]->GetReqSets()->GetCount(), 1);
}
