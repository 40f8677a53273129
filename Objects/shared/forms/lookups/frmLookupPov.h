#pragma once

#include "Objects/shared/forms/lookups/CodeLookupForm.h"

#include <QString>
#include <QStringList>

namespace modShared {

// "Diagnosis Lookup": finds an ICD diagnosis through the lexicon or by code and checks it
// for the patient and date before returning it.
class frmLookupPov : public CodeLookupForm
{
    Q_OBJECT
public:
    explicit frmLookupPov(QWidget *parent = nullptr);

    // Runs the query the public fields describe and fills the grid; shows nothing.
    void RunQuery();

    QString m_sRefTable;
    QString m_sRpcCall;
    QString m_sParam;
    bool m_bInitQuery = false;
    bool m_bAllowAutoRecReturn = false;
    QString m_sLexCode;
    bool m_bEcodeMode = false;
    bool m_bAllowEcode = false;
    bool m_bDisplayShortText = false;
    bool m_bUpperCase = false;
    QString m_sLookupDate;
    QString m_sRecId;
    QString m_sName;
    QString m_sICDcode;
    QString m_sNarrative;
    bool m_bCancel = false;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadGrid(const QStringList &Records) override;
    void cmdSearch_Click() override;
    void cmdSelect_Click() override;
    void optionChosen(int Index);
    void applyUserParams();
    bool isIcd() const;

    QString m_argument;
};

} // namespace modShared
