// The Gerber block reader: cuts a file into blocks at its block terminators ('*', '$' where the
// format asks for it, or line ends when the file has none), translating the file's character set
// into ASCII, following the RS-274-X parameter mode ('%' pairs), dropping what does not belong in
// a block and switching back from an include file to the file that included it.
//
// Use: make a reader over the file's bytes, set the format, SetCharacterSet, SetRs274xAware and
// SetDropSpaces, run DetectBlockTerminators, then call ReadGerberBlock until it returns 0. One
// pass over the bytes; the caller's block string only grows (reuse it between calls).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct tagFILEFORMAT;

// The bytes of a file (or of a text in memory, for tests and fuzzing).
class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Up to `size` bytes; 0 at the end, -1 when the read failed.
    virtual long Read(char* buffer, std::size_t size) = 0;
    // How many bytes the source holds in all, -1 when it cannot tell: only a hint for sizing
    // buffers to the data, never a bound on what is read.
    virtual long long Size() const { return -1; }
};

// A file opened for reading in binary mode, closed with the object.
class CFileByteSource final : public IByteSource {
public:
    // Null when the file cannot be opened (or is not a regular file).
    static std::unique_ptr<CFileByteSource> Open(const std::string& path);
    ~CFileByteSource() override;
    long Read(char* buffer, std::size_t size) override;
    long long Size() const override;

private:
    explicit CFileByteSource(std::FILE* f) : m_file(f) {}
    std::FILE* m_file;
};

// A text in memory; the text must outlive the source.
class CMemoryByteSource final : public IByteSource {
public:
    explicit CMemoryByteSource(std::string_view text) : m_text(text) {}
    long Read(char* buffer, std::size_t size) override;
    long long Size() const override { return static_cast<long long>(m_text.size()); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Longest block the reader builds; a longer one ends the data with a log line.
constexpr std::size_t kMaxGerberBlock = std::size_t(1) << 26;

class CGerberBlockReader {
public:
    // The source must outlive the reader. The state starts reset.
    explicit CGerberBlockReader(IByteSource& source);
    ~CGerberBlockReader();
    CGerberBlockReader(const CGerberBlockReader&) = delete;
    CGerberBlockReader& operator=(const CGerberBlockReader&) = delete;

    // The format whose dialect and terminator decide '$' and the EIE FORMAT statement; may change
    // during a read, must outlive it. Null: no dialect, no terminator.
    void SetFormat(const tagFILEFORMAT* format) { m_format = format; }
    // Log "Missing '*' line terminator ..." when a parameter lacks its '*'.
    void SetMessages(bool on) { m_messages = on; }
    // The reader's log lines (text, log type) go here instead of the log while it is set: a
    // reader on another thread hands them to the thread that logs.
    void SetLogSink(std::vector<std::pair<std::string, int>>* sink) { m_logSink = sink; }

    // Back to the reset values: no bytes buffered, no control characters counted, ASCII, the
    // three switches off. The parameter mode and the line counter are the caller's.
    void ResetBlockReader();
    void SetCharacterSet(int code);
    void SetDropSpaces(bool on);
    void SetRs274xAware(bool on);
    void SetTerminatorsPresent(bool on);
    bool TerminatorsPresent() const;

    // Looks at the first 2,048 bytes of the current file (translated with the current character
    // set): terminators are present when honorCrLf is off and a '*' or '$' occurs there. The bytes
    // stay buffered for the read (no seek: pipes work too).
    void DetectBlockTerminators(const tagFILEFORMAT& format);

    // The next block, without its terminator, in `block` (always zero-terminated); its length, or
    // 0 when the data has ended.
    std::size_t ReadGerberBlock(std::string& block);
    // The same, appending the block to `text` (what is there is kept); 0 adds nothing.
    std::size_t AppendGerberBlock(std::string& text);

    // Outside parameters, with terminators present: cuts from the bytes buffered now the blocks that
    // are plain characters up to a '*' after line ends, as many as follow one another (at most
    // `maxBlocks` and 256, and past the first no further than `maxBytes` of text). Their text, from the
    // first block's start to the last one's end, goes at the end of `text` with each '*' made a
    // zero (the line ends between them stay); per block, its start in `text` and the line count
    // after it. Stops before a block that begins with N or with two letters. 0: nothing taken.
    std::size_t CutPlainBlocks(std::string& text, std::size_t maxBlocks, std::size_t maxBytes, std::size_t* starts,
                               int* lines);

    // RS-274-X parameter mode: 0 outside, 1 inside a '%' pair.
    int ParameterMode() const { return m_parameterMode; }
    void SetParameterMode(int mode) { m_parameterMode = mode; }
    // Lines counted (only while terminators are present).
    int Line() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    // Control characters dropped (other than CR, LF, NUL and Ctrl-Z).
    int ControlCount() const;

    // Reads on in an include file until it ends (or a Ctrl-Z ends it), then goes on in the file
    // that included it. The outer state and parameter mode are kept aside; the include starts
    // reset in parameter mode 0, RS-274-X aware, dropping spaces, in the format's character set,
    // with its own terminator detection. False (nothing changes) while an include is open:
    // includes do not nest.
    bool OpenInclude(std::unique_ptr<IByteSource> include);
    bool IncludeOpen() const { return m_include != nullptr; }

    // The whole block-reader state (buffered bytes, switches, counters); with reset, the state is
    // then reset. Restoring takes it back; a null copy does nothing.
    struct State {
        std::vector<char> buffer;
        std::size_t pos = 0;  // next byte; pos >= len: a new chunk is needed
        std::size_t len = 0;
        int controlCount = 0;
        int characterSet = 0;
        bool dropSpaces = false;
        bool rs274xAware = false;
        bool terminatorsPresent = false;
    };
    std::unique_ptr<State> SaveBlockReaderState(bool reset);
    void RestoreBlockReaderState(std::unique_ptr<State> saved);

private:
    bool Fill();
    void Log(std::string text, int type);
    void CloseInclude();
    void EndAll();

    IByteSource* m_source;
    bool m_sourceDone = false;
    std::unique_ptr<State> m_state;
    const tagFILEFORMAT* m_format = nullptr;
    bool m_messages = true;
    std::vector<std::pair<std::string, int>>* m_logSink = nullptr;
    int m_parameterMode = 0;
    int m_line = 0;
    // The file that included the open include file.
    std::unique_ptr<IByteSource> m_include;
    IByteSource* m_outerSource = nullptr;
    bool m_outerDone = false;
    int m_outerParameterMode = 0;
    std::unique_ptr<State> m_outerState;
};

// G04, G4 and G40-G49 blocks (longer than one character, G and a one- or two-digit 4 or 40-49).
bool IsCommentBlock(std::string_view block);
// The position after a leading N and its digits; 0 when the block does not begin with N.
std::size_t SkipSequenceNumber(std::string_view block);
// The first character at or after `from` (before `len`) that ends a run of plain block text: a
// control character, DEL, space, '*', '$' or '%'. `len` when there is none.
std::size_t PlainRunEnd(const char* buf, std::size_t from, std::size_t len);
