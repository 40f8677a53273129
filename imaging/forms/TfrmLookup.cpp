/*
 * Lets the user search a server file by text and choose one entry in a modal dialog. Enter in the
 * text field, OK on changed text, or an initial text leads to LookupText, which turns the server's
 * reply into lines of the results box. Each change of the chosen line passes through updateOK,
 * whose state of the OK button decides whether a double click, Enter or OK may accept. Execute
 * then takes the result from the line still chosen.
 */
#include "imaging/forms/TfrmLookup.h"

#include "common/mstrings/MFunctions.h"
#include "controls/lists/TzvListBox.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zvImaging70 {

using zv::Piece;

TfrmLookup::TfrmLookup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLookup"));
    lblInstructions = new QLabel(QStringLiteral("Enter at least 3 characters"), this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setTextFormat(Qt::PlainText);
    edtLookup = new QLineEdit(this);
    edtLookup->setObjectName(QStringLiteral("edtLookup"));
    // The text is one "^" piece of the search.
    edtLookup->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\^\\r\\n]*")), edtLookup));
    edtLookup->installEventFilter(this);
    lblPrompt->setBuddy(edtLookup);
    lbResults = new zv::TzvListBox(this);
    lbResults->setObjectName(QStringLiteral("lbResults"));
    lbResults->SetPieces(QStringLiteral("1"));
    lbResults->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInstructions);
    auto *input = new QHBoxLayout;
    input->addWidget(lblPrompt);
    input->addWidget(edtLookup, 1);
    layout->addLayout(input);
    layout->addWidget(lbResults, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(360, 300);

    setTabOrder(edtLookup, lbResults);
    setTabOrder(lbResults, btnOK);
    setTabOrder(btnOK, btnCancel);

    lbResults->SetOnChange([this](zv::TzvListBox *) { updateOK(); });
    // A message line can be double-clicked too; the OK state keeps it from being accepted.
    lbResults->SetOnDblClick([this](zv::TzvListBox *) {
        if (btnOK->isEnabled())
            accept();
    });
    connect(btnOK, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmLookup::Execute(const QString &FileNumber, const QString &Prompt, const QString &Caption,
                         const QString &InitialText, QString &Result)
{
    Result.clear();
    TfrmLookup dialog;
    dialog.FileNumber = FileNumber;
    dialog.setWindowTitle(Caption);
    dialog.lblPrompt->setText(Prompt);
    dialog.edtLookup->setText(InitialText);
    if (!InitialText.isEmpty())
        dialog.LookupText(InitialText);
    if (zv::ui::runModal(dialog) != QDialog::Accepted)
        return false;
    Result = dialog.GetResult();
    return true;
}

void TfrmLookup::LookupText(const QString &Text)
{
    // Recorded so that btnOKClick can tell whether the field still holds the text that was
    // searched.
    m_searched = Text;
    m_searchedOnce = true;
    QStringList lines;
    FileLookup(lines, FileNumber, Text);
    // A reply of one line is a message, a longer one a header with matches. This is decided before
    // the header is removed: a reply of two lines leaves one match, which by its size would then
    // look like a message.
    const bool matches = lines.size() > 1;
    if (lines.isEmpty())
        lines << QStringLiteral("ERROR: searching for : ") + Text;
    else if (lines.size() == 1)
        lines[0] = Piece(lines.at(0), u'^', 2); // the server's message
    else
        lines.removeFirst(); // the header
    lbResults->SetItems(lines);
    if (matches) {
        lbResults->SetFocusIndex(0); // the caret with it, for the arrow keys
        // With the focus on the results, the next Enter chooses the line instead of searching
        // again.
        lbResults->setFocus();
    } else {
        // No line is chosen for a message, so updateOK turns OK off.
        lbResults->SetItemIndex(-1);
    }
    updateOK();
}

QString TfrmLookup::GetResult() const
{
    const int index = lbResults->ItemIndex();
    if (index < 0)
        return {};
    const QString line = lbResults->Strings(index);
    // The parts change places: the line "WARD A^45" gives "45;WARD A".
    return Piece(line, u'^', 2) + QLatin1Char(';') + Piece(line, u'^', 1);
}

void TfrmLookup::updateOK()
{
    const int index = lbResults->ItemIndex();
    bool number = false;
    // Only a line whose second piece is a non-zero number is an entry. The message lines
    // LookupText makes have no number there, so OK stays off even when the user clicks on one.
    const qint64 entry = index < 0 ? 0 : Piece(lbResults->Strings(index), u'^', 2).trimmed().toLongLong(&number);
    btnOK->setEnabled(number && entry != 0);
}

void TfrmLookup::btnOKClick()
{
    // Text typed since the last search is what the user means: its matches are shown first.
    const QString typed = edtLookup->text();
    // After a search for "abc", changing the field to "abcd" makes the first OK search and return;
    // a second OK accepts the line then chosen. An empty field does not hold up the choice.
    if (!typed.isEmpty() && (!m_searchedOnce || typed != m_searched)) {
        LookupText(typed);
        return;
    }
    if (btnOK->isEnabled())
        accept();
}

bool TfrmLookup::eventFilter(QObject *watched, QEvent *event)
{
    // The results box keeps Enter for itself; here it chooses, as a double click does.
    if (watched == lbResults && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // While OK is off, Enter is not taken here and goes on to the base class and the box.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && btnOK->isEnabled()) {
            accept();
            return true;
        }
    }
    if (watched == edtLookup) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // In the field Enter means search, so OK gives up its default role until the focus
            // leaves.
            btnOK->setDefault(false);
            break;
        case QEvent::FocusOut:
            btnOK->setDefault(true);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter searches on every press, even for unchanged or empty text, unlike OK.
                // Returning true keeps the key from reaching the dialog, where it could press a
                // button.
                zv::ui::guard([this] { LookupText(edtLookup->text()); });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zvImaging70
