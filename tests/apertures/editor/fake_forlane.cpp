// A stand-in for the custom-aperture editor: connects with the token from its environment,
// writes FAKE_FORLANE_TEXT (when set) into the exchange file named by its one argument, pokes
// FAKE_FORLANE_POKE (when set) and, with FAKE_FORLANE_HOLD, stays connected until the program
// closes the link. Exit codes tell the test what went wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool SendAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const char* socketPath = std::getenv("PRADELIX_EDITOR_SOCKET");
    const char* token = std::getenv("PRADELIX_EDITOR_TOKEN");
    if (!socketPath || !token)
        return 3;
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return 4;
    if (!SendAll(fd, std::string("CONNECT ") + token + " Data Transfer\n") || ReadLine(fd) != "OK")
        return 5;
    if (const char* text = std::getenv("FAKE_FORLANE_TEXT")) {
        std::FILE* f = std::fopen(argv[1], "w");
        if (!f || std::fputs(text, f) < 0 || std::fclose(f) != 0)
            return 6;
    }
    if (const char* poke = std::getenv("FAKE_FORLANE_POKE")) {
        if (!SendAll(fd, std::string("POKE ") + poke + "\n") || ReadLine(fd) != "ACK")
            return 7;
    }
    if (std::getenv("FAKE_FORLANE_HOLD")) {
        char c;
        while (::read(fd, &c, 1) == 1) {
        }
    }
    ::close(fd);
    return 0;
}
