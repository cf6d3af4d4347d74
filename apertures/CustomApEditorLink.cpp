// The custom-aperture editor link: socket, token, exchange file and the editor's start.
#include "apertures/CustomApEditorLink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apertures/ApListFile.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Messages.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/UiPort.h"

namespace {

// Start sets this and Stop clears it only while it still points at the stopping link, so stopping
// an older link leaves a newer one active.
CDDEInterface* g_activeLink = nullptr;
// Limits both the unfinished text Poll keeps between reads and the length of a line ReadTempFile
// accepts.
constexpr size_t kLinkLineLimit = 256;

// Only ASCII letters are folded, so the locale plays no part; "$END" matches "$End", and so does
// any longer text beginning that way.
bool LinkIEqualsPrefix(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// The result points into the caller's text and must not outlive it.
std::string_view LinkTrim(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    return v;
}

// Sixteen random bytes become 32 lowercase hex digits, 0xA7 giving "a7". An empty result means
// failure, and Start then refuses to open.
std::string LinkNewToken()
{
    unsigned char raw[16];
    size_t got = 0;
    while (got < sizeof raw) {
        // getrandom may be interrupted or deliver less than asked, so each round continues at the
        // first unfilled byte.
        ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        got += static_cast<size_t>(n);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char c : raw) {
        token += kHex[c >> 4];
        token += kHex[c & 15];
    }
    return token;
}

// Equal texts, compared in a time that does not depend on where they differ.
bool LinkSameToken(std::string_view a, std::string_view b)
{
    // Refusing empty texts matters because Stop clears m_token: without it an empty token would
    // match an unset one.
    if (a.size() != b.size() || a.empty())
        return false;
    // Differing bits accumulate in diff and are never cleared, so the loop needs no early exit
    // that would reveal the first mismatch.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void LinkSend(int fd, std::string_view text)
{
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would by
        // default end the whole program.
        ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // a client that does not read loses its answer, never blocks us
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// "%s %x %x": a name and two hexadecimal sizes; false for anything else or sizes past int.
bool ScanExchangeHeader(std::string_view v, std::string& name, int& width, int& height)
{
    // "PAD 1f4 0x3E8" gives PAD, 500 and 1000. A leading blank is refused, so the caller passes
    // trimmed text. On false, name and width may already be overwritten.
    size_t sp = v.find_first_of(" \t");
    if (sp == std::string_view::npos || sp == 0)
        return false;
    name.assign(v.substr(0, sp));
    int* out[2] = {&width, &height};
    v.remove_prefix(sp);
    for (int* o : out) {
        v = LinkTrim(v);
        if (LinkIEqualsPrefix(v, "0x"))
            v.remove_prefix(2);
        unsigned long long value = 0;
        size_t digits = 0;
        while (digits < v.size()) {
            char c = v[digits];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                          : -1;
            if (d < 0)
                break;
            value = value * 16 + static_cast<unsigned>(d);
            // Testing after each digit keeps value small enough that the next multiplication
            // cannot wrap: 7fffffff passes, 80000000 fails at its eighth digit.
            if (value > 0x7fffffffULL)
                return false;
            ++digits;
        }
        if (digits == 0)
            return false;
        *o = static_cast<int>(value);
        v.remove_prefix(digits);
    }
    return true;
}

}  // namespace

CDDEInterface::~CDDEInterface()
{
    Stop();
    Reap(false);
}

CDDEInterface* CDDEInterface::Active()
{
    return g_activeLink;
}

bool CDDEInterface::Start()
{
    // A running link keeps its socket, token and connected editor, so another edit can reuse it.
    if (m_listen >= 0)
        return true;
    m_conversation = -1;
    m_accepted = false;
    m_closing = false;
    m_editorGone = false;
    std::string folder = SessionFolder();
    std::string token = LinkNewToken();
    // Both are checked before anything is created on disk, so this return has nothing to undo.
    if (folder.empty() || token.empty())
        return false;
    // The process id keeps programs sharing the folder apart, the serial keeps links within one
    // program apart: process 4711 gets cae-4711-1.sock, then cae-4711-2.sock.
    static unsigned s_serial = 0;
    const std::string name = "cae-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial) + ".sock";
    std::string path = JoinPath(folder, name);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        // A socket address holds 107 bytes: under a deep temporary folder the socket goes into a
        // private folder of its own in /tmp instead, removed again by Stop.
        std::string own = MakeTempFolder("/tmp", "pradelix-" + std::to_string(::getuid()) + "-cae-");
        if (own.empty())
            return false;
        path = JoinPath(own, name);
        if (path.size() >= sizeof addr.sun_path) {
            ::rmdir(own.c_str());
            return false;
        }
        m_ownFolder = own;
    }
    // The extra byte is the terminating null; the length tests above guarantee that it fits.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());  // a leftover of a killed run in our own folder
    // On failure the socket file goes first, because rmdir in RemoveOwnFolder removes only an
    // empty folder.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        RemoveOwnFolder();
        return false;
    }
    // The members are filled only once the socket listens, so IsStarted implies a usable path and
    // token.
    m_listen = fd;
    m_socketPath = path;
    m_token = token;
    g_activeLink = this;
    return true;
}

// The listening socket stays open, so an editor can connect again with the same token. Clearing
// m_pending keeps half a line from one client from being joined to the next client's text.
void CDDEInterface::Disconnect()
{
    if (m_conversation >= 0) {
        ::close(m_conversation);
        m_conversation = -1;
    }
    m_accepted = false;
    m_pending.clear();
}

// Each step checks its own handle, so this also works on a link that was never started. The
// exchange file is deleted unread: call ReadTempFile first if its content is wanted.
bool CDDEInterface::Stop()
{
    m_closing = true;
    Disconnect();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
    }
    if (!m_socketPath.empty()) {
        ::unlink(m_socketPath.c_str());
        m_socketPath.clear();
    }
    RemoveOwnFolder();
    m_token.clear();
    if (g_activeLink == this)
        g_activeLink = nullptr;
    CloseTempFile();
    // The editor is neither killed nor waited for; if it still runs, m_editor stays set for a
    // later Reap.
    Reap(false);
    m_closing = false;
    return true;
}

// Only the private /tmp folder is ever recorded here, so the shared session folder is not touched.
void CDDEInterface::RemoveOwnFolder()
{
    if (m_ownFolder.empty())
        return;
    ::rmdir(m_ownFolder.c_str());
    m_ownFolder.clear();
}

void CDDEInterface::SetEditorProcess(pid_t pid)
{
    Reap(false);
    m_editor = pid;
}

void CDDEInterface::Reap(bool wait)
{
    // waitpid with 0 or -1 would collect some other child of the program, so an unset pid must
    // stop here.
    if (m_editor <= 0)
        return;
    int status = 0;
    pid_t r = ::waitpid(m_editor, &status, wait ? 0 : WNOHANG);
    // A running child gives 0 and stays recorded. ECHILD means there is no such child left to
    // collect; forgetting the pid avoids waiting on a reused number.
    if (r == m_editor || (r < 0 && errno == ECHILD))
        m_editor = -1;
}

void CDDEInterface::Poll()
{
    // Done before the listening test, so an editor that exits after Stop is still collected.
    Reap(false);
    if (m_listen < 0)
        return;
    for (;;) {
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        // The kernel supplies the peer's user id, so a client cannot state a false one; a failed
        // lookup counts as a stranger.
        ucred cred{};
        socklen_t len = sizeof cred;
        bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
        if (!ours || m_conversation >= 0) {  // one editor at a time, and only our own user's
            ::close(fd);
            continue;
        }
        m_conversation = fd;
        m_accepted = false;
        m_pending.clear();
    }
    while (m_conversation >= 0) {
        char buf[512];
        ssize_t n = ::recv(m_conversation, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;  // nothing more now
        if (n <= 0) {  // gone, also with our answers unread (a reset)
            // Disconnect clears m_accepted, so it is saved first. A client that never passed
            // CONNECT does not count as a departed editor.
            bool was = m_accepted;
            Disconnect();
            if (was && !m_closing)
                m_editorGone = true;
            break;
        }
        m_pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        // Reads do not follow line ends: after "CONNECT ...\nPO" the "PO" waits for "KE AOK\n".
        // The conversation is tested each round because HandleLine may close it and empty
        // m_pending.
        while (m_conversation >= 0 && (nl = m_pending.find('\n')) != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            HandleLine(line);
        }
        if (m_conversation >= 0 && m_pending.size() > kLinkLineLimit)
            Disconnect();  // no line is that long
    }
}

void CDDEInterface::HandleLine(const std::string& raw)
{
    std::string_view line = LinkTrim(raw);
    if (!m_accepted) {
        // "CONNECT <token> <topic>"; anything else, a wrong token or another topic: refused
        bool ok = false;
        if (line.substr(0, 8) == "CONNECT ") {
            std::string_view rest = line.substr(8);
            size_t sp = rest.find(' ');
            // Only the first blank splits the text, since the topic itself contains one.
            if (sp != std::string_view::npos)
                ok = LinkSameToken(rest.substr(0, sp), m_token) && LinkTrim(rest.substr(sp + 1)) == kEditorTopic;
        }
        if (!ok) {
            LinkSend(m_conversation, "REFUSED\n");
            Disconnect();
            return;
        }
        m_accepted = true;
        m_editorGone = false;
        LinkSend(m_conversation, "OK\n");
        return;
    }
    if (line.substr(0, 4) == "POKE") {
        std::string_view data = line.substr(4);
        if (!data.empty() && data.front() == ' ')
            data.remove_prefix(1);
        // Only a flag is set here; the owner reads the file later through ReadTempFile. A later
        // POKE with other data sets the flag back to false.
        m_dataReceived = LinkIEqualsPrefix(data, "AOK");
        LinkSend(m_conversation, "ACK\n");
    }
}

bool CDDEInterface::WriteTempFile(const CApertureList& list)
{
    CloseTempFile();
    std::string folder = SessionFolder();
    if (folder.empty())
        return false;
    int fd = -1;
    std::string path = MakeTempFile(folder, "$cae_", ".tmp", &fd);
    if (path.empty())
        return false;
    // Stored before writing, so CloseTempFile can delete the file even when a later step fails.
    m_exchangePath = path;
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        return false;
    }
    bool ok = std::fputs("$CustomApertureData\n", f) >= 0;
    ok = WriteCustomApertureSection(list, f, m_definition) && ok;
    // fclose stands before "&& ok" so that it runs after an earlier failure too; it also reports
    // errors from flushing buffered text.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void CDDEInterface::CloseTempFile()
{
    if (!m_exchangePath.empty()) {
        ::unlink(m_exchangePath.c_str());
        m_exchangePath.clear();
    }
}

bool CDDEInterface::ReadTempFile(CApertureList& list)
{
    bool read = false;
    std::optional<CApTextFile> file;
    if (!m_exchangePath.empty())
        file = CApTextFile::Open(m_exchangePath);
    if (file && FindCustomApertureSection(*file)) {
        std::string line;
        while (file->ReadLine(line)) {
            if (line.size() > kLinkLineLimit)
                break;  // not the file we wrote
            std::string_view v = LinkTrim(line);
            if (v.empty() || v[0] == '#')
                continue;
            if (v[0] == '$') {
                if (LinkIEqualsPrefix(v, "$End"))
                    break;
                continue;
            }
            std::string name;
            int width = 0, height = 0;
            if (!ScanExchangeHeader(v, name, width, height))
                continue;
            CCustomAp* def = list.GetCustomApAt(m_definition);
            if (!def)
                break;
            // the definition keeps its own name
            list.ReleaseCustomApGraphic(m_definition);
            bool body = ReadCustomGraphic(*file, list, *def);
            // A definition without a graphic counts as free, so one whose body gave none gets an
            // empty graphic, which also holds the sizes.
            if (!def->graphic)
                def->SetGraphic(new CGraphic());
            def->graphic->width = width;
            def->graphic->height = height;
            UpdateCustomApertureSizes(list, m_definition, width, height);
            list.SetModified(true);
            // Set even when the body was incomplete, because the old graphic is already released
            // and the list has changed.
            read = true;
            if (!body)
                break;  // the rest cannot be trusted
        }
    }
    // The path is forgotten as well, so another call returns false until WriteTempFile has made a
    // new file.
    CloseTempFile();
    return read;
}

// The link must be started before the environment is built, as Start creates the socket path and
// token. A failure after that leaves the link started, so its owner still has to call Stop.
bool StartCustomApertureEditor(CDDEInterface& link, const CApertureList& list, int index,
                               const std::string& programFolder)
{
    link.SetDefinitionIndex(index);
    if (index == -1 || !link.Start())
        return false;
    const char* failure = "Could not start \"Forlane\" application.\n\nThis application must reside in the Programs sub folder.";
    if (!link.WriteTempFile(list)) {
        link.CloseTempFile();
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Could not write the custom aperture exchange file.");
        return false;
    }
    std::string editor = programFolder.empty() ? std::string() : JoinPath(programFolder, kEditorProgram);
    if (editor.empty() || !FileExists(editor) || ::access(editor.c_str(), X_OK) != 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", failure);
        return false;
    }
    ProcessOptions options;
    options.searchPath = false;
    // The token travels in the environment because command-line arguments are commonly visible to
    // other users in process listings.
    options.environment = {std::string(kEditorSocketVariable) + "=" + link.SocketPath(),
                           std::string(kEditorTokenVariable) + "=" + link.Token()};
    std::string error;
    pid_t pid = StartProcess({editor, link.ExchangePath()}, options, &error);
    if (pid < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", failure);
        return false;
    }
    // Handing over the pid lets Poll collect the editor once it exits.
    link.SetEditorProcess(pid);
    return true;
}

void UpdateCustomApertureSizes(CApertureList& list, int index, int width, int height)
{
    int last = std::min(list.GetLastDCode(), kLastUserDCode);
    // The cast gives null for empty slots and other aperture kinds, which are skipped. If the list
    // ends below the first user code, the loop does not run.
    for (int d = kFirstUserDCode; d <= last; ++d)
        if (auto* c = dynamic_cast<CApCustom*>(list.GetAt(d)); c && c->GetDefinitionIndex() == index)
            c->SetSize(width, height);
}
