/*
 * Checks that a component is ready to call, then turns the marked sections of a reply into help
 * and error objects and shows the errors. Entries are appended, so those of earlier replies stay
 * in the lists until they are cleared.
 */
#include "broker/fileman/TFMAccess.h"

#include "broker/TzvRPCB.h"
#include "broker/fileman/FMExceptions.h"
#include "broker/fileman/FMFunctions.h"
#include "broker/fileman/TFrmDisplayError.h"
#include "common/mstrings/MFunctions.h"

namespace zv {

TFMAccess::TFMAccess(QObject *owner)
    : QObject(owner)
{
}

TFMAccess::~TFMAccess() = default;

bool TFMAccess::CheckBroker()
{
    if (!RPCBroker)
        throw ENoBrokerLink(QStringLiteral("RPCBroker not defined for ") + objectName());
    // Set at each check, since the broker is shared and another caller may have left a different
    // version in it.
    RPCBroker->RPCVersion = QStringLiteral("1");
    return true;
}

bool TFMAccess::CheckProperties()
{
    const QString missing = MissingProperty();
    // The missing text brings its own leading blank, so it joins straight onto the component's
    // name.
    if (!missing.isEmpty())
        throw EMissingProp(objectName() + missing + QStringLiteral(" is not properly initialized."));
    return true;
}

void TFMAccess::ReadReplySections()
{
    if (RPCBroker)
        ReadReplySections(RPCBroker->Results());
}

void TFMAccess::ReadReplySections(const QStringList &lines)
{
    const int help = int(lines.indexOf(QStringLiteral("[BEGIN_diHELP]")));
    if (help >= 0)
        readHelp(lines, help + 1);
    const int errors = int(lines.indexOf(QStringLiteral("[BEGIN_diERRORS]")));
    if (errors >= 0)
        readErrors(lines, errors + 1);
}

void TFMAccess::readHelp(const QStringList &lines, int begin)
{
    int i = begin;
    // Without an end marker the loop runs to the end of the list. It always finishes, because
    // ReadHelpEntry moves i past at least the header line.
    while (i < lines.size() && lines.at(i) != QLatin1String("[END_diHELP]")) {
        TFMHelpObj entry;
        ReadHelpEntry(lines, i, entry);
        AddHelp(entry);
    }
    HelpAvailable = true;
}

void TFMAccess::readErrors(const QStringList &lines, int begin)
{
    const QChar caret(QLatin1Char('^'));
    int i = begin;
    while (i < lines.size() && lines.at(i) != QLatin1String("[END_diERRORS]")) {
        const QString &header = lines.at(i++);
        TFMErrorObj error;
        error.ErrorNumber = Piece(header, caret, 1);
        const int messageCount = Piece(header, caret, 2).toInt();
        error.FileNumber = Piece(header, caret, 3);
        error.IENS = Piece(header, caret, 4);
        error.FieldNumber = Piece(header, caret, 5);
        const int paramCount = Piece(header, caret, 6).toInt();
        // Parameter lines come before message lines, although the message count stands first in
        // the header. With 1 in piece 2 and 2 in piece 6, the next two lines are parameters and
        // the third is the message. Both loops stop at the end of a shortened reply.
        for (int k = 0; k < paramCount && i < lines.size(); ++k)
            error.ErrorParams << lines.at(i++);
        for (int k = 0; k < messageCount && i < lines.size(); ++k)
            error.ErrorLines << lines.at(i++);
        AddError(error);
    }
}

void TFMAccess::DisplayErrors(QWidget *parent)
{
    // A copy: the help button's windows may run code that clears the lists.
    const std::vector<TFMErrorObj> errors = Errors;
    for (const TFMErrorObj &error : errors)
        ShowErrorReport(error, HelpAvailable, HelpItems, parent);
}

void TFMAccess::ClearErrors()
{
    Errors.clear();
    ClearHelp();
}

} // namespace zv
