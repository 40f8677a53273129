#pragma once

#include "Objects/shared/forms/lookups/CodeLookupForm.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;

namespace modShared {

// "Procedure Lookup": finds a CPT procedure through the lexicon or by code, limited to the
// code sets the user ticks.
class frmLookupProcedure : public CodeLookupForm
{
    Q_OBJECT
public:
    explicit frmLookupProcedure(QWidget *parent = nullptr);

    // Shows the form when it is not on screen; true unless the user cancelled.
    bool RunQuery(const QString &Lookup, bool UseEncounterDate);

    QString m_sRecId;
    QString m_sName;
    QString m_sCPTcode;
    QString m_sNarrative;

    QList<QCheckBox *> chkCodeSet; // "chkCodeSet(0)".."chkCodeSet(7)"

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadGrid(const QStringList &Records) override;
    void cmdSearch_Click() override;
    void cmdSelect_Click() override;
    void applyUserParams();
    // True, the lookup closed, once the control it was opened under has ended.
    bool closedWithItsControl();

    QString m_lookupDate;
    bool m_shortText = false;
    bool m_upperCase = false;
    bool m_cancelled = false;
};

} // namespace modShared
