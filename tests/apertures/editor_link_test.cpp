// The link with the custom-aperture editor: the socket and its token, the exchange file, the
// editor's start and the read-back (with a stand-in editor program).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "aplist_fixture.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

namespace {

using pxtest::ScopedEnv;
using pxtest::TempFolder;

// Compared as a whole with the caption's message text, so the quotes, the blank line and the
// wording must match the program's warning character for character.
constexpr const char* kNoEditor =
    "Could not start \"Forlane\" application.\n\nThis application must reside in the Programs sub folder.";

// Sizes are in units of which 100000 make a millimetre. The new circle is handed to the graphic
// and is not deleted here, so a caller just passes the result on.
CGraphic LinkRound(int d)
{
    auto* c = new tagADCIRCLE;
    c->diameter = d;
    return CGraphic(c);
}

// A client of the link in this process: what an editor would send, line by line.
class LinkClient {
public:
    // Connecting needs no help from the link: the system queues the connection on the listening
    // socket until the link polls. The outcome is kept for Connected(), because a gtest ASSERT
    // cannot be used in a constructor.
    explicit LinkClient(const std::string& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // snprintf stays within sun_path and ends it with a zero byte; a longer path would be cut
        // there and not copied past the array.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // Close() sets m_fd to -1, so a descriptor closed there is not closed a second time here, when
    // its number may already belong to another file.
    ~LinkClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Connected() const { return m_connected; }
    // Sends a line, lets the link serve it, and returns its answer ("" when it closed on us).
    std::string Say(CDDEInterface& link, const std::string& line)
    {
        std::string text = line + "\n";
        // The line goes out before the link is polled, so even a client that is about to be turned
        // away can still send it. MSG_NOSIGNAL turns a closed peer into a failed check; without it
        // SIGPIPE would end the whole test program.
        EXPECT_EQ(::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
        // Client and link share one thread, so the link can answer only inside this call. Reading
        // before it would find nothing.
        link.Poll();
        std::string answer;
        char c;
        // After the Poll the answer is either in the socket or will not come, so the read must not
        // wait: a blocking one would hang the test when the link stays silent. The newline ends
        // the answer and is not part of it.
        while (::recv(m_fd, &c, 1, MSG_DONTWAIT) == 1 && c != '\n')
            answer += c;
        return answer;
    }
    void Close(CDDEInterface& link)
    {
        ::close(m_fd);
        m_fd = -1;
        // The link learns of the closed connection when it next reads, so it is polled here and
        // callers can check its state straight away.
        link.Poll();
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// Gives the tests a list whose D20 refers to a custom definition, so that a change of the
// definition can be seen through the aperture as well.
class EditorLinkTest : public ApListTest {
protected:
    // A list with one definition "PAD" (a 1 mm round) used by D20.
    void SetUp() override
    {
        ApListTest::SetUp();
        m_def = m_list.AddCustomAp("PAD", LinkRound(100000), -1);
        // The index is used for D20 in the next line and by the tests, so a failed add has to end
        // the set-up here.
        ASSERT_GE(m_def, 0);
        ASSERT_TRUE(m_list.SetAperture(20, new CApCustom(m_def, ApTypeThruHole, &m_list)));
    }
    bool WaitFor(CDDEInterface& link, bool (CDDEInterface::*state)() const)
    {
        for (int i = 0; i < 2000; ++i) {
            // Polled before the check, so a state that the last line or a disconnect has just
            // brought about is seen in the same round.
            link.Poll();
            if ((link.*state)())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    CApertureList m_list{true};
    int m_def = -1;
};

TEST_F(EditorLinkTest, StartTwiceServesOneSocketInTheSessionFolderAndStopCleansUp)
{
    CDDEInterface link;
    EXPECT_EQ(link.DefinitionIndex(), -1);
    ASSERT_TRUE(link.Start());
    const std::string socket = link.SocketPath();
    const std::string token = link.Token();
    // The test's own temporary folder may be too deep for a socket address: then a private folder
    // in /tmp holds the socket.
    const bool fits = JoinPath(SessionFolder(), NameOf(socket)).size() < sizeof(sockaddr_un{}.sun_path);
    if (fits) {
        EXPECT_EQ(FolderOf(socket), SessionFolder());
    } else {
        // Two steps up, because the socket lies in a folder of its own below /tmp and not in /tmp
        // itself.
        EXPECT_EQ(FolderOf(FolderOf(socket)), "/tmp");
    }
    EXPECT_EQ(token.size(), 32u);
    // A second start succeeds but must change neither path nor token: an editor already running
    // got both through its environment and could not connect with the old ones.
    EXPECT_TRUE(link.Start());
    EXPECT_EQ(link.SocketPath(), socket);
    EXPECT_EQ(link.Token(), token);
    EXPECT_EQ(CDDEInterface::Active(), &link);

    // The index comes first, since it selects the definition that WriteTempFile puts into the
    // file.
    link.SetDefinitionIndex(m_def);
    ASSERT_TRUE(link.WriteTempFile(m_list));
    // Copied, because the next WriteTempFile gives the link another path and the old one is still
    // needed to see that its file went.
    const std::string exchange = link.ExchangePath();
    EXPECT_EQ(FolderOf(exchange), SessionFolder());
    EXPECT_EQ(NameOf(exchange).rfind("$cae_", 0), 0u);
    struct stat st{};
    ASSERT_EQ(::stat(exchange.c_str(), &st), 0);
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // a second file for the next round replaces the first
    ASSERT_TRUE(link.WriteTempFile(m_list));
    EXPECT_FALSE(FileExists(exchange));
    const std::string second = link.ExchangePath();

    EXPECT_TRUE(link.Stop());
    EXPECT_FALSE(link.IsStarted());
    EXPECT_FALSE(FileExists(second));
    EXPECT_FALSE(std::filesystem::exists(socket));
    // The private folder in /tmp was made for this socket alone, so it has to go with it; the
    // session folder stays.
    if (!fits) {
        EXPECT_FALSE(std::filesystem::exists(FolderOf(socket)));
    }
    EXPECT_EQ(CDDEInterface::Active(), nullptr);
    // The same object can be started again after a stop, and the token of the earlier session no
    // longer fits.
    ASSERT_TRUE(link.Start());
    EXPECT_NE(link.Token(), token);  // a token per session of the link
}


TEST_F(EditorLinkTest, UnderADeepTemporaryFolderTheSocketGoesIntoAPrivateFolderInTmp)
{
    TempFolder base("deep");
    std::string deep = base.Path();
    // Names are added until the path has at least 120 characters, more than the 108 bytes a socket
    // address holds on Linux, so no socket in this folder could be bound.
    while (deep.size() < 120)
        deep = JoinPath(deep, "a-rather-long-folder-name");
    std::filesystem::create_directories(deep);
    // All three variables are set, and before the start, so that none of them can still lead to a
    // short folder from the outer environment.
    ScopedEnv tmp("TMP", deep), temp("TEMP", deep), tmpdir("TMPDIR", deep);

    CDDEInterface link;
    ASSERT_TRUE(link.Start());
    const std::string socket = link.SocketPath();
    const std::string own = FolderOf(socket);
    EXPECT_EQ(FolderOf(own), "/tmp");
    // rfind with position 0 tests for a prefix: the folder's name carries the user's number, and
    // what follows the prefix is left open.
    EXPECT_EQ(NameOf(own).rfind("pradelix-" + std::to_string(::getuid()) + "-cae-", 0), 0u);
    struct stat st{};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    // The folder has to keep other users out by itself, since /tmp is open to everybody.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // A real connection shows that the reported path is the address the socket listens on, and
    // that it was not cut on the way.
    LinkClient client(socket);
    EXPECT_TRUE(client.Connected());

    EXPECT_TRUE(link.Stop());
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(std::filesystem::exists(own));
}
TEST_F(EditorLinkTest, ExchangeFileHoldsTheSectionAndTheOneDefinition)
{
    CDDEInterface link;
    ASSERT_TRUE(link.Start());
    link.SetDefinitionIndex(m_def);
    ASSERT_TRUE(link.WriteTempFile(m_list));
    // Read back through the program's own text reader, so the test sees the lines as a later read
    // would.
    auto file = CApTextFile::Open(link.ExchangePath());
    ASSERT_TRUE(file.has_value());
    std::string line;
    ASSERT_TRUE(file->ReadLine(line));
    EXPECT_EQ(line, "$CustomApertureData");
    ASSERT_TRUE(file->ReadLine(line));
    // The space belongs to the prefix, so a longer name that merely begins with PAD would not
    // pass.
    EXPECT_EQ(line.rfind("PAD ", 0), 0u);
    // No later line may begin with $End: the section runs to the end of the file without a closing
    // line.
    while (file->ReadLine(line))
        EXPECT_NE(line.rfind("$End", 0), 0u);
}

TEST_F(EditorLinkTest, OnlyTheTokenAndTheTopicOpenAConversation)
{
    CDDEInterface link;
    ASSERT_TRUE(link.Start());
    const std::string good = link.Token();
    // The wrong token has the length of the real one, so it has to be refused for its characters.
    // The other cases lack the token, name another topic, poke too early or send 300 characters
    // that are no command.
    struct Case {
        std::string line;
        bool accepted;
    } cases[] = {
        {"CONNECT " + good + " Data Transfer", true},
        {"CONNECT " + good + " Other Topic", false},
        {"CONNECT " + std::string(good.size(), '0') + " Data Transfer", false},
        {"CONNECT Data Transfer", false},
        {"POKE AOK", false},  // a poke before connecting
        {std::string(300, 'x'), false},
    };
    for (const auto& c : cases) {
        // Cut to 60 characters, to keep the 300-character case from flooding a failure message.
        SCOPED_TRACE(c.line.substr(0, 60));
        LinkClient client(link.SocketPath());
        ASSERT_TRUE(client.Connected());
        std::string answer = client.Say(link, c.line);
        EXPECT_EQ(link.IsConnected(), c.accepted);
        EXPECT_EQ(answer, c.accepted ? "OK" : "REFUSED");
        // Neither a refused line nor an accepted CONNECT may look like a save; the early POKE AOK
        // in particular must leave the flag alone.
        EXPECT_FALSE(link.DataReceived());
        // Ends the conversation before the next case, whose client would otherwise be turned away
        // as a second one.
        client.Close(link);
        EXPECT_FALSE(link.IsConnected());
    }
}

TEST_F(EditorLinkTest, PokesSetAndClearTheSavedFlagAndADisconnectMarksTheEditorGone)
{
    CDDEInterface link;
    ASSERT_TRUE(link.Start());
    LinkClient client(link.SocketPath());
    ASSERT_EQ(client.Say(link, "CONNECT " + link.Token() + " Data Transfer"), "OK");
    // The cases run in one conversation and build on each other, as the flag keeps its value
    // between pokes. Text beginning with AOK in any mix of case sets it, whatever follows; other
    // text clears it, as do an empty poke and one with a second space, which makes the text begin
    // with a blank.
    struct Case {
        const char* poke;
        bool saved;
    } cases[] = {{"POKE AOK", true}, {"POKE no", false}, {"POKE aok", true}, {"POKE AOK and more", true},
                 {"POKE", false},    {"POKE Aok", true}, {"POKE  AOK", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poke);
        EXPECT_EQ(client.Say(link, c.poke), "ACK");
        EXPECT_EQ(link.DataReceived(), c.saved);
    }
    // a second client while one is connected is turned away
    LinkClient other(link.SocketPath());
    // The token and topic are right, yet the answer is empty and not REFUSED: the link closes the
    // second connection without a word.
    EXPECT_EQ(other.Say(link, "CONNECT " + link.Token() + " Data Transfer"), "");
    EXPECT_TRUE(link.IsConnected());

    EXPECT_FALSE(link.EditorGone());
    client.Close(link);
    EXPECT_FALSE(link.IsConnected());
    // Gone means the editor left by itself. The link stays started, so stopping it remains the
    // owner's task.
    EXPECT_TRUE(link.EditorGone());
    EXPECT_TRUE(link.IsStarted());
}

TEST_F(EditorLinkTest, WithoutTheEditorTheWarningShowsAndStopStillDeletesTheFile)
{
    // An empty folder, so there is no program to start.
    TempFolder programs("programs");
    CDDEInterface link;
    EXPECT_FALSE(StartCustomApertureEditor(link, m_list, m_def, programs.Path()));
    auto msgs = HeadlessUiPort().Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].request.caption, "Warning");
    EXPECT_EQ(msgs[0].request.text, kNoEditor);
    EXPECT_TRUE(link.IsStarted());  // stays until its owner stops it
    EXPECT_EQ(link.DefinitionIndex(), m_def);
    // The exchange file is written before the start is tried, so it exists although no editor ever
    // ran.
    const std::string exchange = link.ExchangePath();
    ASSERT_TRUE(FileExists(exchange));
    link.Stop();
    EXPECT_FALSE(FileExists(exchange));

    HeadlessUiPort().Clear();
    // Without a definition there is nothing to edit: the call fails silently and does not even
    // start the link.
    EXPECT_FALSE(StartCustomApertureEditor(link, m_list, -1, programs.Path()));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    EXPECT_FALSE(link.IsStarted());
}

TEST_F(EditorLinkTest, TheEditorsSaveChangesPrimitivesAndSizeButNotTheName)
{
    TempFolder programs("programs");
    ASSERT_EQ(::symlink(PRADELIX_FAKE_EDITOR, (programs / "forlane").c_str()), 0);
    // a different name, a comment line first, a 2 mm square instead of the round
    ScopedEnv text("FAKE_FORLANE_TEXT", "$CustomApertureData\n# saved by the editor\nOTHER 30d40 30d40 1 0\n1\n"
                                        "14 1 30d40 0 0 0\n$End\n");
    ScopedEnv poke("FAKE_FORLANE_POKE", "AOK");
    CDDEInterface link;
    ASSERT_TRUE(StartCustomApertureEditor(link, m_list, m_def, programs.Path()));
    EXPECT_TRUE(HeadlessUiPort().Messages().empty());
    ASSERT_TRUE(WaitFor(link, &CDDEInterface::DataReceived));
    link.ClearDataReceived();
    const std::string exchange = link.ExchangePath();
    ASSERT_TRUE(link.ReadTempFile(m_list));
    EXPECT_FALSE(FileExists(exchange));

    CCustomAp* def = m_list.GetCustomApAt(m_def);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->name, "PAD");
    // The name in the file is ignored: it neither renames the edited definition nor adds a new
    // one.
    EXPECT_EQ(m_list.FindCustomAp("OTHER"), -1);
    ASSERT_NE(def->graphic, nullptr);
    // Numbers in the exchange file are hexadecimal: 30d40 is 3 * 65536 + 3392 = 200000, or 2 mm.
    EXPECT_EQ(def->graphic->width, 200000);
    EXPECT_EQ(def->graphic->height, 200000);
    ASSERT_EQ(def->graphic->GetCount(), 1);
    EXPECT_EQ(static_cast<tagADCIRCLE*>(def->graphic->Head())->diameter, 200000);
    // D20 was not touched itself; it takes its size from the definition, so the change shows here
    // too.
    EXPECT_EQ(m_list.GetAt(20)->GetWidth(), 200000);
    EXPECT_EQ(m_list.GetAt(20)->GetHeight(), 200000);

    // the file is gone: a later save changes nothing
    EXPECT_FALSE(link.ReadTempFile(m_list));
    EXPECT_TRUE(WaitFor(link, &CDDEInterface::EditorGone));
    link.Stop();
}

TEST_F(EditorLinkTest, AHeldEditorIsConnectedUntilStop)
{
    TempFolder programs("programs");
    ASSERT_EQ(::symlink(PRADELIX_FAKE_EDITOR, (programs / "forlane").c_str()), 0);
    ScopedEnv hold("FAKE_FORLANE_HOLD", "1");
    CDDEInterface link;
    ASSERT_TRUE(StartCustomApertureEditor(link, m_list, m_def, programs.Path()));
    ASSERT_TRUE(WaitFor(link, &CDDEInterface::IsConnected));
    EXPECT_FALSE(link.DataReceived());
    link.Stop();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.EditorGone());  // we closed it
}

TEST_F(EditorLinkTest, ReadBackWithoutTheSectionOrWithABadBodyLosesNothingElse)
{
    // Width 100000 means the old round was kept. The header matches in any case and an unknown $
    // line after it is skipped; 64 is hexadecimal for 100. A size too large for a number makes the
    // read fail, while a good first line with a bad count still succeeds and takes the new size.
    struct Case {
        const char* text;
        bool read;
        int width;
    } cases[] = {
        {"no section here\nX 10 10 1 0\n1\n14 1 10 0 0 0\n", false, 100000},
        {"$CUSTOMAPERTUREDATA\n$Other\nX 64 c8\n0\n$end\nY 10 10\n", true, 100},
        {"$CustomApertureData\nX ffffffffff 10 1 0\n", false, 100000},
        {"$CustomApertureData\nX 64 64 1 0\nnot a count\n", true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A list and a link of its own for each case, so a size read in one case cannot pass for
        // the result of the next.
        CApertureList list(true);
        int def = list.AddCustomAp("PAD", LinkRound(100000), -1);
        ASSERT_TRUE(list.SetAperture(20, new CApCustom(def, ApTypeThruHole, &list)));
        CDDEInterface link;
        ASSERT_TRUE(link.Start());
        link.SetDefinitionIndex(def);
        ASSERT_TRUE(link.WriteTempFile(list));
        {
            // Overwrites the exchange file in place, as an editor's save would.
            std::FILE* f = std::fopen(link.ExchangePath().c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.text, f);
            std::fclose(f);
        }
        const std::string path = link.ExchangePath();
        // Called without any poke: reading back does not depend on the saved flag, which is for
        // the owner to ask.
        EXPECT_EQ(link.ReadTempFile(list), c.read);
        // The file goes whether or not it could be read.
        EXPECT_FALSE(FileExists(path));
        CCustomAp* d = list.GetCustomApAt(def);
        ASSERT_NE(d->graphic, nullptr);
        EXPECT_EQ(d->graphic->width, c.width);
        EXPECT_EQ(d->name, "PAD");
    }
}

}  // namespace
