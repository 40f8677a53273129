/*
 * Holds the fixed code tables of the demo data and the lookups that search them. Each table is a
 * constant list built on the first call and kept until the process ends, so every caller shares
 * one copy and the pointers the lookups return into these tables stay valid. Rows are identified
 * by ien, which is unique only within its own table. Some tables refer to others by that number,
 * so changing an ien means changing the rows that use it.
 */
#include "testkit/demo/DemoCodes.h"

#include "testkit/demo/DemoRecords.h"

namespace zv::testkit::demo {

// Diagnosis codes, with iens running from 1 to 14. Code texts must stay distinct as well, because
// icdByCode returns the first match.
const QList<IcdCode> &icdCodes()
{
    // Two rows differ on purpose-sensitive values: only ien 9 carries a letter, 'M', in the fifth
    // place, and only ien 14 ends in false. Code that depends on either value has just that one
    // row to exercise it.
    static const QList<IcdCode> codes{
        {1, QStringLiteral("250.00"), QStringLiteral("DIABETES MELLITUS TYPE II WITHOUT COMPLICATION"),
         QStringLiteral("DMII WO CMP NT ST UNCNTR"), {}, true},
        {2, QStringLiteral("401.9"), QStringLiteral("ESSENTIAL HYPERTENSION"), QStringLiteral("HYPERTENSION NOS"), {}, true},
        {3, QStringLiteral("272.4"), QStringLiteral("HYPERLIPIDEMIA"), QStringLiteral("HYPERLIPIDEMIA NEC/NOS"), {}, true},
        {4, QStringLiteral("V04.81"), QStringLiteral("NEED FOR VACCINATION AGAINST INFLUENZA"),
         QStringLiteral("NEED PROPHYL VC VRL FLU"), {}, true},
        {5, QStringLiteral("305.1"), QStringLiteral("TOBACCO USE DISORDER"), QStringLiteral("TOBACCO USE DISORDER"), {}, true},
        {6, QStringLiteral("465.9"), QStringLiteral("ACUTE UPPER RESPIRATORY INFECTION"), QStringLiteral("ACUTE URI NOS"), {}, true},
        {7, QStringLiteral("812.00"), QStringLiteral("FRACTURE OF UPPER END OF HUMERUS, CLOSED"),
         QStringLiteral("FX UP END HUMERUS NOS-CL"), {}, true},
        {8, QStringLiteral("E885.9"), QStringLiteral("FALL FROM SLIPPING, TRIPPING OR STUMBLING"),
         QStringLiteral("FALL FROM SLIPPING NEC"), {}, true},
        {9, QStringLiteral("600.00"), QStringLiteral("BENIGN HYPERTROPHY OF PROSTATE"), QStringLiteral("BPH W/O URINARY OBS/LUTS"),
         QLatin1Char('M'), true},
        {10, QStringLiteral(".9999"), QStringLiteral("UNCODED DIAGNOSIS"), QStringLiteral("UNCODED DIAGNOSIS"), {}, true},
        {11, QStringLiteral("V68.9"), QStringLiteral("ADMINISTRATIVE ENCOUNTER"), QStringLiteral("ADMINISTRATIVE ENCOUNTER NOS"), {},
         true},
        {12, QStringLiteral("V65.8"), QStringLiteral("TELEPHONE CONSULTATION"), QStringLiteral("OTHER REASONS FOR CONSULT"), {}, true},
        {13, QStringLiteral("786.2"), QStringLiteral("COUGH"), QStringLiteral("COUGH"), {}, true},
        {14, QStringLiteral("799.9"), QStringLiteral("UNKNOWN CAUSE OF MORBIDITY"), QStringLiteral("UNKNOWN CAUSE MORB/MORT NEC"), {},
         false},
    };
    return codes;
}

// Procedure codes, whose ien is the code read as a number: "99213" has 99213 and "00099" has 99.
// "G0008" cannot be read that way and has 100008 instead, so an ien must not be turned into a code
// by formatting it.
const QList<CptCode> &cptCodes()
{
    // The abbreviated wording comes before the fuller one, and the last value is the category.
    // Iens 90658, 90680, 90732 and 99213 are also used by the vaccine or transaction rows, so
    // removing one of them here would leave those rows pointing at nothing.
    static const QList<CptCode> codes{
        {99, QStringLiteral("00099"), QStringLiteral("UNCODED CPT CODE"), QStringLiteral("UNCODED CPT CODE"), QStringLiteral("MEDICAL")},
        {11042, QStringLiteral("11042"), QStringLiteral("DEB SUBQ TISSUE 20 SQ CM/<"),
         QStringLiteral("DEBRIDEMENT, SUBCUTANEOUS TISSUE, FIRST 20 SQ CM OR LESS"), QStringLiteral("SURGICAL")},
        {71046, QStringLiteral("71046"), QStringLiteral("X-RAY EXAM CHEST 2 VIEWS"), QStringLiteral("RADIOLOGIC EXAMINATION, CHEST; 2 VIEWS"),
         QStringLiteral("RADIOLOGY")},
        {81002, QStringLiteral("81002"), QStringLiteral("URINALYSIS NONAUTO W/O SCOPE"),
         QStringLiteral("URINALYSIS, NON-AUTOMATED, WITHOUT MICROSCOPY"), QStringLiteral("LABORATORY")},
        {82962, QStringLiteral("82962"), QStringLiteral("GLUCOSE BLOOD TEST"),
         QStringLiteral("GLUCOSE, BLOOD BY GLUCOSE MONITORING DEVICE"), QStringLiteral("LABORATORY")},
        {90471, QStringLiteral("90471"), QStringLiteral("IMMUNIZATION ADMIN"),
         QStringLiteral("IMMUNIZATION ADMINISTRATION, ONE VACCINE"), QStringLiteral("MEDICAL")},
        {90658, QStringLiteral("90658"), QStringLiteral("FLU VACCINE 3 YRS & > IM"),
         QStringLiteral("INFLUENZA VIRUS VACCINE, SPLIT VIRUS, FOR INTRAMUSCULAR USE"), QStringLiteral("MEDICAL")},
        {90680, QStringLiteral("90680"), QStringLiteral("ROTAVIRUS VACC 3 DOSE ORAL"),
         QStringLiteral("ROTAVIRUS VACCINE, PENTAVALENT, 3 DOSE SCHEDULE, LIVE, FOR ORAL USE"), QStringLiteral("MEDICAL")},
        {90732, QStringLiteral("90732"), QStringLiteral("PPSV23 VACC 2 YRS+ SUBQ/IM"),
         QStringLiteral("PNEUMOCOCCAL POLYSACCHARIDE VACCINE, 23-VALENT"), QStringLiteral("MEDICAL")},
        {93000, QStringLiteral("93000"), QStringLiteral("ELECTROCARDIOGRAM COMPLETE"),
         QStringLiteral("ELECTROCARDIOGRAM, ROUTINE ECG WITH AT LEAST 12 LEADS; WITH INTERPRETATION AND REPORT"),
         QStringLiteral("MEDICAL")},
        {99201, QStringLiteral("99201"), QStringLiteral("OFFICE O/P NEW SF 10 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR A NEW PATIENT, PROBLEM FOCUSED"), QStringLiteral("E&M")},
        {99202, QStringLiteral("99202"), QStringLiteral("OFFICE O/P NEW SF 20 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR A NEW PATIENT, EXPANDED"), QStringLiteral("E&M")},
        {99203, QStringLiteral("99203"), QStringLiteral("OFFICE O/P NEW LOW 30 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR A NEW PATIENT, LOW LEVEL"), QStringLiteral("E&M")},
        {99204, QStringLiteral("99204"), QStringLiteral("OFFICE O/P NEW MOD 45 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR A NEW PATIENT, MODERATE LEVEL"), QStringLiteral("E&M")},
        {99205, QStringLiteral("99205"), QStringLiteral("OFFICE O/P NEW HI 60 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR A NEW PATIENT, HIGH LEVEL"), QStringLiteral("E&M")},
        {99211, QStringLiteral("99211"), QStringLiteral("OFF/OP EST MAY X REQ PHY/QHP"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, MINIMAL"), QStringLiteral("E&M")},
        {99212, QStringLiteral("99212"), QStringLiteral("OFFICE O/P EST SF 10 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, PROBLEM FOCUSED"), QStringLiteral("E&M")},
        {99213, QStringLiteral("99213"), QStringLiteral("OFFICE O/P EST LOW 20 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, LOW LEVEL"), QStringLiteral("E&M")},
        {99214, QStringLiteral("99214"), QStringLiteral("OFFICE O/P EST MOD 30 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, MODERATE LEVEL"), QStringLiteral("E&M")},
        {99215, QStringLiteral("99215"), QStringLiteral("OFFICE O/P EST HI 40 MIN"),
         QStringLiteral("OFFICE OR OTHER OUTPATIENT VISIT FOR AN ESTABLISHED PATIENT, HIGH LEVEL"), QStringLiteral("E&M")},
        {99241, QStringLiteral("99241"), QStringLiteral("OFFICE CONSULTATION 15 MIN"),
         QStringLiteral("OFFICE CONSULTATION, PROBLEM FOCUSED"), QStringLiteral("E&M")},
        {99242, QStringLiteral("99242"), QStringLiteral("OFFICE CONSULTATION 30 MIN"),
         QStringLiteral("OFFICE CONSULTATION, EXPANDED"), QStringLiteral("E&M")},
        {99283, QStringLiteral("99283"), QStringLiteral("EMERGENCY DEPT VISIT MOD"),
         QStringLiteral("EMERGENCY DEPARTMENT VISIT, MODERATE SEVERITY"), QStringLiteral("E&M")},
        {99289, QStringLiteral("99289"), QStringLiteral("PED CRIT CARE TRANSPORT"),
         QStringLiteral("CRITICAL CARE DURING INTERFACILITY TRANSPORT, FIRST 30-74 MINUTES"), QStringLiteral("E&M")},
        {99290, QStringLiteral("99290"), QStringLiteral("PED CRIT CARE TRANSPORT ADDL"),
         QStringLiteral("CRITICAL CARE DURING INTERFACILITY TRANSPORT, EACH ADDITIONAL 30 MINUTES"), QStringLiteral("E&M")},
        {99291, QStringLiteral("99291"), QStringLiteral("CRITICAL CARE FIRST HOUR"),
         QStringLiteral("CRITICAL CARE, EVALUATION AND MANAGEMENT, FIRST 30-74 MINUTES"), QStringLiteral("E&M")},
        {99292, QStringLiteral("99292"), QStringLiteral("CRITICAL CARE ADDL 30 MIN"),
         QStringLiteral("CRITICAL CARE, EVALUATION AND MANAGEMENT, EACH ADDITIONAL 30 MINUTES"), QStringLiteral("E&M")},
        {99406, QStringLiteral("99406"), QStringLiteral("BEHAV CHNG SMOKING 3-10 MIN"),
         QStringLiteral("SMOKING AND TOBACCO USE CESSATION COUNSELING VISIT, 3 TO 10 MINUTES"), QStringLiteral("MEDICAL")},
        {100008, QStringLiteral("G0008"), QStringLiteral("ADMIN INFLUENZA VIRUS VAC"),
         QStringLiteral("ADMINISTRATION OF INFLUENZA VIRUS VACCINE"), QStringLiteral("HCPCS")},
    };
    return codes;
}

// Here the ien is a plain row number and not the modifier itself: modifier "25" has ien 1, and
// looking up ien 25 finds nothing.
const QList<Coded> &cptModifiers()
{
    static const QList<Coded> modifiers{
        {1, QStringLiteral("25"), QStringLiteral("SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE")},
        {2, QStringLiteral("59"), QStringLiteral("DISTINCT PROCEDURAL SERVICE")},
        {3, QStringLiteral("76"), QStringLiteral("REPEAT PROCEDURE BY SAME PHYSICIAN")},
        {4, QStringLiteral("LT"), QStringLiteral("LEFT SIDE")},
        {5, QStringLiteral("RT"), QStringLiteral("RIGHT SIDE")},
    };
    return modifiers;
}

// Numbered from 1 like the modifiers, so an ien from this list must be looked up in this list: ien
// 1 is "86.22" here but "25" among the modifiers. The code ".9999" also occurs among the
// diagnoses, as a different entry.
const QList<Coded> &icdProcedures()
{
    static const QList<Coded> procedures{
        {1, QStringLiteral("86.22"), QStringLiteral("EXCISIONAL DEBRIDEMENT OF WOUND")},
        {2, QStringLiteral("99.52"), QStringLiteral("PROPHYLACTIC VACCINATION AGAINST INFLUENZA")},
        {3, QStringLiteral("89.52"), QStringLiteral("ELECTROCARDIOGRAM")},
        {4, QStringLiteral(".9999"), QStringLiteral("UNCODED OPERATION")},
    };
    return procedures;
}

// The sixth value matches an ien in cptCodes(): TC100 has 99213, the low-level established patient
// visit, and TC200 has 90658, the flu vaccine. TC300 has 0, which no row there uses, so cptByIen
// gives null for it and callers need to allow for that.
const QList<TransactionCode> &transactionCodes()
{
    static const QList<TransactionCode> codes{
        {1, QStringLiteral("TC100"), QStringLiteral("OFFICE VISIT CHARGE"), QStringLiteral("1001"), QStringLiteral("PROFESSIONAL"), 99213,
         QStringLiteral("0510 CLINIC"), QStringLiteral("FAMILY MEDICINE"), QStringLiteral("$75.00")},
        {2, QStringLiteral("TC200"), QStringLiteral("FLU VACCINE SUPPLY"), QStringLiteral("2040"), QStringLiteral("SUPPLY"), 90658,
         QStringLiteral("0636 DRUGS"), QStringLiteral("PHARMACY"), QStringLiteral("$18.50")},
        {3, QStringLiteral("TC300"), QStringLiteral("LABORATORY HANDLING FEE"), QStringLiteral("3010"), QStringLiteral("LABORATORY"), 0,
         QStringLiteral("0300 LABORATORY"), QStringLiteral("LABORATORY"), QStringLiteral("$6.00")},
    };
    return codes;
}

// The fourth value matches an ien in cptCodes(), as 90658 does for influenza, or is 0 where there
// is none. The nested rows are the lots, each with its own number, name and expiry text; lot
// numbers are distinct across vaccines.
const QList<Vaccine> &vaccines()
{
    // The rows cover different shapes: influenza has two lots, PPSV23 one, and the other two none.
    // TD (ADULT) is the only row with false, with no procedure code and with an empty last value.
    static const QList<Vaccine> list{
        {1, QStringLiteral("INFLUENZA"), QStringLiteral("INFLUENZA, SEASONAL, INJECTABLE"), 90658, true,
         {{11, QStringLiteral("FLU2025A"), QStringLiteral("EXP 06/30/2026")}, {12, QStringLiteral("FLU2025B"), QStringLiteral("EXP 08/31/2026")}},
         QStringLiteral("0.5"), QStringLiteral("08/06/2024")},
        {2, QStringLiteral("PNEUMOCOCCAL PPSV23"), QStringLiteral("PNEUMOCOCCAL POLYSACCHARIDE PPV23"), 90732, true,
         {{21, QStringLiteral("PPV-7731"), QStringLiteral("EXP 01/31/2027")}}, QStringLiteral("0.5"), QStringLiteral("10/30/2019")},
        {3, QStringLiteral("ROTAVIRUS ORAL"), QStringLiteral("ROTAVIRUS, PENTAVALENT, ORAL"), 90680, true, {}, QStringLiteral("2"),
         QStringLiteral("10/30/2019")},
        {4, QStringLiteral("TD (ADULT)"), QStringLiteral("TETANUS AND DIPHTHERIA TOXOIDS, ADULT"), 0, false, {}, QStringLiteral("0.5"),
         QString()},
    };
    return list;
}

// The iens skip from 9 to 12, so they are not list positions: looking up 10 gives null, although
// the list has five rows. No reaction has a code text.
const QList<Coded> &reactions()
{
    static const QList<Coded> list{
        {6, {}, QStringLiteral("FEVER")},
        {7, {}, QStringLiteral("IRRITABILITY")},
        {8, {}, QStringLiteral("LOCAL REACTION OR SWELLING")},
        {9, {}, QStringLiteral("VOMITING")},
        {12, {}, QStringLiteral("ANAPHYLAXIS OR COLLAPSE")},
    };
    return list;
}

// The ien and the two-digit code are unrelated, and both can look like small numbers: ien 6 is
// hearing with code "17", while code "06" belongs to ien 1, the diabetic foot exam.
const QList<Coded> &exams()
{
    static const QList<Coded> list{{1, QStringLiteral("06"), QStringLiteral("DIABETIC FOOT EXAM")},
                                   {2, QStringLiteral("03"), QStringLiteral("DIABETIC EYE EXAM")},
                                   {3, QStringLiteral("36"), QStringLiteral("DEPRESSION SCREENING")},
                                   {4, QStringLiteral("35"), QStringLiteral("ALCOHOL SCREENING")},
                                   {5, QStringLiteral("34"), QStringLiteral("INTIMATE PARTNER VIOLENCE")},
                                   {6, QStringLiteral("17"), QStringLiteral("HEARING")}};
    return list;
}

// A single row without a code text, so it can be found only by its ien or name.
const QList<Coded> &skinTests()
{
    static const QList<Coded> list{{1, {}, QStringLiteral("PPD")}};
    return list;
}

// The ien of a provider is the DUZ. The first row is copied from user when the list is built, and
// later calls do not read user again. Its DUZ has to differ from 10, or the second provider could
// never be found.
const QList<Coded> &providers()
{
    static const QList<Coded> list{{user.duz, {}, user.name}, {10, {}, QStringLiteral("SMITH,JANE")}};
    return list;
}

// Returns a pointer into the shared table, which the caller must not delete, or null when no row
// has the number. The other lookups by ien follow the same rule.
const IcdCode *icdByIen(int ien)
{
    for (const IcdCode &c : icdCodes()) {
        if (c.ien == ien)
            return &c;
    }
    return nullptr;
}

// Ignores letter case and surrounding spaces, so " v04.81 " finds ien 4. The rest must match in
// full: "250" does not find "250.00", and empty text finds nothing, since every row has a code.
const IcdCode *icdByCode(const QString &code)
{
    for (const IcdCode &c : icdCodes()) {
        if (c.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Takes the ien and not the digits of the code: 100008 finds "G0008", while 8 gives null.
const CptCode *cptByIen(int ien)
{
    for (const CptCode &c : cptCodes()) {
        if (c.ien == ien)
            return &c;
    }
    return nullptr;
}

// Serves all the tables made of Coded rows, so the caller must pass the list the number came from.
// The result points into that list, which therefore has to outlive it; the tables in this
// namespace do, but a temporary list would not.
const Coded *codedByIen(const QList<Coded> &list, int ien)
{
    for (const Coded &c : list) {
        if (c.ien == ien)
            return &c;
    }
    return nullptr;
}

// The number is the row's ien, 1 to 3, and not the digits of its code: TC200 is found by 2.
const TransactionCode *transactionByIen(int ien)
{
    for (const TransactionCode &c : transactionCodes()) {
        if (c.ien == ien)
            return &c;
    }
    return nullptr;
}

// Finds a vaccine by its own ien, 1 to 4; neither a lot number such as 11 nor a procedure number
// such as 90658 will match.
const Vaccine *vaccineByIen(int ien)
{
    for (const Vaccine &v : vaccines()) {
        if (v.ien == ien)
            return &v;
    }
    return nullptr;
}

// Gives an empty string for an unknown DUZ instead of failing, so callers can use an empty result
// as the test for a provider that does not exist, as the case data handler does for the case
// manager.
QString providerName(int duz)
{
    const Coded *p = codedByIen(providers(), duz);
    return p ? p->name : QString();
}

} // namespace zv::testkit::demo
