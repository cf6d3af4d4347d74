#pragma once
// The pages of a PDF file the printer wrote (its page objects, not the page tree).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline int PdfPageCount(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int pages = 0;
    for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        pages += text.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
    return pages;
}
