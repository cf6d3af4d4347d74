/*
 * Feeds the native design format to its section readers one line at a time, from a file or from a
 * text in memory. Both sources go through the same byte reader, and a single pushed-back line
 * takes precedence over new input. The free functions below build on this: each reads until a "$"
 * line decides the matter, and those that meet a section they do not own push its line back for
 * the next step. State such as the position, the line number and whether the last text was an end
 * line is shared by whichever functions use the same reader.
 */
#include "io/native/DesignReader.h"

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "io/native/DesignRecords.h"

CDesignReader::~CDesignReader() { Close(); }

bool CDesignReader::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long n = std::ftell(m_file);
        // A length that cannot be found out stays 0, and the file still counts as open.
        m_length = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::rewind(m_file);
    return true;
}

void CDesignReader::OpenText(std::string text)
{
    // Close comes first because it empties the text and zeroes the length that are set below.
    Close();
    m_text = std::move(text);
    m_memory = true;
    m_length = m_text.size();
}

void CDesignReader::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_memory = false;
    m_text.clear();
    m_position = m_length = 0;
    m_hasPushed = false;
    m_pushed.clear();
    m_lineNumber = 0;
    m_inputEnded = m_lastTextClosed = false;
}

int CDesignReader::NextByte()
{
    if (m_memory) {
        if (m_position >= m_text.size())
            return EOF;
        // Without the cast a byte of 0xFF could come out as -1, which equals EOF, and would end
        // the text early.
        return static_cast<unsigned char>(m_text[m_position++]);
    }
    if (!m_file)
        return EOF;
    // The file is this reader's alone: no lock a byte (a large design has hundreds of megabytes).
    const int c = getc_unlocked(m_file);
    if (c != EOF)
        ++m_position;
    return c;
}

bool CDesignReader::ReadLine(std::string& line)
{
    // A pushed-back line was counted when it was first read, so the line number stays as it is
    // here; it still becomes the last line again.
    if (m_hasPushed) {
        m_hasPushed = false;
        line = std::move(m_pushed);
        m_pushed.clear();
        m_last = line;
        NoteText(line);
        return true;
    }
    line.clear();
    int c = NextByte();
    // Only an end met before a line's first byte counts as no more input. A last line without a
    // line feed is therefore handed out, and the next call returns false.
    if (c == EOF) {
        m_inputEnded = true;
        return false;
    }
    bool cut = false;
    while (c != EOF && c != '\n') {
        if (line.size() < kDesignLineMax)
            line += static_cast<char>(c);
        else
            cut = true;
        c = NextByte();
    }
    // Every CR before the LF goes: the writer ends lines with LF alone, so a line kept with a
    // CR at its end would lose it at each save.
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    ++m_lineNumber;
    if (cut && !m_cutLogged) {
        m_cutLogged = true;
        AddLogLine("Line " + std::to_string(m_lineNumber) + " is longer than " + std::to_string(kDesignLineMax) +
                       " characters; the rest of it was ignored.",
                   1);
    }
    m_last = line;
    NoteText(line);
    return true;
}

void CDesignReader::NoteText(const std::string& line)
{
    // Blank lines, a DOS end-of-file mark and comments after the last end close nothing and cut
    // nothing.
    const std::size_t at = line.find_first_not_of(" \t\f\v\x1a");
    if (at != std::string::npos && line[at] != '#')
        m_lastTextClosed = line.size() - at >= 4 && SameNoCase(std::string_view(line).substr(at, 4), "$End");
}

void CDesignReader::PushBackLine(std::string line)
{
    // There is room for one line: a second push-back before the next read replaces the first.
    m_pushed = std::move(line);
    m_hasPushed = true;
}

void CDesignReader::Rewind()
{
    m_hasPushed = false;
    m_pushed.clear();
    m_position = 0;
    m_lineNumber = 0;
    m_inputEnded = m_lastTextClosed = false;
    if (m_file)
        std::rewind(m_file);
}

std::string ReadNextSectionLine(CDesignReader& reader, bool insideSection, bool* cut)
{
    std::string line;
    int depth = insideSection ? 1 : 0;
    if (cut)
        *cut = false;
    while (reader.ReadLine(line)) {
        RemoveWhitespace(line);
        if (line.empty() || line.front() != '$')
            continue;
        const bool end = SameNoCase(line, "$End");
        if (depth > 0) {
            // Started inside a section, "$A", "$End", "$End", "$B" takes the depth from 1 to 2, 1
            // and 0, and "$B" is returned. An "$End" met at depth 0 is passed over.
            depth += end ? -1 : 1;
            continue;
        }
        if (!end)
            return line;
    }
    if (cut)
        *cut = depth > 0;
    return {};
}

namespace {

// The first word of a section line ("$LayerData" of "  $LayerData 2").
std::string_view SectionWord(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    return t.substr(0, t.find_first_of(" \t\r"));
}

const char* NamedSection(std::string_view word, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (SameNoCase(word, n))
            return n;
    return nullptr;
}

}  // namespace

std::string FindNextSection(CDesignReader& reader, std::initializer_list<const char*> names, std::string* line)
{
    std::string text;
    while (reader.ReadLine(text)) {
        const std::string_view word = SectionWord(text);
        if (word.empty() || word.front() != '$')
            continue;
        if (const char* n = NamedSection(word, names)) {
            if (line)
                *line = text;
            return n;
        }
        // The line may belong to a later step, as optional sections are asked for one after the
        // other, so it must not be lost.
        reader.PushBackLine(std::move(text));
        return {};
    }
    return {};
}

std::string FindRequiredSection(CDesignReader& reader, std::initializer_list<const char*> names, std::string* line)
{
    std::string text;
    while (reader.ReadLine(text))
        if (const char* n = NamedSection(SectionWord(text), names)) {
            if (line)
                *line = text;
            return n;
        }
    return {};
}

std::string CaptureDesignSection(CDesignReader& reader, const std::string& first, bool nested)
{
    std::string text = first + "\n";
    int depth = 1;
    std::string line;
    while (reader.ReadLine(line)) {
        text += line + "\n";
        const std::string_view t = designtext::Trim(line);
        if (t.empty() || t.front() != '$')
            continue;
        // In a nested section, "$End" with more text after it closes only the outermost level;
        // deeper down it opens a block. Without nesting, other "$" lines are kept as plain text.
        if (nested ? SameNoCase(t, "$End") || (t.size() >= 4 && SameNoCase(t.substr(0, 4), "$End") && depth == 1)
                   : designtext::IsEndLine(t)) {
            if (--depth == 0)
                break;
        } else if (nested) {
            ++depth;
        }
    }
    // One end line is added for each level still open, so a file that ends at depth 2 gets two.
    for (; depth > 0; --depth)
        text += "$End\n";
    return text;
}

bool ReadStencilStepSection(CDesignReader& reader, std::vector<CST_Data>& list)
{
    bool stopped = false;
    return ReadStepThicknessSection(list, [&reader, &stopped](std::string& line) {
        // Once stopped, further calls must keep returning false, or the section reader would be
        // handed the line just pushed back.
        if (stopped || !reader.ReadLine(line))
            return false;
        const std::string_view t = designtext::Trim(line);
        if (!t.empty() && t.front() == '$' && t != "$End") {
            reader.PushBackLine(line);
            stopped = true;
            return false;
        }
        return true;
    });
}

bool ReadStepExportDesignSection(CDesignReader& reader, CStepExportSettings& settings)
{
    bool stopped = false;
    const bool ended = ReadStepExportSection(settings, [&reader, &stopped](std::string& line) {
        if (stopped || !reader.ReadLine(line))
            return false;
        const std::string_view t = designtext::Trim(line);
        // Any line that begins with "$End" is passed on, and the section reader judges it.
        if (!t.empty() && t.front() == '$' && t.substr(0, 4) != "$End") {
            reader.PushBackLine(line);
            stopped = true;
            return false;
        }
        return true;
    });
    if (!ended)
        LogMessage(LOG_WARNING, "The design's stepped stencil export settings end before their \"$End\"; "
                                "what was read of them is kept.");
    return ended;
}
