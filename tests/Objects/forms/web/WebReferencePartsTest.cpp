/*
 * Checks the helpers behind the web reference forms as plain functions, text in and text or number
 * out, with no form, session or fixture. They clean a search term, put it into an address, make a
 * link fit for a "^"-separated argument and read a site number. The tables pin down exact output,
 * odd cases included, so a change in the order of the replacements shows up here.
 */
#include "Objects/shared/forms/web/WebReferenceParts.h"
#include "platform/Error.h"
#include "platform/web/WebSettings.h"

#include <gtest/gtest.h>

using namespace modShared::webParts;

// A final NOS goes first, then a final NEC, once each: "LUNG NEC NOS" loses both, but "NOS NEC"
// loses only NEC. Hyphen, slash, equals sign and full stop become blanks, while comma, semicolon
// and plus vanish, which joins "with;complications" into one word.
TEST(WebReferenceParts, SearchTermsAreCleanedForTheReferenceSites)
{
    struct Row
    {
        const char *term;
        const char *cleaned;
    } rows[] = {
        {"Anemia NOS", "ANEMIA"},
        {"Other diseases of lung NEC NOS", "OTHER DISEASES LUNG"},
        {"Fracture of radius and ulna, unspecified NOS", "FRACTURE RADIUS ULNA UNSPECIFIED"},
        {"Allergy to penicillin/sulfa", "ALLERGY PENICILLIN SULFA"},
        {"A of of B", "A OF B"}, // the blank before the second OF belongs to the first match
        {"Asthma NEC", "ASTHMA"},
        {"Asthma NOS NEC", "ASTHMA NOS"}, // NOS is only dropped at the very end
        {"Pain not elsewhere classified", "PAIN"},
        {"Type 2 diabetes-with;complications+x=y.z", "TYPE 2 DIABETES WITHCOMPLICATIONSX Y Z"},
        {"  spaced  ", "  SPACED  "}, // blanks are neither trimmed nor merged
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(CleanSearchTerm(QString::fromUtf8(row.term)), QString::fromUtf8(row.cleaned));
    }
}

// Only the term is encoded, never the template, so "&" or "#" in a term cannot start a new
// parameter or a fragment. Without a placeholder the term is appended; a lower-case placeholder
// neither takes the term nor lets it be appended, so "X" is missing from that result.
TEST(WebReferenceParts, TheTermGoesIntoTheAddressPercentEncoded)
{
    struct Row
    {
        const char *name;
        const char *tmpl;
        const char *term;
        const char *address;
    } rows[] = {
        {"placeholder", "https://ref.test/find?q=[SEARCH TEXT]&lang=en", "ANEMIA", "https://ref.test/find?q=ANEMIA&lang=en"},
        {"two placeholders", "https://ref.test/[SEARCH TEXT]/[SEARCH TEXT]", "A B", "https://ref.test/A%20B/A%20B"},
        {"appended", "https://ref.test/find?q=", "LUNG DISEASE", "https://ref.test/find?q=LUNG%20DISEASE"},
        {"separators of a URL", "https://ref.test/find?q=", "A&B#C?D^E", "https://ref.test/find?q=A%26B%23C%3FD%5EE"},
        {"lower-case placeholder is no place for the term", "https://ref.test/[search text]", "X", "https://ref.test/[search text]"},
        {"empty term", "https://ref.test/find?q=", "", "https://ref.test/find?q="},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SearchAddress(QString::fromUtf8(row.tmpl), QString::fromUtf8(row.term)), QString::fromUtf8(row.address));
    }
    // Ends in "search=" without a placeholder, so the term is appended to it.
    EXPECT_EQ(DefaultSearchAddress(), zv::web::searchHost() + QStringLiteral("/application/vocab.asp?search="));
}

TEST(WebReferenceParts, ALinkAddressCannotSplitAnArgument)
{
    EXPECT_EQ(LinkArgumentAddress(QStringLiteral("http://h.test/a^b?x=1^2")), QStringLiteral("http://h.test/a%5Eb?x=1%5E2"));
    EXPECT_EQ(LinkArgumentAddress(QStringLiteral("http://h.test/p\r\nq")), QStringLiteral("http://h.test/p%0D%0Aq"));
    EXPECT_EQ(LinkArgumentAddress(QStringLiteral("http://h.test/caf\u00e9")), QStringLiteral("http://h.test/caf%C3%A9"));
    // An escape already present stays as it is; encoding its "%" again would give "%255E", a
    // different address.
    EXPECT_EQ(LinkArgumentAddress(QStringLiteral("http://h.test/a%5Eb")), QStringLiteral("http://h.test/a%5Eb"));
    EXPECT_FALSE(LinkArgumentAddress(QStringLiteral("http://h.test/[x]^")).contains(QLatin1Char('^')));
}

TEST(WebReferenceParts, SiteNumbersAreSixteenBitWholeNumbers)
{
    EXPECT_EQ(SiteNumber(QStringLiteral("12")), 12);
    EXPECT_EQ(SiteNumber(QStringLiteral(" -32768 ")), -32768);
    EXPECT_EQ(SiteNumber(QStringLiteral("2.5")), 2); // to the nearest even, as the platform rounds
    EXPECT_EQ(SiteNumber(QStringLiteral("3.5")), 4);
    // 32768 is one above the highest 16-bit value. "nan" and "inf" can be read as floating-point
    // numbers but have no whole value, so they must throw too.
    for (const char *bad : {"", "x", "32768", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SiteNumber(QString::fromUtf8(bad)), zv::Error);
    }
}
