// Operator messages and optional stops of NC items, each change one undo step.
#pragma once

#include <string>
#include <vector>

class CDbItem;

constexpr std::size_t kOperatorMessageMax = 20;

// The side's message text, "???" when it has none.
std::string OperatorMessageText(const CDbItem& item, bool before);
bool HasOperatorMessage(const CDbItem& item, bool before);
bool HasOptionalStop(const CDbItem& item, bool before);

// The message (cut to 20 characters) on that side, replacing one already there: "Add NC Operator
// Message", or "Change NC Operator Message" when change. False when the item is no NC item.
bool SetItemOperatorMessage(CDbItem& item, bool before, const std::string& text, bool change);
// "Add NC Optional Stop".
bool AddItemOptionalStop(CDbItem& item, bool before);
// Clears the chosen flags of messages (or stops) in one frame under the caption; the texts stay.
bool ClearItemFlags(CDbItem& item, bool messages, bool before, bool after, const char* caption);
// Every NC item with a message (or stop) on either side loses both in one frame; the number of
// items changed (an empty frame is dropped).
int ClearFlagsOfItems(const std::vector<CDbItem*>& items, bool messages, const char* caption);
