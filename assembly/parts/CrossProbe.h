// The link with a running CAD program through two text files in one per-user exchange folder:
// the records this program writes (options, queries, probes) and the parser of what the CAD side
// writes back (probes with layer states, a window and a part or net; the layer list; the film
// records), with the queries' bounded wait on the program's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRct.h"

inline constexpr const char* kCrossProbeRequestFile = "from_prdx.pxcp";
inline constexpr const char* kCrossProbeReplyFile = "to_prdx.pxcp";
// Longer reply lines are cut; names as the record format bounds them.
constexpr std::size_t kCrossProbeMaxLine = 32766;
constexpr std::size_t kCrossProbeMaxLayerText = 99;
constexpr std::size_t kCrossProbeMaxKind = 99;
constexpr std::size_t kCrossProbeMaxName = 255;
constexpr std::size_t kCrossProbeMaxFilmToken = 999;
// A query's request is looked for this often, this many times.
constexpr int kCrossProbeWaitStepMs = 500;
constexpr int kCrossProbeWaitSteps = 5;

struct tagCROSSPROBELAYERSTATE {
    std::string name;  // class/subclass
    bool visible = false;
    bool operator==(const tagCROSSPROBELAYERSTATE&) const = default;
};

// What a probe of the CAD side asks for; the lines it had.
struct tagCROSSPROBEREPLY {
    std::optional<std::vector<tagCROSSPROBELAYERSTATE>> layers;  // line 1
    std::optional<TRct<int>> window;  // line 2, when not all zero
    // Line 3: "COMPONENT" (a PIN's name cut at its first colon) or "NET"; empty for anything else.
    std::string kind;
    std::string name;
};

struct tagCROSSPROBEFILM {
    std::string name;
    std::vector<std::string> layers;
    bool operator==(const tagCROSSPROBEFILM&) const = default;
};

// Groups "(\"name\" \"state\")": visible when the state starts with an upper-case Y.
std::vector<tagCROSSPROBELAYERSTATE> ParseCrossProbeLayerLine(std::string_view line);
// "(%lf %lf) (%lf %lf)", each truncated toward zero; nothing when it does not read or is all zero.
std::optional<TRct<int>> ParseCrossProbeWindowLine(std::string_view line);
// Kind and name, each possibly quoted.
void ParseCrossProbeItemLine(std::string_view line, std::string& kind, std::string& name);
tagCROSSPROBEREPLY ParseCrossProbeReply(std::string_view text);
// "GetLayers": the groups of the first line (subclass first, class second) as "class/subclass".
std::vector<std::string> ParseCrossProbeLayers(std::string_view text);
// "GetFilmRecords": one record per line with a quoted film name; a token "ETCH/<sub>" whose
// subclass names a layer of the design renames the record (the last such token wins).
std::vector<tagCROSSPROBEFILM> ParseCrossProbeFilms(std::string_view text,
                                                    const std::function<bool(const std::string&)>& isDesignLayer);

// The records this program writes (lines end with LF).
std::string CrossProbeOptionsText(bool sendOnZoom, bool strictLayerControl);
std::string CrossProbeCommandText(std::string_view key, std::string_view value);
// Visibility groups of the mapped layers, the window and the probed thing.
std::string CrossProbeProbeText(const std::vector<tagCROSSPROBELAYERSTATE>& layers, const TRct<int>& window,
                                std::string_view kind, std::string_view name);

// The per-user exchange folder: "cross-probe" in the session folder, mode 0700; "" when it
// cannot be had.
std::string CrossProbeFolder();

// One exchange folder's files.
class CCrossProbeExchange {
public:
    explicit CCrossProbeExchange(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const { return m_folder; }
    std::string RequestPath() const;
    std::string ReplyPath() const;
    // Replaces the request file whole; false (logged) when it cannot be written.
    bool WriteRequest(const std::string& text);
    // The reply's text, cut to the bounds; nothing when there is no reply.
    std::optional<std::string> ReadReply() const;
    void DeleteReply();
    bool RequestPending() const;

    // A query: the request written, a stale reply deleted, then the request looked for every
    // 500 ms on the program's clock, 5 times at most; the wait (the caller's sleep, which moves
    // the clock) runs between looks. The reply text, or nothing with the log line why.
    std::optional<std::string> Query(std::string_view key, bool showErrors, const std::function<void(int ms)>& wait);

private:
    std::string m_folder;
};

// What a probe from the CAD side changes in the program (the view answers; installed by the
// composition root).
class ICrossProbeTarget {
public:
    virtual ~ICrossProbeTarget();
    virtual void SetViewWindow(const TRct<int>& window) = 0;
    // The highlight slot of the part or net shown; -1 when there is none of that name.
    virtual int HighlightPart(const std::string& refDes) = 0;
    virtual int HighlightNet(const std::string& net) = 0;
    virtual void ReleaseHighlight(int slot) = 0;
    // The layer states of a probe's first line, before its window and highlight.
    virtual void ApplyLayerStates(const std::vector<tagCROSSPROBELAYERSTATE>&) {}
};

// The poll of the CAD side's probes: while running, every 500 ms on the program's clock the reply
// file is acted on and deleted. A part's slot is kept once however often it is probed; the slots
// are released when it stops, which the environment reset of a new design does.
class CCrossProbePoll {
public:
    static constexpr uint64_t kPeriodMs = 500;
    CCrossProbePoll(CCrossProbeExchange& exchange, ICrossProbeTarget& target) : m_exchange(exchange), m_target(target)
    {}
    ~CCrossProbePoll() { Stop(); }
    CCrossProbePoll(const CCrossProbePoll&) = delete;
    CCrossProbePoll& operator=(const CCrossProbePoll&) = delete;

    void Start();
    void Stop();
    bool Running() const { return m_running; }
    // The timer's tick: acts when a period has passed since the last run; true when a reply was
    // read.
    bool Tick();
    const std::vector<int>& HighlightSlots() const { return m_slots; }
    // The layer states of the last probe (the layer map applies them).
    const std::vector<tagCROSSPROBELAYERSTATE>& LastLayers() const { return m_layers; }

private:
    CCrossProbeExchange& m_exchange;
    ICrossProbeTarget& m_target;
    bool m_running = false;
    uint64_t m_last = 0;
    std::vector<int> m_slots;
    std::vector<tagCROSSPROBELAYERSTATE> m_layers;
};
