#include "appsvc/TextLines.h"

#include <cstdio>
#include <memory>

std::optional<std::string> ReadSmallTextFile(const std::string& path, std::size_t maxSize)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return std::nullopt;
    std::string text;
    char buf[8192];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        if (text.size() + n > maxSize)
            return std::nullopt;
        text.append(buf, n);
    }
    if (std::ferror(f.get()))
        return std::nullopt;
    return text;
}

void ForEachTextLine(std::string_view text, const std::function<void(std::string_view, std::size_t)>& fn)
{
    std::size_t number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        fn(text.substr(pos, end - pos), ++number);
        pos = end;
        if (pos < text.size()) {
            const bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
            pos += crlf ? 2 : 1;
        }
    }
}
