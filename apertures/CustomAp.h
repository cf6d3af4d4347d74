#pragma once
// Custom-aperture definitions (a name and a graphic, shared by index by the custom
// apertures of one list) and their "$CustomApertureData" text.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CGraphic;
class CZandroPolyList;
class CApertureList;

class CCustomAp {
public:
    enum { FLAG_HIDDEN = 8 };

    CCustomAp() = default;
    CCustomAp(const CCustomAp& o);
    CCustomAp& operator=(const CCustomAp& o);
    ~CCustomAp();

    void Reset();  // no graphic, names, use, mark or flags; Transparent; no polygons
    bool IsHidden() const { return (flags & FLAG_HIDDEN) != 0; }
    bool IsFree() const { return graphic == nullptr; }

    void SetGraphic(CGraphic* g);  // takes ownership; drops the polygons
    void SetScratchIfClear();
    CZandroPolyList* GetPolygons();
    void FreePolygons();
    int GetPerimeter();
    int GetWidth() const;
    int GetHeight() const;
    bool Flatten(CApertureList& list);
    // header line, count line and records; lines end with CR LF
    bool Write(std::string& out, const std::string& prefix) const;
    // A failure while matching the custom named against standard shapes: logged and shown.
    static void ReportMatchError(const std::string& text, const std::string& customName);

    uint32_t flags = 0;
    int drawMode = 1;  // 1 Transparent, 2 Scratch
    uint8_t exportBits = 0;
    std::string name;
    CGraphic* graphic = nullptr;
    uint32_t useCount = 0;
    std::string renamedTo;
    uint32_t mark = 0;
    CZandroPolyList* polygons = nullptr;
    int perimeter = -1;

private:
    void CopyFrom(const CCustomAp& o);
};

// Stores a draw mode (1 Transparent, 2 Scratch) and returns the previous one.
int SetNegDrawMode(int& field, int value);

// What the section readers need of a text file: lines without their ends, and a rewind.
// The native design file's reader implements it over its own buffer.
class CApLineSource {
public:
    virtual ~CApLineSource() = default;
    virtual bool ReadLine(std::string& line) = 0;  // false at the end
    virtual void Rewind() = 0;
};

// A text file read line by line (CR LF, LF or CR), rewindable.
class CApTextFile : public CApLineSource {
public:
    CApTextFile() = default;
    explicit CApTextFile(std::string text) : m_text(std::move(text)) {}
    static std::optional<CApTextFile> Open(const std::string& path);
    bool ReadLine(std::string& line) override;
    void Rewind() override { m_pos = 0; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

private:
    std::string m_text;
    size_t m_pos = 0;
};

// "$CustomApertureData" section.
bool WriteCustomApertures(const CApertureList& list, std::string& out, int index = -1);
bool WriteCustomApertures(const CApertureList& list, FILE* file, int index = -1);
// A custom-aperture library: "$CustomApertureData", the definitions given, "$End". Written beside
// the target and renamed over it, so a failure leaves an old file as it was; false with the reason.
bool WriteCustomApLibrary(const CApertureList& list, const std::vector<int>& indexes, const std::string& path,
                          std::string* error = nullptr);
int ReadCustomApertures(CApLineSource& file, CApertureList& list, int index = -1, std::string* nameOut = nullptr);
bool FindCustomApertureSection(CApLineSource& file);
bool SkipCustomDefinitions(CApLineSource& file, int count);
bool SkipDefinitionBody(CApLineSource& file);
int FindCustomDefinition(CApLineSource& file, std::string_view name);
int ImportCustomApertureFile(const std::string& path, const char* name = nullptr);
// Reads the count line and the records of one definition into its graphic.
bool ReadCustomGraphic(CApLineSource& file, CApertureList& list, CCustomAp& def);
