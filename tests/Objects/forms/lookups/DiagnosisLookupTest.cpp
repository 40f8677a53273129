/*
 * Checks how prepareDiagnosisLookup sets up a frmLookupPov before it is shown. The search kind
 * asked for, or the user's stored preference, settles which remote call is used; the injury-code
 * choice becomes two flags; and the text is upper-cased for the server. Each case prepares a new
 * lookup and then reads its fields, so no dialog has to run.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace zv;
using modShared::DiagnosisSearch;
using modShared::InjuryCodes;

using DiagnosisLookupSetUp = FormsFixture;

TEST_F(DiagnosisLookupSetUp, SearchesAsAskedOrAsTheUserChose)
{
    struct Row
    {
        const char *name;
        DiagnosisSearch search;
        const char *rpc;
    } rows[] = {
        {"lexicon", DiagnosisSearch::Lexicon, "TAVUTL ICDLEX"},
        {"by code", DiagnosisSearch::IcdCode, "TAVICDLK ICDLKUP"},
        {"the user's codes", DiagnosisSearch::AsUserChose, "TAVICDLK ICDLKUP"},
    };
    // The user searches by code; only the search that asks follows that.
    params.insert(QStringLiteral("PovLookup-Opt"), QStringLiteral("1"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        modShared::frmLookupPov lookup;
        // An id left from an earlier choice, so that the empty check below proves preparing drops
        // it.
        lookup.m_sRecId = QStringLiteral("old");
        modShared::prepareDiagnosisLookup(lookup, QStringLiteral("diabetes"), QStringLiteral("03/01/2024"), row.search,
                                          InjuryCodes::Offered);
        EXPECT_EQ(lookup.m_sRpcCall, QString::fromLatin1(row.rpc));
        // The option button has to agree with the call: off for the lexicon row, on for the code
        // row and for the user's row, which follows the stored 1.
        EXPECT_EQ(lookup.optLookup1->isChecked(), lookup.m_sRpcCall == u"TAVICDLK ICDLKUP");
        EXPECT_EQ(lookup.txtSearch->text(), QStringLiteral("diabetes"));
        EXPECT_EQ(lookup.m_sParam, QStringLiteral("DIABETES"));
        EXPECT_EQ(lookup.m_sRefTable, QStringLiteral("Diagnosis"));
        EXPECT_EQ(lookup.m_sLookupDate, QStringLiteral("03/01/2024"));
        EXPECT_TRUE(lookup.m_sRecId.isEmpty());
        EXPECT_FALSE(lookup.m_bAllowAutoRecReturn);
    }
}

TEST_F(DiagnosisLookupSetUp, InjuryCodesAreRefusedOfferedOrTheOnlyOnes)
{
    struct Row
    {
        const char *name;
        InjuryCodes injury;
        bool ecodeMode;
        bool allowEcode;
    } rows[] = {
        {"refused", InjuryCodes::Refused, false, false},
        {"offered", InjuryCodes::Offered, false, true},
        {"only", InjuryCodes::Only, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        modShared::frmLookupPov lookup;
        modShared::prepareDiagnosisLookup(lookup, QString(), QString(), DiagnosisSearch::Lexicon, row.injury);
        // Both flags are off for Refused, and Only turns on the injury mode without also setting
        // the allow flag.
        EXPECT_EQ(lookup.m_bEcodeMode, row.ecodeMode);
        EXPECT_EQ(lookup.m_bAllowEcode, row.allowEcode);
    }
}

TEST_F(DiagnosisLookupSetUp, TheSearchSentIsUpperCasedInAsciiOnly)
{
    modShared::frmLookupPov lookup;
    // Unicode would turn the 8-bit end-of-list character 255 into one the server's set lacks.
    modShared::prepareDiagnosisLookup(lookup, QStringLiteral("caf\u00e9 \u00ff"), QString(), DiagnosisSearch::Lexicon,
                                      InjuryCodes::Offered);
    // Full Unicode upper-casing would give É for é, and U+0178 for ÿ, which no longer fits in
    // eight bits.
    EXPECT_EQ(lookup.m_sParam, QStringLiteral("CAF\u00e9 \u00ff"));
}
