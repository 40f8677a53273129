/*
 * Edits a patient's birth weight, birth order, feeding ages and mother or guardian, and stores
 * them as one record. After the first show, LoadData takes the weight unit from a user parameter
 * and fills the boxes. The text of lblWt holds the current unit: typed keys and the load set it,
 * and the weight check, the argument and the parameter are derived from it. The boxes in txt are
 * checked when the focus leaves them and again on OK. Once the record is known to be stored, the
 * unit is written back for the next opening.
 */
#include "Objects/tavRepHist/frmPediatric.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/FormParts.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString pediatricModule = QStringLiteral("frmPediatric");
// Holds the weight unit: 1 for kilograms, 2 for grams, anything else read as pounds and ounces.
const QString weightParam = QStringLiteral("RepHist-PedWtOpt");

QString upperTrimmed(const QString &Text)
{
    return zv::text::asciiUpper(Text.trimmed());
}

// Both limits are excluded, so callers name the value just outside the range: -1 as Above lets 0
// through, 17 as Below refuses 17 itself. The value is compared only after IsPlainNumber has
// accepted the text.
bool numberBetween(const QString &Text, double Above, double Below)
{
    double value = 0;
    return IsPlainNumber(Text, &value) && value > Above && value < Below;
}

QLabel *instruction(const QString &Text, bool Bold, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    zv::ui::keepTextColour(*label, QColor(Qt::blue));
    if (Bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

// Adds the label's letter unless the text already ends with it: under "(kg)" both "3.2" and "3.2k"
// give "3.2K". Under either pounds label no letter is added, so "7 2" stays "7 2". IsValidWeight
// and SaveArgument both go through here, so what is checked is what is sent.
QString frmPediatric::WeightPiece(const QString &UnitLabel, const QString &Text)
{
    QString weight = upperTrimmed(Text);
    // No weight is no weight in any unit: a unit letter alone would be no weight the server reads.
    if (weight.isEmpty())
        return weight;
    if (UnitLabel == KilogramsLabel() && !weight.endsWith(QLatin1Char('K')))
        weight += QLatin1Char('K');
    else if (UnitLabel == GramsLabel() && !weight.endsWith(QLatin1Char('G')))
        weight += QLatin1Char('G');
    return weight;
}

bool frmPediatric::IsValidWeight(const QString &UnitLabel, const QString &Text)
{
    const QString weight = WeightPiece(UnitLabel, Text);
    if (weight.isEmpty())
        return true;
    if (weight.contains(QLatin1Char(' ')) || weight.contains(QLatin1Char('-'))) {
        // "7 2" and "7-2" both give 7 and 2, which pass as 1 < 7 < 25 and -1 < 2 < 17. Repeated
        // spaces are skipped, but a doubled hyphen leaves an empty middle part and so three parts,
        // which is refused.
        const QStringList parts = weight.contains(QLatin1Char(' ')) ? weight.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                                     : weight.split(QLatin1Char('-'));
        // Pounds and ounces, nothing more.
        return parts.size() == 2 && numberBetween(parts[0], 1, 25) && numberBetween(parts[1], -1, 17);
    }
    // The gram limits below are these times a thousand: "3.2K" is tested as 0.907 < 3.2 < 10,
    // "3200G" as 907 < 3200 < 10000.
    if (weight.endsWith(QLatin1Char('K')))
        return numberBetween(weight.section(QLatin1Char('K'), 0, 0), 0.907, 10);
    if (weight.endsWith(QLatin1Char('G')))
        return numberBetween(weight.section(QLatin1Char('G'), 0, 0), 907, 10000);
    // A single number under a pounds label ends here: "7" is refused, while "7 0" passes above.
    return false;
}

bool frmPediatric::IsValidBirthOrder(const QString &Text)
{
    const QString order = Text.trimmed();
    double value = 0;
    return order.isEmpty() || (IsPlainNumber(order, &value) && value >= 1 && value <= 25);
}

// The last character is the unit and the rest the number: "6m" becomes "6M", split into M and 6,
// and passes as 0 < 6 < 999. "0D" and "999D" fail on the limits.
bool frmPediatric::IsValidFeedingAge(const QString &Text)
{
    const QString age = upperTrimmed(Text);
    if (age.isEmpty())
        return true;
    const QChar unit = age.back();
    return QStringLiteral("DWMY").contains(unit) && numberBetween(age.chopped(1), 0, 999);
}

frmPediatric::frmPediatric(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPediatric"));
    setWindowTitle(QStringLiteral("Update Birth Measurements"));
    setModal(true);

    const char *const labels[] = {"Birth &Weight", "Birth &Order", "&Formula Started", "&Breast Feeding Stopped",
                                  "&Solids Started"};
    auto *grid = new QGridLayout;
    // The index ties things together: it is the place in labels and txt, the number checkBox
    // tests, and the order in which LoadData and SaveArgument go through the pieces.
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt(%1)").arg(i));
        guardArgumentText(box);
        box->installEventFilter(this);
        txt << box;
    }
    lblWt = new QLabel(QStringLiteral("(lbs oz)"), this);
    lblWt->setObjectName(QStringLiteral("lblWt"));
    txtPat = new QLineEdit(this);
    txtPat->setObjectName(QStringLiteral("txtPat"));
    cmdPat = ellipsisButton(QStringLiteral("cmdPat"), QString(), this);
    m_mother = new LookupBox(txtPat, cmdPat, PatientMode);
    // The search takes the text as it stands; a cancelled one changes nothing, and a name that
    // then names nobody goes.
    m_mother->setChosenSearch(LookupBox::ChosenSearch::SearchesText);
    m_mother->setNoChoice(LookupBox::NoChoice::Empties);
    m_mother->setReportAs(pediatricModule, QStringLiteral("cmdPat_Click"));
    // "Birth &Order" has Alt+O.
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("O&K"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    cmdAdd->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(instruction(QStringLiteral("To enter Birth Weight in lbs and ozs, enter two values separated by a space. "
                                                 "Also you can  enter K after the value for kilograms (kg), and likewise for "
                                                 "grams enter G after the value."),
                                  true, this));
    for (const char *example : {"Examples: 7 2 for 7 lbs 2 ozs", "3.2K for 3.2 kilograms", "3200G for 3200 grams"})
        layout->addWidget(instruction(QString::fromLatin1(example), false, this));
    grid->addWidget(buddyLabel(QString::fromLatin1(labels[0]), txt[0], this), 0, 0, Qt::AlignRight);
    grid->addWidget(txt[0], 0, 1);
    grid->addWidget(lblWt, 0, 2);
    grid->addWidget(buddyLabel(QString::fromLatin1(labels[1]), txt[1], this), 1, 0, Qt::AlignRight);
    grid->addWidget(txt[1], 1, 1);
    layout->addLayout(grid);
    layout->addWidget(instruction(QStringLiteral("Feeding Choices must contain a number and then either a D for Days, W for "
                                                 "Weeks, M for Months or Y for years."),
                                  true, this));
    auto *feeding = new QGridLayout;
    for (int i = 2; i < 5; ++i) {
        feeding->addWidget(buddyLabel(QString::fromLatin1(labels[i]), txt[i], this), i - 2, 0, Qt::AlignRight);
        feeding->addWidget(txt[i], i - 2, 1);
    }
    feeding->addWidget(buddyLabel(QStringLiteral("&Mother or Guardian"), txtPat, this), 3, 0, Qt::AlignRight);
    auto *mother = new QHBoxLayout;
    mother->setSpacing(2);
    mother->addWidget(txtPat, 1);
    mother->addWidget(cmdPat);
    feeding->addLayout(mother, 3, 1);
    layout->addLayout(feeding);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 6400), TwipsToPixels(this, 5400));

    for (int i = 1; i < txt.size(); ++i)
        setTabOrder(txt[i - 1], txt[i]);
    setTabOrder(txt.last(), txtPat);
    setTabOrder(txtPat, cmdPat);
    setTabOrder(cmdPat, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmPediatric::~frmPediatric() = default;

void frmPediatric::Form_Activate()
{
    QCoreApplication::processEvents();
    // Record and visit stay empty, as the birth measurements are told by the patient alone.
    m_stored.setRecord(m_kept.DFN(), QString(), QString());
    LoadData();
    txt[0]->setFocus(Qt::OtherFocusReason);
}

void frmPediatric::LoadData()
{
    try {
        // The saved unit is applied before the weight is filled in, because setText raises no key
        // press from which eventFilter could take the unit. A value other than 1 or 2 leaves the
        // "(lbs oz)" label.
        const int unit = ToLongDefault(GetUserParam(weightParam, QString()), 0);
        if (unit == 1)
            lblWt->setText(KilogramsLabel());
        else if (unit == 2)
            lblWt->setText(GramsLabel());
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVBMSR GET"), QString::number(m_kept.DFN()));
        if (reply.failed || CheckRPCError(reply.text, QString()))
            return;
        if (reply.text.isEmpty())
            return;
        const QStringList pieces = SplitMin(reply.text.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("^"), 14);
        // The weight comes in three forms: pounds and ounces in pieces 0 and 1, kilograms in 2,
        // grams in 3. The one for the chosen unit is shown, as "7-2" from 7 and 2 or "3.2K" from
        // 3.2. When that piece is empty the box is left alone, even if another form is filled.
        if (unit == 1 && !pieces[2].isEmpty())
            txt[0]->setText(pieces[2] + QLatin1Char('K'));
        else if (unit == 2 && !pieces[3].isEmpty())
            txt[0]->setText(pieces[3] + QLatin1Char('G'));
        else if (unit != 1 && unit != 2 && !pieces[0].isEmpty())
            txt[0]->setText(pieces[0] + QLatin1Char('-') + pieces[1]);
        // Pieces 9 to 12 fill the boxes 1 to 4. Piece 13 then reads "name|key", the order in which
        // the mother's box takes them.
        for (int i = 1; i < 5; ++i)
            txt[i]->setText(pieces[8 + i]);
        m_mother->set(pieces[13].section(QLatin1Char('|'), 0, 0), pieces[13].section(QLatin1Char('|'), 1, 1));
    } catch (...) {
        ReportError(pediatricModule, QStringLiteral("LoadData"));
    }
}

// Shows the message itself and returns false; putting the focus right is left to the caller. The
// weight is judged by the unit lblWt shows at that moment.
bool frmPediatric::checkBox(int Box)
{
    const QString text = txt[Box]->text();
    if (Box == 0 && !IsValidWeight(lblWt->text(), text)) {
        ErrorBox(QStringLiteral("Invalid birth weight, please see example on form."), QStringLiteral("Invalid Entry"));
        return false;
    }
    if (Box == 1 && !IsValidBirthOrder(text)) {
        ErrorBox(QStringLiteral("Invalid birth order - answer must be between 1 and 25."), QStringLiteral("Invalid Entry"));
        return false;
    }
    if (Box >= 2 && !IsValidFeedingAge(text)) {
        ErrorBox(QStringLiteral("Invalid feeding choice entry, please see explanation on form."), QStringLiteral("Invalid Entry"));
        return false;
    }
    return true;
}

bool frmPediatric::eventFilter(QObject *watched, QEvent *event)
{
    // The key is looked at, not used up: the letter still reaches the box, and the label changes
    // along with it, so that WeightPiece adds the matching letter. A space switches to pounds, as
    // it separates pounds from ounces.
    if (watched == txt[0] && event->type() == QEvent::KeyPress) {
        const QString key = static_cast<QKeyEvent *>(event)->text();
        if (key == QLatin1String("k") || key == QLatin1String("K"))
            lblWt->setText(KilogramsLabel());
        else if (key == QLatin1String("g") || key == QLatin1String("G"))
            lblWt->setText(GramsLabel());
        else if (key == QLatin1String("m") || key == QLatin1String(" "))
            lblWt->setText(PoundsLabel());
    }
    // Leaving for Cancel is exempt, so that the form can be given up with a wrong entry in it.
    if (event->type() == QEvent::FocusOut
        && movesFocusWithinForm(event) && QApplication::focusWidget() != cmdCancel) {
        const int box = txt.indexOf(static_cast<QLineEdit *>(watched));
        if (box >= 0) {
            bool ok = true;
            zv::ui::guard([&] { ok = checkBox(box); });
            if (!ok)
                refuseLeaving(txt[box]);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPediatric::cmdAdd_Click()
{
    try {
        // The context is asked about again after the lookup boxes settle, so a change during that
        // step also stops the save.
        if (!m_kept.goOn() || !settleLookupBoxes(this) || !m_kept.goOn())
            return;
        // The boxes' checks again: a click on OK need not have moved the focus.
        for (int i = 0; i < txt.size(); ++i) {
            if (!checkBox(i)) {
                txt[i]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        const QString weight = WeightPiece(lblWt->text(), txt[0]->text());
        const QString argument = SaveArgument();
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        {
            const QPointer<frmPediatric> self(this);
            // An empty optional means no store was owed, and the save goes on. A value ends this
            // click, and the unit is kept if the owed record was found; self is tested because
            // keepWeightUnit reads the form's label.
            if (const std::optional<ReadBack> owed = settleOwedStore(*this, kept, m_stored)) {
                if (*owed == ReadBack::Found && self)
                    keepWeightUnit(weight);
                return;
            }
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVBMSR SET"), argument);
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            const QPointer<frmPediatric> self(this);
            if (settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the birth measurement record")) == ReadBack::Found
                && self)
                keepWeightUnit(weight);
            return;
        }
        // Not stored: the entries stay for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The birth measurement record")))
            return;
        // Kept only once the record is known to be stored, so a refused save leaves the saved unit
        // as it was.
        keepWeightUnit(weight);
        accept();
    } catch (...) {
        ReportError(pediatricModule, QStringLiteral("cmdAdd_Click"));
    }
}

// The pieces are the patient, the weight, the four boxes after it and the mother's key. Patient
// 100 with "7 2", "1", "6m", two empty boxes and key 45 gives "100", "7 2", "1", "6M", "", "",
// "45"; an empty box keeps its place.
QString frmPediatric::SaveArgument() const
{
    QStringList pieces{QString::number(m_kept.DFN()), WeightPiece(lblWt->text(), txt[0]->text())};
    for (int i = 1; i < txt.size(); ++i)
        pieces << upperTrimmed(txt[i]->text());
    pieces << m_mother->key();
    return JoinArgumentPieces(pieces, 7);
}

// Weight is just tested for being there: without one the earlier choice of unit stays. The unit
// itself comes from the label, where both pounds texts, "(lbs oz)" and "(lbs-oz)", give "0".
void frmPediatric::keepWeightUnit(const QString &Weight)
{
    if (Weight.isEmpty())
        return;
    const QString unit = lblWt->text() == KilogramsLabel() ? QStringLiteral("1")
        : lblWt->text() == GramsLabel()                   ? QStringLiteral("2")
                                                        : QStringLiteral("0");
    SetUserParam(weightParam, unit);
}

} // namespace KEPtavRepHist
