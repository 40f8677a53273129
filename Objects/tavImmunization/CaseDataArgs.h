#pragma once

#include "common/session/SentFields.h"

#include <QString>
#include <QStringList>

namespace KepTavImmunization {

// The argument of "TAVVIMM SETREG" as the case data form sends it: the patient's immunization
// registry data in ten pieces, the codes as the form's lists give them.
struct CaseDataArgs
{
    QString dfn;      // 1
    QString manager;  // 2: the case manager's entry
    QString parent;   // 3
    QString other;    // 4
    bool active = true; // 5: "1", else ""
    QString inactiveDate; // 6: as the date box shows it
    QString reason;   // 7: "m", "t", "d", "p", "n", "i"; "" for none
    QString moved;    // 8
    QString risk;     // 9: "0" to "4"; "" for none
    QString mother;   // 10: "P", "N", "U"; "" for none

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text() const;
    // Every value the step stores, by the names CaseDataRecord::held() shows them under. An
    // active patient has no inactive date, reason or place moved to: those go empty and are
    // not read back.
    zv::SentFields fields() const;
};

// The forecast risks by their codes, "0" to "4", as the form lists them and the server names them.
QStringList CaseRisks();
// The inactive reasons, their codes their first letters in lower case.
QStringList CaseReasons();

} // namespace KepTavImmunization
