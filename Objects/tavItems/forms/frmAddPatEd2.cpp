#include "Objects/tavItems/forms/frmAddPatEd2.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedReports.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/VPedSaveArgs.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/LookupBoxFocus.h"
#include "Objects/shared/forms/frmLookup.h"
#include "Objects/shared/forms/frmLookupEd2.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace modShared;

namespace KepTavItems {

namespace {

const QString module = QStringLiteral("frmAddPatEd2");
const QString caret = QStringLiteral("^");
constexpr int ProviderLookup = 11;
constexpr int CommentLimit = 100;
constexpr int GoalLimit = 80;

// The selector, with its diagnosis box fillable by this form as the opener of a
// disease-and-topic entry.
class TopicSelector : public frmLookupEd2
{
public:
    using frmLookupEd2::frmLookupEd2;
    using frmLookupEd2::setIcd;
};

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *ellipsisButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    return button;
}

bool isNumber(const QString &text, double *value = nullptr)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (value)
        *value = v;
    return ok;
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The keys the comment and objective take: Backspace and the printable ASCII characters
// but "^"; keys without a character (moves, Ctrl shortcuts) pass.
bool refusedKey(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || (event->modifiers() & Qt::ControlModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126 || c == QLatin1Char('^'))
            return true;
    }
    return false;
}

} // namespace

QList<std::pair<QString, int>> frmAddPatEd2::ComprehensionLevels()
{
    return {{QStringLiteral("POOR"), 1}, {QStringLiteral("FAIR"), 2}, {QStringLiteral("GOOD"), 3},
            {QStringLiteral("GROUP - NO ASSESSMENT"), 4}, {QStringLiteral("REFUSED"), 5}};
}

frmAddPatEd2::frmAddPatEd2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddPatEd2"));
    setWindowTitle(QStringLiteral("Add Patient Education Event"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    txtEd = new QLineEdit(this);
    txtEd->setObjectName(QStringLiteral("txtEd"));
    cmdEd = ellipsisButton(QStringLiteral("cmdEd"), QStringLiteral("Display Education Topics to Select"), this);
    lblEd = new QLabel(this);
    lblEd->setObjectName(QStringLiteral("lblEd"));
    lblEd->setWordWrap(true);
    lblEd->setTextFormat(Qt::PlainText);

    auto *typeBox = new QWidget(this);
    auto *typeLayout = new QHBoxLayout(typeBox);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    optType << new QRadioButton(QStringLiteral("&Individual"), typeBox) << new QRadioButton(QStringLiteral("&Group"), typeBox);
    for (int i = 0; i < optType.size(); ++i) {
        optType[i]->setObjectName(QStringLiteral("optType(%1)").arg(i));
        typeLayout->addWidget(optType[i]);
    }
    optType[0]->setChecked(true);

    cboComp = new QComboBox(this);
    cboComp->setObjectName(QStringLiteral("cboComp"));
    cboComp->setEditable(true);
    cboComp->setInsertPolicy(QComboBox::NoInsert);
    guardArgumentText(cboComp->lineEdit());

    txtTime = new QLineEdit(this);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    guardArgumentText(txtTime);
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setTabChangesFocus(true);
    guardArgumentText(txtComment);
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), this);

    fraStatus = new QGroupBox(QStringLiteral("Status/Outcome"), this);
    fraStatus->setObjectName(QStringLiteral("fraStatus"));
    const char *goals[] = {"&Goal Set", "Goal &Met", "Goal &Not Met"};
    auto *statusLayout = new QGridLayout(fraStatus);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(goals[i]), fraStatus);
        button->setObjectName(QStringLiteral("optGoal(%1)").arg(i));
        statusLayout->addWidget(button, 0, i);
        optGoal << button;
    }
    txtGoal = new QLineEdit(fraStatus);
    txtGoal->setObjectName(QStringLiteral("txtGoal"));
    guardArgumentText(txtGoal);
    statusLayout->addWidget(txtGoal, 1, 0, 1, 3);

    cmdStandard = new QPushButton(QStringLiteral("&Display Outcome && Standard"), this);
    cmdStandard->setObjectName(QStringLiteral("cmdStandard"));
    cmdOK = new QPushButton(QStringLiteral("&Add"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *button : {cmdStandard, cmdOK, cmdCancel})
        button->setAutoDefault(false);
    cmdOK->setDefault(true);
    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::VLine);
    Line2->setFrameShadow(QFrame::Sunken);

    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Education Topic"), txtEd, this), 0, 0);
    fields->addWidget(txtEd, 0, 1, 1, 2);
    fields->addWidget(cmdEd, 0, 3);
    fields->addWidget(lblEd, 1, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("&Type of Training"), optType[0], this), 2, 0);
    fields->addWidget(typeBox, 2, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("Comprehension Le&vel"), cboComp, this), 3, 0);
    fields->addWidget(cboComp, 3, 1);
    fields->addWidget(buddyLabel(QStringLiteral("&Length"), txtTime, this), 3, 2);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(txtTime);
    timeRow->addWidget(new QLabel(QStringLiteral("(min)"), this));
    fields->addLayout(timeRow, 3, 3);
    fields->addWidget(buddyLabel(QStringLiteral("Co&mment"), txtComment, this), 4, 0);
    fields->addWidget(txtComment, 4, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("Provided &By"), txtPrv, this), 5, 0);
    fields->addWidget(txtPrv, 5, 1, 1, 2);
    fields->addWidget(cmdPrv, 5, 3);
    fields->addWidget(fraStatus, 6, 0, 1, 4);
    txtComment->setFixedHeight(txtComment->fontMetrics().lineSpacing() * 3 + 10);
    txtTime->setMaximumWidth(txtTime->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdStandard);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(Line2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtEd, cmdEd);
    setTabOrder(cmdEd, optType[0]);
    setTabOrder(optType[1], cboComp);
    setTabOrder(cboComp, txtTime);
    setTabOrder(txtTime, txtComment);
    setTabOrder(txtComment, txtPrv);
    setTabOrder(txtPrv, cmdPrv);
    setTabOrder(cmdPrv, optGoal[0]);
    setTabOrder(optGoal[2], txtGoal);
    setTabOrder(txtGoal, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdStandard);

    for (QWidget *box : {static_cast<QWidget *>(txtEd), static_cast<QWidget *>(txtPrv), static_cast<QWidget *>(txtTime),
                         static_cast<QWidget *>(txtComment), static_cast<QWidget *>(txtGoal)})
        box->installEventFilter(this);

    connect(cmdEd, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdEd_Click));
    connect(cmdPrv, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdPrv_Click));
    connect(cmdStandard, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdStandard_Click));
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboComp, &QComboBox::activated, this, zv::ui::guarded(this, &frmAddPatEd2::cboComp_Click));
    for (int i = 0; i < optType.size(); ++i) {
        connect(optType[i], &QRadioButton::toggled, this, zv::ui::guarded([this, i](bool on) {
                    if (on)
                        optType_Click(i);
                }));
    }
    for (int i = 0; i < optGoal.size(); ++i) {
        connect(optGoal[i], &QRadioButton::toggled, this, zv::ui::guarded([this, i](bool on) {
                    if (on)
                        optGoal_Click(i);
                }));
    }
}

void frmAddPatEd2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    if (!m_activated)
        Form_Activate();
}

void frmAddPatEd2::Form_Load()
{
    try {
        if (!HostEncounter || !HostEncounter->Prepare(12))
            return;
        cboComp->clear();
        for (const auto &[text, code] : ComprehensionLevels())
            cboComp->addItem(text, code);
        cboComp->setCurrentIndex(cboComp->findText(QStringLiteral("GOOD")));
        if (HostUser) {
            txtPrv->setText(HostUser->Name());
            m_prvTag = QString::number(HostUser->Handle());
        }
    } catch (...) {
        ReportError(module, QStringLiteral("Form_Load"));
    }
}

void frmAddPatEd2::Form_Activate()
{
    try {
        txtEd->setText(m_sName);
        m_edTag = m_sEDTien;
        if (!m_sVPEDien.isEmpty()) {
            cmdOK->setText(QStringLiteral("&Save"));
            setWindowTitle(QStringLiteral("Edit Patient Education Incident"));
        }
        if (!m_sEDTien.isEmpty())
            setTopicName();
        const qsizetype dash = m_sName.indexOf(QLatin1Char('-'));
        if (dash >= 0 && isNumber(m_sName.left(dash)))
            cmdStandard->hide();
        QCoreApplication::processEvents();
        cboComp->setFocus();
        cmdOK->setDefault(true);
        m_activated = true;
    } catch (...) {
        m_activated = true;
        ReportError(module, QStringLiteral("Form_Activate"));
    }
}

void frmAddPatEd2::setTopicName()
{
    const QString name = RunRPC(QStringLiteral("TAVVPED GETNAME"), zv::com::Variant(m_sEDTien));
    lblEd->setText(QStringLiteral("(") + ProperCase(name) + QStringLiteral(")"));
}

void frmAddPatEd2::cmdEd_Click()
{
    try {
        TopicSelector selector(this);
        selector.m_iLookupOpt = m_iLookupOpt;
        selector.m_bRequireCACKey = m_bRequireCACKey;
        if (!txtEd->text().isEmpty()) {
            selector.txtSearch->setText(txtEd->text());
            selector.m_sRecId = m_sEDTien;
        }
        QCoreApplication::processEvents();
        if (!m_sIcdIen.isEmpty() || !m_sCPTien.isEmpty()) {
            if (!m_sIcdIen.isEmpty()) {
                selector.m_iLookupOpt = frmLookupEd2::DiseaseTopic;
                selector.setIcd(m_sICD, m_sIcdIen);
                selector.m_sICD = m_sICD;
                selector.m_sIcdIen = m_sIcdIen;
            } else {
                selector.m_iLookupOpt = frmLookupEd2::ProcedureTopic;
                selector.setIcd(m_sCPT, m_sCPTien);
                selector.m_sCPT = m_sCPT;
                selector.m_sCPTien = m_sCPTien;
            }
            const QString reply = RunRPCText(QStringLiteral("TAVVPED GETTOPIC"), zv::com::Variant(QString()));
            // An error reply is the server's message, not a topic.
            if (!reply.isEmpty() && !CheckRPCError(reply, QString())) {
                for (const QString &record : ReplyRecords(reply)) {
                    if (record.isEmpty())
                        break;
                    auto *entry = new QListWidgetItem(GetPiece(record, caret, 2), selector.lstTopic);
                    entry->setData(Qt::UserRole, ToLongDefault(GetPiece(record, caret, 1), 0));
                }
            }
            const QString wanted = zv::text::asciiUpper(GetPiece(txtEd->text(), QStringLiteral("-"), 2));
            for (int i = 0; i < selector.lstTopic->count(); ++i) {
                if (selector.lstTopic->item(i)->text() == wanted) {
                    selector.lstTopic->setCurrentRow(i);
                    break;
                }
            }
        } else if (!m_sEDTien.isEmpty()
                   && (m_iLookupOpt == frmLookupEd2::DiseaseTopic || m_iLookupOpt == frmLookupEd2::ProcedureTopic)) {
            selector.m_iLookupOpt = frmLookupEd2::CategoryList;
        }

        m_lookupOpen = true;
        zv::ui::runModal(selector);
        m_lookupOpen = false;
        if (!selector.m_sRecId.isEmpty()) {
            txtEd->setText(selector.m_sName);
            m_edTag = selector.m_sRecId;
            m_sName = selector.m_sName;
            m_sEDTien = selector.m_sRecId;
        }
        m_iLookupOpt = selector.m_iLookupOpt;
        cmdStandard->setVisible(m_sEDTien.isEmpty()
                                || (m_iLookupOpt != frmLookupEd2::DiseaseTopic && m_iLookupOpt != frmLookupEd2::ProcedureTopic));
        if (!m_sEDTien.isEmpty())
            setTopicName();
    } catch (...) {
        m_lookupOpen = false;
        ReportError(module, QStringLiteral("cmdEd_Click"));
    }
}

void frmAddPatEd2::cmdPrv_Click()
{
    try {
        if (!m_prvTag.isEmpty()) {
            if (txtPrv->text() == m_prvRemembered)
                txtPrv->clear();
            m_prvTag.clear();
        }
        modShared::frmLookup lookup(this);
        m_lookupOpen = true;
        const bool chosen = lookup.RunQuery(ProviderLookup, txtPrv->text(), false, QStringLiteral("*"));
        m_lookupOpen = false;
        if (!chosen)
            return;
        if (!lookup.m_sRecId.isEmpty()) {
            txtPrv->setText(lookup.m_sName);
            m_prvTag = lookup.m_sRecId;
            m_prvRemembered = lookup.m_sName;
        } else {
            txtPrv->clear();
            m_prvTag.clear();
        }
    } catch (...) {
        m_lookupOpen = false;
        ReportError(module, QStringLiteral("cmdPrv_Click"));
    }
}

void frmAddPatEd2::cmdStandard_Click()
{
    try {
        if (m_sEDTien.isEmpty()) {
            WarningBox(QStringLiteral("Select the education topic that you wish to display"), QStringLiteral("No Topic Selected"));
            return;
        }
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETOS"), zv::com::Variant(m_sEDTien));
        if (!reply.isEmpty())
            ShowReport(reply, QStringLiteral("Standard"));
    } catch (...) {
        ReportError(module, QStringLiteral("cmdStandard_Click"));
    }
}

QString frmAddPatEd2::comprehensionCode() const
{
    // Typed text that is no entry of the list sends no code.
    const int index = cboComp->currentIndex();
    if (index < 0 || cboComp->currentText() != cboComp->itemText(index))
        return {};
    return QString::number(cboComp->itemData(index).toInt());
}

void frmAddPatEd2::cmdOK_Click()
{
    try {
        // A box whose check failed as the focus left it keeps the save back; so does one
        // that was never left (Enter).
        if (m_failedCheck) {
            // Its box was shown as the focus left; mended since, the save goes on.
            if (!checkComment(true) || !checkGoal(true) || !checkTime(true))
                return;
            m_failedCheck = nullptr;
        }
        if (!checkComment(false) || !checkGoal(false) || !checkTime(false))
            return;
        if (m_edTag.isEmpty() || txtEd->text().isEmpty()) {
            WarningBox(QStringLiteral("You must select an education topic."), QStringLiteral("Education Topic Missing"));
            txtEd->setFocus();
            return;
        }
        if (!HostEncounter || !HostEncounter->Prepare(44)) {
            WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return;
        }
        if (!HostPatient)
            throw std::runtime_error("No patient is selected.");
        VPedSaveArgs args;
        args.vpedIen = m_sVPEDien;
        args.topicIen = m_edTag;
        args.dfn = QString::number(HostPatient->DFN());
        args.visitIen = m_sVien.isEmpty() ? QString::number(HostEncounter->VisitIEN()) : m_sVien;
        args.provider = m_prvTag;
        args.comprehension = comprehensionCode();
        args.trainingType = optType[0]->isChecked() ? QStringLiteral("I") : QStringLiteral("G");
        args.minutes = txtTime->text();
        args.comment = txtComment->toPlainText();
        const char *outcomes[] = {"GS", "GM", "GNM"};
        for (int i = 0; i < optGoal.size(); ++i) {
            if (optGoal[i]->isChecked()) {
                args.outcome = QString::fromLatin1(outcomes[i]);
                break;
            }
        }
        args.objective = txtGoal->text();
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVVPED SET"), zv::com::Variant(args.text(VPedSaveArgs::Basic)));
        if (reply.failed || CheckRPCError(reply.text, QString()))
            return;
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(module, QStringLiteral("cmdOK_Click"));
    }
}

void frmAddPatEd2::cboComp_Click(int Index)
{
    const QString text = cboComp->itemText(Index);
    if (text.left(5) == QLatin1String("GROUP") && !optType[1]->isChecked())
        optType[1]->setChecked(true);
    if (text.left(7) == QLatin1String("REFUSED"))
        txtTime->clear();
}

void frmAddPatEd2::optType_Click(int Index)
{
    const int group = cboComp->findText(QStringLiteral("GROUP - NO ASSESSMENT"));
    if (Index == 1) {
        if (group >= 0 && cboComp->currentIndex() != group)
            cboComp->setCurrentIndex(group);
    } else if (group >= 0 && cboComp->currentIndex() == group) {
        cboComp->setCurrentIndex(-1);
    }
}

void frmAddPatEd2::optGoal_Click(int Index)
{
    if (!m_sGoal.isEmpty())
        txtGoal->setText(GetPiece(m_sGoal, caret, Index + 1));
}

bool frmAddPatEd2::checkComment(bool Quiet)
{
    const QString text = txtComment->toPlainText();
    bool ok = true;
    if (text.size() > CommentLimit) {
        if (!Quiet)
            ErrorBox(QStringLiteral("Comment cannot be longer than 100 characters."), QStringLiteral("Comment Too Long"));
        ok = false;
    } else if (text.size() == 1) {
        if (!Quiet)
            ErrorBox(QStringLiteral("Comment must be longer than 1 character."), QStringLiteral("Comment Too Short"));
        ok = false;
    }
    const QString clean = withoutLineBreaks(text);
    if (!Quiet && clean != text)
        txtComment->setPlainText(clean);
    return ok;
}

bool frmAddPatEd2::checkGoal(bool Quiet)
{
    const QString text = txtGoal->text();
    bool ok = true;
    if (text.size() >= GoalLimit) {
        if (!Quiet)
            ErrorBox(QStringLiteral("Objective cannot be longer than 79 characters."), QStringLiteral("Objective Too Long"));
        ok = false;
    }
    const QString clean = withoutLineBreaks(text);
    if (!Quiet && clean != text)
        txtGoal->setText(clean);
    return ok;
}

bool frmAddPatEd2::checkTime(bool Quiet)
{
    const QString text = txtTime->text();
    if (text.isEmpty())
        return true;
    double value = 0;
    const bool number = isNumber(text, &value);
    if (number && value >= 1 && value <= 999)
        return true;
    if (Quiet)
        return false;
    ErrorBox(QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
    if (!number)
        txtTime->clear();
    return false;
}

bool frmAddPatEd2::leaveTopic()
{
    if (txtEd->text() != m_sName && !m_edTag.isEmpty())
        m_edTag.clear();
    if (m_edTag.isEmpty() && !txtEd->text().isEmpty()) {
        cmdEd_Click();
        if (m_edTag.isEmpty())
            txtEd->clear();
    }
    return true;
}

bool frmAddPatEd2::leaveProvider()
{
    if (txtPrv->text() != m_prvRemembered)
        m_prvTag.clear();
    if (m_prvTag.isEmpty() && !txtPrv->text().isEmpty()) {
        cmdPrv_Click();
        if (m_prvTag.isEmpty())
            txtPrv->clear();
    }
    return true;
}

bool frmAddPatEd2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == txtComment || watched == txtGoal)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == txtComment && (key->modifiers() & Qt::ControlModifier)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            int code = key->key();
            HandleEditKeys(code, 2, txtComment);
            if (code == 0)
                return true;
        }
        if (refusedKey(key))
            return true;
    }
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !movesFocusWithinForm(event)
        || m_lookupOpen)
        return QDialog::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        if (watched == txtEd) {
            txtEd->selectAll();
            cmdEd->setDefault(true);
            m_sName = txtEd->text();
        } else if (watched == txtPrv) {
            txtPrv->selectAll();
            cmdPrv->setDefault(true);
            m_prvRemembered = txtPrv->text();
        }
        return QDialog::eventFilter(watched, event);
    }

    if (QApplication::focusWidget() == cmdCancel)
        return QDialog::eventFilter(watched, event);
    zv::ui::guard([&] {
        bool passed = true;
        if (watched == txtEd)
            passed = leaveTopic();
        else if (watched == txtPrv)
            passed = leaveProvider();
        else if (watched == txtComment)
            passed = checkComment(false);
        else if (watched == txtGoal)
            passed = checkGoal(false);
        else if (watched == txtTime)
            passed = checkTime(false);
        if (!passed) {
            m_failedCheck = static_cast<QWidget *>(watched);
            m_failedCheck->setFocus();
        } else if (m_failedCheck == watched) {
            m_failedCheck = nullptr;
        }
        if (watched == txtEd || watched == txtPrv)
            cmdOK->setDefault(true);
    });
    return QDialog::eventFilter(watched, event);
}

} // namespace KepTavItems
