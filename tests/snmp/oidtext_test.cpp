/*
 * Checks the OID text helpers. oidFromString accepts only dotted ASCII decimal arcs that fit in 32
 * bits, with one optional leading dot. oidToString writes OIDs back as text, and oidStartsWith
 * compares whole arcs.
 */
#include <gtest/gtest.h>

#include "snmptestsupport.h"

namespace {

struct OidTextCase {
  const char *text;
  std::optional<Oid> expected;
};

class OidFromString : public ::testing::TestWithParam<OidTextCase> {};

// Any text outside that form gives nullopt, never a partial OID: empty arcs, a trailing dot,
// names, spaces, signs and non-ASCII digits are all refused.
TEST_P(OidFromString, parsesDottedNumbersOnly) {
  const OidTextCase &c = GetParam();
  EXPECT_EQ(oidFromString(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Builds a text of count arcs, each 1, such as 1.1.1 for a count of 3.
QString arcs(int count) {
  QStringList parts;
  for (int i = 0; i < count; ++i) parts << QStringLiteral("1");
  return parts.join(u'.');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OidFromString,
    ::testing::Values(OidTextCase{"1.3.6.1.2.1.1.3.0", Oid{1, 3, 6, 1, 2, 1, 1, 3, 0}},
                      OidTextCase{".1.3.6", Oid{1, 3, 6}},  // net-snmp's leading dot
                      OidTextCase{"0", Oid{0}},
                      OidTextCase{"1.4294967295", Oid{1, 4294967295U}},  // largest arc
                      OidTextCase{"1.4294967296", std::nullopt},         // one beyond 32 bits
                      OidTextCase{"1.99999999999999999999999", std::nullopt}, OidTextCase{"", std::nullopt},
                      OidTextCase{".", std::nullopt}, OidTextCase{"1..3", std::nullopt},
                      OidTextCase{"1.3.", std::nullopt}, OidTextCase{"..1", std::nullopt},
                      OidTextCase{"1.3.6.1.x", std::nullopt}, OidTextCase{"iso.3.6", std::nullopt},
                      OidTextCase{"1. 3", std::nullopt}, OidTextCase{"-1.3", std::nullopt},
                      OidTextCase{"\xd9\xa1.3", std::nullopt}));  // Arabic-Indic one

// The limit counts arcs, not characters: 129 arcs of 1 are refused though the text is short.
TEST(OidText, arcCountLimitIs128) {
  EXPECT_EQ(oidFromString(arcs(128))->size(), 128);
  EXPECT_EQ(oidFromString(arcs(129)), std::nullopt);
}

// Writing drops no arc and adds no leading dot, so each text comes back unchanged; an empty OID
// writes as an empty string.
TEST(OidText, writesWhatItReads) {
  for (const char *text : {"0", "1.3.6.1.4.1.99999.4294967295", "2.999.1"}) {
    const QString original = QString::fromUtf8(text);
    EXPECT_EQ(oidToString(*oidFromString(original)), original);
  }
  EXPECT_EQ(oidToString(Oid{}), QString());
}

// An OID starts with itself and with the empty OID, but never with a longer one.
TEST(OidText, startsWithComparesWholeArcs) {
  EXPECT_TRUE(oidStartsWith(Oid{1, 3, 6, 1}, Oid{1, 3, 6, 1}));
  EXPECT_TRUE(oidStartsWith(Oid{1, 3, 6, 1, 2}, Oid{1, 3, 6}));
  EXPECT_FALSE(oidStartsWith(Oid{1, 3, 61}, Oid{1, 3, 6}));  // 1.3.61 is not under 1.3.6
  EXPECT_FALSE(oidStartsWith(Oid{1, 3}, Oid{1, 3, 6}));
  EXPECT_TRUE(oidStartsWith(Oid{1}, Oid{}));
}

}  // namespace
