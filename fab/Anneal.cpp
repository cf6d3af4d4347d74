// Drill path annealing: the generator, the run, its progress and the settings dialog.
#include "fab/Anneal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "platform/Settings.h"

namespace {

constexpr std::int32_t kMask31 = 0x7fffffff;

// The subtraction runs in 64 bits and the mask keeps the low 31, so a negative difference wraps:
// ModDiff(0, 1) gives 2147483647. No result is negative, which the marker in m_a[0] relies on.
std::int32_t ModDiff(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) - b) & kMask31);
}

std::string AnnealFormat(const char* format, long long count, double length)
{
    char text[160];
    std::snprintf(text, sizeof text, format, count, length);
    return text;
}

}  // namespace

// Fills m_a[1] to m_a[55] from the seed; the same seed gives the same sequence. The mask makes a
// negative seed usable.
void CAnnealRandom::Seed(std::int32_t seed)
{
    std::int32_t s = seed & kMask31;
    std::int32_t prev = s, next = 1;
    // The only negative value in the table. Next takes it as the sign that the numbers are used
    // up, so nothing else may write slot 0.
    m_a[0] = -1;
    m_a[55] = s;
    // Steps of 21 modulo 55 reach each slot from 1 to 54 once before returning to 0, because 21
    // and 55 share no factor. Slot 55 is filled above.
    for (int i = 21; i != 0; i = (i + 21) % 55) {
        m_a[i] = next;
        const std::int32_t t = ModDiff(prev, next);
        // Rotates the 31-bit seed right by one: a low bit of 1 comes back as the top bit, so 5
        // becomes 2 + 0x40000000.
        s = (s & 1) ? (s >> 1) + 0x40000000 : s >> 1;
        next = ModDiff(t, s);
        prev = m_a[i];
    }
    // Seven refills mix the start values, which still depend plainly on the seed. Their return
    // values are dropped and m_pos is left at 54 for the first Next.
    for (int k = 0; k < 7; ++k)
        Cycle();
}

// Replaces all 55 numbers in place. The first loop reads slots 32 to 55 while they are still old,
// the second reads slots the refill has already renewed, so both must run upwards and in this
// order. Slot 55 is returned at once, hence the position 54 for the next call.
std::int32_t CAnnealRandom::Cycle()
{
    for (int i = 1; i <= 24; ++i)
        m_a[i] = ModDiff(m_a[i], m_a[i + 31]);
    for (int i = 25; i <= 55; ++i)
        m_a[i] = ModDiff(m_a[i], m_a[i - 24]);
    m_pos = 54;
    return m_a[55];
}

std::int32_t CAnnealRandom::Next()
{
    // Hands the numbers out downwards; at slot 0 the -1 fails the test and the table is refilled.
    if (m_a[m_pos] >= 0)
        return m_a[m_pos--];
    return Cycle();
}

std::int32_t CAnnealRandom::Uniform(std::int32_t m)
{
    if (m <= 1)
        return 0;
    const std::int64_t span = std::int64_t(1) << 31;
    // The largest multiple of m within 2^31. Draws from there up are repeated, so each remainder
    // is equally likely: for m = 10 it is 2147483640, and the 8 values above are refused.
    const std::int64_t t = span - span % m;
    std::int64_t r;
    do
        r = Next();
    while (r >= t);
    return static_cast<std::int32_t>(r % m);
}

// Two straight lines that meet at level 50. Level 25 gives rate 0.65 and duration 300, level 50
// gives 0.8 and 500, level 75 gives 0.999 and 5250. Above 75 the rate stays at its cap and only
// the duration grows, to 10000 at level 100.
void LevelToSchedule(int level, double& changeRate, int& levelDuration)
{
    const double a = level;
    if (level <= 49) {
        changeRate = (a / 50) * (0.8 - 0.5) + 0.5;
        levelDuration = 100 - static_cast<int>(std::trunc((a / 50) * -400.0));
    } else {
        const double b = a - 50;
        changeRate = std::min((b / 25) * (0.999 - 0.8) + 0.8, 0.999);
        levelDuration = 500 - static_cast<int>(std::trunc((b / 50) * -9500.0));
    }
}

tagANNEALSETTINGS ReadAnnealSettings()
{
    tagANNEALSETTINGS s;
    s.factor = AppSettings().GetInt("Drill", "Anneal Multiplication Factor", 10);
    s.seed = AppSettings().GetInt("Drill", "Anneal Seed", 1);
    return s;
}

std::int64_t AnnealDistance(const tagNCOPTENTRY& a, const tagNCOPTENTRY& b, double xComp, double yComp)
{
    // 64-bit differences: two 32-bit coordinates can lie 2^32 apart.
    const double dx = double(std::int64_t(a.x) - b.x) * xComp;
    const double dy = double(std::int64_t(a.y) - b.y) * yComp;
    const double d = std::max(std::fabs(std::round(dx)), std::fabs(std::round(dy)));
    // The cast below is undefined for a double outside the 64-bit range or not a number, so such a
    // distance becomes a fixed, very large one.
    if (!std::isfinite(d) || d > 9.0e18)
        return INT64_MAX / 4;
    return static_cast<std::int64_t>(d);
}

std::int64_t AnnealPathLength(const std::vector<tagNCOPTENTRY>& entries, double xComp, double yComp)
{
    // An empty path or a single entry has length 0, since the loop starts at the second entry.
    std::int64_t sum = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        sum += AnnealDistance(entries[i - 1], entries[i], xComp, yComp);
    return sum;
}

std::string CheckAnnealParams(const tagANNEALPARAMS& p)
{
    char text[96];
    // Written as a negated range so that a value that is not a number fails too. The first failing
    // check gives the message.
    if (!(p.ChangeRate >= 0 && p.ChangeRate <= Annealdlg::kMaxChangeRate)) {
        std::snprintf(text, sizeof text, "Please enter a cooling rate of between 0 and %g", Annealdlg::kMaxChangeRate);
        return text;
    }
    if (p.LevelDuration < 0 || p.LevelDuration > Annealdlg::kMaxDuration) {
        std::snprintf(text, sizeof text, "Please enter a duration of between 0 and %d", Annealdlg::kMaxDuration);
        return text;
    }
    // Zero and negative levels pass; a run with such a start level has no cooling steps and keeps
    // the order.
    if (!std::isfinite(p.StartLevel))
        return "Please enter a starting level that is a number";
    for (double c : {p.XCompensation, p.YCompensation})
        if (!(c >= Annealdlg::kMinCompensation && c <= Annealdlg::kMaxCompensation))
            return "Please enter a number between 0.001 and 1000.";
    return {};
}

bool AnnealPathOrder(std::vector<tagNCOPTENTRY>& entries, const tagANNEALPARAMS& params, const char* caption,
                     tagANNEALRESULT* result, const AnnealDistanceFn& distance)
{
    return AnnealPathOrder(entries, params, ReadAnnealSettings(), caption, result, distance);
}

// The moves work on perm, which holds the entry index at each path position; the entries
// themselves stay in place until the end. A refusal returns before they are touched, with the
// result reset.
bool AnnealPathOrder(std::vector<tagNCOPTENTRY>& entries, const tagANNEALPARAMS& params,
                     const tagANNEALSETTINGS& settings, const char* caption, tagANNEALRESULT* result,
                     const AnnealDistanceFn& distance)
{
    tagANNEALRESULT local;
    tagANNEALRESULT& out = result ? *result : local;
    out = tagANNEALRESULT();
    // A change rate of 1 or more (or not a number) would cool for ever.
    if (!(params.ChangeRate < 1.0) || !std::isfinite(params.StartLevel) || entries.size() > 0x7ffffffe)
        return false;
    const int n = static_cast<int>(entries.size());
    std::vector<int> perm, scratch;
    try {
        perm.resize(static_cast<std::size_t>(n));
        scratch.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < n; ++i)
        perm[static_cast<std::size_t>(i)] = i;
    const double xc = params.XCompensation, yc = params.YCompensation;
    // Takes path positions, not entry indices. It looks through perm at each call, so after an
    // accepted move it measures the new path.
    const auto d = [&](int i, int j) -> std::int64_t {
        const tagNCOPTENTRY& a = entries[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])];
        const tagNCOPTENTRY& b = entries[static_cast<std::size_t>(perm[static_cast<std::size_t>(j)])];
        return distance ? distance(a, b) : AnnealDistance(a, b, xc, yc);
    };
    const auto tool = [&](int i) { return entries[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])].tool; };
    const auto exactLength = [&] {
        std::int64_t sum = 0;
        for (int i = 0; i + 1 < n; ++i)
            sum += d(i, i + 1);
        return sum;
    };

    bool cancelled = false;
    {
        CAnnealProgressDlg progress(caption);
        // A scale of 0 or below would turn the chance of a loss into a certainty.
        double factor = settings.factor >= 1 ? settings.factor : 10;
        // Only 0 selects the repeatable run; any other setting seeds from the clock, and its value
        // is not used.
        CAnnealRandom random(settings.seed == 0 ? kAnnealFixedSeed
                                                : static_cast<std::int32_t>(std::time(nullptr) & kMask31));
        // Runs the cooling loop dry to count its levels, for the progress bar. From 100 with a
        // rate of 0.8 there are 31.
        int levels = 0;
        for (double t = params.StartLevel; t > 0.1; t *= params.ChangeRate)
            ++levels;
        const std::int64_t perLevel = std::int64_t(n) * std::max(0, params.LevelDuration);
        // The moves that make one percent: 1000 entries, duration 500 and 31 levels give 155000.
        // Levels that end early on the success limit leave the bar short of 100.
        const double expected = double(n) * std::max(0, params.LevelDuration) * levels / 100.0;
        const bool metric = GetDesignEnv().ViewMetric != 0;
        std::int64_t length = exactLength();
        progress.SetStatus(AnnealFormat("Paths Tried %lld approx. length %.3lf\n", 0, DbToUserUnits(double(length), metric)));
        std::int64_t moves = 0, movesDone = 0;
        const std::int64_t successLimit = 60 * std::int64_t(n);
        // Four positions at least: a segment of two or more with two or more outside it.
        const bool movable = n >= 4;
        for (double temp = params.StartLevel; movable && temp > 0.1 && !cancelled; temp *= params.ChangeRate) {
            ++out.levels;
            std::int64_t successes = 0;
            for (std::int64_t k = 0; k < perLevel; ++k) {
                if (++moves % 10000 == 0) {
                    movesDone += 10000;
                    // Between these stops the length is only carried on by the deltas of accepted
                    // moves; here it is measured again over the whole path.
                    length = exactLength();
                    progress.SetPos(expected > 0 ? static_cast<int>(std::lround(double(movesDone) / expected)) : 0);
                    progress.SetStatus(AnnealFormat("Paths Tried %lld approx. length %.3lf\n", out.accepted,
                                                    DbToUserUnits(double(length), metric)));
                    // Cancelled has already cleared the request, so any answer but 6 lets the run
                    // go on until Cancel is pressed again. After a 6 the moves accepted so far are
                    // kept.
                    if (progress.Cancelled() &&
                        ShowMessage(36, "Drill Optimization", "Are you sure you wish to cancel optimization?") ==
                            6) {
                        cancelled = true;
                        break;
                    }
                }
                int s, e, len;
                // Draws a segment s to e of up to about half the path, again if it wraps past the
                // end, is a single position or leaves fewer than two outside. With n = 10, s = 7
                // and an offset of 4, e wraps to 1 and is refused; an offset of 2 gives 7 to 9.
                do {
                    s = random.Uniform(n);
                    e = (s + random.Uniform(n) / 2) % n;
                    len = e - s + 1;
                } while (e < s || len < 2 || n - len < 2);
                const bool transport = (random.Next() & 1) != 0;
                std::int64_t delta;
                bool penalty;
                int t = 0;
                if (!transport) {
                    const int before = s == 0 ? 0 : s - 1;
                    const int after = e == n - 1 ? e : e + 1;
                    // Reversing a stretch inside the path changes only the two links at its ends.
                    // For x positions 0, 20, 10, 30 and s = 1, e = 2 this is 10 + 10 - 20 - 20 =
                    // -20, and the path becomes 0, 10, 20, 30.
                    delta = d(before, e) + d(s, after) - d(before, s) - d(e, after);
                    // A move with different tools at its two ends is refused however much it
                    // saves. In a path grouped by tool, equal ends mean one tool all between, so
                    // the groups stay whole.
                    penalty = tool(s) != tool(e);
                } else {
                    t = (e + 1 + random.Uniform(n - len)) % n;
                    // The target may lie before the segment. Renaming the positions gives the
                    // order s <= e < t that the code below needs, with neighbouring blocks s to e
                    // and e + 1 to t: segment 5 to 7 with t = 2 becomes 2 to 5 and 6 to 7.
                    if (t < s) {
                        const int os = s, oe = e;
                        s = t;
                        e = os;
                        t = oe;
                    }
                    const int before = s == 0 ? 0 : s - 1;
                    const int after2 = e + 1;
                    const int after3 = t == n - 1 ? t : t + 1;
                    delta = d(e, after3) + d(before, after2) + d(t, s) - d(t, after3) - d(e, after2) - d(before, s);
                    penalty = tool(t) != tool(s);
                }
                bool accept;
                if (penalty || delta == 0)
                    accept = false;
                else if (delta < 0)
                    accept = true;
                else {
                    // v lies in [0, 1). A loss of 500 with factor 10 passes with a chance of 0.61
                    // at temperature 100, but only 0.007 at 10.
                    const double v = random.Next() * (1.0 / 2147483648.0);
                    const double chance = std::exp(-double(delta) / (factor * temp));
                    if (!std::isfinite(chance)) {
                        // What would have been a floating-point fault: a larger scale from now on.
                        factor *= 10;
                        accept = false;
                    } else
                        accept = chance > v;
                }
                if (!accept)
                    continue;
                ++successes;
                ++out.accepted;
                length += delta;
                if (!transport) {
                    for (int j = 0; j < (e - s + 1) / 2; ++j)
                        std::swap(perm[static_cast<std::size_t>(s + j)], perm[static_cast<std::size_t>(e - j)]);
                } else {
                    // Swaps the two blocks by writing head, second block, first block and tail to
                    // scratch: s = 2, e = 4, t = 6 of eight gives 0 1 5 6 2 3 4 7. The old perm
                    // then serves as the next scratch.
                    int w = 0;
                    for (int j = 0; j < s; ++j)
                        scratch[static_cast<std::size_t>(w++)] = perm[static_cast<std::size_t>(j)];
                    for (int j = e + 1; j <= t; ++j)
                        scratch[static_cast<std::size_t>(w++)] = perm[static_cast<std::size_t>(j)];
                    for (int j = s; j <= e; ++j)
                        scratch[static_cast<std::size_t>(w++)] = perm[static_cast<std::size_t>(j)];
                    for (int j = t + 1; j < n; ++j)
                        scratch[static_cast<std::size_t>(w++)] = perm[static_cast<std::size_t>(j)];
                    perm.swap(scratch);
                }
                if (successes > successLimit)
                    break;
            }
        }
        out.moves = moves;
        out.length = exactLength();
    }
    // Every order must be written before the sort, because perm refers to the unsorted array. A
    // perm of 2, 0, 1 gives entry 2 the order 0, so it comes first. This also runs after a cancel.
    for (int i = 0; i < n; ++i)
        entries[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])].order = i;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const tagNCOPTENTRY& a, const tagNCOPTENTRY& b) { return a.order < b.order; });
    out.completed = !cancelled;
    return !cancelled;
}

CAnnealProgressDlg::CAnnealProgressDlg(const char* caption)
{
    m_bar = BeginProgress(caption && *caption ? caption : "Optimization");
    // The button's callback holds this object's address, so the destructor must take the button
    // away.
    ShowStatusButton("Cancel", [this] { m_cancel = true; });
}

CAnnealProgressDlg::~CAnnealProgressDlg()
{
    ShowStatusButton(nullptr, nullptr);
    EndProgress(m_bar);
}

void CAnnealProgressDlg::SetPos(int percent)
{
    SetProgressPos(m_bar, std::clamp(percent, 0, 100));
    std::string text = PercentText(percent);
    if (text != m_percent)
        m_percent = std::move(text);
}

void CAnnealProgressDlg::SetStatus(const std::string& text) { SetStatusText(text); }

bool CAnnealProgressDlg::Cancelled()
{
    // Pumping first lets a waiting click reach the callback before the flag is read; the flag is
    // then cleared so that one click counts once.
    if (HasUserInput())
        UserInput().PumpOnce();
    const bool was = m_cancel;
    m_cancel = false;
    return was;
}

std::string CAnnealProgressDlg::PercentText(int percent)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d%c", percent == 100 ? 100 : percent % 100, '%');
    return text;
}

Annealdlg::Annealdlg(const tagANNEALPARAMS& params, int level)
    : m_startLevel(params.StartLevel), m_changeRate(params.ChangeRate), m_duration(params.LevelDuration),
      m_x(params.XCompensation), m_y(params.YCompensation), m_manual(params.ManualOverride),
      m_level(std::clamp(level, 1, 100))
{
    // Without manual override the start level, rate and duration passed in are replaced by the
    // level's schedule; the compensations stay as given.
    if (!m_manual)
        SetLevel(m_level);
}

void Annealdlg::SetLevel(int level)
{
    if (m_manual)
        return;
    m_level = std::clamp(level, 1, 100);
    m_startLevel = 100;
    LevelToSchedule(m_level, m_changeRate, m_duration);
}

void Annealdlg::SetManualOverride(bool on)
{
    // The flag must change first, as SetLevel does nothing while it is on. Switching it off drops
    // the typed values for the last level's schedule.
    m_manual = on;
    if (!on)
        SetLevel(m_level);
}

void Annealdlg::SetStartLevel(double v)
{
    if (m_manual)
        m_startLevel = v;
}

void Annealdlg::SetChangeRate(double v)
{
    if (m_manual)
        m_changeRate = v;
}

void Annealdlg::SetLevelDuration(int v)
{
    if (m_manual)
        m_duration = v;
}

// Not tied to manual override. A refused value, including one that is not a number, leaves the
// stored one unchanged.
bool Annealdlg::SetCompensation(double v, double& into, std::string* error)
{
    if (!(v >= kMinCompensation && v <= kMaxCompensation)) {
        if (error)
            *error = "Please enter a number between 0.001 and 1000.";
        return false;
    }
    into = v;
    return true;
}

bool Annealdlg::SetXCompensation(double v, std::string* error) { return SetCompensation(v, m_x, error); }
bool Annealdlg::SetYCompensation(double v, std::string* error) { return SetCompensation(v, m_y, error); }

std::string Annealdlg::LevelText() const { return m_manual ? "Manual Override" : std::to_string(m_level); }

bool Annealdlg::OnOK(tagANNEALPARAMS& params, int& level) const
{
    // Stored before the check, so it reaches the caller even when false is returned. The other
    // values go through a copy, and params and level take them only when all are valid.
    params.ManualOverride = m_manual;
    tagANNEALPARAMS shown = params;
    shown.StartLevel = m_startLevel;
    shown.ChangeRate = m_changeRate;
    shown.LevelDuration = m_duration;
    shown.XCompensation = m_x;
    shown.YCompensation = m_y;
    const std::string error = CheckAnnealParams(shown);
    if (!error.empty()) {
        ShowMessage(0, "Warning", error);
        return false;
    }
    params = shown;
    level = m_level;
    return true;
}
