// Cuts an HPGL or HP-GL/2 plot file, with its PJL lines and PCL escape sequences, into instruction
// texts, reading the file in chunks and keeping only the unconsumed window in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/RegularFile.h"

class CException_ParseFailed : public std::runtime_error {
public:
    explicit CException_ParseFailed(const std::string& message) : std::runtime_error(message) {}
};

class CHpglReader {
public:
    static constexpr int64_t kChunkSize = 262144;

    explicit CHpglReader(const std::string& fileName);
    ~CHpglReader();
    CHpglReader(const CHpglReader&) = delete;
    CHpglReader& operator=(const CHpglReader&) = delete;

    bool IsOpen() const { return m_open; }
    // Why a named file did not open.
    FileRefusal Refusal() const { return m_refusal; }
    int64_t FileSize() const { return m_fileSize; }
    // False when the input is exhausted; throws CException_ParseFailed when an instruction or
    // escape sequence cannot be completed before the end of the file.
    bool GetNextInstruction(std::string& text);
    const std::string& LabelTerminator() const { return m_labelTerminator; }

    // The 130 mnemonics in key order (the import's instruction table has the same rows).
    static const char* const kMnemonics[130];

private:
    enum Kind : int {
        kInstruction = 0,
        kEscPercent = 1,
        kEscAmpersand = 2,
        kEscStar = 3,
        kEscReset = 4,
        kPolyline = 5,
        kSeparator = 6,
        kWhite = 7
    };

    void BuildTable();
    void ReadChunk();
    void SlideWindow();
    // Ensures the window holds the character at index i when the file has it.
    bool Have(std::size_t i);
    bool ParseToken();  // false at the end of the input
    bool DispatchByKind(int kind);
    bool ParseInstruction();
    bool ParseLabel();
    bool SkipEscPercent();
    bool SkipEscAmpersand();
    bool SkipEscStar();
    bool SkipEscReset();
    bool ParsePolylineEncoded();
    // Moves past count bytes of binary data; false (the reading ends) when the file has fewer.
    bool SkipBytes(uint64_t count);
    void QueueInstruction(std::string text);
    // The first index at or after from whose character is in set; npos when the file ends first.
    std::size_t FindAny(std::size_t from, const char* set, std::size_t setLength, bool quotes, bool stopAtNul);
    // Digits between from and to (the byte count of an escape sequence); false when there are none.
    bool Count(std::size_t from, std::size_t to, uint64_t& count) const;

    std::deque<std::string> m_queue;
    std::string m_window;
    std::size_t m_pos = 0;
    int64_t m_fileSize = 0;
    int64_t m_bytesLeft = 0;
    uint64_t m_batch = 0;
    bool m_open = false;
    FileRefusal m_refusal = FileRefusal::None;
    bool m_ended = false;  // the rest of the file is to be ignored
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    std::string m_labelTerminator;
    std::string m_failure;  // a parse failure waiting behind the queued instructions
    std::map<std::string, int> m_table;
};
