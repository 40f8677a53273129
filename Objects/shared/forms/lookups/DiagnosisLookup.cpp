/*
 * Sets up and runs the diagnosis lookup dialog, and creates a text box and button for entry forms.
 * Preparation only fills the dialog's fields; the run then queries and opens it modally if no
 * record id came back. The choice stays in the dialog's members, so a caller reads it there after
 * a true result.
 */
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"

#include "Objects/shared/SharedParams.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace modShared {

void prepareDiagnosisLookup(frmLookupPov &Lookup, const QString &Text, const QString &Date, DiagnosisSearch Search,
                            InjuryCodes Injury)
{
    Lookup.fgLookup->setRows(1);
    Lookup.m_bAllowAutoRecReturn = false;
    Lookup.m_sRecId.clear();
    Lookup.m_sName.clear();
    Lookup.txtSearch->setText(Text);
    // The search goes to the server: ASCII upper case only.
    Lookup.m_sParam = zv::text::asciiUpper(Text);
    Lookup.m_sRefTable = QStringLiteral("Diagnosis");
    Lookup.m_sLookupDate = Date;
    // Only a stored "1" selects the code search; any other value, empty included, gives the
    // lexicon.
    if (Search == DiagnosisSearch::AsUserChose)
        Search = GetUserParam(QStringLiteral("PovLookup-Opt"), QString()) == QLatin1String("1") ? DiagnosisSearch::IcdCode
                                                                                                 : DiagnosisSearch::Lexicon;
    if (Search == DiagnosisSearch::IcdCode) {
        Lookup.optLookup1->setChecked(true);
        Lookup.m_sRpcCall = QStringLiteral("TAVICDLK ICDLKUP");
    } else {
        Lookup.optLookup0->setChecked(true);
        Lookup.m_sRpcCall = QStringLiteral("TAVUTL ICDLEX");
    }
    Lookup.m_bEcodeMode = Injury == InjuryCodes::Only;
    // Refused and Only both leave m_bAllowEcode as the dialog had it.
    if (Injury == InjuryCodes::Offered)
        Lookup.m_bAllowEcode = true;
}

bool runDiagnosisLookup(QPointer<frmLookupPov> &Lookup)
{
    Lookup->RunQuery();
    // The pointer is tested again because the dialog can be destroyed during the query, and once
    // more after the modal run.
    if (Lookup && Lookup->m_sRecId.isEmpty())
        zv::ui::runModal(*Lookup);
    return !Lookup.isNull();
}

void newDiagnosisBox(QWidget *Parent, QLineEdit *&Box, QPushButton *&Button)
{
    Box = new QLineEdit(Parent);
    Box->setObjectName(QStringLiteral("txtIcd"));
    Button = new QPushButton(QStringLiteral("..."), Parent);
    Button->setObjectName(QStringLiteral("cmdIcd"));
    // 375 twips are 25 pixels at 96 dpi.
    Button->setFixedWidth(TwipsToPixels(Parent, 375));
}

} // namespace modShared
