#pragma once
// Texts that several CAD writers make the same way: names kept to the characters their formats
// take, and fixed-point numbers without their idle zeros.
#include <string>
#include <string_view>

// Every character but an ASCII letter, digit, '_' or '-' becomes '_'; a name that does not start
// with a letter (the empty one too) gets "N_" in front.
std::string MakeLetterFirstName(std::string_view text);

// A printed number with trailing zeros after its point cut, and then a bare point ("1.500" gives
// "1.5", "2.000" gives "2"); a text without a point is left whole ("100" stays "100").
std::string CutFractionZeros(std::string text);
