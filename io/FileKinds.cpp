/*
 * Tells IPC-2581 and PADS ASCII files apart by text near their start, without parsing further.
 * Both tests draw lines from CLines, which owns the file handle, and must check IsOpen before the
 * first Next, because Next reads the handle unchecked.
 */
#include "io/FileKinds.h"

#include <cstdio>
#include <memory>

#include "platform/RegularFile.h"

namespace {

constexpr std::size_t kMaxLine = 64 * 1024;

// Lines of a regular file, ended by CR LF, LF or CR; a longer line is cut.
class CLines {
public:
    explicit CLines(const std::string& path) : m_file(OpenRegularFile(path)) {}
    ~CLines()
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool IsOpen() const { return m_file != nullptr; }
    bool Next(std::string& line)
    {
        line.clear();
        int c;
        bool any = false;
        while ((c = std::fgetc(m_file)) != EOF) {
            any = true;
            if (c == '\n')
                return true;
            if (c == '\r') {
                // Looks one byte ahead so that CR LF ends one line and not two; another byte goes
                // back for the next line.
                const int n = std::fgetc(m_file);
                if (n != '\n' && n != EOF)
                    std::ungetc(n, m_file);
                return true;
            }
            // Bytes past the limit are still consumed, so the next call starts at a real line
            // start.
            if (line.size() < kMaxLine)
                line += static_cast<char>(c);
        }
        // Text after the last line break still counts as a line.
        return any;
    }

private:
    std::FILE* m_file = nullptr;
};

}  // namespace

bool IsIpc2581File(const std::string& path)
{
    CLines lines(path);
    if (!lines.IsOpen())
        return false;
    std::string line;
    for (int i = 0; i < 5 && lines.Next(line); ++i)
        if (line.find("<IPC-2581 ") != std::string::npos)
            return true;
    return false;
}

bool IsPadsAsciiFile(const std::string& path)
{
    CLines lines(path);
    if (!lines.IsOpen())
        return false;
    std::string line;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        return line.find("!PADS-POWERPCB") != std::string::npos || line.find("*PADS2000") != std::string::npos ||
            line.find("*PADS-PERFORM") != std::string::npos;
    }
    return false;
}
