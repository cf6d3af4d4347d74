// The stack-up tab's excerpt files: the document frame, the requirement sets written and read
// back through the IPC-2581 reader, the merge into the design's list and its name clashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "layers/Stackup.h"
#include "libs/ipc2581/ReqSetElement.h"
#include "native/DesignTableFixture.h"
#include "navigator/StackupExcerpt.h"
#include "pxdb/stackup/StackupModel.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n line ends as they stand in the file, which DocumentFrame compares
// byte for byte. A file that cannot be opened gives an empty string.
std::string ExcerptFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An id of 0, or one for which StringPtr gives null, becomes an empty text; a std::string must not
// be built from a null pointer.
std::string IdText(STRID id) { return id && StringPtr(id) ? StringPtr(id) : ""; }

// Every field of two requirement sets, as text, so that a difference shows where it is.
std::string DescribeSpec(pxdb::CReqSet& s)
{
    std::ostringstream o;
    o << IdText(s.name) << "\n";
    for (const pxdb::CReqSetEntry* e : s.entries) {
        o << " " << e->GetKind() << " " << IdText(e->type) << " c=" << IdText(e->comment);
        // The kind tells which derived class the entry is, so each static_cast holds only behind
        // its own test. Entries of other kinds add nothing beyond type and comment.
        if (e->GetKind() == pxdb::kReqSetImpedance) {
            auto* i = static_cast<const pxdb::CImpedanceReqSetEntry*>(e);
            o << " " << IdText(i->transmission) << " " << IdText(i->structure);
        } else if (e->GetKind() == pxdb::kReqSetTool) {
            o << " " << IdText(static_cast<const pxdb::CToolReqSetEntry*>(e)->toolProperty);
        } else if (e->GetKind() == pxdb::kReqSetGeneral) {
            o << " colour " << static_cast<const pxdb::CGeneralReqSetEntry*>(e)->color;
        }
        o << "\n";
        // Doubles are printed with the stream's default of six significant digits, so two values
        // that differ further down give the same text.
        for (const pxdb::CReqSetProperty* p : e->properties)
            o << "  " << IdText(p->name) << " " << p->value << " " << IdText(p->text) << " " << p->unit << " "
              << p->tolPlus << " " << p->tolMinus << " " << p->tolPercent << " " << p->refUnit << " " << p->refValue
              << " " << IdText(p->refText) << " " << IdText(p->layerOrGroupRef) << " " << IdText(p->comment) << "\n";
    }
    return o.str();
}

// The texts are joined in list order, so comparing two results compares the order of the sets as
// well as their fields.
std::string DescribeList(TList<pxdb::CReqSet*>& list)
{
    std::string out;
    for (pxdb::CReqSet* s : list)
        out += DescribeSpec(*s);
    return out;
}

std::vector<std::string> DesignSpecNames()
{
    std::vector<std::string> names;
    for (pxdb::CReqSet* s : DesignReqSets())
        names.push_back(IdText(s->name));
    return names;
}

// Copies pointers, not sets: the result is stale as soon as one of the sets is deleted or the
// design is reset.
std::vector<pxdb::CReqSet*> DesignSpecs()
{
    std::vector<pxdb::CReqSet*> specs;
    for (pxdb::CReqSet* s : DesignReqSets())
        specs.push_back(s);
    return specs;
}

// Builds a set with one dielectric entry holding one property, and appends it, so calls for A and
// then B give the list A, B. The property's comment carries quotes and an ampersand on purpose:
// they have to be escaped in the file and come back unchanged. tolPlus is not set here.
pxdb::CReqSet* NewDesignSpec(const char* name, double dk)
{
    auto* s = new pxdb::CReqSet(StringId(name));
    pxdb::CReqSetEntry* d = s->AddEntry(pxdb::kReqSetDielectric, StringId("DE_CONSTANT"));
    pxdb::CReqSetProperty p;
    p.value = dk;
    p.tolMinus = 0.25;
    p.tolPercent = true;
    p.comment = StringId("measured \"at\" 1 GHz & more");
    d->AddProperty(p);
    DesignReqSets().AddTail(s);
    return s;
}

class StackupExcerpt : public DesignTableFixture {
protected:
    StackupExcerpt() : DesignTableFixture("stackupexcerpt") {}
    void TearDown() override
    {
        // The requirement sets and the stack-up belong to the design, not to this fixture, so
        // without the reset they would still be there for the next test.
        ResetDesignStackup();
        DesignTableFixture::TearDown();
    }
    std::string PathOf(const char* name) const { return m_folder / name; }
};

TEST_F(StackupExcerpt, DocumentFrame)
{
    NewDesignSpec("A", 4.5);
    const std::string path = PathOf("a.xml");
    std::string error;
    ASSERT_TRUE(WriteSpecExcerpt(path, DesignSpecs(), &error)) << error;
    const std::string text = ExcerptFileText(path);
    const std::string el = Mivvet::kReqSetElement;
    // With a start position of 0, rfind can match only at the very beginning, so the result is 0
    // for a right prefix and npos for anything else.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<IPC-2581 revision=\"B\" xmlns=\"http://webstds.ipc.org/2581\" "
                         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         "xsi:schemaLocation=\"http://webstds.ipc.org/2581 http://webstds.ipc.org/2581/IPC-2581B1.xsd\">\r\n"
                         "    <Ecad name=\"Design\">\r\n"
                         "        <CadHeader units=\"INCH\">\r\n"
                         "            <" + el + " name=\"A\">\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("comment=\"measured &quot;at&quot; 1 GHz &amp; more\""), std::string::npos);
    const std::string tail = "        </CadHeader>\r\n    </Ecad>\r\n</IPC-2581>\r\n";
    // Has to stop the test when the text is too short: the unsigned subtraction in the next check
    // would wrap round and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(StackupExcerpt, UnwritableTargetIsReportedAndNothingChanges)
{
    NewDesignSpec("A", 4.5);
    std::string error;
    // The folder "missing" is not there, so the file cannot be created in it.
    EXPECT_FALSE(WriteSpecExcerpt(PathOf("missing/a.xml"), DesignSpecs(), &error));
    EXPECT_EQ(error, "Could not open file");
    // A folder in the target's place: the rename fails, the folder stays.
    fs::create_directories(PathOf("dir.xml"));
    EXPECT_FALSE(WriteSpecExcerpt(PathOf("dir.xml"), DesignSpecs(), &error));
    EXPECT_NE(error.find("dir.xml"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(PathOf("dir.xml")));
}

TEST_F(StackupExcerpt, NewSetsGoToTheHeadInFileOrder)
{
    NewDesignSpec("A", 4.5);
    NewDesignSpec("B", 3.9);
    const std::string path = PathOf("ab.xml");
    ASSERT_TRUE(WriteSpecExcerpt(path, DesignSpecs(), nullptr));
    const std::string written = DescribeList(DesignReqSets());
    ResetDesignStackup();
    NewDesignSpec("C", 1);
    std::vector<std::string> added;
    int asked = 0;
    // The callback counts its calls through the comma operator and answers Skip. The design holds
    // only C while the file holds A and B, so the count has to stay 0.
    ASSERT_TRUE(LoadSpecExcerpt(
        path, [&](const std::string&) { return ++asked, ExcerptClash::Skip; }, &added));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(added, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(DesignSpecNames(), (std::vector<std::string>{"A", "B", "C"}));
    // C is the tail, behind the two loaded sets. With it gone, the whole list can be compared with
    // the text taken before the reset.
    DeleteReqSet(DesignReqSets().GetTail()->value);
    EXPECT_EQ(DescribeList(DesignReqSets()), written);
}

TEST_F(StackupExcerpt, NameClashOverwriteOrSkip)
{
    pxdb::CReqSet* oldA = NewDesignSpec("A", 4.5);
    NewDesignSpec("X", 2);
    const std::string path = PathOf("a.xml");
    // Only A goes into the file, with 4.5. X stays out of it and must come through both loads
    // untouched.
    ASSERT_TRUE(WriteSpecExcerpt(path, {oldA}, nullptr));
    // The design's A differs from the file's from now on.
    oldA->entries.GetHead()->value->properties.GetHead()->value->value = 9;
    // References to the set are held at two levels, the stack-up's own list and that of a layer
    // inside a group, so that an overwrite has to reach both.
    auto* stackup = new pxdb::CStackup("SU", 0, 0, 0, pxdb::kMeasuredMetal, "");
    auto* group = new pxdb::CStackupGroup("G", 0, 0, 0, "");
    auto* layer = new pxdb::CStackupLayer("L1", 0, 0, 0, 1, "");
    group->layers.AddTail(layer);
    stackup->groups.AddTail(group);
    stackup->reqSets.AddTail(oldA);
    layer->reqSets.AddTail(oldA);
    SetDesignStackup(stackup);

    std::vector<std::string> asked;
    ASSERT_TRUE(LoadSpecExcerpt(path, [&](const std::string& name) { return asked.push_back(name), ExcerptClash::Skip; }));
    EXPECT_EQ(asked, (std::vector<std::string>{"A"}));
    // Skip keeps the very same object, not merely a set of the same name, so the references made
    // above remain good.
    EXPECT_EQ(DesignReqSets().GetHead()->value, oldA);
    EXPECT_EQ(DesignSpecNames(), (std::vector<std::string>{"A", "X"}));

    std::vector<std::string> replaced;
    // The third argument would collect added names, the fourth collects replaced ones. From here
    // on oldA points to a deleted set, so the checks below take the set from the list again.
    ASSERT_TRUE(LoadSpecExcerpt(
        path, [](const std::string&) { return ExcerptClash::Overwrite; }, nullptr, &replaced));
    EXPECT_EQ(replaced, (std::vector<std::string>{"A"}));
    EXPECT_EQ(DesignSpecNames(), (std::vector<std::string>{"A", "X"}));
    pxdb::CReqSet* newA = DesignReqSets().GetHead()->value;
    // 4.5 comes from the file; the design's own A had been changed to 9, so this tells the two
    // apart.
    EXPECT_EQ(newA->entries.GetHead()->value->properties.GetHead()->value->value, 4.5);
    // The references follow the new set; none is left to the freed one.
    EXPECT_EQ(stackup->reqSets.GetHead()->value, newA);
    EXPECT_EQ(layer->reqSets.GetHead()->value, newA);
}

TEST_F(StackupExcerpt, UnreadableFileChangesNothing)
{
    NewDesignSpec("A", 4.5);
    const std::string before = DescribeList(DesignReqSets());
    // In turn: an empty file, plain text, XML that breaks off inside a set, and bytes that are not
    // valid UTF-8.
    for (const char* text : {"", "not xml at all", "<IPC-2581><Ecad><CadHeader><Spec name=\"B\">", "\xff\xfe<"}) {
        const std::string path = PathOf("bad.xml");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the load reads it. Each turn overwrites the same file.
        std::ofstream(path, std::ios::binary) << text;
        // The result is not looked at. What counts is that A is still last in the list and, after
        // the loop, that its text is still there in full.
        LoadSpecExcerpt(path, [](const std::string&) { return ExcerptClash::Overwrite; });
        EXPECT_EQ(DesignSpecNames().back(), "A") << text;
    }
    EXPECT_FALSE(LoadSpecExcerpt(PathOf("absent.xml"), nullptr));
    EXPECT_NE(DescribeList(DesignReqSets()).find(before), std::string::npos);
}

std::string ExcerptConsortiumCase(const char* name)
{
    return std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/" + name;
}

TEST_F(StackupExcerpt, RealFilesReadBackEqual)
{
    int tried = 0;
    for (const char* name : {"testcase3-revc-full.xml", "testcase9-revc-stackup.xml", "testcase11-rdgflx-revc-full.xml"}) {
        const std::string source = ExcerptConsortiumCase(name);
        if (!fs::exists(source))
            continue;
        ++tried;
        TList<pxdb::CReqSet*> read;
        ASSERT_TRUE(ImportIpc2581Specs(read, &source)) << name;
        // The text has to be taken now, because the sets it describes are deleted before the
        // comparison.
        const std::string original = DescribeList(read);
        std::vector<pxdb::CReqSet*> specs;
        for (pxdb::CReqSet* s : read)
            specs.push_back(s);
        const std::string path = PathOf("excerpt.xml");
        std::string error;
        ASSERT_TRUE(WriteSpecExcerpt(path, specs, &error)) << error;
        // The sets are needed until the excerpt is written; after this the pointers in specs are
        // stale. The reset below clears what the previous file loaded, so its names cannot clash
        // with this one's.
        read.DeleteAllObjects();
        ResetDesignStackup();
        ASSERT_TRUE(LoadSpecExcerpt(path, nullptr)) << name;
        EXPECT_EQ(DescribeList(DesignReqSets()), original) << name;
        if (std::string(name) == "testcase3-revc-full.xml") {
            // A fixed count for one file shows that the equality above did not come from two empty
            // lists.
            EXPECT_EQ(DesignReqSets().GetCount(), 11);
        }
    }
    // Without one file tried nothing was checked, so the test reports itself as skipped instead of
    // passed.
    if (tried == 0)
        GTEST_SKIP() << "the consortium test cases are not in the shared test data";
}

}  // namespace
