// The cross-probe link as the program runs it: the command that switches it on and off, the start
// when a design opens, the probes sent for items, parts, nets and view windows, the two queries
// of the CAD side's layers and films, and the poll that acts on the CAD side's probes while the
// link is on. The switch is the environment record's; the view and the window answer through two
// ports the composition root installs.
#pragma once

#include <string>
#include <vector>

#include "assembly/parts/CrossProbe.h"
#include "assembly/parts/CrossProbeLayerMap.h"
#include "core/TRct.h"

class CDbItem;
class CLayerTable;
class CPartBlock;

// The view side: the view window, part and net highlights, the wait of a query. The stand-in
// shows nothing and waits for real.
class ICrossProbeView : public ICrossProbeTarget {
public:
    // The view's window with its corners in order.
    virtual TRct<int> CurrentWindow() { return TRct<int>(0, 0, 0, 0); }
    void SetViewWindow(const TRct<int>&) override {}
    int HighlightPart(const std::string&) override { return -1; }
    int HighlightNet(const std::string&) override { return -1; }
    void ReleaseHighlight(int) override {}
    // A query's pause between two looks at its request.
    virtual void Wait(int ms);
};
void SetCrossProbeView(ICrossProbeView* view);
ICrossProbeView& CrossProbeView();

// The window side: the poll's timer and the layer-map dialog. Without a window no timer runs
// and the dialog counts as cancelled.
class ICrossProbeWindow {
public:
    virtual ~ICrossProbeWindow();
    // A timer that calls CrossProbeTimerTick at least every kPeriodMs of the poll while it runs.
    virtual void StartPollTimer() {}
    virtual void StopPollTimer() {}
    // "Map CAD to CAM Layers" over the design's map; true for OK.
    virtual bool RunLayerMapDialog(CLayerTable&) { return false; }
};
void SetCrossProbeWindow(ICrossProbeWindow* window);
ICrossProbeWindow& CrossProbeWindow();

// The run's link: the exchange folder, the poll, the CAD layer names of the last "GetLayers" and
// the film records of the last "GetFilmRecords".
CCrossProbeExchange& CrossProbeExchange();
CCrossProbePoll& CrossProbeLinkPoll();
std::vector<std::string>& CrossProbeCadLayers();
std::vector<tagCROSSPROBEFILM>& CrossProbeFilmRecords();

bool CrossProbeActive();

// The options record ("SendOnZoom", "StrictLayerControl"); false when it cannot be written.
bool CrossProbeSendOptions();
bool CrossProbeSendCommand(const std::string& key, const std::string& value);
// The synchronous queries: the list emptied, the request written and waited for; false (logged
// with showErrors) when the CAD side did not answer.
bool CrossProbeGetLayers(bool showErrors);
bool CrossProbeGetFilmRecords(const CLayerTable& design, bool showErrors);
// A stale probe of the CAD side is not acted on.
void CrossProbeDeleteReply();

// The map built from the film records, asked for first when there are none.
void CrossProbeAutoMapDesign(CLayerTable& design);

// The cross-probe command: on (the map made or asked for first) or off; the poll and its timer
// follow.
void CrossProbeToggle(CLayerTable& design);
// A design was opened: with "Enable On Startup" and a map read from its file the link starts.
void CrossProbeStartOnOpen(CLayerTable& design);
// The environment reset of a new design: the link off, the poll and its timer stopped (its
// highlight slots released), the CAD layer list emptied; the film records stay.
void CrossProbeEnvironmentReset();

// The visibility groups of the mapped layers that exist, in map order.
std::vector<tagCROSSPROBELAYERSTATE> CrossProbeMappedStates(const CLayerTable& design, const CrossProbeLayerMap& map);
// A probe's first line into the map's working flags, then into the mapped layers' visibility.
void CrossProbeApplyLayerStates(CLayerTable& design, CrossProbeLayerMap& map,
                                const std::vector<tagCROSSPROBELAYERSTATE>& states);

// Probe records. An item's window, when none is given, is its extents widened by a fifth on
// each side; with the net flag the window covers the net on the visible copper and NC layers.
// False when nothing was written.
bool CrossProbeSendWindow(const CLayerTable& design, const TRct<int>& window);
bool CrossProbeSendNet(const CLayerTable& design, const std::string& net, const TRct<int>& window);
bool CrossProbeSend(CLayerTable& design, CDbItem& item, bool net, const TRct<int>* window);
// A part shown by a part dialog or the navigator: its first instance sent while the link is on,
// the switch cleared around the send.
bool CrossProbeSendPart(CLayerTable& design, const CPartBlock& part);

// The poll timer's tick: the CAD side's probe acted on with the link's switch cleared.
bool CrossProbeTimerTick(CLayerTable& design);
