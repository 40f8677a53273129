#include "manager/TfrSiteParameters.h"

#include "broker/TzvRPCBroker.h"
#include "common/mstrings/CanonicNumber.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/session/SentFields.h"
#include "common/utility/Utility.h"
#include "manager/LostReply.h"
#include "manager/PieceTextValidator.h"
#include "manager/Refusal.h"
#include "manager/TdmodShared.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QVBoxLayout>

#include <climits>
#include <exception>
#include <utility>
#include <vector>

namespace zvManager {

namespace {

const QString kSiteTemplate = QStringLiteral("XANQM SITE PARAMETERS");
constexpr int kLeft = 8;
constexpr int kTop = 5;
constexpr int kGap = 5;

// Letters already used: Apply, Cancel and the menu bar's File, Tools and Help.
const QString kTakenMnemonics = QStringLiteral("ACFTH");

// The server's prompt with a mnemonic on the first word initial not taken yet, else on any
// letter or digit not taken; an "&" of the prompt itself is shown as it stands.
QString withMnemonic(const QString &prompt, QString &taken)
{
    const auto usable = [&](qsizetype i, bool initialOnly) {
        const QChar c = prompt.at(i);
        if (c.unicode() > 127 || !c.isLetterOrNumber() || taken.contains(c.toUpper()))
            return false;
        return !initialOnly || i == 0 || !prompt.at(i - 1).isLetterOrNumber();
    };
    qsizetype at = -1;
    for (const bool initialOnly : {true, false}) {
        for (qsizetype i = 0; i < prompt.size() && at < 0; ++i) {
            if (usable(i, initialOnly))
                at = i;
        }
    }
    QString text = prompt.left(at < 0 ? prompt.size() : at);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (at < 0)
        return text;
    taken += prompt.at(at).toUpper();
    QString rest = prompt.mid(at);
    rest.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text + QLatin1Char('&') + rest;
}

int pieceNumber(const QString &text, QChar delimiter, int piece, int fallback)
{
    bool ok = false;
    const int value = zv::Piece(text, delimiter, piece).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

TfrSiteParameters::TfrSiteParameters(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrSiteParameters"));
    setProperty("helpKeyword", QStringLiteral("SiteParameters"));
    setProperty("helpContext", 223);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    cmdApply = new QPushButton(QStringLiteral("&Apply"), pnlButtons);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setToolTip(QStringLiteral("Commit pending changes."));
    cmdApply->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), pnlButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel pending changes."));
    cmdCancel->setEnabled(false);
    pnlButtons->setVisible(false);

    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addSpacing(30);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(pnlButtons);

    pnlMain->installEventFilter(this);
    connect(cmdApply, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrSiteParameters::ApplyParameterValues));
    connect(cmdCancel, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrSiteParameters::CancelParameterValues));
    connect(&m_context.shared, &TdmodShared::parameterSaved, this,
            zv::ui::guarded(this, &TfrSiteParameters::parameterSaved));

    // Enter applies and Escape cancels, as on a dialog.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, zv::ui::guarded([this, key] { keyPressed(key); }));
    }
}

void TfrSiteParameters::keyPressed(int key)
{
    if (key == Qt::Key_Escape) {
        if (cmdCancel->isEnabled())
            cmdCancel->click();
        return;
    }
    // Enter on a button presses that button.
    if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()); button && isAncestorOf(button)) {
        button->click();
        return;
    }
    if (cmdApply->isEnabled())
        cmdApply->click();
}

bool TfrSiteParameters::MayClose()
{
    if (!m_built || !hasPendingChanges())
        return true;
    switch (zv::ui::messageBox(QStringLiteral("Apply the pending changes?"), QStringLiteral("Site Parameters"),
                               zv::ui::MB_YESNOCANCEL | zv::ui::MB_ICONQUESTION, this)) {
    case zv::ui::IDYES: {
        bool applied = false;
        return zv::ui::guard([&] { applied = ApplyParameterValues(); }) && applied;
    }
    case zv::ui::IDNO:
        m_kept.clear();
        return true;
    default:
        return false;
    }
}

bool TfrSiteParameters::hasPendingChanges() const
{
    for (const Field &field : m_fields) {
        if (field.tag != tagLabel && fieldValue(field) != field.loaded)
            return true;
    }
    return false;
}

void TfrSiteParameters::Activate()
{
    m_context.hideFileItems();
    if (!m_built)
        BuildParameterForm(kSiteTemplate);
}

void TfrSiteParameters::BuildParameterForm(const QString &templateName)
{
    ClearParameterForm();
    pnlMain->setVisible(false);
    // The page is shown and counts as built even when building fails, so the next
    // activation does not ask again until a reset.
    auto finish = [this] {
        m_built = true;
        pnlMain->setVisible(true);
    };
    try {
        QStringList &reply = m_context.shared.SharedList();
        m_context.shared.SharedListCall(QStringLiteral("XANQUTPR GETTPL"), {templateName}, reply);
        const QStringList lines = reply;
        m_entity = lines.isEmpty() ? QString() : zv::Piece(lines.first(), QLatin1Char('^'), 4);
        if (m_entity.isEmpty()) {
            finish();
            return;
        }
        int y = kTop;
        for (qsizetype i = 1; i < lines.size(); ++i)
            addField(lines.at(i), y);
        layoutTextFields();
        pnlButtons->setVisible(lines.size() > 1);
        LoadParameterValues();
        restoreKeptEntries();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TfrSiteParameters::addField(const QString &line, int &y)
{
    const QString name = zv::Piece(line, QLatin1Char('^'), 2);
    const QString prompt = zv::Piece(line, QLatin1Char('^'), 3);
    const QString type = zv::Piece(line, QLatin1Char('^'), 4);
    const QString attributes = zv::Piece(line, QLatin1Char('^'), 5);
    const QString hint = zv::Piece(line, QLatin1Char('^'), 6);
    const int position = type.isEmpty() ? 0 : int(QStringLiteral("DFNSYW").indexOf(type.at(0))) + 1;

    auto configure = [&](QWidget *control, int tag) {
        control->setObjectName(name);
        control->setProperty("helpKeyword", name);
        control->setProperty("tag", tag);
        control->setToolTip(hint);
        control->show();
    };
    auto makeLabel = [&] {
        auto *label = new QLabel(withMnemonic(prompt, m_mnemonics), pnlMain);
        label->setObjectName(QStringLiteral("lbl") + name);
        label->setTextFormat(Qt::PlainText);
        label->setProperty("tag", int(tagLabel));
        label->adjustSize();
        label->show();
        m_fields.emplace_back(label, tagLabel, name, prompt);
        return label;
    };

    switch (position) {
    case tagText: {
        QLabel *label = makeLabel();
        label->move(kLeft, y);
        const int offset = label->height() + 2;
        auto *edit = new QLineEdit(pnlMain);
        label->setBuddy(edit);
        const int length = pieceNumber(attributes, QLatin1Char(';'), 2, 255);
        // "^" would split the stored value; line breaks cannot be stored at all. What is past
        // the length is left out with a word, as typed or pasted (the box's own limit would cut
        // it without one).
        edit->setValidator(new PieceTextValidator(edit, length > 0 ? length : 255));
        configure(edit, tagText);
        edit->move(kLeft, y + offset);
        edit->resize(qMax(50, pnlMain->width() - 16), edit->sizeHint().height());
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        m_fields.emplace_back(edit, tagText, name, prompt);
        y += edit->height() + offset + kGap;
        break;
    }
    case tagNumber: {
        auto *edit = new QLineEdit(pnlMain);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        configure(edit, tagNumber);
        edit->setGeometry(kLeft, y, 50, edit->sizeHint().height());
        QLabel *label = makeLabel();
        label->setBuddy(edit);
        label->move(kLeft + 55, y + 5);
        const Field field(edit, tagNumber, name, prompt, pieceNumber(attributes, QLatin1Char(':'), 1, INT_MIN),
                          pieceNumber(attributes, QLatin1Char(':'), 2, INT_MAX));
        // The range is checked at Apply, never clamped silently: the hint states it.
        if (const QString range = rangeText(field); !range.isEmpty()) {
            QString tip = hint.trimmed();
            if (tip.endsWith(u'.'))
                tip.chop(1);
            edit->setToolTip(tip.isEmpty() ? QStringLiteral("Range: ") + range + u'.'
                                           : tip + QStringLiteral(" (") + range + QStringLiteral(")."));
        }
        m_fields.push_back(field);
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        y += edit->height() + kGap;
        break;
    }
    case tagYesNo: {
        auto *check = new QCheckBox(withMnemonic(prompt, m_mnemonics), pnlMain);
        configure(check, tagYesNo);
        check->setGeometry(kLeft, y, 255, check->sizeHint().height());
        connect(check, &QCheckBox::clicked, this, [this] { MarkModified(); });
        m_fields.emplace_back(check, tagYesNo, name, prompt);
        y += check->height() + kGap;
        break;
    }
    default:
        break; // D, S and W have no control here
    }
}

QString TfrSiteParameters::rangeText(const Field &field)
{
    const bool low = field.minimum != INT_MIN;
    const bool high = field.maximum != INT_MAX;
    if (low && high)
        return QStringLiteral("%1 to %2").arg(field.minimum).arg(field.maximum);
    if (low)
        return QStringLiteral("%1 or more").arg(field.minimum);
    if (high)
        return QStringLiteral("up to %1").arg(field.maximum);
    return {};
}

bool TfrSiteParameters::checkValues()
{
    for (const Field &field : m_fields) {
        if (field.tag != tagNumber || fieldValue(field) == field.loaded)
            continue;
        auto *edit = static_cast<QLineEdit *>(field.control);
        bool ok = false;
        const qlonglong value = edit->text().trimmed().toLongLong(&ok);
        if (ok && value >= field.minimum && value <= field.maximum)
            continue;
        const bool low = field.minimum != INT_MIN;
        const bool high = field.maximum != INT_MAX;
        const QString range = low && high ? QStringLiteral(" from %1 to %2").arg(field.minimum).arg(field.maximum)
                              : low       ? QStringLiteral(" of %1 or more").arg(field.minimum)
                              : high      ? QStringLiteral(" up to %1").arg(field.maximum)
                                          : QString();
        const QString name = field.prompt.isEmpty() ? field.name : field.prompt;
        const QString text = name + QStringLiteral(": enter a whole number") + range
                             + QStringLiteral(". Nothing was applied.");
        zv::ui::messageBox(text, QStringLiteral("Site Parameters"), zv::ui::MB_OK | zv::ui::MB_ICONWARNING, this);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

void TfrSiteParameters::ClearParameterForm()
{
    for (const Field &field : m_fields)
        delete field.control;
    m_fields.clear();
    m_mnemonics = kTakenMnemonics;
    m_entity.clear();
    m_built = false;
    pnlButtons->setVisible(false);
    cmdApply->setEnabled(false);
    cmdCancel->setEnabled(false);
}

QString TfrSiteParameters::fieldValue(const Field &field)
{
    switch (field.tag) {
    case tagText:
        return static_cast<QLineEdit *>(field.control)->text();
    case tagNumber: {
        bool ok = false;
        const double number = static_cast<QLineEdit *>(field.control)->text().trimmed().toDouble(&ok);
        return zv::CanonicNumber(ok ? number : 0.0);
    }
    case tagYesNo:
        return zv::BoolToStr(static_cast<QCheckBox *>(field.control)->isChecked());
    default:
        return {};
    }
}

void TfrSiteParameters::showValue(Field &field, const QString &serverText)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    switch (field.tag) {
    case tagText:
        static_cast<QLineEdit *>(field.control)->setText(serverText);
        break;
    case tagNumber: {
        bool ok = false;
        const double number = serverText.trimmed().toDouble(&ok);
        // Shown as the server holds it, so a value with decimals survives an Apply.
        static_cast<QLineEdit *>(field.control)->setText(QString::number(ok ? number : 0.0, 'g', 15));
        break;
    }
    case tagYesNo:
        static_cast<QCheckBox *>(field.control)->setChecked(zv::StrToBool(serverText));
        break;
    default:
        return;
    }
    field.loaded = fieldValue(field);
}

void TfrSiteParameters::LoadParameterValues()
{
    TdmodShared &shared = m_context.shared;
    for (Field &field : m_fields) {
        if (field.tag != tagLabel)
            showValue(field, shared.GetParameter(field.name, m_entity));
    }
    cmdApply->setEnabled(false);
    cmdCancel->setEnabled(false);
}

void TfrSiteParameters::CancelParameterValues()
{
    m_kept.clear();
    for (Field &field : m_fields)
        field.unsettled = false;
    LoadParameterValues();
}

QString TfrSiteParameters::stepName(const Field &field)
{
    return QStringLiteral("the new value of ") + (field.prompt.isEmpty() ? field.name : field.prompt);
}

zv::ReadBack TfrSiteParameters::readBack(const Field &field, const QString &value) const
{
    // One field, shown whole by the parameter's value: compared in the form it is written.
    const zv::SentFields sent = zv::SentFields().add(stepName(field), value, [&field](const QString &Sent, const QString &Held) {
        return valueAsWritten(field, Held) == Sent;
    });
    return ReadBackQuietly([&] {
        return sent.verdict(zv::HeldFields().set(stepName(field), m_context.shared.GetParameter(field.name, m_entity)));
    });
}

void TfrSiteParameters::takeAsStored(Field &field, const QString &value)
{
    field.loaded = value;
    field.unsettled = false;
    m_context.shared.ParameterStored(field.name);
}

bool TfrSiteParameters::ApplyParameterValues()
{
    // One refused value keeps every value from being written, so no half of a change is kept.
    if (!checkValues())
        return false;
    TdmodShared &shared = m_context.shared;
    bool stored = true;
    bool refused = false;
    QStringList lost; // what the read-backs after lost replies found
    bool lostTook = true;
    // Entries not written, or not known to be: they stay as the user made them, pending, so
    // that a second Apply sends only those.
    Entries notStored;
    std::exception_ptr failure; // a call that failed outright stops the steps after it
    bool unknown = false;       // a value whose outcome cannot be told now stops them too
    QStringList notSent;        // the values not sent because of it
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        // Only what was changed here is written: a value saved elsewhere meanwhile stays.
        for (size_t i = 0; i < m_fields.size(); ++i) {
            Field &field = m_fields[i];
            if (field.tag == tagLabel)
                continue;
            const QString value = fieldValue(field);
            if (value == field.loaded) {
                field.unsettled = false;
                continue;
            }
            if (failure || unknown) {
                if (unknown)
                    notSent << stepName(field);
                notStored.emplace_back(i, value);
                continue;
            }
            const QString what = stepName(field);
            // Sent before with no answer: what the server holds tells whether it is still to send.
            if (field.unsettled) {
                const ReadBack held = readBack(field, value);
                if (held == ReadBack::Found) {
                    takeAsStored(field, value);
                    continue;
                }
                if (held == ReadBack::Unreadable) {
                    stored = false;
                    unknown = true;
                    lostTook = false;
                    lost << PageUnsettledText(what, shared);
                    notStored.emplace_back(i, value);
                    continue;
                }
                field.unsettled = false;
            }
            try {
                if (!shared.SetParameter(field.name, value, m_entity, false)) {
                    stored = false;
                    refused = true;
                } else {
                    field.loaded = value;
                }
            } catch (...) {
                if (!ReplyLost()) {
                    stored = false;
                    failure = NamedRefusal(QStringLiteral("store ") + what, QStringLiteral("XANQMRPC SETPAR"));
                    notStored.emplace_back(i, value);
                    continue;
                }
                // The server may have stored it: the value it holds now tells, and the next
                // field goes on from there.
                const ReadBack held = readBack(field, value);
                lost << (held == ReadBack::Unreadable ? PageUnsettledText(what, shared) : PageLostStoreText(held, what, shared));
                if (held == ReadBack::Found) {
                    takeAsStored(field, value);
                    continue;
                }
                stored = false;
                lostTook = false;
                notStored.emplace_back(i, value);
                // Not known, and not to be known now: nothing more is sent until it is.
                if (held == ReadBack::Unreadable) {
                    field.unsettled = true;
                    unknown = true;
                }
            }
        }
    }
    // A connection given up after a lost reply is told by the main form, after what the
    // read-backs found.
    showHeldKeeping(notStored, failure || unknown);
    if (!lost.isEmpty()) {
        QString text = lost.join(QStringLiteral("\r\n\r\n"));
        if (!notSent.isEmpty())
            text += QStringLiteral("\r\n\r\n") + zv::StepsNotSentText(notSent);
        if (unknown)
            text += keptEntriesText();
        // Signed on from the box: what the server holds is read and shown now.
        if (TellPage(text, lostTook, unknown && !shared.RPCBroker().Connected(), shared, this))
            stored = readBackSignedOn() && !refused && !failure;
    }
    if (failure)
        std::rethrow_exception(failure);
    return stored;
}

void TfrSiteParameters::showHeldKeeping(const Entries &entries, bool loadQuietly)
{
    // The page shows what the server holds, when it can be asked; the entries stay over it
    // either way, kept for the sign-on that follows a connection given up.
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    if (broker.Connected()) {
        if (!loadQuietly)
            LoadParameterValues();
        else
            zv::ui::guard([this] { LoadParameterValues(); });
    }
    m_kept.clear();
    m_keptFor = broker.Server() + u':' + QString::number(broker.Port());
    for (const auto &[index, value] : entries) {
        showEntry(m_fields[index], value);
        m_kept.push_back({m_fields[index].name, value});
    }
    if (!entries.empty())
        MarkModified();
}

QString TfrSiteParameters::keptEntriesText() const
{
    return m_context.shared.RPCBroker().Connected()
        ? QStringLiteral(" The page keeps your entries; the next Apply reads what is on file first and sends only what "
                         "is not.")
        : QStringLiteral(" The page keeps your entries; after the next sign-on it shows again those that are not on "
                         "file.");
}

bool TfrSiteParameters::readBackSignedOn()
{
    TdmodShared &shared = m_context.shared;
    QStringList found; // what each read-back found
    bool took = true;
    bool unknown = false;
    QList<const Field *> readBackNow;
    m_kept.clear();
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        for (Field &field : m_fields) {
            const QString value = fieldValue(field);
            if (field.tag == tagLabel || value == field.loaded)
                continue;
            if (field.unsettled) {
                const ReadBack held = readBack(field, value);
                found << (held == ReadBack::Unreadable ? PageUnsettledText(stepName(field), shared)
                                                       : PageLostStoreText(held, stepName(field), shared));
                readBackNow << &field;
                if (held == ReadBack::Found) {
                    takeAsStored(field, value);
                    continue;
                }
                took = false;
                field.unsettled = held == ReadBack::Unreadable;
                unknown = unknown || field.unsettled;
            }
            m_kept.push_back({field.name, value});
        }
    }
    // What the server holds now, with each entry it does not hold over it.
    if (shared.RPCBroker().Connected()) {
        zv::ui::guard([this] { LoadParameterValues(); });
        restoreKeptEntries();
    }
    QStringList kept;
    for (const Field &field : m_fields) {
        if (field.tag != tagLabel && fieldValue(field) != field.loaded && !readBackNow.contains(&field))
            kept << stepName(field);
    }
    QString text = found.join(QStringLiteral("\r\n\r\n"));
    if (unknown)
        text += keptEntriesText();
    else if (!kept.isEmpty())
        text += QStringLiteral("\r\n\r\nNot on file, and kept as you entered them: ") + zv::JoinNames(kept)
            + QStringLiteral(". Apply sends them.");
    if (TellPage(text, took, unknown && !shared.RPCBroker().Connected(), shared, this))
        return readBackSignedOn();
    return !hasPendingChanges();
}

void TfrSiteParameters::restoreKeptEntries()
{
    const zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    if (m_kept.empty())
        return;
    // Entries for another server are no entries for this one.
    if (m_keptFor != broker.Server() + u':' + QString::number(broker.Port())) {
        m_kept.clear();
        return;
    }
    bool pending = false;
    for (const KeptEntry &kept : m_kept) {
        for (Field &field : m_fields) {
            if (field.tag == tagLabel || field.name != kept.name)
                continue;
            // Read just now: an entry the server holds is on file, whoever stored it.
            if (valueAsWritten(field, field.loaded) == kept.value)
                break;
            showEntry(field, kept.value);
            pending = true;
            break;
        }
    }
    m_kept.clear();
    if (pending)
        MarkModified();
}

QString TfrSiteParameters::valueAsWritten(const Field &field, const QString &serverText)
{
    switch (field.tag) {
    case tagNumber: {
        bool ok = false;
        const double number = serverText.trimmed().toDouble(&ok);
        return zv::CanonicNumber(ok ? number : 0.0);
    }
    case tagYesNo:
        return zv::BoolToStr(zv::StrToBool(serverText));
    default:
        return serverText;
    }
}

void TfrSiteParameters::showEntry(Field &field, const QString &value)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    switch (field.tag) {
    case tagText:
    case tagNumber:
        static_cast<QLineEdit *>(field.control)->setText(value);
        break;
    case tagYesNo:
        static_cast<QCheckBox *>(field.control)->setChecked(zv::StrToBool(value));
        break;
    default:
        break;
    }
}

void TfrSiteParameters::parameterSaved(const QString &name)
{
    if (m_applying || !m_built)
        return;
    for (Field &field : m_fields) {
        if (field.tag != tagLabel && field.name == name)
            showValue(field, m_context.shared.GetParameter(name, m_entity));
    }
}

void TfrSiteParameters::MarkModified()
{
    if (m_loading)
        return;
    cmdApply->setEnabled(true);
    cmdCancel->setEnabled(true);
}

void TfrSiteParameters::layoutTextFields()
{
    for (const Field &field : m_fields) {
        if (field.tag == tagText)
            field.control->resize(qMax(50, pnlMain->width() - 16), field.control->height());
    }
}

bool TfrSiteParameters::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlMain && event->type() == QEvent::Resize)
        layoutTextFields();
    return QWidget::eventFilter(watched, event);
}

} // namespace zvManager
