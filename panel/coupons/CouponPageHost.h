// What a coupon page's model asks of its page: warnings, a preview refresh (with or without
// generating the coupon again) and the one-line question of a new land size. The pages on the
// page base answer through the window and the message port (DrilledCouponPages.h); the model
// tests answer with a recording host.
#pragma once

#include <optional>
#include <string>

class ICouponPageHost {
public:
    virtual ~ICouponPageHost() = default;
    // A warning box ("Warning"); the page keeps its last accepted values.
    virtual void Warn(const std::string& text) = 0;
    // regenerate: the current page's coupon is generated again and the preview fitted first.
    virtual void RedrawPreview(bool regenerate) = 0;
    // The string dialog; nothing for Cancel.
    virtual std::optional<std::string> AskString(const std::string& prompt, const std::string& initial) = 0;
};

// A length typed in the design's display units, in database units; text that is no number reads 0
// as the fields always have. Values beyond the 32-bit range saturate.
int CouponPageLength(const std::string& text);
// The same, but an empty (or blank) text keeps `value` and returns false.
bool ParseLengthText(const std::string& text, int& value);
// A whole number typed into a count field; text that is no number reads 0, beyond int saturates.
int CouponPageCount(const std::string& text);
