#include "Objects/tavItems/forms/frmAddAssoc.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPovSaveArgs.h"
#include "Objects/shared/records/VPrcSaveArgs.h"
#include "Objects/shared/records/VTcSaveArgs.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/tavItems/forms/TypeID.h"
#include "Objects/tavItems/forms/frmAddPatEd2.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace modShared;

namespace KepTavItems {

namespace {

const QString frmAddAssocModule = QStringLiteral("frmAddAssoc");
using zv::caret;
constexpr int DuplicateCpt = 1068; // already on the visit: piece 3 holds the entry
constexpr int NarrativeLimit = 240;

QString userText()
{
    if (!HostUser)
        throw std::runtime_error("No user is signed on.");
    return QString::number(HostUser->Handle());
}

} // namespace

frmAddAssoc::frmAddAssoc(QWidget *parent)
    : AssocGridForm(QStringLiteral("frmAddAssoc"), QStringLiteral("Items to Save"), QStringLiteral("&Save"), parent)
{
    auto *parentItem = new QLabel(QStringLiteral("Parent Item"), this);
    parentItem->setObjectName(QStringLiteral("lblParent"));
    parentItem->hide();
    lblItemName = new QLabel(this);
    lblItemName->setObjectName(QStringLiteral("lblItemName"));
    lblItemName->setTextFormat(Qt::PlainText);
    lblItemName->hide();
    lblRetry = new QLabel(QStringLiteral("Not every entry of this item could be stored. Save tries the rest again; "
                                         "Cancel keeps the entries marked stored on the visit."),
                          this);
    lblRetry->setObjectName(QStringLiteral("lblRetry"));
    lblRetry->setWordWrap(true);
    lblRetry->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(lblRetry);
    layout->addWidget(fgAssoc, 1);
}

bool frmAddAssoc::Execute(const QString &sCatIEN, const QString &sItemIEN, qint32 &iVCPTIEN)
{
    try {
        // The patient and visit of the tick are the ones its entries are stored for.
        m_kept.retake();
        m_vcptIen = 0;
        iVCPTIEN = 0;
        m_cancelled = false;
        m_storedRows.clear();
        m_stored.clear();
        lblRetry->hide();

        const RpcReply reply =
            RunRPCTextReply(QStringLiteral("TAVCPTPR GETASSOC"), zv::com::Variant(sCatIEN + caret + sItemIEN));
        if (reply.failed || reply.text.isEmpty() || CheckRPCError(reply.text, QString()))
            return false;
        const QList<AssociationRecord> records = AssociationRecord::fromReply(reply.text);
        if (records.isEmpty())
            return false;

        setUpGrid({QStringLiteral("Add?"), QStringLiteral("Data Type"), QStringLiteral("Data Record"),
                   QStringLiteral("NoDups"), QStringLiteral("ItemIen"), QStringLiteral("TypeID")});
        fgAssoc->setRedraw(false);
        bool optional = false;
        for (const AssociationRecord &record : records) {
            const int row = fgAssoc->addRow();
            fgAssoc->setTextMatrix(row, ColDataType, record.dataType);
            fgAssoc->setTextMatrix(row, ColDataRecord, record.recordName);
            fgAssoc->setTextMatrix(row, ColNoDups, record.noDuplicates);
            fgAssoc->setTextMatrix(row, ColItemIen, record.recordIen);
            fgAssoc->setTextMatrix(row, ColTypeID, record.typeId);
            zv::grid::CheckState state = zv::grid::CheckState::Grayed;
            if (row != 1 && record.autoAdd != QLatin1String("1")) {
                optional = true;
                state = record.defaultAdd == QLatin1String("1") ? zv::grid::CheckState::Checked
                                                                 : zv::grid::CheckState::Unchecked;
            }
            fgAssoc->setCellChecked(row, ColAdd, state);
        }
        lblItemName->setText(fgAssoc->textMatrix(1, ColDataRecord));
        // The check column as wide as its heading at least.
        fgAssoc->autoSize(ColAdd, ColDataRecord);
        fgAssoc->setRow(1);
        fgAssoc->setRedraw(true);

        bool result = false;
        if (optional) {
            zv::ui::runModal(*this);
            hide();
            result = !m_cancelled;
        } else {
            result = save() || offerRetry();
        }
        if (result)
            iVCPTIEN = m_vcptIen;
        else
            tellWhatStands();
        return result;
    } catch (...) {
        executeFailed(frmAddAssocModule);
        return false;
    }
}

bool frmAddAssoc::save()
{
    m_cancelled = false;
    m_modifier1.clear();
    m_modifier2.clear();
    for (int row = 2; row < fgAssoc->rows(); ++row) {
        if (!ProcessItem(row))
            return false;
    }
    return ProcessItem(1);
}

bool frmAddAssoc::offerRetry()
{
    // Nothing stored yet: the tick is taken back and a new one starts afresh. A stop (another
    // patient, the control gone) has ended the command.
    if (m_cancelled || m_storedRows.isEmpty() || ControlEnded(this))
        return false;
    for (int row : std::as_const(m_storedRows))
        fgAssoc->setTextMatrix(row, ColDataType, fgAssoc->textMatrix(row, ColDataType) + QStringLiteral(" (stored)"));
    lblRetry->show();
    zv::ui::runModal(*this);
    hide();
    return !m_cancelled;
}

QString frmAddAssoc::rowName(int Row) const
{
    return fgAssoc->textMatrix(Row, ColDataRecord) + QStringLiteral(" (") + fgAssoc->textMatrix(Row, ColDataType).remove(QStringLiteral(" (stored)"))
        + QLatin1Char(')');
}

void frmAddAssoc::tellWhatStands()
{
    // A stop has been told with its own words; the item's own row is the last stored.
    if (m_stored.isEmpty() || ControlEnded(this) || !m_kept.holds())
        return;
    WarningBox(fgAssoc->textMatrix(1, ColDataRecord)
                   + QStringLiteral(" was not added to the visit. These entries of it were stored and stay on the visit:")
                   + QStringLiteral("\r\n\r\n--> ") + m_stored.join(QStringLiteral("\r\n--> ")),
               QStringLiteral("Item Not Added"));
}

bool frmAddAssoc::closeQuietly()
{
    if (isVisible())
        reject();
    m_cancelled = true;
    return false;
}

QString frmAddAssoc::visitText() const
{
    if (!HostEncounter)
        throw std::runtime_error("There is no encounter to store the item on.");
    return QString::number(m_kept.VisitIEN());
}

QString frmAddAssoc::dfnText() const
{
    if (!HostPatient)
        throw std::runtime_error("No patient is selected.");
    return QString::number(m_kept.DFN());
}

void frmAddAssoc::cmdOK_Click()
{
    if (save())
        accept();
}

bool frmAddAssoc::stored(const QString &Name, const QString &Argument)
{
    const RpcReply reply = RunRPCReply(Name, zv::com::Variant(Argument));
    return !reply.failed && !CheckRPCError(reply.text, QString());
}

bool frmAddAssoc::ProcessItem(int Row)
{
    if (Row != 1 && !fgAssoc->isChecked(Row, ColAdd))
        return true;
    if (m_storedRows.contains(Row))
        return true;
    // An entry stored before, or a form or box of one, was a door.
    if (!keepsContext(m_storedRows.isEmpty() ? QStringLiteral("nothing was saved")
                                             : QStringLiteral("the remaining entries were not saved")))
        return false;
    bool done = true;
    try {
        const QString itemIen = fgAssoc->textMatrix(Row, ColItemIen);
        const QString dataRecord = fgAssoc->textMatrix(Row, ColDataRecord);
        const QString noDups = fgAssoc->textMatrix(Row, ColNoDups);
        switch (TypeIDValue(fgAssoc->textMatrix(Row, ColTypeID))) {
        case Diagnosis: {
            VPovSaveArgs args;
            args.visitIen = visitText();
            args.diagnosis = QLatin1Char('`') + itemIen;
            args.dfn = dfnText();
            args.narrative = dataRecord.left(NarrativeLimit);
            args.primary = QStringLiteral("S");
            done = stored(QStringLiteral("TAVVPOV SET"), args.text(VPovSaveArgs::Basic));
            break;
        }
        case IcdProcedure: {
            VPrcSaveArgs args;
            args.procedureIen = itemIen;
            args.visitIen = visitText();
            args.dfn = dfnText();
            done = stored(QStringLiteral("TAVVPRC SET"), args.text(VPrcSaveArgs::Basic));
            break;
        }
        case CptProcedure: {
            VCptSaveArgs args;
            args.visitIen = visitText();
            args.cptIen = itemIen;
            args.dfn = dfnText();
            args.provider = userText();
            args.narrative = dataRecord;
            if (Row == 1) {
                args.modifier1 = m_modifier1;
                args.modifier2 = m_modifier2;
                args.principal = QStringLiteral("X");
            } else {
                args.principal = QStringLiteral("N");
            }
            const bool unique = noDups == QLatin1String("1");
            if (unique)
                args.noDuplicates = QStringLiteral("1");
            const RpcReply reply = RunRPCReply(QStringLiteral("TAVVCPT SET"),
                                               zv::com::Variant(args.text(unique ? VCptSaveArgs::Full : VCptSaveArgs::Basic)));
            if (reply.failed) {
                done = false;
                break;
            }
            QString text = reply.text;
            if (RPCErrorCode(text) == DuplicateCpt)
                text = GetPiece(text, caret, 3);
            if (CheckRPCError(text, QString())) {
                done = false;
                break;
            }
            if (Row == 1)
                m_vcptIen = qint32(ToLongDefault(text.trimmed(), 0));
            break;
        }
        case SkinTest:
            done = stored(QStringLiteral("TAVVSK SET"),
                          QStringList{visitText(), {}, dfnText(), itemIen, {}, {}, {}, {}, {}, {}, {}, {}, userText()}.join(caret));
            break;
        case CptModifier:
            if (m_modifier1.isEmpty()) {
                m_modifier1 = itemIen;
            } else if (!m_modifier2.isEmpty()) {
                WarningBox(QStringLiteral("There is a maximum of 2 modifiers allowed.\r\n\r\nAdditional modifiers will be ignored."),
                           QStringLiteral("Modifier Limit Exceeded"));
            } else {
                m_modifier2 = itemIen;
            }
            return true;
        case HealthFactor:
            done = stored(QStringLiteral("TAVVHF SET"),
                          QStringList{itemIen, {}, visitText(), {}, userText()}.join(caret));
            break;
        case Immunization: {
            zvVaccination::frmVaccination form(zvVaccination::frmVaccination::FormVariant::Current, this);
            form.m_sVisitIEN.clear();
            form.m_sImmIEN = itemIen;
            form.m_sImmName = dataRecord;
            form.m_sVIMMIEN.clear();
            form.m_bCurrentOnly = true;
            done = form.Execute();
            if (form.contextLost())
                return closeQuietly();
            break;
        }
        case EducationTopic: {
            frmAddPatEd2 form(this);
            form.m_sVien = visitText();
            form.m_sName = dataRecord;
            form.m_sEDTien = itemIen;
            zv::ui::runModal(form);
            if (form.contextLost())
                return closeQuietly();
            // Done whatever the user chose there; only a saved event stands on the visit.
            if (form.m_bAdded)
                m_stored << rowName(Row);
            m_storedRows << Row;
            return true;
        }
        case TransactionCode: {
            VTcSaveArgs args;
            args.codeIen = itemIen;
            args.visitIen = visitText();
            args.dfn = dfnText();
            args.noDuplicates = noDups;
            done = stored(QStringLiteral("TAVVTC SET"), args.text(VTcSaveArgs::Full));
            break;
        }
        default:
            return true;
        }
    } catch (...) {
        ReportError(frmAddAssocModule, QStringLiteral("ProcessItem"));
        // What failed before any store leaves the row to be done again.
        done = false;
    }
    if (done) {
        m_storedRows << Row;
        m_stored << rowName(Row);
    }
    return done;
}

} // namespace KepTavItems
