#pragma once
// The stencil information file (StencilInfo.ini): a list of stencil shapes and of match
// criteria, the recorded data patterns that a shape once replaced, with the apertures they used.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stencil/StencilShape.h"
#include "stencil/StencilText.h"

class CApertureList;
class CApLineSource;
class CCustomAp;
class CDbItem;
class CLayer;
class CPolygon;
class CStencilMatchCriteria;

// One D-code a pattern used.
struct CStencilAperture {
    std::string shapeName;
    std::int32_t sizeX = 0;
    std::int32_t sizeY = 0;
    std::string padKind;
    std::int32_t rotation = 0;
    std::string parameters;

    bool operator==(const CStencilAperture& o) const = default;
    std::string Format() const;
    // False (the record unchanged) for a line without its five leading fields.
    bool Parse(std::string_view text);
    // A new user aperture; -1 when no D-code is free. The definition index used is passed back.
    int CreateAperture(int* definitionOut = nullptr) const;
    // The internal D-code of the aperture, a custom definition of the criteria added to the list.
    int CreateHiddenAperture(const CStencilMatchCriteria& criteria) const;
    std::string DescribeFlash() const;
    std::string DescribeDraw(TPt<int> end, TPt<int> start) const;
};

class CStencilMatchCriteria {
public:
    CStencilMatchCriteria() = default;
    CStencilMatchCriteria(const CStencilMatchCriteria& o);
    CStencilMatchCriteria& operator=(const CStencilMatchCriteria& o);
    virtual ~CStencilMatchCriteria();

    CCustomAp* FindCustomAp(std::string_view name) const;
    void Clear();
    bool IsEqual(const CStencilMatchCriteria& o) const;

    std::int32_t index = -1;
    std::int32_t shapeIndex = -1;
    std::vector<CCustomAp*> customs;  // owned
    std::vector<CStencilAperture> apertures;
    std::vector<std::unique_ptr<CDbItem>> items;  // each D-code an index into apertures
    std::string name;
};

class CStencilFile {
public:
    CStencilFile() = default;
    CStencilFile(const CStencilFile& o);
    CStencilFile& operator=(const CStencilFile& o);
    virtual ~CStencilFile();

    bool Read(const std::string& path);
    // Reads the file's text as if it came from path (no file is opened).
    bool ReadText(std::string text, const std::string& path);
    // Every criteria, in order, to the path (the current one, or the default when empty).
    bool Save(const std::string& path);
    bool Write(const std::string& path, const std::vector<int>& criteriaIndexes);
    std::string FormatText(const std::vector<int>& criteriaIndexes) const;
    std::string GetPath() const { return m_path; }

    bool FindShape(std::string_view name, CStencilShape* out = nullptr, int* index = nullptr) const;
    bool AddOrReplaceShape(const CStencilShape& shape);
    void RemoveShape(int index);
    std::string MakeUniqueShapeName(const std::string& name, bool forceNumber) const;

    void AddMatchCriteria(const CStencilMatchCriteria& criteria);
    bool AddMatchCriteriaFromLayer(int shapeIndex, CLayer& layer, const std::string& name);
    int FindMatchCriteriaForShape(int shapeIndex) const;
    void RemoveMatchCriteria(int index);
    void RemoveAllMatchCriteria();
    std::string MakeUniqueCustomApName(const CStencilMatchCriteria& criteria, const std::string& name) const;

    std::vector<CStencilShape> shapes;
    std::vector<CStencilMatchCriteria> criteria;
    std::uint32_t shapesRead = 0;
    std::uint32_t criteriaRead = 0;

private:
    bool ReadLines(CApLineSource& src);
    bool ReadMatch(CApLineSource& src, const std::string& rest);
    std::unique_ptr<CDbItem> ReadItem(CApLineSource& src, bool& refused);
    std::unique_ptr<CPolygon> ReadPolygonContour(CApLineSource& src);
    static void WriteItem(const CDbItem& item, std::string& out);

    std::string m_path;
};

// The text record of a shape (version 2, without the header line) and its three readers; the
// renames map custom-definition names of the file being read. False for a line that holds no
// number at all.
std::string FormatShapeRecord(const CStencilShape& shape);
bool ParseShapeRecord(CStencilShape& shape, int version, std::string_view line, const StencilRenames* renames);

// The current stencil information file: the given path, else the conversion settings' one, else
// the default in the application data folder (which becomes the current one).
std::string ResolveStencilInfoPath(const std::string& path);
// StencilInfo.ini in the application data folder.
std::string DefaultStencilInfoPath();
bool LoadStencilInfoFile(CStencilFile& file, const std::string& path);
class CStencilConversionSettings;
// The conversion settings of the process (a session value); their path is the current file's.
CStencilConversionSettings& GetStencilConversionSettings();
// The one file of the macro commands (a session value).
CStencilFile& GetMacroStencilFile();
