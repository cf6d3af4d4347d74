// IDF board files (versions 2 and 3) read into named records of polygons, drilled holes and
// component placements; the design is not touched. Lengths are database units when read.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CDbPoly;

// Malformed data and files that cannot be opened: the message to show.
class CIdfError : public std::runtime_error {
public:
    explicit CIdfError(const std::string& text) : std::runtime_error(text) {}
};

class CImportIDF {
public:
    // A holes record's target until a layer is chosen: an NC layer of its own, made when the
    // records are imported (not while they are being chosen, when an empty layer that another
    // record is about to fill looks free).
    static constexpr int kNewNcLayer = -2;
    struct tagIDFHole {
        int diameter = 0, x = 0, y = 0;
        bool plated = false;
        std::string part, type, owner;
    };
    struct tagIDFPlacement {
        int x = 0, y = 0;
        bool top = true;
        int rotation = 0;  // thousandths of a degree
        std::string package, partNumber, refDes, status;
    };
    struct tagIDFRecord {
        std::string name;
        std::vector<std::unique_ptr<CDbPoly>> polygons;
        std::vector<tagIDFHole> holes;
        std::vector<tagIDFPlacement> placements;
        int targetLayer = -1;  // 0-based, -1 none, kNewNcLayer
        bool fill = false, hasHoles = false, vscore = false;
    };

    // Opens the file; CIdfError with the reason when it cannot be.
    explicit CImportIDF(const std::string& path);
    // The text itself (tests and the fuzz target).
    CImportIDF(const std::string& text, bool fromText);
    ~CImportIDF();

    // The whole file into the records; CIdfError on malformed data. True also for an empty file.
    // The first layers of type Border and V-Score become the targets of the board outline and the
    // V-score regions (-1 for none).
    bool Read(int borderLayer = -1, int vscoreLayer = -1);

    const std::vector<std::unique_ptr<tagIDFRecord>>& Records() const { return m_records; }
    tagIDFRecord* FindRecord(const std::string& name) const;
    bool Metric() const { return m_metric; }
    double Version() const { return m_version; }
    const std::string& FileType() const { return m_fileType; }
    const std::string& Source() const { return m_source; }
    const std::string& Date() const { return m_date; }
    const std::string& BoardName() const { return m_board; }

private:
    bool ReadLine();
    int ToDb(double v) const;
    std::string RecordName(const std::string& owner) const;
    tagIDFRecord& GetRecord(const std::string& name);
    [[noreturn]] void Missing() const;
    [[noreturn]] void Unexpected() const;
    void ReadLoops(std::vector<std::unique_ptr<CDbPoly>>& out, bool markCutouts);
    bool FirstWord(bool endsOnDot);
    void Section(const std::string& keyword, const std::string& owner, int borderLayer, int vscoreLayer);

    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    std::string m_line;
    bool m_pending = false;  // m_line read but not consumed
    bool m_metric = false;
    double m_version = 0;
    std::string m_section;
    std::string m_fileType, m_source, m_date, m_board;
    std::string m_word;
    std::vector<std::unique_ptr<tagIDFRecord>> m_records;
};
