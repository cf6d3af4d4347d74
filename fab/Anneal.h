// Shortening the drill path of an NC tool by simulated annealing: the entries come in a first
// order (nearest neighbour), moves reverse or transport a stretch of the path, and a move that
// lengthens the path is accepted with a chance that falls level by level. The distance is the
// machine's travel time: the larger of the two axes, each weighted by its speed compensation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tagANNEALPARAMS;

// One entry of the NC optimisation: location, item type, the order written by the annealing,
// layer, tool (-1 for items that are not NC) and the owning item (not owned).
struct tagNCOPTENTRY {
    int x = 0, y = 0;
    int type = 0;
    std::int64_t order = 0;
    int layer = 0;
    int tool = -1;
    void* item = nullptr;
};

// Knuth's subtractive generator (x(k) = x(k-55) - x(k-24) mod 2^31), table-driven.
class CAnnealRandom {
public:
    explicit CAnnealRandom(std::int32_t seed) { Seed(seed); }
    void Seed(std::int32_t seed);
    std::int32_t Next();
    // Uniform in [0, m), without the bias of a plain remainder; 0 for m of 1 or less.
    std::int32_t Uniform(std::int32_t m);

private:
    std::int32_t Cycle();
    std::int32_t m_a[56] = {};
    int m_pos = 0;
};

// The fixed seed of repeatable runs ("Anneal Seed" 0).
constexpr std::int32_t kAnnealFixedSeed = -314159;

// The change rate and level duration for an optimisation level (1-100).
void LevelToSchedule(int level, double& changeRate, int& levelDuration);

// The travel cost between two entries.
using AnnealDistanceFn = std::function<std::int64_t(const tagNCOPTENTRY& a, const tagNCOPTENTRY& b)>;

// What a run reports besides its result.
struct tagANNEALRESULT {
    bool completed = false;  // false: cancelled or refused
    std::int64_t moves = 0;  // moves tried
    std::int64_t accepted = 0;
    int levels = 0;
    std::int64_t length = 0;  // the path's length at the end, by the distance
};

// The seed choice and the Boltzmann scale of the settings (section "Drill").
struct tagANNEALSETTINGS {
    int factor = 10;  // "Anneal Multiplication Factor"
    int seed = 1;  // "Anneal Seed": 0 the fixed seed, else the clock
};
tagANNEALSETTINGS ReadAnnealSettings();

// Reorders the entries: a new order index for each and the array sorted by it. With a distance
// callback it is used, else AnnealDistance. False when cancelled (the entries are reordered all
// the same) or when the parameters would never end (a change rate not below 1, a level that is
// not a number). A caption of null shows "Optimization".
bool AnnealPathOrder(std::vector<tagNCOPTENTRY>& entries, const tagANNEALPARAMS& params,
                     const char* caption, tagANNEALRESULT* result = nullptr,
                     const AnnealDistanceFn& distance = nullptr);
// The same with the settings given instead of read.
bool AnnealPathOrder(std::vector<tagNCOPTENTRY>& entries, const tagANNEALPARAMS& params,
                     const tagANNEALSETTINGS& settings, const char* caption, tagANNEALRESULT* result,
                     const AnnealDistanceFn& distance);

// max(|round(dx x X compensation)|, |round(dy x Y compensation)|), halves away from zero.
std::int64_t AnnealDistance(const tagNCOPTENTRY& a, const tagNCOPTENTRY& b, double xComp, double yComp);

// The open path's length through the entries in array order.
std::int64_t AnnealPathLength(const std::vector<tagNCOPTENTRY>& entries, double xComp, double yComp);

// The progress of a run: the status bar's bar with a Cancel button, and the status line. Cancel
// does not end the run; it marks the request, which Cancelled takes.
class CAnnealProgressDlg {
public:
    explicit CAnnealProgressDlg(const char* caption);
    ~CAnnealProgressDlg();
    CAnnealProgressDlg(const CAnnealProgressDlg&) = delete;
    CAnnealProgressDlg& operator=(const CAnnealProgressDlg&) = delete;

    void SetPos(int percent);
    void SetStatus(const std::string& text);
    // Pumps the window's messages once and takes a pending Cancel.
    bool Cancelled();
    // "%d%c" of the percent: 100 as 100, others modulo 100.
    static std::string PercentText(int percent);

private:
    std::intptr_t m_bar = 0;
    bool m_cancel = false;
    std::string m_percent;
};

// The "Advanced NC Optimization" dialog: the annealing parameters and the optimisation level.
class Annealdlg {
public:
    static constexpr const char* kCaption = "Advanced NC Optimization";
    static constexpr double kMaxChangeRate = 0.999;
    static constexpr int kMaxDuration = 10000;
    static constexpr double kMinCompensation = 0.001;
    static constexpr double kMaxCompensation = 1000.0;

    // Opens on the parameters and the level (clamped to 1-100).
    Annealdlg(const tagANNEALPARAMS& params, int level);

    // The slider: with manual override off the schedule follows the level.
    void SetLevel(int level);
    int Level() const { return m_level; }
    void SetManualOverride(bool on);
    bool ManualOverride() const { return m_manual; }
    // The edits take values only while manual override is on.
    bool EditsEnabled() const { return m_manual; }
    bool SliderEnabled() const { return !m_manual; }
    void SetStartLevel(double v);
    void SetChangeRate(double v);
    void SetLevelDuration(int v);
    // False with the framework's range text when the value lies outside 0.001 to 1000.
    bool SetXCompensation(double v, std::string* error = nullptr);
    bool SetYCompensation(double v, std::string* error = nullptr);
    double StartLevel() const { return m_startLevel; }
    double ChangeRate() const { return m_changeRate; }
    int LevelDuration() const { return m_duration; }
    double XCompensation() const { return m_x; }
    double YCompensation() const { return m_y; }
    // The level's number, or "Manual Override".
    std::string LevelText() const;

    // Shows a warning and returns false (the dialog stays open) for a change rate or duration out
    // of range; else stores the parameters and the level. The override flag is kept at once.
    bool OnOK(tagANNEALPARAMS& params, int& level) const;

private:
    bool SetCompensation(double v, double& into, std::string* error);
    double m_startLevel = 100;
    double m_changeRate = 0.8;
    int m_duration = 500;
    double m_x = 1, m_y = 1;
    bool m_manual = false;
    int m_level = 50;
};

// The range checks the dialog and the macro block share: the message, or empty when valid.
std::string CheckAnnealParams(const tagANNEALPARAMS& params);
