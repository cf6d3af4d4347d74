// Join: two open items brought together where they meet, trimmed or extended (Normal), the
// corner cut by a draw of the size (Chamfer) or rounded by an arc of the size (Fillet). Two mill
// paths go to the mill-path combine.
#pragma once

#include <string>

#include "core/TPt.h"

class CDbItem;

constexpr int kCmdJoin = 1500;

enum : int { kJoinChamfer = 1, kJoinNormal = 2, kJoinFillet = 3 };

struct tagJOINSETTINGS {
    int mode = kJoinNormal;
    int trimSecondOnly = 0;
    int size = 25400;  // database units
};
// The session's settings (not saved between runs).
tagJOINSETTINGS& JoinSettings();
// "Join", "Join(Chamfer)" or "Join(Fillet)" by the mode; another mode keeps the previous one.
const char* JoinCaption();
void SetJoinCaptionByMode();

// The "Join" dialog's model (resource 5185).
class CJoinDialog {
public:
    explicit CJoinDialog(const tagJOINSETTINGS& settings);
    // The check box is enabled in Normal mode, the size field in the others.
    bool TrimEnabled() const { return mode == kJoinNormal; }
    bool SizeEnabled() const { return mode != kJoinNormal; }
    // OK: the flag (kept only in Normal mode, where it acts), the mode and the size in database
    // units.
    tagJOINSETTINGS Accept() const;

    int mode;
    bool trimSecondOnly;
    std::string sizeText;

private:
    tagJOINSETTINGS m_settings;
};

// Whether the item can take part: draws, arcs, mill paths and open, unfilled polylines; a
// refusal shows its message.
bool CanJoinItem(const CDbItem& item);
// The join of one pair with their pick points, in the session's settings: one undo frame "Join"
// when it succeeds; a refusal shows its message and changes nothing.
bool JoinItems(CDbItem& first, CDbItem& second, const TPt<int>& firstPick, const TPt<int>& secondPick);
