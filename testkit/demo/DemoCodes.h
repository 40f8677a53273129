#pragma once

#include <QList>
#include <QString>

// The coding files of the demo server: ICD diagnoses and procedures, CPT codes and their
// modifiers, transaction codes, vaccines with their lots, reactions, exams and skin tests.
// They never change while the server runs, so every module reads them without a lock.
namespace zv::testkit::demo {

struct IcdCode
{
    int ien = 0;
    QString code;
    QString name;      // the long description
    QString shortName; // the short text
    QChar sex;         // 'M' or 'F' for a code of one sex only
    bool active = true;

    bool isInjuryCause() const { return code.startsWith(QLatin1Char('E')); }
};

struct CptCode
{
    int ien = 0; // the code itself for the numeric codes
    QString code;
    QString shortName;
    QString description;
    QString codeSet; // MEDICAL, SURGICAL, HCPCS, E&M, RADIOLOGY, LABORATORY, ANESTHESIA, HOME HEALTH
};

struct Coded
{
    int ien = 0;
    QString code;
    QString name;
};

struct TransactionCode
{
    int ien = 0;
    QString code;
    QString description;
    QString can;
    QString serviceClass;
    int cptIen = 0;
    QString revenueCode;
    QString department;
    QString charge;
};

struct Lot
{
    int ien = 0;
    QString number;
    QString expires;
};

struct Vaccine
{
    int ien = 0;
    QString name;
    QString longName;
    int cptIen = 0;
    bool active = true;
    QList<Lot> lots;
    QString volume;
    QString informationSheet; // the date of the vaccine information sheet, MM/DD/YYYY
};

const QList<IcdCode> &icdCodes();
const QList<CptCode> &cptCodes();
const QList<Coded> &cptModifiers();
const QList<Coded> &icdProcedures();
const QList<TransactionCode> &transactionCodes();
const QList<Vaccine> &vaccines();
const QList<Coded> &reactions();
const QList<Coded> &exams();
const QList<Coded> &skinTests();
// The providers the demo knows (the education module lists the same two).
const QList<Coded> &providers();

const IcdCode *icdByIen(int ien);
const IcdCode *icdByCode(const QString &code);
const CptCode *cptByIen(int ien);
const Coded *codedByIen(const QList<Coded> &list, int ien);
const TransactionCode *transactionByIen(int ien);
const Vaccine *vaccineByIen(int ien);
QString providerName(int duz);

// The entries that stand for "no code chosen".
inline constexpr int uncodedDiagnosisIen = 10;
inline constexpr int uncodedCptIen = 99;
inline constexpr int uncodedOperationIen = 4;

// The visit files of the demo server, as the super-bill's associated entries name them.
inline const QString vPovFile = QStringLiteral("9000010.07");
inline const QString vProcedureFile = QStringLiteral("9000010.08");
inline const QString vImmunizationFile = QStringLiteral("9000010.11");
inline const QString vSkinTestFile = QStringLiteral("9000010.12");
inline const QString vPatientEdFile = QStringLiteral("9000010.16");
inline const QString vCptFile = QStringLiteral("9000010.18");
inline const QString vTransactionFile = QStringLiteral("9000010.33");

} // namespace zv::testkit::demo
