#include "Objects/vaccination/frmVaccination.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedLists.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/HistoricalLocationFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/shared/records/VaccineDefaults.h"
#include "Objects/shared/records/VaccineLotRecord.h"
#include "Objects/vaccination/Contraindication.h"
#include "Objects/vaccination/EventDate.h"
#include "Objects/vaccination/ImmunizationReadBack.h"
#include "Objects/vaccination/StandingWords.h"
#include "Objects/vaccination/WhileGone.h"
#include "Objects/vaccination/VImmSaveArgs.h"
#include "Objects/vaccination/VolumeText.h"
#include "common/components/_tavZvDat.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"
#include "common/session/SignOnOffer.h"
#include "Objects/shared/forms/entry/EntrySave.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace modShared;

namespace zvVaccination {

namespace {

using zv::caret;
const QString frmVaccinationModule = QStringLiteral("frmVaccination");
const QString reactionLookup = QStringLiteral("9002084.8^^^^^^.03=1^^.01");

// Adds an entry without selecting it: a combo box selects the first entry added to it.
void addUnselected(QComboBox *combo, const QString &text, int data)
{
    const int before = combo->currentIndex();
    combo->addItem(text, data);
    if (before < 0)
        combo->setCurrentIndex(-1);
}

QDate serverDay()
{
    if (!HostSession)
        throw std::runtime_error("There is no connection to the server.");
    return zv::com::fromOleDate(HostSession->ServerNow()).date();
}

} // namespace

QStringList frmVaccination::InjectionSites()
{
    return {QStringLiteral("Left Thigh IM"),    QStringLiteral("Left Thigh SQ"),  QStringLiteral("Right Thigh IM"),
            QStringLiteral("Right Thigh SQ"),   QStringLiteral("Both Thighs IM"), QStringLiteral("Left Deltoid IM"),
            QStringLiteral("Left Arm SQ"),      QStringLiteral("Right Deltoid IM"), QStringLiteral("Right Arm SQ"),
            QStringLiteral("Oral"),             QStringLiteral("Intranasal")};
}

QList<std::pair<int, QString>> frmVaccination::DoseOverrides(FormVariant Variant)
{
    QList<std::pair<int, QString>> list{{0, QStringLiteral("No Override")},
                                        {1, QStringLiteral("Invalid - Bad Storage")},
                                        {2, QStringLiteral("Invalid - Defective")},
                                        {3, QStringLiteral("Invalid - Expired")}};
    if (Variant == FormVariant::Current) {
        list.append({4, QStringLiteral("Invalid - Admin Error")});
        list.append({ForcedValid, QStringLiteral("Forced Valid")});
    } else {
        list.append({ForcedValid, QStringLiteral("Force Valid")});
    }
    return list;
}

frmVaccination::frmVaccination(FormVariant Variant, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_variant(Variant)
{
    setObjectName(QStringLiteral("frmVaccination"));
    setWindowTitle(QStringLiteral("Add Vaccination"));

    txtVac = new QLineEdit(this);
    txtVac->setObjectName(QStringLiteral("txtVac"));
    txtVac->setReadOnly(true);
    cmdVac = ellipsisButton(QStringLiteral("cmdVac"), QStringLiteral("Display Vaccines to Select"), this);
    zv::ui::nameAsLookupOf(cmdVac, txtVac);

    fraType = new QGroupBox(this);
    fraType->setObjectName(QStringLiteral("fraType"));
    auto *typeLayout = new QHBoxLayout(fraType);
    // Alt+U is the volume's, so the refusal takes S; N and H are free in every panel.
    const char *typeNames[] = {"Curre&nt", "&Historical", "Refu&sal"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(typeNames[i]), fraType);
        button->setObjectName(QStringLiteral("optType(%1)").arg(i));
        typeLayout->addWidget(button);
        optType << button;
    }

    fraCurrent = new QGroupBox(this);
    fraCurrent->setObjectName(QStringLiteral("fraCurrent"));
    cboLot = new QComboBox(fraCurrent);
    cboLot->setObjectName(QStringLiteral("cboLot"));
    cboSite = new QComboBox(fraCurrent);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    cboSite->addItems(InjectionSites());
    cboSite->setCurrentIndex(-1);
    txtNumVol = new QLineEdit(fraCurrent);
    txtNumVol->setObjectName(QStringLiteral("txtNumVol"));
    // Digits and "." only, typed or pasted.
    txtNumVol->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), txtNumVol));
    txtNumVol->setMaximumWidth(txtNumVol->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    udNumVol = new QWidget(fraCurrent);
    udNumVol->setObjectName(QStringLiteral("udNumVol"));
    auto *upDown = new QVBoxLayout(udNumVol);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    udNumVolUp = new QToolButton(udNumVol);
    udNumVolUp->setObjectName(QStringLiteral("udNumVolUp"));
    udNumVolUp->setArrowType(Qt::UpArrow);
    udNumVolDown = new QToolButton(udNumVol);
    udNumVolDown->setObjectName(QStringLiteral("udNumVolDown"));
    udNumVolDown->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {udNumVolUp, udNumVolDown}) {
        // Stepping leaves the focus (and the volume check) where it is.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(18, 11);
        upDown->addWidget(button);
    }
    auto *lblMl = new QLabel(QStringLiteral("ml"), fraCurrent);
    lblMl->setObjectName(QStringLiteral("lblMl"));
    lblMl->hide();
    zvDatVis = new HostedDate(QStringLiteral("zvDatVis"), fraCurrent);
    auto *currentLayout = new QGridLayout(fraCurrent);
    currentLayout->addWidget(buddyLabel(QStringLiteral("&Lot"), cboLot, fraCurrent), 0, 0);
    currentLayout->addWidget(cboLot, 0, 1, 1, 3);
    currentLayout->addWidget(buddyLabel(QStringLiteral("&Injection Site"), cboSite, fraCurrent), 1, 0);
    currentLayout->addWidget(cboSite, 1, 1, 1, 3);
    currentLayout->addWidget(buddyLabel(QStringLiteral("Vol&ume"), txtNumVol, fraCurrent), 2, 0);
    auto *volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(0);
    volumeRow->addWidget(txtNumVol);
    volumeRow->addWidget(udNumVol);
    volumeRow->addWidget(lblMl);
    volumeRow->addStretch();
    currentLayout->addLayout(volumeRow, 2, 1);
    currentLayout->addWidget(buddyLabel(QStringLiteral("Vac. Info. Sh&eet"), zvDatVis, fraCurrent), 2, 2);
    currentLayout->addWidget(zvDatVis, 2, 3);
    currentLayout->setColumnStretch(3, 1);

    const HistoricalLocationLabels historical =
        newHistoricalLocationFrame(this, FrameLook::Boxed, {fraHistorical, zvDatEvent, fraLocation, txtLocation, cmdLocation, opt});
    // Alt+V is the vaccine's and Alt+O is OK's; the sheet's Alt+E is hidden with the current
    // panel whenever the event date shows.
    historical.lblEventDate->setText(QStringLiteral("&Event Date"));
    opt[1]->setText(QStringLiteral("O&ther"));
    guardArgumentText(txtLocation);

    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    lblAdminBy = buddyLabel(QStringLiteral("&Administered By"), txtPrv, this);
    lblAdminBy->setObjectName(QStringLiteral("lblAdminBy"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), this);

    fraEdit = new QGroupBox(this);
    fraEdit->setObjectName(QStringLiteral("fraEdit"));
    cboReaction = new QComboBox(fraEdit);
    cboReaction->setObjectName(QStringLiteral("cboReaction"));
    cboOverride = new QComboBox(fraEdit);
    cboOverride->setObjectName(QStringLiteral("cboOverride"));
    auto *editLayout = new QGridLayout(fraEdit);
    editLayout->addWidget(buddyLabel(QStringLiteral("&Reaction:"), cboReaction, fraEdit), 0, 0);
    editLayout->addWidget(cboReaction, 0, 1);
    editLayout->addWidget(buddyLabel(QStringLiteral("&Dose Override:"), cboOverride, fraEdit), 1, 0);
    editLayout->addWidget(cboOverride, 1, 1);
    editLayout->setColumnStretch(1, 1);
    fraEdit->hide();

    cmdAdd = new QPushButton(QStringLiteral("&OK"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setToolTip(QStringLiteral("Save record"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel changes"));
    for (QPushButton *button : {cmdAdd, cmdCancel})
        button->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Vaccine"), txtVac, this), 0, 0);
    fields->addWidget(txtVac, 0, 1);
    fields->addWidget(cmdVac, 0, 2);
    fields->addWidget(fraType, 1, 0, 1, 3);
    fields->addWidget(fraCurrent, 2, 0, 1, 3);
    fields->addWidget(fraHistorical, 3, 0, 1, 3);
    fields->addWidget(lblAdminBy, 4, 0);
    fields->addWidget(txtPrv, 4, 1);
    fields->addWidget(cmdPrv, 4, 2);
    fields->addWidget(fraEdit, 5, 0, 1, 3);
    fields->setColumnMinimumWidth(1, 260);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // The form takes the height of the frames shown, with a fixed border.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget::setTabOrder(txtVac, cmdVac);
    QWidget::setTabOrder(cmdVac, optType[0]);
    QWidget::setTabOrder(optType[2], cboLot);
    QWidget::setTabOrder(cboLot, cboSite);
    QWidget::setTabOrder(cboSite, txtNumVol);
    QWidget::setTabOrder(txtNumVol, zvDatVis);
    QWidget::setTabOrder(zvDatVis, zvDatEvent);
    QWidget::setTabOrder(zvDatEvent, txtLocation);
    QWidget::setTabOrder(txtLocation, cmdLocation);
    QWidget::setTabOrder(cmdLocation, opt[0]);
    QWidget::setTabOrder(opt[1], txtPrv);
    QWidget::setTabOrder(txtPrv, cmdPrv);
    QWidget::setTabOrder(cmdPrv, cboReaction);
    QWidget::setTabOrder(cboReaction, cboOverride);
    QWidget::setTabOrder(cboOverride, cmdAdd);
    QWidget::setTabOrder(cmdAdd, cmdCancel);

    txtNumVol->installEventFilter(this);
    // A cancelled lookup, by "...", on leaving or at a save, brings the last choice back. An
    // "Other" location is its text.
    m_prvBox = new modShared::LookupBox(txtPrv, cmdPrv, [this] { return cmdPrv_Click(); });
    m_locBox = new modShared::LookupBox(txtLocation, cmdLocation, [this] { return cmdLocation_Click(); });
    for (modShared::LookupBox *box : {m_prvBox, m_locBox})
        box->setNoChoice(modShared::LookupBox::NoChoice::RestoresChoice);

    for (int i = 0; i < optType.size(); ++i) {
        connect(optType[i], &QRadioButton::toggled, this, zv::ui::guarded([this, i](bool on) {
                    if (on)
                        optType_Click(i);
                }));
    }
    for (int i = 0; i < opt.size(); ++i)
        connect(opt[i], &QRadioButton::clicked, this, zv::ui::guarded([this, i](bool) { opt_Click(i); }));
    connect(cmdVac, &QPushButton::clicked, this, zv::ui::guarded(this, &frmVaccination::cmdVac_Click));
    connect(cmdAdd, &QPushButton::clicked, this, zv::ui::guarded(this, &frmVaccination::cmdAdd_Click));
    connect(cmdCancel, &QPushButton::clicked, this, zv::ui::guarded(this, &frmVaccination::cmdCancel_Click));
    connect(udNumVolUp, &QToolButton::clicked, this, zv::ui::guarded(this, &frmVaccination::udNumVol_UpClick));
    connect(udNumVolDown, &QToolButton::clicked, this, zv::ui::guarded(this, &frmVaccination::udNumVol_DownClick));
    connect(txtLocation, &QLineEdit::textChanged, this, zv::ui::guarded([this](const QString &) { txtLocation_Change(); }));
}

frmVaccination::~frmVaccination() = default;

void frmVaccination::createDates()
{
    if (!zvDatEvent->isCreated()) {
        createEventDate(zvDatEvent, [this] { zvDatEvent_NewDateEntered(); });
        // A month and year, or a year alone, is no full date the control announces: leaving the
        // box checks it and lets OK follow, as a full date does.
        zvDatEvent->setOnLeft([this](QWidget *Next) {
            if (Next != cmdCancel)
                zvDatEvent_NewDateEntered();
        });
    }
    if (!zvDatVis->isCreated()) {
        zvDatVis->create(false);
        zvDatVis->setOnNewDateEntered([this] { zvDatVis_NewDateEntered(); });
    }
}

bool frmVaccination::Execute()
{
    bool result = false;
    // Nothing is read while the session is gone: the form opens once signed on again.
    if (SessionGone()) {
        TellNotConnected();
        return false;
    }
    try {
        // The patient and visit the form is opened for are the ones its entry is stored for.
        m_kept.retake();
        m_contextLost = false;
        m_bCancelled = false;
        m_loadComplete = false;
        m_shown = false;
        m_contraindicationsStored.clear();
        m_contraindicationsUnsure.clear();
        m_contraindicationsBefore.clear();
        m_storedReactions.clear();
        m_saveUnsure = false;
        createDates();
        opt[0]->setText(GetUserParam(QStringLiteral("Caption-Facility"), QStringLiteral("&Facility")));
        ResetImm();

        if (m_bCurrentOnly) {
            optType[1]->setEnabled(false);
            optType[2]->setEnabled(false);
            selectType(0);
            txtVac->setEnabled(false);
            cmdVac->setEnabled(false);
        }

        if (isEdit()) {
            int type = 1;
            if (m_sVisitIEN.isEmpty())
                type = 2;
            else if (m_sVisitCat != QLatin1String("E"))
                type = 0;
            if (type == 1)
                fraHistorical->setEnabled(false);
            for (int i = 0; i < optType.size(); ++i)
                optType[i]->setEnabled(i == type);
            selectType(type);
            zvDatEvent->setValue(m_sEventDate);
            m_locBox->set(m_sLocName, m_sLocIEN);
            // A location without an entry number was typed under "Other", and shows so again.
            const bool other = m_sLocIEN.isEmpty() && !m_sLocName.isEmpty();
            opt[other ? 1 : 0]->setChecked(true);
            cmdLocation->setVisible(!other);
            txtVac->setText(m_sImmName);
            m_vacTag = m_sImmIEN;

            cmdAdd->setDefault(false);
            LoadVaccination();
            if (!m_loadComplete)
                return false;
            selectRecordLot();
            if (m_variant == FormVariant::Current) {
                SelectComboByText(cboSite, m_sInjSite);
                SelectComboByText(cboReaction, m_sReaction);
                SelectComboByItemData(cboOverride, m_sOverride);
            } else {
                selectExact(cboSite, m_sInjSite);
                selectExact(cboReaction, m_sReaction);
                cboOverride->setCurrentIndex(-1);
            }
            txtNumVol->setText(m_sVolume);
            zvDatVis->setValue(m_sVISDt);
            m_prvBox->set(m_sProvName, m_sProvIEN);
        } else {
            cboLot->setCurrentIndex(-1);
            cboSite->setCurrentIndex(-1);
            m_prvBox->clear();
            zvDatVis->setValue(QString());
            txtNumVol->clear();

            if (!m_sImmIEN.isEmpty()) {
                txtVac->setText(m_sImmName);
                m_vacTag = m_sImmIEN;
                LoadVaccination();
                setDefaultButton(cmdAdd);
                if (m_bCancelled)
                    return false;
            } else if (!ImmLookup(false) || m_bCancelled) {
                return false;
            }

            if (!HostEncounter)
                throw std::runtime_error("There is no encounter to record the vaccination on.");
            const bool ready = modShared::PrepareEncounter(12);
            if (!keepsContext(true))
                return false;
            if (ready && HostEncounter->VisitCategory() != QLatin1String("E")) {
                m_sVisitIEN = QString::number(m_kept.VisitIEN());
                selectType(0);
            } else if (ready) {
                m_sVisitIEN = QString::number(m_kept.VisitIEN());
                selectType(1);
                optType[0]->setEnabled(false);
                if (HostSite) {
                    m_locBox->set(HostSite->FacilityName(), QString::number(HostSite->FacilityIEN()));
                }
                zvDatEvent->setDate(zv::com::fromOleDate(HostEncounter->VisitDate()).date());
            } else {
                m_sVisitIEN.clear();
                selectType(1);
                optType[0]->setEnabled(false);
            }
        }

        UpdateOK();
        m_shown = true;
        zv::ui::runModal(*this);
        m_shown = false;
        result = !m_bCancelled;
        if (m_bCancelled)
            tellCancelLeaves();
    } catch (...) {
        m_shown = false;
        ReportError(frmVaccinationModule, QStringLiteral("Execute"));
        result = false;
    }
    hide();
    return result;
}

void frmVaccination::selectType(int Index)
{
    if (optType[Index]->isChecked())
        optType_Click(Index);
    else
        optType[Index]->setChecked(true);
}

void frmVaccination::selectExact(QComboBox *Combo, const QString &Text)
{
    for (int i = 0; i < Combo->count(); ++i) {
        if (Combo->itemText(i) == Text) {
            Combo->setCurrentIndex(i);
            return;
        }
    }
}

void frmVaccination::selectRecordLot()
{
    // The vaccine's default lot is for a new vaccination; an edit shows what the record holds,
    // or nothing, so OK never stores a lot the user did not choose.
    int index = -1;
    for (int i = 0; i < cboLot->count() && index < 0; ++i) {
        const bool unspecified = cboLot->itemData(i).toLongLong() == 0;
        if (m_sLot.isEmpty() ? unspecified : !unspecified && cboLot->itemText(i).section(QStringLiteral("   "), 0, 0) == m_sLot)
            index = i;
    }
    cboLot->setCurrentIndex(index);
}

QString frmVaccination::providerTag() const
{
    return m_prvBox->key();
}

QString frmVaccination::locationTag() const
{
    return m_locBox->key();
}

void frmVaccination::setDefaultButton(QPushButton *Button)
{
    Button->setDefault(true);
}

void frmVaccination::ResetImm()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVUTL DICLKUP"), zv::com::Variant(reactionLookup));
        cboReaction->clear();
        cboReaction->addItem(QStringLiteral("None"), 0);
        for (const QString &record : ReplyRecords(reply))
            cboReaction->addItem(GetPiece(record, caret, 2), ToLongDefault(GetPiece(record, caret, 1), 0));
        cboReaction->setCurrentIndex(-1);
        cboOverride->clear();
        for (const auto &[code, text] : DoseOverrides(m_variant))
            cboOverride->addItem(text, code);
        cboOverride->setCurrentIndex(-1);
    } catch (...) {
        ReportError(frmVaccinationModule, QStringLiteral("ResetImm"));
    }
}

bool frmVaccination::keepsContext(bool AfterPrepare)
{
    // The words say what stands: a contraindication stored by an earlier OK stays so.
    const QString standing = nothingSaved();
    if (AfterPrepare ? m_kept.goOnAfterPrepare(QStringLiteral("this form was open"), standing)
                     : m_kept.goOn(QStringLiteral("this form was open"), standing))
        return true;
    m_contextLost = !m_kept.ownerGone();
    cancelWhileLoading();
    return false;
}

QString frmVaccination::patientText() const
{
    if (!HostPatient)
        throw std::runtime_error("No patient is selected.");
    return QString::number(m_kept.DFN());
}

void frmVaccination::cancelWhileLoading()
{
    m_bCancelled = true;
    if (m_shown && isVisible())
        QDialog::reject();
}

void frmVaccination::LoadVaccination()
{
    m_loadComplete = false;
    try {
        bool failed = false;
        const QString reply =
            RunRPCText(QStringLiteral("TAVVIMM LOADIMM"), zv::com::Variant(patientText() + caret + m_sImmIEN), &failed);
        // Without the vaccine's data the lots shown would be another vaccine's.
        if (failed || CheckRPCError(reply, QString())) {
            cboLot->clear();
            return;
        }
        const std::optional<VaccineDefaults> defaults = VaccineDefaults::fromReply(reply);
        if (!defaults) {
            cboLot->clear();
            ReportError(frmVaccinationModule, QStringLiteral("LoadVaccination"),
                        QStringLiteral("The server sent no data for the vaccine ") + txtVac->text() + QStringLiteral("."));
            return;
        }
        const QString defaultLot = defaults->lotIen;
        const QString defaultVolume = defaults->volume;
        const QString defaultSheet = defaults->sheetDate;

        QString contraindications;
        for (const QString &contraindication : defaults->contraindications)
            contraindications += QStringLiteral("--> ") + contraindication + QStringLiteral("\r\n");
        if (!isEdit() && !contraindications.isEmpty()) {
            const QString prompt = QStringLiteral("The patient has the following contraindications\r\nfor ") + txtVac->text()
                + QStringLiteral(" of: \r\n\r\n") + contraindications + QStringLiteral("\r\nDo you wish to continue?");
            if (!ConfirmBox(prompt, QStringLiteral("ALERT: Contraindications Exist")) || !keepsContext()) {
                cancelWhileLoading();
                return;
            }
        }

        if (!defaultVolume.isEmpty())
            txtNumVol->setText(defaultVolume);
        if (!defaultSheet.isEmpty()) {
            const QString sheet = FMDateToText(defaultSheet, false);
            if (!sheet.isEmpty())
                zvDatVis->setValue(sheet);
        }

        if (HostUser) {
            m_prvBox->set(HostUser->Name(), QString::number(HostUser->Handle()));
        }

        cboLot->clear();
        if (!m_sImmIEN.isEmpty()) {
            bool lotFailed = false;
            const QString lots = RunRPCText(QStringLiteral("TAVVIMM LOT"), zv::com::Variant(m_sImmIEN), &lotFailed);
            if (!lotFailed && !lots.isEmpty() && !CheckRPCError(lots, QString())) {
                const int wantedLot = ToLongDefault(defaultLot, 0);
                for (const VaccineLotRecord &lot : ReplyRecordReader<VaccineLotRecord>(lots)) {
                    const int entry = ToLongDefault(lot.lotIen, 0);
                    addUnselected(cboLot, lot.lotNumber + QStringLiteral("   ") + lot.detail, entry);
                    const int added = cboLot->count() - 1;
                    if (!defaultLot.isEmpty() && cboLot->currentIndex() <= 0 && wantedLot == entry)
                        cboLot->setCurrentIndex(added);
                    if (lot.lotNumber == m_sLot)
                        cboLot->setCurrentIndex(added);
                }
                addUnselected(cboLot, QStringLiteral("(Lot Not Specified)"), 0);
            }
        }

        if (m_sImmName.contains(QLatin1String(" ORAL"), Qt::CaseSensitive))
            SelectComboByText(cboSite, QStringLiteral("ORAL"));
        else if (m_sImmName.contains(QLatin1String(" INTRANASAL"), Qt::CaseSensitive))
            SelectComboByText(cboSite, QStringLiteral("INTRANASAL"));
    } catch (...) {
        ReportError(frmVaccinationModule, QStringLiteral("LoadVaccination"));
        return;
    }
    zv::ui::guard([this] {
        setDefaultButton(cmdAdd);
        cboLot->setFocus();
    });
    m_loadComplete = true;
}

bool frmVaccination::ImmLookup(bool NoAutoReturn)
{
    try {
        modShared::frmLookupImm lookup(this);
        m_lookupOpen = true;
        const bool chosen = lookup.RunQuery(QString(), NoAutoReturn);
        m_lookupOpen = false;
        if (!keepsContext())
            return false;
        if (chosen && !lookup.m_sRecId.isEmpty()) {
            m_sImmName = lookup.m_sName;
            m_sImmIEN = lookup.m_sRecId;
            txtVac->setText(m_sImmName);
            m_vacTag = m_sImmIEN;
            LoadVaccination();
            if (!m_bCancelled)
                setDefaultButton(cmdAdd);
        } else if (chosen) {
            txtVac->clear();
            m_vacTag.clear();
        }
        return chosen;
    } catch (...) {
        m_lookupOpen = false;
        ReportError(frmVaccinationModule, QStringLiteral("ImmLookup"));
        return false;
    }
}

int frmVaccination::GetEventType() const
{
    for (int i = 0; i < optType.size(); ++i) {
        if (optType[i]->isChecked())
            return i;
    }
    return -1;
}

void frmVaccination::UpdateOK()
{
    bool allowed = false;
    if (!m_sImmIEN.isEmpty()) {
        switch (GetEventType()) {
        case 0:
            allowed = true;
            break;
        case 1:
            allowed = !zvDatEvent->value().isEmpty() && !txtLocation->text().isEmpty();
            break;
        case 2:
            allowed = !zvDatEvent->value().isEmpty();
            break;
        default:
            break;
        }
    }
    cmdAdd->setEnabled(allowed);
    cmdAdd->setDefault(allowed);
}

void frmVaccination::optType_Click(int Index)
{
    const QString prefix = isEdit() ? QStringLiteral("Edit ") : QStringLiteral("Add ");
    if (Index == 0) {
        fraCurrent->show();
        fraHistorical->hide();
        fraEdit->setVisible(isEdit());
        setWindowTitle(prefix + QStringLiteral("Immunization"));
        lblAdminBy->setText(QStringLiteral("&Administered By"));
    } else {
        fraCurrent->hide();
        fraHistorical->show();
        fraLocation->setVisible(Index == 1);
        fraEdit->hide();
        setWindowTitle(prefix + (Index == 1 ? QStringLiteral("Historical Immunization") : QStringLiteral("Immunization Refusal")));
        lblAdminBy->setText(QStringLiteral("&Documented By"));
    }
    UpdateOK();
}

void frmVaccination::cmdVac_Click()
{
    ImmLookup(true);
    UpdateOK();
}

bool frmVaccination::cmdPrv_Click()
{
    try {
        modShared::frmLookup lookup(this);
        m_lookupOpen = true;
        const bool ran = lookup.RunQuery(modShared::ProviderMode, txtPrv->text(), false, QStringLiteral("*"));
        m_lookupOpen = false;
        if (ran) {
            m_sProvName = lookup.m_sName;
            m_sProvIEN = lookup.m_sRecId;
        }
        m_prvBox->set(m_sProvName, m_sProvIEN);
        UpdateOK();
        return ran && !lookup.m_sRecId.isEmpty();
    } catch (...) {
        m_lookupOpen = false;
        ReportError(frmVaccinationModule, QStringLiteral("cmdPrv_Click"));
        return false;
    }
}

bool frmVaccination::cmdLocation_Click()
{
    try {
        modShared::frmLookup lookup(this);
        m_lookupOpen = true;
        const bool ran = lookup.RunQuery(modShared::LocationMode, txtLocation->text(), false, QStringLiteral("*"));
        m_lookupOpen = false;
        if (ran) {
            m_sLocName = lookup.m_sName;
            m_sLocIEN = lookup.m_sRecId;
        } else {
            txtLocation->setFocus();
        }
        m_locBox->set(m_sLocName, m_sLocIEN);
        UpdateOK();
        return ran && !lookup.m_sRecId.isEmpty();
    } catch (...) {
        m_lookupOpen = false;
        ReportError(frmVaccinationModule, QStringLiteral("cmdLocation_Click"));
        return false;
    }
}

void frmVaccination::opt_Click(int Index)
{
    m_locBox->clear();
    cmdLocation->setVisible(Index == 0);
    txtLocation->setFocus();
}

void frmVaccination::txtLocation_Change()
{
    UpdateOK();
    if (!cmdLocation->isHidden())
        setDefaultButton(cmdLocation);
}

void frmVaccination::cmdCancel_Click()
{
    reject();
}

void frmVaccination::reject()
{
    m_bCancelled = true;
    QDialog::reject();
}

bool frmVaccination::txtNumVol_Validate()
{
    if (IsVolumeNumber(txtNumVol->text()))
        return true;
    zv::ui::guard([this] {
        txtNumVol->setText(QStringLiteral("0.5"));
        ErrorBox(QStringLiteral("The volume must be a number."), QStringLiteral("Invalid Volume"));
    });
    return false;
}

void frmVaccination::udNumVol_UpClick()
{
    txtNumVol->setText(VolumeUp(txtNumVol->text()));
}

void frmVaccination::udNumVol_DownClick()
{
    txtNumVol->setText(VolumeDown(txtNumVol->text()));
}

void frmVaccination::zvDatEvent_NewDateEntered()
{
    try {
        const QString value = zvDatEvent->value();
        if (isVisible() && value.contains(QLatin1Char('/')) && HostPatient) {
            // A partial date is refused only when all of its month lies before the birth.
            const QDate last = EventDateLastDay(value);
            const QDate birth = zv::com::fromOleDate(HostPatient->DOB()).date();
            if (last.isValid() && birth.isValid() && birth.daysTo(last) < 0) {
                ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."),
                         QStringLiteral("Invalid Before DOB"));
                zvDatEvent->setValue(QString());
            }
        }
        UpdateOK();
    } catch (...) {
        ReportError(frmVaccinationModule, QStringLiteral("zvDatEvent_NewDateEntered"));
    }
}

void frmVaccination::zvDatVis_NewDateEntered()
{
    try {
        const QString value = zvDatVis->value();
        if (!value.contains(QLatin1Char('/')))
            return;
        const QDate entered = EventDateFirstDay(value);
        if (entered.isValid() && entered.daysTo(serverDay()) < 1) {
            ErrorBox(QStringLiteral("The date must be in the past."), QStringLiteral("Invalid Historical Date"));
            zvDatVis->setValue(QString());
        }
    } catch (...) {
        ReportError(frmVaccinationModule, QStringLiteral("zvDatVis_NewDateEntered"));
    }
}

bool frmVaccination::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    if (!movesFocusWithinForm(event) || m_lookupOpen)
        return QDialog::eventFilter(watched, event);
    const bool toCancel = event->type() == QEvent::FocusOut && QApplication::focusWidget() == cmdCancel;

    if (watched == txtNumVol && event->type() == QEvent::FocusOut && !toCancel) {
        if (!txtNumVol_Validate())
            txtNumVol->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

QString frmVaccination::entryName() const
{
    const int type = GetEventType();
    if (type == 2)
        return (isEdit() ? QStringLiteral("the change to the refusal of ") : QStringLiteral("the refusal of ")) + m_sImmName;
    return (isEdit() ? QStringLiteral("the change to the ") : QStringLiteral("the ")) + m_sImmName + QStringLiteral(" vaccination");
}

QString frmVaccination::contraindicationName(const QString &Reaction) const
{
    return QStringLiteral("the contraindication of ") + m_sImmName + QStringLiteral(" for the reaction '") + Reaction
        + QLatin1Char('\'');
}

QString frmVaccination::storedReactionsText() const
{
    // Once the host holds another patient, "the patient" would read as the one on screen.
    const QString whose = !m_kept.holds() && !m_kept.PatientName().isEmpty() ? m_kept.PatientName() : QStringLiteral("the patient");
    QStringList quoted;
    for (const QString &reaction : m_storedReactions)
        quoted << QLatin1Char('\'') + reaction + QLatin1Char('\'');
    if (quoted.size() == 1)
        return QStringLiteral("the reaction ") + quoted.first() + QStringLiteral(" was stored as a contraindication of ") + whose
            + QStringLiteral(" and stays so");
    const QString last = quoted.takeLast();
    return QStringLiteral("the reactions ") + quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last
        + QStringLiteral(" were stored as contraindications of ") + whose + QStringLiteral(" and stay so");
}

QString frmVaccination::standingText() const
{
    if (m_storedReactions.isEmpty())
        return {};
    return QStringLiteral("The vaccination was not saved; ") + storedReactionsText()
        + QStringLiteral(". Press OK to try again (it is not stored twice), or Cancel.");
}

QString frmVaccination::nothingSaved() const
{
    if (m_saveUnsure) {
        const QString unsure = QStringLiteral("nothing more was sent, and it cannot be told whether ") + entryName()
            + QStringLiteral(" was stored: check the patient's immunizations");
        return m_storedReactions.isEmpty() ? unsure : unsure + QStringLiteral("; ") + storedReactionsText();
    }
    if (m_storedReactions.isEmpty())
        return QStringLiteral("nothing was saved");
    return QStringLiteral("the vaccination was not saved, but ") + storedReactionsText();
}

void frmVaccination::tellCancelLeaves()
{
    // Said once, after the form closed: a patient change told already, or a control let go,
    // has nothing to add; without a stored contraindication Cancel left nothing behind.
    if (m_contextLost || m_storedReactions.isEmpty() || ControlEnded(this) || !HostPatient)
        return;
    QString text = nothingSaved();
    if (!m_kept.holds()) {
        InfoBox(m_kept.changeMessage(QStringLiteral("this form was open"), text), QStringLiteral("Patient Changed"));
        return;
    }
    text[0] = text[0].toUpper();
    InfoBox(text + QLatin1Char('.'), QStringLiteral("Vaccination Not Saved"));
}

QString frmVaccination::unclearText(const QString &What) const
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. Nothing more is sent until that is known: OK looks for it on the server first, "
                         "or Cancel and check the patient's immunizations.");
}

QString frmVaccination::contraindicationUnclearText(const QString &Contraindication) const
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + Contraindication
        + QStringLiteral(" was stored. ") + zv::StepsNotSentText({entryName()})
        + QStringLiteral(" OK looks for the contraindication on the server first and sends only what is missing, or Cancel "
                         "and check the patient's immunizations.");
}

QString frmVaccination::stands(ReadBack Found, const QString &What) const
{
    if (Found == ReadBack::Found || m_storedReactions.isEmpty())
        return StoreStands(Found, What, QStringLiteral("the patient's immunizations"));
    // What stands besides: a contraindication stored before stays so.
    return StoreStands(Found, What, QStringLiteral("the patient's immunizations")) + QStringLiteral("; ") + storedReactionsText();
}

QString frmVaccination::contraindicationStands(ReadBack Found, const QString &Contraindication) const
{
    return stands(Found, Contraindication) + QStringLiteral("; ") + entryName() + QStringLiteral(" was not sent");
}

bool frmVaccination::tell(const QString &Text, bool Done, const QString &Stands)
{
    QString text = Text;
    if (!Done && !m_storedReactions.isEmpty())
        text += QStringLiteral("\r\n\r\n") + standingText();
    // Another patient behind the reconnection or the box: the words name the one the form was
    // opened for, and nothing more can be sent for either.
    if (!TellStanding(m_kept, text, Done, Stands))
        return false;
    m_contextLost = true;
    return true;
}

bool frmVaccination::tellWhileGone(const QString &What, const QString &More)
{
    QString text = modShared::LostWhileGoneText(What, QStringLiteral("OK")) + More;
    if (!m_storedReactions.isEmpty()) {
        QString stored = storedReactionsText();
        stored[0] = stored[0].toUpper();
        text += QStringLiteral("\r\n\r\n") + stored + QLatin1Char('.');
    }
    return zv::TellGone(text, LostReplyTitle()) && keepsContext();
}

bool frmVaccination::goOnWhileGone()
{
    const bool unsure = m_saveUnsure || !m_contraindicationsUnsure.isEmpty();
    const QString what = m_saveUnsure || m_contraindicationsUnsure.isEmpty() ? entryName()
                                                                             : QStringLiteral("a contraindication of ") + m_sImmName;
    QString text = unsure ? UnsureWhileGoneText(what, QStringLiteral("was stored"),
                                                QStringLiteral("OK looks for it on the server first and sends only what is missing"))
                          : modShared::UnsentWhileGoneText(entryName(), QStringLiteral("OK"));
    if (!m_storedReactions.isEmpty()) {
        QString stored = storedReactionsText();
        stored[0] = stored[0].toUpper();
        text += QStringLiteral("\r\n\r\n") + stored + QLatin1Char('.');
    }
    // Signed on, OK goes on only to look for what it could not tell: anything else is the user's
    // to send with OK again, as the box said.
    return zv::TellGone(text, QStringLiteral("Not Connected")) && unsure && keepsContext();
}

bool frmVaccination::reactionChanged() const
{
    // An edit opens on the record's own reaction: stored with it before, it is no new one.
    return !isEdit() || !EqualsNoCase(cboReaction->currentText(), m_sReaction);
}

ReadBack frmVaccination::readBackContraindication(int Reason, const QString &Key) const
{
    const QString name = ContraindicationReasonName(Reason);
    if (name.isEmpty())
        return ReadBack::Unreadable;
    // The ones the server listed before the store are no sign of it; not read then, one found
    // may be such an older one.
    const std::optional<QList<int>> before = m_contraindicationsBefore.value(Key);
    const ReadBack found = ReadBackContraindication(m_kept.DFN(), m_sImmName, name, before.value_or(QList<int>()));
    return found == ReadBack::Found && !before ? ReadBack::Unreadable : found;
}

void frmVaccination::markStored(const QString &Key, const QString &Reaction)
{
    m_contraindicationsStored << Key;
    m_contraindicationsUnsure.removeAll(Key);
    if (!m_storedReactions.contains(Reaction))
        m_storedReactions << Reaction;
}

bool frmVaccination::saveContraindication()
{
    const int reason = ContraindicationReason(cboReaction->currentData().toInt());
    const QString key = m_sImmIEN + caret + QString::number(reason);
    const QString reaction = cboReaction->currentText();
    const QString contraindication = contraindicationName(reaction);
    // Stored by an earlier press of OK whose save then failed: once is enough.
    if (m_contraindicationsStored.contains(key))
        return true;
    // Its reply was lost before and the server could not be read: it is looked for first.
    if (m_contraindicationsUnsure.contains(key)) {
        const ReadBack found = readBackContraindication(reason, key);
        if (found == ReadBack::Found) {
            markStored(key, reaction);
            return true;
        }
        if (found == ReadBack::Unreadable) {
            if (tell(contraindicationUnclearText(contraindication), false, contraindicationStands(found, contraindication)))
                cancelWhileLoading();
            return false;
        }
        m_contraindicationsUnsure.removeAll(key);
    }
    if (reason == OtherReason
        && !ConfirmBox(QStringLiteral("Do you wish to save the reaction of '") + reaction
                           + QStringLiteral("' as a contraindication for the patient?"),
                       QStringLiteral("Save to Contraindications?")))
        return keepsContext();
    if (!keepsContext())
        return false;
    // One of the same vaccine and reason on the patient's list, as the server holds it now, is
    // not stored again unasked. Declined, the one on file stands and the vaccination goes on.
    std::optional<QList<int>> listed = QList<int>();
    if (!SessionGone()) {
        const QString reasonName = ContraindicationReasonName(reason);
        bool store = false;
        if (reasonName.isEmpty()) {
            listed.reset();
            store = ConfirmContraindicationAgain(reaction + QStringLiteral(" for ") + m_sImmName, true);
        } else {
            store = MayStoreContraindication(m_kept.DFN(), m_sImmName, reasonName, &listed);
        }
        if (!keepsContext())
            return false;
        if (!store)
            return true;
    }
    m_contraindicationsBefore.insert(key, listed);
    const RpcReply reply =
        RunStepRPC(QStringLiteral("TAVVIMM SETCONT"), zv::com::Variant(patientText() + caret + m_sImmIEN + caret + QString::number(reason)));
    if (reply.unknown()) {
        const ReadBack found = readBackContraindication(reason, key);
        Q_EMIT entriesMayHaveChanged();
        if (found == ReadBack::Found) {
            // On file: it counts as stored, so that a second OK never sends it again.
            markStored(key, reaction);
            if (tell(LostStoreText(found, contraindication), true, contraindicationStands(found, contraindication)))
                cancelWhileLoading();
            else if (m_kept.ownerGone())
                return false;
            return !m_contextLost;
        }
        if (found == ReadBack::Missing) {
            if (tell(LostStoreText(found, contraindication) + QStringLiteral(" The vaccination was not sent."), false,
                     contraindicationStands(found, contraindication)))
                cancelWhileLoading();
            return false;
        }
        m_contraindicationsUnsure << key;
        if (SessionGone()) {
            // Signed on from the box, the contraindication is looked for, and the save goes on
            // from what is found.
            if (tellWhileGone(contraindication, QLatin1Char(' ') + zv::StepsNotSentText({entryName()})))
                return saveContraindication();
        } else if (tell(contraindicationUnclearText(contraindication), false, contraindicationStands(found, contraindication))) {
            cancelWhileLoading();
        }
        return false;
    }
    if (reply.failed) {
        if (!m_storedReactions.isEmpty())
            ErrorBox(standingText(), QStringLiteral("Vaccination Not Saved"));
        return false;
    }
    if (RPCErrorCode(reply.text) != 0) {
        QString command = contraindication;
        command[0] = command[0].toUpper();
        const QString refused = RPCErrorText(reply.text, command);
        ErrorBox(m_storedReactions.isEmpty() ? refused : refused + QStringLiteral("\r\n\r\n") + standingText(), QString());
        return false;
    }
    markStored(key, reaction);
    return true;
}

SentEntry frmVaccination::sentEntry(int Type, const zv::SentFields &Fields) const
{
    SentEntry sent;
    sent.kind = Type == 0 ? SentEntry::Current : Type == 1 ? SentEntry::Historical : SentEntry::Refusal;
    sent.entry = m_sVIMMIEN;
    sent.vaccine = m_sImmIEN;
    sent.visit = m_sVisitIEN;
    sent.fields = Fields;
    sent.known = m_knownEntries;
    sent.knownUnread = !m_knownEntriesRead;
    return sent;
}

void frmVaccination::closeSaved()
{
    m_saveUnsure = false;
    m_bCancelled = false;
    accept();
}

void frmVaccination::endLostSave(const EntryFound &Found, const QString &What, const SentEntry &Sent)
{
    const QString standing = stands(Found.found, What);
    if (Found.found == ReadBack::Found) {
        m_saveUnsure = false;
        tell(LostStoreText(Found.found, What), true, standing);
        // Let go behind the box: nothing is left to close or to tell.
        if (!m_contextLost && m_kept.ownerGone()) {
            cancelWhileLoading();
            return;
        }
        closeSaved();
        return;
    }
    QString text;
    if (Found.found == ReadBack::Missing) {
        m_saveUnsure = false;
        text = m_storedReactions.isEmpty() ? LostStoreText(Found.found, What)
                                           : QStringLiteral("The server did not answer, and ") + What
                                                 + QStringLiteral(" is not on file: it was not stored.");
    } else {
        m_saveUnsure = true;
        if (Found.unshown.isEmpty() && SessionGone()) {
            // Signed on from the box, the entry is looked for again; otherwise the form stays,
            // and its next OK looks first.
            if (tellWhileGone(What)) {
                const EntryFound again = ReadBackEntry(m_kept.DFN(), Sent);
                if (again.found == ReadBack::Found)
                    Q_EMIT entriesMayHaveChanged();
                endLostSave(again, What, Sent);
            }
            return;
        }
        const QString unshown = UnshownEntryText(Found, What);
        text = unshown.isEmpty() ? unclearText(What) : unshown;
    }
    // With another patient the entries can no longer be saved: the form closes.
    if (tell(text, false, standing))
        cancelWhileLoading();
}

void frmVaccination::saveEntry(int Type, bool EditFrame)
{
    // Opened without a list of the patient's entries (from a service or a super bill): they are
    // read before a new store, so that one found after a lost reply is told from the older.
    // Once a store may have gone, a list read then could hold it.
    if (!isEdit() && !m_knownEntriesRead && !m_saveUnsure) {
        if (const std::optional<QStringList> keys = ReadEntryKeys(m_kept.DFN())) {
            m_knownEntries = *keys;
            m_knownEntriesRead = true;
        }
    }
    QString rpc;
    QString argument;
    zv::SentFields fields;
    if (Type == 2) {
        modShared::RefusalSaveArgs args;
        args.refusalIen = m_sVIMMIEN;
        args.typeName = QStringLiteral("IMMUNIZATION");
        args.itemIen = m_sImmIEN;
        args.dfn = patientText();
        args.refusedDate = zvDatEvent->value();
        args.provider = providerTag();
        args.reason = QStringLiteral("R");
        rpc = QStringLiteral("TAVREF SET");
        argument = args.text();
        fields = RefusalFields(args);
    } else {
        VImmSaveArgs args;
        args.visitIen = m_sVisitIEN;
        args.historical = Type == 1;
        args.dfn = patientText();
        args.immIen = m_sImmIEN;
        args.vimmIen = m_sVIMMIEN;
        args.provider = providerTag();
        args.locationIen = locationTag();
        args.locationText = txtLocation->text();
        args.eventDate = EventDateToFMDate(zvDatEvent->value());
        if (Type == 0) {
            if (cboLot->currentIndex() >= 0) {
                args.lot = QString::number(cboLot->currentData().toLongLong());
                args.lotNumber = args.lot == QLatin1String("0") ? QString()
                                                                : cboLot->currentText().section(QStringLiteral("   "), 0, 0);
            }
            args.visDate = EventDateToFMDate(zvDatVis->value());
            args.injectionSite = cboSite->currentIndex() >= 0 ? cboSite->currentText() : QString();
            args.volume = txtNumVol->text();
        }
        if (EditFrame && cboReaction->currentIndex() >= 0) {
            args.reaction = QString::number(cboReaction->currentData().toLongLong());
            args.reactionName = cboReaction->currentIndex() == 0 ? QString() : cboReaction->currentText();
        }
        if (EditFrame && cboOverride->currentIndex() >= 0)
            args.doseOverride = QString::number(cboOverride->currentData().toLongLong());
        rpc = QStringLiteral("TAVVIMM SET");
        argument = args.text();
        fields = args.fields();
    }
    const SentEntry sent = sentEntry(Type, fields);
    const QString what = entryName();
    // The last save's reply was lost and the server could not be read: it is looked for first,
    // and sent again only when it is known not to be there.
    if (m_saveUnsure) {
        const EntryFound found = ReadBackEntry(m_kept.DFN(), sent);
        if (found.found != ReadBack::Missing) {
            if (found.found == ReadBack::Found)
                Q_EMIT entriesMayHaveChanged();
            endLostSave(found, what, sent);
            return;
        }
        m_saveUnsure = false;
    }

    const RpcReply reply = RunStepRPC(rpc, zv::com::Variant(argument));
    if (reply.unknown()) {
        // The server may have stored it: what it holds decides, and nothing is sent twice.
        const EntryFound found = ReadBackEntry(m_kept.DFN(), sent);
        Q_EMIT entriesMayHaveChanged();
        endLostSave(found, what, sent);
        return;
    }
    // A call that never reached the server saved nothing: the form stays for another try.
    // A contraindication stored before stays so, and the user hears of it.
    if (reply.failed) {
        if (!m_storedReactions.isEmpty())
            ErrorBox(standingText(), QStringLiteral("Vaccination Not Saved"));
        return;
    }
    if (RPCErrorCode(reply.text) != 0) {
        const QString refused = RPCErrorText(reply.text, Type == 2 ? QStringLiteral("Saving the refusal of ") + m_sImmName
                                                                    : QStringLiteral("The ") + m_sImmName + QStringLiteral(" vaccination"));
        ErrorBox(m_storedReactions.isEmpty() ? refused : refused + QStringLiteral("\r\n\r\n") + standingText(), QString());
        return;
    }
    closeSaved();
}

void frmVaccination::cmdAdd_Click()
{
    try {
        if (!modShared::settleLookupBoxes(this) || !keepsContext())
            return;
        if (SessionGone() && !goOnWhileGone())
            return;
        const int type = GetEventType();
        if (type < 0)
            return;
        if (!isEdit() && type == 0) {
            const bool prepared = modShared::PrepareEncounter(40);
            if (!keepsContext(true))
                return;
            if (!prepared) {
                ErrorBox(QStringLiteral("The vaccination was not saved because an active visit has not been selected."),
                         QStringLiteral("Active Visit Not Selected"));
                return;
            }
            m_sVisitIEN = QString::number(m_kept.VisitIEN());
        }
        const bool editFrame = fraEdit->isVisibleTo(this);
        if (editFrame && cboReaction->currentIndex() > 0 && reactionChanged() && !saveContraindication())
            return;
        saveEntry(type, editFrame);
    } catch (...) {
        ReportError(frmVaccinationModule, QStringLiteral("cmdAdd_Click"));
    }
}

} // namespace zvVaccination
