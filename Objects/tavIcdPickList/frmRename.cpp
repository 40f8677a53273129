#include "Objects/tavIcdPickList/frmRename.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/modTKCReadBack.h"
#include "common/session/SentFields.h"
#include "common/widgets/EntryTip.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace KepTavIcdPickList {
namespace {

const QString frmRenameModule = QStringLiteral("frmRename");

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    zv::ui::keepTextColour(*label, QColor(0, 0, 192));
    return label;
}

// The server keeps a provider narrative of at most this many characters.
constexpr int NameLimit = 240;

// Lets into the box only what the server keeps as a name, " " to "~" but "^", and no more
// than it keeps, of what the user puts there (typed, pasted or dropped), and says under the box
// what was left out; the narrative it was filled with stays as it came.
void filterUserInput(QLineEdit *box)
{
    auto last = std::make_shared<QString>(box->text());
    // A user's edit comes with textEdited before textChanged; a fill from code with the latter
    // alone, which takes its text as it is.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, last](const QString &text) {
        qsizetype head = 0;
        const qsizetype shorter = std::min(text.size(), last->size());
        while (head < shorter && text.at(head) == last->at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && text.at(text.size() - 1 - tail) == last->at(last->size() - 1 - tail))
            ++tail;
        const QString added = text.mid(head, text.size() - head - tail);
        QString kept = modShared::PrintableArgumentText(added);
        QChar refused;
        if (kept != added) {
            for (const QChar c : added) {
                if (!kept.contains(c)) {
                    refused = c;
                    break;
                }
            }
        }
        // A name as long as the server keeps takes nothing more; what it held before stays.
        const qsizetype room = std::max<qsizetype>(0, NameLimit - (text.size() - added.size()));
        const qsizetype leftOut = std::max<qsizetype>(0, kept.size() - room);
        kept.truncate(kept.size() - leftOut);
        if (kept != added) {
            box->setText(text.left(head) + kept + text.right(tail));
            box->setCursorPosition(int(head + kept.size()));
        }
        if (leftOut > 0)
            zv::ShowEntryTip(box, zv::LengthLimitText(box->text().size(), NameLimit, leftOut));
        else if (!refused.isNull())
            zv::TellRefusedCharacter(box, refused);
    });
    QObject::connect(box, &QLineEdit::textChanged, box, [last](const QString &text) { *last = text; });
}

QLabel *caption(QWidget *parent, int index, const char *text)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QStringLiteral("lbl(%1)").arg(index));
    return label;
}

} // namespace

frmRename::frmRename(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("Rename Item"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // The name travels inside a "^" argument: typed or pasted, only " " to "~" but "^".
    filterUserInput(txtName);
    lblICDCode = valueLabel(this, "lblICDCode");
    lblICDName = valueLabel(this, "lblICDName");
    lblLong = valueLabel(this, "lblLong");
    lblLong->setWordWrap(true);
    lblLong->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLong->setMinimumHeight(modShared::TwipsToPixels(this, 1000));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *fields = new QGridLayout;
    QLabel *name = caption(this, 1, "Quick Pick &Name");
    name->setBuddy(txtName);
    fields->addWidget(name, 0, 0);
    fields->addWidget(txtName, 0, 1);
    fields->addWidget(caption(this, 2, "ICD Code"), 1, 0);
    fields->addWidget(lblICDCode, 1, 1);
    fields->addWidget(caption(this, 3, "ICD Name"), 2, 0);
    fields->addWidget(lblICDName, 2, 1);
    fields->addWidget(caption(this, 0, "ICD Description"), 3, 0, Qt::AlignTop);
    fields->addWidget(lblLong, 3, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(modShared::TwipsToPixels(this, 7440), modShared::TwipsToPixels(this, 3045));
    setTabOrder(txtName, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRename::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmRename::Form_Activate()
{
    try {
        repaint();
        const QString reply = modShared::RunRPC(QStringLiteral("TAVICDPR GETLNAME"), m_sIcdIen);
        if (modShared::CheckRPCError(reply, QString()))
            return;
        lblLong->setText(modShared::ProperCase(reply));
    } catch (...) {
        modShared::ReportError(frmRenameModule, QStringLiteral("Form_Activate"));
    }
}

void frmRename::cmdOK_Click()
{
    try {
        // An untouched narrative goes back as it came; only "^" and line breaks, which would
        // split the argument, never go (the server's own narrative carries none).
        const QString name = modShared::SanitizeArgumentText(txtName->text());
        // A rename whose reply was lost while signed off is looked for first.
        if (!m_owedName.isEmpty()) {
            settleLostRename(m_owedName);
            return;
        }
        const modShared::RpcReply reply = modShared::RunStepRPC(
            QStringLiteral("TAVICDPR SETNAME"), m_sCat + QLatin1Char('^') + m_sItemIen + QLatin1Char('^') + name);
        if (reply.unknown()) {
            settleLostRename(name);
            return;
        }
        // A failed call renamed nothing: the dialog stays open for another try, as after a refusal.
        if (reply.failed || modShared::CheckRPCError(reply.text, QString(), QStringLiteral("The new name")))
            return;
        done(QDialog::Accepted);
    } catch (...) {
        modShared::ReportError(frmRenameModule, QStringLiteral("cmdOK_Click"));
    }
}

void frmRename::settleLostRename(QString Name)
{
    // The list's items read again tell whether the name went: not there, the dialog stays for
    // another try; otherwise it closes and the manager lists the items as they are. Name is a
    // copy: it may be the one owed, cleared here.
    m_owedName.clear();
    zv::SentFields sent;
    sent.add(QStringLiteral("the name"), Name, modTKC::SameNarrative);
    const modShared::SentReadBack found = modShared::ReadBackSent(
        QStringLiteral("TAVICDPR GETITEMS"), m_sCat, sent, [&](const QString &Line) -> std::optional<zv::HeldFields> {
            if (modShared::GetPiece(Line, QStringLiteral("^"), 8) != m_sItemIen)
                return std::nullopt;
            return zv::HeldFields().set(QStringLiteral("the name"), modShared::GetPiece(Line, QStringLiteral("^"), 4));
        });
    const QString what = QStringLiteral("the name ") + Name;
    // Not read because the connection is gone: the dialog keeps the name rather than close on
    // an outcome nobody knows.
    if (found.found == modShared::ReadBack::Unreadable && !found.read) {
        QPointer<frmRename> self(this);
        switch (modShared::toldLostWhileGone(what, cmdOK->text(), this)) {
        case modShared::LostWhileGone::Connected:
            break;
        case modShared::LostWhileGone::KeptOpen:
            if (self)
                m_owedName = Name;
            return;
        case modShared::LostWhileGone::SignedOn:
            if (self && isVisible())
                settleLostRename(Name);
            return;
        }
    }
    modShared::TellLostStoreWords(found, what, nullptr, QStringLiteral("the pick list"));
    if (found.found != modShared::ReadBack::Missing)
        done(QDialog::Accepted);
}

} // namespace KepTavIcdPickList
