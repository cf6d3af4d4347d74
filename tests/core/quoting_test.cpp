// The one quoting rule of quoted fields, and its one-line form.
#include <gtest/gtest.h>

#include "core/Quoting.h"

TEST(Quoting, AOneLineFieldTurnsLineEndsIntoBlanks)
{
    EXPECT_EQ(QuotedField("a\r\nb\"c"), "\"a  b\\\"c\"");
    EXPECT_EQ(QuotedField("tab\there"), "\"tab\\x09here\"");
    EXPECT_EQ(ExtractQuoted(QuotedField("x'y\nz")), "x'y z");
    // QuoteString keeps every character, line ends escaped.
    EXPECT_EQ(ExtractQuoted(QuoteString("x\ny")), "x\ny");
}
