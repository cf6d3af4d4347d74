// The entry: the choice of the step, the pass, its failures and what it hands back.
#include <climits>

#include "Ipc2581TestSupport.h"

using namespace ipctest;
using Entry = Ipc2581Test;

namespace {

// Runs ParseOffspringFile as a caller would, mostly on files written to the temporary folder, and
// uses a Pass where the content handler itself has to be looked at. Without a step name the step
// is settled first, by the chooser if the file has several; then the text is read and the built
// domains are added to the caller's list. A failed call returns false and logs in the first domain
// of that list, which is made if the list is empty. The chooser is global, and TearDown clears it
// after the test.
const std::string kTwoSteps = Doc("<Layer name=\"L1\" layerFunction=\"CONDUCTOR\"/><Stackup name=\"S\"/>"
                                  "<Step name=\"one\"></Step><Step name=\"two\"></Step>");

}  // namespace

TEST_F(Entry, MissingFileWithoutStepGivesOneDomainAndTheMessage)
{
    Domains d;
    // Only the missing step name is reported. That the file is absent shows up once a step is
    // given, as in the next test.
    EXPECT_FALSE(ParseOffspringFile(d.list, "/no/such/file.xml", nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d[0]->GetName(), 0u);
    EXPECT_EQ(GetInt(d[0]->GetHostInfo(), pxdb::PropId::HostFormat), 6);
    EXPECT_EQ(LogOf(d[0]), std::vector<std::string>{"No Step name specfied. - (12:34:56)"});
}

TEST_F(Entry, MissingFileWithStepGivesTheReadMessage)
{
    Domains d;
    EXPECT_FALSE(ParseOffspringFile(d.list, "/no/such/file.xml", "pcb", false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    const std::vector<std::string> log = LogOf(d[0]);
    // The code and the time stand in the first entry, the reason as plain text in the second.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "\nCould not read XML file:  Error 80070002\n\n - (12:34:56)");
    EXPECT_EQ(log[1], "No such file or directory");
}

TEST_F(Entry, AFailureIsLoggedInTheCallersFirstDomain)
{
    Domains d;
    // It has to come from the heap, since the holder deletes what is in its list.
    auto* mine = new pxdb::CPcbDomain(StringId("mine"));
    d.list.AddTail(mine);
    EXPECT_FALSE(ParseOffspringFile(d.list, "/no/such/file.xml", nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(LogOf(mine), std::vector<std::string>{"No Step name specfied. - (12:34:56)"});
}

TEST_F(Entry, SeveralStepsAskTheChooserAndCancelReadsNothing)
{
    int asked = 0;
    std::vector<std::string> offered;
    std::string preset;
    // On entry chosen already holds a proposal, the first step, which is captured as preset.
    // Returning false cancels the choice.
    SetMivvetStepChooser([&](const std::vector<std::string>& steps, std::string& chosen) {
        ++asked;
        offered = steps;
        preset = chosen;
        return false;
    });
    // The question comes in both modes, even though the text has a stack-up that stackupOnly could
    // stop at; hence two calls in all.
    for (bool stackupOnly : {false, true}) {
        Domains d;
        EXPECT_FALSE(Read(kTwoSteps, nullptr, d, stackupOnly));
        ASSERT_EQ(d.Count(), 1);
        EXPECT_EQ(d[0]->GetName(), 0u);  // no step built, the message's own domain
        EXPECT_EQ(LogOf(d[0]), std::vector<std::string>{"No Step name specfied. - (12:34:56)"});
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(offered, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(preset, "one");
}

TEST_F(Entry, WithoutAChooserSeveralStepsAreCancelled)
{
    Domains d;
    // SetUp leaves the chooser empty, and two steps without anyone to ask end like a cancelled
    // choice.
    EXPECT_FALSE(Read(kTwoSteps, nullptr, d));
    EXPECT_EQ(LogOf(d[0]), std::vector<std::string>{"No Step name specfied. - (12:34:56)"});
}

TEST_F(Entry, TheChosenStepIsBuiltAndGetsTheStackupAndSets)
{
    SetMivvetStepChooser([](const std::vector<std::string>& steps, std::string& chosen) {
        // Takes the second step, because the first is the proposal and would not show that the
        // answer is used.
        chosen = steps[1];
        return true;
    });
    Domains d;
    EXPECT_TRUE(Read(kTwoSteps, nullptr, d));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "two");
    ASSERT_NE(d[0]->GetStackup(), nullptr);
    EXPECT_STREQ(StringPtr(d[0]->GetStackup()->name), "S");
    // The text has no requirement sets, yet the domain gets a list: empty, not null.
    ASSERT_NE(d[0]->GetReqSets(), nullptr);
    EXPECT_TRUE(d[0]->GetReqSets()->IsEmpty());
    EXPECT_EQ(d[0]->GetLayerCount(), 1);
    EXPECT_TRUE(LogOf(d[0]).empty());
}

TEST_F(Entry, OnePanelStepIsBuiltUnderItsNameUnasked)
{
    int asked = 0;
    // The comma expression counts the call and answers true, so a question that should not come
    // would show in the count.
    SetMivvetStepChooser([&](const std::vector<std::string>&, std::string&) { return ++asked, true; });
    Domains d;
    // Its repeated step is defined nowhere: the panel is not built, and the log says why.
    EXPECT_FALSE(Read(Doc("<Step name=\"P\"><StepRepeat stepRef=\"A\"/></Step>"), nullptr, d));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "P");
    EXPECT_EQ(asked, 0);
    const std::vector<std::string> log = LogOf(d[0]);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Step P repeats step A, which the file does not define; the step is not built.");
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix; the rest of the entry is left open.
    EXPECT_EQ(log[1].rfind("The step P could not be built: see the log.", 0), 0u);
}

TEST_F(Entry, AStepNoElementNamesBuildsNothing)
{
    Domains d;
    // A step name that matches nothing is no failure: the call returns true with an empty list, so
    // success alone does not promise a domain.
    EXPECT_TRUE(Read(kTwoSteps, "three", d));
    EXPECT_EQ(d.Count(), 0);
}

TEST_F(Entry, StackupOnlyWithoutStackupReadsTheWholeStep)
{
    Domains d;
    EXPECT_TRUE(Read(Doc("<Step name=\"one\"/>"), nullptr, d, true));
    ASSERT_EQ(d.Count(), 1);
    // The step's own name, and not StackupOnly, shows that the step was built in the normal way.
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "one");
    EXPECT_EQ(d[0]->GetStackup(), nullptr);
}

TEST_F(Entry, StackupOnlyStopsAtTheEndOfTheStackup)
{
    // What follows the stack-up is broken: never read.
    const std::string text = "<IPC-2581><Ecad><CadHeader units=\"MILLIMETER\"/><CadData>"
                             "<Stackup name=\"First\" overallThickness=\"1.6\"/><Stackup name=\"Second\"/><<<";
    Domains d;
    EXPECT_TRUE(ParseOffspringFile(d.list, Write("s.xml", text).c_str(), "x", true, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    // The domain does not take the name x that was passed in; a read that ends at the stack-up
    // gives it this fixed name.
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "StackupOnly");
    ASSERT_NE(d[0]->GetStackup(), nullptr);
    EXPECT_STREQ(StringPtr(d[0]->GetStackup()->name), "First");
    // 1.6 mm at 100000 database units per millimetre.
    EXPECT_EQ(d[0]->GetStackup()->thickness, 160000);
}

TEST_F(Entry, ReqSetsOnlyNeverAsksAndRefillsTheCallersList)
{
    int asked = 0;
    SetMivvetStepChooser([&](const std::vector<std::string>&, std::string&) { return ++asked, true; });
    const std::string header = "<ReqSet name=\"A\"><General type=\"OTHER\"/></ReqSet><ReqSet name=\"Empty\"/>"
                               "<ReqSet name=\"B\"><Dielectric/></ReqSet>";
    // The broken tail would fail a complete read, so the success below shows that the pass ended
    // before it.
    const std::string text = Doc("<Step name=\"one\"/><Step name=\"two\"/>", header) + "<<<broken";
    TList<pxdb::CReqSet*> reqSets;
    // This set lives on the stack. The call may take it off the list but must not delete it.
    pxdb::CReqSet old(StringId("old"));
    reqSets.AddTail(&old);
    Domains d;
    EXPECT_TRUE(ParseOffspringFile(d.list, Write("h.xml", text).c_str(), nullptr, false, true, &reqSets));
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "SpecsOnly");
    std::vector<std::string> names;
    for (pxdb::CReqSet* s : reqSets)
        names.push_back(StringPtr(s->name));
    // The old entry is gone and Empty, a set without content, is left out. B stays, although its
    // only element has neither attributes nor content.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    // The sets handed back belong to the caller, so the test frees them.
    for (pxdb::CReqSet* s : reqSets)
        delete s;
}

TEST_F(Entry, ReqSetsOnlyWithoutHeaderGivesNothing)
{
    TList<pxdb::CReqSet*> reqSets;
    Domains d;
    // Without a header there is not even the SpecsOnly domain, but the call still succeeds.
    EXPECT_TRUE(ParseOffspringFile(d.list, Write("n.xml", "<IPC-2581/>").c_str(), nullptr, false, true, &reqSets));
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(reqSets.IsEmpty());
}

TEST_F(Entry, BadDocumentsGiveTheReadMessageAndGoodOnesRead)
{
    const std::string good = Doc("<Step name=\"pcb\"/>");
    // A document type declaration is enough for a failure: the first case declares an entity and
    // never uses it.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE IPC-2581 [<!ENTITY e \"x\">]><IPC-2581/>", false},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"/etc/passwd\"><IPC-2581>&e;</IPC-2581>",
         false},
        {"undeclared entity", "<IPC-2581>&e;</IPC-2581>", false},
        {"truncated", good.substr(0, good.size() / 2), false},
        {"empty", "", false},
        {"prefixed names",
         "<x:IPC-2581 xmlns:x=\"u\"><x:Ecad><x:CadData><x:Step x:name=\"pcb\"/></x:CadData></x:Ecad></x:IPC-2581>",
         true},
        {"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><IPC-2581><Ecad><CadData>"
         "<Step name=\"pcb\"/><Layer name=\"caf\xe9\x80\"/></CadData></Ecad></IPC-2581>",
         true},
        {"another root", "<Other><Ecad><CadData><Step name=\"pcb\"/></CadData></Ecad></Other>", true},
    };
    for (const auto& c : cases) {
        Domains d;
        EXPECT_EQ(Read(c.text, "pcb", d), c.ok) << c.what;
        if (!c.ok) {
            ASSERT_EQ(d.Count(), 1) << c.what;
            const std::vector<std::string> log = LogOf(d[0]);
            ASSERT_EQ(log.size(), 2u) << c.what;
            // The error code differs with the kind of failure, so only the text before it and the
            // time after it are compared.
            EXPECT_EQ(log[0].rfind("\nCould not read XML file:  Error ", 0), 0u) << c.what;
            EXPECT_NE(log[0].find("\n\n - (12:34:56)"), std::string::npos) << c.what;
        } else if (std::string(c.what) == "another root") {
            // The text is well formed and reads without an error, but steps below a foreign root
            // are not taken.
            EXPECT_EQ(d.Count(), 0);
        } else {
            ASSERT_EQ(d.Count(), 1) << c.what;
            EXPECT_STREQ(StringPtr(d[0]->GetName()), "pcb") << c.what;
        }
    }
}

TEST_F(Entry, Windows1252AndUtf16ReadAsUtf8)
{
    Domains d;
    EXPECT_TRUE(Read("<?xml version=\"1.0\" encoding=\"windows-1252\"?><IPC-2581><Ecad><CadData>"
                     "<Layer name=\"caf\xe9\x80\"/><Step name=\"pcb\"/></CadData></Ecad></IPC-2581>",
                     "pcb", d));
    ASSERT_EQ(d.Count(), 1);
    ASSERT_EQ(d[0]->GetLayerCount(), 1);
    // Windows-1252 e9 becomes c3 a9 in UTF-8, and 80, its euro sign, becomes e2 82 ac. Layer
    // positions count from 1.
    EXPECT_STREQ(StringPtr(d[0]->GetLayer(1)->GetName()), "caf\xc3\xa9\xe2\x82\xac");

    const std::string ascii = "<IPC-2581><Ecad><CadData><Layer name=\"\xc3\xa9t\xc3\xa9\"/><Step name=\"pcb\"/>"
                              "</CadData></Ecad></IPC-2581>";
    // UTF-16 little endian with its byte order mark (the text above is UTF-8; é is U+00E9).
    std::string utf16 = "\xff\xfe";
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        unsigned c = (unsigned char)ascii[i];
        // Decodes just the one two-byte form this text uses: c3 a9 gives c0 | (a9 & 3f) = c0 | 29
        // = e9. The increment of i skips the second byte.
        if (c == 0xc3) {
            c = 0xc0 | ((unsigned char)ascii[++i] & 0x3f);
        }
        // Little endian puts the low byte first, so e9 is written as e9 00.
        utf16.push_back((char)(c & 0xff));
        utf16.push_back((char)(c >> 8));
    }
    Domains u;
    EXPECT_TRUE(Read(utf16, "pcb", u));
    ASSERT_EQ(u.Count(), 1);
    ASSERT_EQ(u[0]->GetLayerCount(), 1);
    EXPECT_STREQ(StringPtr(u[0]->GetLayer(1)->GetName()), "\xc3\xa9t\xc3\xa9");
}

TEST_F(Entry, RevisionCodes)
{
    // A missing revision counts like an empty one, small letters like capitals, and an unknown
    // letter gives -1.
    const struct {
        const char* root;
        int code;
    } cases[] = {
        {"<IPC-2581/>", 0},
        {"<IPC-2581 revision=\"\"/>", 0},
        {"<IPC-2581 revision=\"A\"/>", 1},
        {"<IPC-2581 revision=\"b\"/>", 2},
        {"<IPC-2581 revision=\"b1\"/>", 3},
        {"<IPC-2581 revision=\"X\"/>", -1},
        // Revision C reads by the B1 rules.
        {"<IPC-2581 revision=\"C\"/>", 3},
    };
    for (const auto& c : cases) {
        Pass p(c.root);
        EXPECT_TRUE(p.result.ok);
        EXPECT_EQ(p.h().GetRevision(), c.code) << c.root;
    }
}

TEST_F(Entry, HistoryAndFunctionModeAreKept)
{
    Pass p("<IPC-2581><Content><FunctionMode mode=\"USERDEF\" level=\"2\"/></Content>"
           "<HistoryRecord software=\"a\" number=\"1\"/><HistoryRecord software=\"Allegro\" number=\"7\" "
           "origination=\"2020-01-01\" lastChange=\"2020-02-02\"/>"
           "<Ecad><CadData><Step name=\"s\"/></CadData></Ecad></IPC-2581>");
    EXPECT_EQ(p.h().GetFunctionMode(), "USERDEF");
    EXPECT_EQ(p.h().GetFunctionLevel(), "2");
    ASSERT_TRUE(p.h().BuildStepByName("s"));
    pxdb::CPcbDomain* d = p.domains[0];
    // Of the two history records the later one wins; the number 7 replaces the 1 as well.
    EXPECT_EQ(UserProp(d, "OriginalSoftware"), "Allegro");
    EXPECT_EQ(UserProp(d, "OriginalNumber"), "7");
    EXPECT_EQ(UserProp(d, "Origination"), "2020-01-01");
    EXPECT_EQ(UserProp(d, "LastChange"), "2020-02-02");
    EXPECT_EQ(GetInt(d->GetHostInfo(), pxdb::PropId::HostFormat), 6);
    // Built once, whatever asks again.
    EXPECT_TRUE(p.h().BuildStepByName("s"));
    EXPECT_EQ(p.domains.Count(), 1);
}

TEST_F(Entry, StepDomainsHoldTheirPanelAndContexts)
{
    Pass p(Doc(
        "<Step name=\"a\"><NonstandardAttribute name=\"V\" value=\"12\"/></Step><StepList><Step name=\"b\"/></StepList>"
        "<Step name=\"a\"/>"));
    // The second a joins the first instead of adding a step, and b counts although it stands
    // inside a StepList.
    ASSERT_EQ(p.h().GetSteps().size(), 2u);
    pxdb::CPcbDomain* a = p.h().GetSteps()[0]->domain;
    // The attribute V is found under its name with daz put in front. The domain can be read here
    // before any step is built.
    EXPECT_EQ(UserProp(a, "dazV"), "12");
    pxdb::CFilteredIter it = a->GetFirstObject();
    ASSERT_TRUE(it());
    EXPECT_STREQ(it.Get()->GetClassName(), "CPanel");
    EXPECT_STREQ(StringPtr(it.Get()->GetName()), "a");
    ++it;
    EXPECT_STREQ(it.Get()->GetClassName(), "CFillContext");
    EXPECT_STREQ(StringPtr(it.Get()->GetName()), "SolidFill");
    EXPECT_EQ(GetInt(it.Get(), pxdb::PropId::Style), 2);
    ++it;
    EXPECT_STREQ(it.Get()->GetClassName(), "CContext");
    EXPECT_EQ(static_cast<pxdb::CContext*>(it.Get())->GetColor(), 0x40000000u);
}

TEST_F(Entry, DomainsOfStepsNotBuiltGoWithTheReader)
{
    // Only the chosen step reaches the list; the other's domain is freed (ASan sees a leak else).
    Domains d;
    EXPECT_TRUE(Read(kTwoSteps, "one", d));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "one");
}

TEST_F(Entry, MessagesWithoutADomainGoToTheReporter)
{
    // The stack-up comes before any step: no domain is there to log the limited length.
    Domains d;
    ASSERT_TRUE(Read(Doc("<Stackup overallThickness=\"1e30\"/><Step name=\"s\"/>"), "s", d));
    EXPECT_EQ(reported,
              std::vector<std::string>{
                  "A length of 1e+30 is beyond the range of database units; it was limited to the range."});
    // The length is limited, not dropped: the thickness ends at the top of the int range.
    EXPECT_EQ(d[0]->GetStackup()->thickness, INT_MAX);
    EXPECT_TRUE(LogOf(d[0]).empty());
}

TEST_F(Entry, OnlyLocalFilesAreRead)
{
    // The second address names a path that many systems have; it fails like a missing file all the
    // same, so the scheme is not resolved.
    for (const char* url : {"http://localhost/board.xml", "file:///etc/hostname"}) {
        Domains d;
        EXPECT_FALSE(ParseOffspringFile(d.list, url, "pcb", false, false, nullptr)) << url;
        ASSERT_EQ(d.Count(), 1);
        EXPECT_EQ(LogOf(d[0])[0], "\nCould not read XML file:  Error 80070002\n\n - (12:34:56)") << url;
    }
}

TEST_F(Entry, StepsBeyondTheLimitAreNotRead)
{
    // s0 to s1023 fill the limit and s1024 is the first one too many. The second s5 comes after it
    // on purpose: the limit keeps out new names, not further content of known ones.
    std::string steps;
    for (int i = 0; i < 1025; ++i)
        steps += "<Step name=\"s" + std::to_string(i) + "\"/>";
    steps += "<Step name=\"s5\"><NonstandardAttribute name=\"A\" value=\"again\"/></Step>";
    Pass p(Doc(steps));
    ASSERT_EQ(p.h().GetSteps().size(), 1024u);
    EXPECT_EQ(UserProp(p.h().GetSteps()[5]->domain, "dazA"), "again");  // a known step still reads
    // The whole log is compared, so the notice stands there once, in the domain of the last step
    // that was accepted.
    EXPECT_EQ(
        LogOf(p.h().GetSteps()[1023]->domain),
        std::vector<std::string>{"The file names more than 1024 steps; step s1024 and the further ones are not read."});
}

TEST_F(Entry, TheStepListOfTheReaderAndTheInitialisation)
{
    // No well-formed document: it has several roots and a byte ff, which never occurs in UTF-8.
    // The step list is gathered from it nonetheless.
    const std::string path =
        Write("l.xml", "<Step name=\"a\"></Step><Step name=\"p\"><StepRepeat/></Step>\xff<Step name=\"z\"/>");
    Domains d;
    Mivvet::CMivvet reader;
    std::vector<std::string> names{"kept"};
    EXPECT_TRUE(reader.GetStepList(d.list, path, names));
    // Names are added behind what the vector already held, and a step with a StepRepeat is marked
    // as a panel.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "a", "p [panel]", "z"}));
    std::vector<std::string> stopped;
    // With the last argument true the list ends before z.
    EXPECT_TRUE(reader.GetStepList(d.list, path, stopped, true));
    EXPECT_EQ(stopped, (std::vector<std::string>{"a", "p [panel]"}));
    std::vector<std::string> none;
    // An absent file also returns true, so only the empty list tells the caller.
    EXPECT_TRUE(reader.GetStepList(d.list, "/no/such/file.xml", none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(d.Count(), 0);
    EXPECT_TRUE(InitMivvetDLL(nullptr));
    // Repeating the initialisation has to succeed as well.
    EXPECT_TRUE(InitMivvetDLL(nullptr));
}
