// The run, pass and error pages of the "Analysis Properties" sheet without their windows: the
// texts each page shows for the object it is given. The pages only display; nothing on them edits
// the results.
#pragma once

#include <string>
#include <vector>

class CAnalysisError;
class CAnalysisErrorList;
class CAnalysisErrorRun;
class CAnalysisPass;
class CAnalysisSetup;

// A label and its value; a hidden field shows neither.
struct tagPAGEFIELD {
    std::string label;
    std::string value;
    bool shown = true;
};

// The C library's ctime text of the time, without its line break (local time).
std::string AnalysisTimeText(long long secondsSince1970);

// "Run": an analysis run, or an error list (then the four run-only fields are emptied and hidden).
class CRunPropertyPage {
public:
    enum Field {
        kName,
        kStarted,
        kFinished,
        kErrors,
        kIgnored,
        kMaxErrors,  // the four run-only fields
        kWindowMode,
        kIgnoreSelGroup,
        kHighlightLayer,
        kFieldCount
    };
    static constexpr int kResource = 392;
    static constexpr const char* kCaption = "Run";

    CRunPropertyPage();
    void SetRun(const CAnalysisErrorRun& run);
    void SetList(const CAnalysisErrorList& list);
    bool IsList() const { return m_list; }
    const tagPAGEFIELD& Get(Field f) const { return m_fields[f]; }

private:
    void Common(const char* name, long long started, long long finished);
    tagPAGEFIELD m_fields[kFieldCount];
    bool m_list = false;
};

// One row of the pass page's tree: a group row, or a check below its group.
struct tagPASSCHECKROW {
    bool group = false;
    std::string type;  // the group's or the check's name
    std::string properties;  // the check's value as displayed
    std::string layers;  // the layers the check works on
};

// "Pass": a pass of a run and its checks, grouped in the setup's group order.
class CPassPropertyPage {
public:
    enum Field { kName, kDrillLayer, kLayers, kIgnored, kFieldCount };
    static constexpr int kResource = 393;
    static constexpr const char* kCaption = "Pass";
    // The tree's columns and their widths in dialog units.
    static constexpr const char* kColumnTitles[3] = {"Analysis Type", "Properties", "Layer(s)"};
    static constexpr int kColumnWidths[3] = {18, 10, 28};

    CPassPropertyPage();
    // The group order is the setup's.
    void SetPass(const CAnalysisPass& pass, const CAnalysisSetup& setup);
    const tagPAGEFIELD& Get(Field f) const { return m_fields[f]; }
    const std::vector<tagPASSCHECKROW>& Rows() const { return m_rows; }

private:
    tagPAGEFIELD m_fields[kFieldCount];
    std::vector<tagPASSCHECKROW> m_rows;
};

// "Error": one error or information record, its rule and its description lines.
class CErrorPropertyPage {
public:
    enum Field { kName, kId, kFixState, kRule, kFieldCount };
    static constexpr int kResource = 394;
    static constexpr const char* kCaption = "Error";
    static constexpr const char* kColumnTitle = "Description";
    // The column starts at this share (percent) of the list's width.
    static constexpr int kColumnStartPercent = 94;

    CErrorPropertyPage();
    // A missing error is reported and fills nothing.
    void SetError(CAnalysisError* error);
    const tagPAGEFIELD& Get(Field f) const { return m_fields[f]; }
    // The description's lines, then the items' lines; an empty line is an empty row.
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    tagPAGEFIELD m_fields[kFieldCount];
    std::vector<std::string> m_lines;
};
