// Composite To Layer: data whose picture depends on drawing order and polarity (a composite of
// dark and clear layers, or one layer of mixed polarity) becomes plain dark data on one
// destination layer that images the same, by one of three schemes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TRct.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdCompositeToLayer = 2316;
constexpr int kCmdCompositeToLayerMacro = 43424;

// Method values: 1 analyze (chooses 2, 3 or 4), 2 paint and scratch, 3 minimum modification,
// 4 both.
enum : int {
    kDePolarizeAnalyze = 1,
    kDePolarizePaintScratch = 2,
    kDePolarizeMinimal = 3,
    kDePolarizeMixed = 4,
};
// The name in log lines: "Paint & Scratch", "Minimal", "Mixed", else "Unknown".
const char* DePolarizeMethodName(int method);

// One maximal stretch of equal polarity, in drawing order.
struct CPolarizedData {
    unsigned char polarity = 0;  // 0 dark, 1 clear
    int flashCount = 0;
    int otherCount = 0;
    // 0 untested, 1 fails in both roles, 2 fails in the first-run role, 3 passes in the
    // later-run role, 4 passes in both
    int paintState = 0;
    TRct<int> extents = TRct<int>::Empty();
    bool hasExtents = false;
    std::vector<CDbItem*> items;  // not owned

    void Add(CDbItem* item);
};

// The last-used settings of the command and its macro block (layers 0-based).
struct tagCOMPO2LYRPARAMS {
    int sourceLayer = -1;
    int destinationLayer = -1;
    int method = 1;
};
// Session values: the last-used record (-1, -1, 1) and the dialog's remembered method (1).
tagCOMPO2LYRPARAMS& GetCompositeToLayerParams();
int& RememberedCompositeMethod();

class CDePolarize {
public:
    explicit CDePolarize(CLayerTable& design);
    ~CDePolarize();
    CDePolarize(const CDePolarize&) = delete;
    CDePolarize& operator=(const CDePolarize&) = delete;

    bool ConvertLayer(int sourceLayer, int destinationLayer, int method);
    bool ConvertComposite(int composite, int destinationLayer, int method);
    // The method the analysis chooses (2, 3 or 4); 1 with fewer than two runs or on a failure.
    int AnalyzeLayer(int sourceLayer);
    int AnalyzeComposite(int composite);

    // The pieces, for the command and the tests.
    bool BuildLayerRuns(int sourceLayer);
    bool BuildCompositeRuns(int composite);
    int Analyze();
    // A run's paint test in the first-run role (true) or the later-run role, cached.
    bool PaintTest(CPolarizedData& run, bool firstRole);
    bool ConnectivityTest(const CPolarizedData& run);
    const std::vector<std::unique_ptr<CPolarizedData>>& Runs() const { return m_runs; }
    const std::vector<std::unique_ptr<CDbItem>>& Result() const { return m_result; }
    int Method() const { return m_method; }

private:
    bool Convert(bool composite, int source, int destinationLayer, int method);
    int AnalyzeSource(bool composite, int source);
    bool ConvertRuns(int method);
    bool PaintAndScratch(size_t first, size_t count, bool lastRunKept);
    bool MinimumModification(size_t first);
    void Clear();

    CLayerTable& m_design;
    int m_method = 1;
    std::vector<std::unique_ptr<CPolarizedData>> m_runs;
    bool m_isComposite = false;
    int m_source = -1;
    std::vector<std::unique_ptr<CDbItem>> m_result;
    std::vector<std::unique_ptr<CDbItem>> m_work;
};

// The first empty layer of the design, a new one appended when none is empty; -1 when that fails.
int FirstEmptyLayerOrNew(CLayerTable& design);

// The conversion a macro's record asks for (layers 0-based): a source that is no layer gives
// false; a composite member converts its composite; a destination that is no layer becomes the
// first empty one (written back). The record becomes the last-used settings.
bool CompositeToLayerFromRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record);
// The two halves of it, for a caller that records the command in between: the checks (false for
// a source that is no layer, or no destination to be had) with the record made the last-used
// settings, then the conversion itself.
bool SettleCompositeToLayerRecord(CLayerTable& design, tagCOMPO2LYRPARAMS& record);
bool ConvertCompositeToLayerRecord(CLayerTable& design, const tagCOMPO2LYRPARAMS& record);
