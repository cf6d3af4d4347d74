// The line reader of the native design file and of the section readers it hands lines to:
// whole lines (a line of any length up to a generous bound, which is logged when it cuts), CR LF
// or LF ends, one line of push-back, and the adapters the section readers of other libraries
// take (header lines, aperture sections, functions).
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "apertures/CustomAp.h"
#include "io/native/HeaderToken.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"

// A line longer than this is cut there (and the cut logged); the rest of it is dropped, never read
// as a record of its own.
inline constexpr std::size_t kDesignLineMax = 4 * 1024 * 1024;

class CDesignReader : public CApLineSource {
public:
    CDesignReader() = default;
    ~CDesignReader() override;
    CDesignReader(const CDesignReader&) = delete;
    CDesignReader& operator=(const CDesignReader&) = delete;

    // Reads a file; false when it cannot be opened (errno kept).
    bool Open(const std::string& path);
    // Reads a text in memory.
    void OpenText(std::string text);
    void Close();
    bool IsOpen() const { return m_file != nullptr || m_memory; }

    // The next line without its end (the CRs before the LF dropped); false at the end of the file.
    bool ReadLine(std::string& line) override;
    // The next line returns this one.
    void PushBackLine(std::string line);
    // Back to the start (the push-back dropped).
    void Rewind() override;

    // Bytes read so far and the file's length (progress).
    std::size_t Position() const { return m_position; }
    std::size_t Length() const { return m_length; }
    // The lines read so far (a pushed-back line counts once).
    int LineNumber() const { return m_lineNumber; }
    // The last raw line handed out (what a header token came from).
    const std::string& LastLine() const { return m_last; }
    // True once a read found no more input (a line pushed back after that is still handed out).
    bool InputEnded() const { return m_inputEnded; }
    // Whether the last line handed out that was neither blank nor a comment began with "$End"
    // (any case): a file whose sections all closed ends on one.
    bool LastTextClosed() const { return m_lastTextClosed; }

    // A function for the section readers that take one.
    std::function<bool(std::string&)> LineFunction()
    {
        return [this](std::string& line) { return ReadLine(line); };
    }
    std::function<void(const std::string&)> PushBackFunction()
    {
        return [this](const std::string& line) { PushBackLine(line); };
    }

private:
    int NextByte();

    std::FILE* m_file = nullptr;
    bool m_memory = false;
    std::string m_text;
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    std::string m_pushed;
    bool m_hasPushed = false;
    std::string m_last;
    int m_lineNumber = 0;
    bool m_cutLogged = false;
    bool m_inputEnded = false;
    bool m_lastTextClosed = false;

    void NoteText(const std::string& line);
};

// The header tokeniser reads whole lines with their line feed; this hands it the reader's lines.
class CDesignHeaderSource : public IHeaderLineSource {
public:
    explicit CDesignHeaderSource(CDesignReader& reader) : m_reader(reader) {}
    bool ReadLine(std::string& line) override
    {
        if (!m_reader.ReadLine(line))
            return false;
        line += '\n';
        return true;
    }

private:
    CDesignReader& m_reader;
};

// The next section line of a reader that takes sections in any order: lines with all white space
// removed, those not beginning with "$" skipped. Called inside a section, the rest of that section
// is skipped first (a "$" line other than "$End" opens a further level, "$End" closes one). The
// "$" line found (never "$End"), or an empty text at the end of the file; *cut tells whether the
// file ended before the section skipped had closed.
std::string ReadNextSectionLine(CDesignReader& reader, bool insideSection, bool* cut = nullptr);

// Sections read in a fixed order. The next "$" line, when it opens one of the named sections: its
// name as given here (the line itself into *line). A "$" line of any other section ends the search
// and is read again by the next step; lines before it are passed over. Empty when not found.
std::string FindNextSection(CDesignReader& reader, std::initializer_list<const char*> names,
                            std::string* line = nullptr);
// Passes over every line up to one that opens one of the named sections: its name as given here
// (the line into *line), or empty at the end of the file.
std::string FindRequiredSection(CDesignReader& reader, std::initializer_list<const char*> names,
                                std::string* line = nullptr);

// A section's lines as read, from its first line (already read) to its end line, each with a line
// feed. Nested: the section holds "$" blocks of its own, each closed by "$End". A file that ends
// inside the section gives it closed, so that it is written back whole.
std::string CaptureDesignSection(CDesignReader& reader, const std::string& first, bool nested);

// The step thickness records of a "$StencilStepData" section (its first line already read) onto
// the list's end. A section line other than "$End" ends it and is read again by what follows.
bool ReadStencilStepSection(CDesignReader& reader, std::vector<CST_Data>& list);
// The stepped-stencil export settings of a "$StepExport" section (its first line already read);
// false when a section line or the file's end comes before its "$End".
bool ReadStepExportDesignSection(CDesignReader& reader, CStepExportSettings& settings);
