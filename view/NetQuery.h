// Query Net and Query User Data: every matching item of the shown layers highlighted in a ring of
// eight entries (the ninth query takes the oldest entry's place), with the net's statistics of
// pads, segments, routed length and copper area; and Add User Data to every item of a net.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/TRct.h"
#include "model/Browse.h"

class CDbItem;
class CLayer;

// What a net query counts. Copper is in square inches.
struct tagNETSTATS {
    int pads = 0;
    int segments = 0;
    int64_t length = 0;
    double copper = 0;
};
// The copper one item adds (a hole takes its area away): flashes by their aperture, strokes by
// width x length plus their ends (round pi (w/2)^2, square or rectangular w x h), arcs by their
// annulus sector, polygons by their area, drills less pi (d/2)^2, slots less that and d x length.
void AddItemToNetStats(const CDbItem& item, CLayer* layer, tagNETSTATS& stats);
// "Pads: %d, Segs: %d, Length: %s, Cu: %.2lf sq.%s." (cm with the area x 6.4516 when metric).
std::string NetStatusText(const tagNETSTATS& stats, bool metric);

constexpr int kNetRingEntries = 8;
struct tagNETRINGENTRY {
    CDbSelectedList items;
    int slot = -1;
    int colour = -1;
};
struct tagNETRING {
    tagNETRINGENTRY entries[kNetRingEntries];
    int index = -1;
    int colour = -1;
    bool highlighted = false;
};
tagNETRING& NetRing();
tagNETRING& UserDataRing();

// Highlights the items of the shown copper and NC layers whose net is the given one (0: items
// without a net) or, with a text, whose user data contains it; with the kind filter only kinds
// the current select filter ticks. The view zooms to the net (with "Zoom to Net") when it lies
// outside the view or fills less than 40 percent of it; the open Query Net dialog's status line
// gets the statistics. The number of pads plus segments; the statistics when given.
// Fills the properties bar with a net record, titled "Net": name, length, copper, pads, the
// segments when given, power and layer count. Values given as -1 come from the record (the
// segments, which it does not keep, are then left out).
class COneNet;
void ShowNetProperties(const COneNet& record, double area = -1, int64_t length = -1, int pads = -1, int segments = -1);
int HighlightNet(uint64_t net, std::string_view text, bool kindFilter, tagNETSTATS* stats = nullptr);
// A net by its name; "\"<None>\"" highlights the items without a net. Not found: the box "Note"
// "Net \"%s\" not found.".
int QueryNetByName(std::string_view name);
void ClearNetHighlights();
void ClearUserDataHighlights();
// Items of any shown layer whose user data contains the text, in the user-data ring; the open
// Query User Data dialog's status line reads "Pads: %d, Segs: %d".
int HighlightUserData(std::string_view text);
// HighlightNet by id without the kind filter (0 for id 0), for the items without a net, and by a
// user-data text (0 for none).
int HighlightNetById(uint64_t net);
int HighlightUnassignedItems();
int HighlightNetsByUserData(std::string_view text);
// The first 40 characters, then "..." when the text is longer.
std::string FirstFortyText(std::string_view text);
// By user data; nothing highlighted gives the box "Note" "UserData \"%.40s%s\" not found".
void QueryNetByUserData(std::string_view text);
// HighlightUserData; nothing found gives the box "Note" "UserData: %.40s%s not found".
void FindUserData(std::string_view text);
// While a net is highlighted: the highlights go and, with the prompt flag, the prompt text becomes
// "select net...".
void ClearNetQuery(bool prompt);
// The new user data of an item when the text is added ("A" and ",X" give "A ,X"; a text already
// contained changes nothing), cut to 255 characters.
std::string AddedUserData(std::string_view old, std::string_view added);
// Asks "Enter User Data" and adds it to every item of the net in one undo frame "Net Add User
// Data". False when cancelled; "Net not found." when no item carries the net.
bool AddUserDataToNet(uint64_t net);
