// The "Board Size" dialog of a Gerber format: the largest board expected, with the smallest (a
// tenth of it) beside it, both as coordinate text. The sniffer and the import dialog judge a file's
// digits and size by this range.
#pragma once

#include <string>

class CBoardSizeModel {
public:
    static constexpr const char* kCaption = "Board Size";
    static constexpr const char* kGroup = "Board Size Min/Max";
    static constexpr const char* kNote = "Auto format detection based on assumed board size range indicated above.";

    // The maximum in database units.
    explicit CBoardSizeModel(int maxBoardSize);

    std::string minimum, maximum;

    // The maximum field lost the focus: taken when a tenth of it is at least one unit, else its
    // previous text returns; the minimum follows.
    void LeaveMaximum();
    // The minimum field lost the focus: ten times it becomes the maximum when above 0, else the
    // previous text returns; the minimum is made again from the maximum.
    void LeaveMinimum();
    // OK: the maximum in database units (the fields are left before OK is pressed).
    int Ok();

private:
    void ShowFields();
    int m_maximum;
};
