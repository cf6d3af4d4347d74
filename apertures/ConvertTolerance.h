#pragma once
// The tolerance within which a custom aperture counts as an intrinsic shape when converted.
#include <string_view>

// The setting in percent ("Settings", "Custom to Intrinsic Tolerance", kept in hundredths of a
// percent; 1.00 when absent).
double CustomToIntrinsicTolerance();
// Stored in hundredths of a percent, halves away from zero.
void SetCustomToIntrinsicTolerance(double percent);
// The number of the text; outside 0.1-5 it warns "Tolerance must be between 0.1% and 5.0%." and
// gives false.
bool ValidateConvertTolerance(std::string_view text, double& value);
