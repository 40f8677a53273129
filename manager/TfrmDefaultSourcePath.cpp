#include "manager/TfrmDefaultSourcePath.h"

#include "manager/LostReply.h"
#include "manager/PieceTextValidator.h"
#include "manager/Refusal.h"
#include "manager/TdmodShared.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zvManager {

TfrmDefaultSourcePath::TfrmDefaultSourcePath(TdmodShared &shared, QWidget *parent)
    : QDialog(parent)
    , m_shared(shared)
{
    setObjectName(QStringLiteral("TfrmDefaultSourcePath"));
    setWindowTitle(QStringLiteral("Set Default Source Path"));
    setProperty("helpKeyword", QStringLiteral("DefaultSourcePath"));
    edtDefaultSource = new QLineEdit(this);
    edtDefaultSource->setObjectName(QStringLiteral("edtDefaultSource"));
    edtDefaultSource->setMinimumWidth(360);
    // The dialog's only box has no label of its own: the title says what it holds.
    edtDefaultSource->setAccessibleName(QStringLiteral("Default source path"));
    // The value travels as one "^" piece on one line.
    edtDefaultSource->setValidator(new PieceTextValidator(edtDefaultSource));
    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtDefaultSource);
    layout->addLayout(buttons);
    setTabOrder(edtDefaultSource, cmdUpdate);
    setTabOrder(cmdUpdate, cmdCancel);

    connect(cmdUpdate, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrmDefaultSourcePath::updateClicked));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDefaultSourcePath::LoadDefaultSource()
{
    edtDefaultSource->setText(m_shared.ReadDefaultSourcePath());
}

void TfrmDefaultSourcePath::updateClicked()
{
    const QString wanted = edtDefaultSource->text();
    try {
        // A value the server refused is not a save: the dialog stays open with the user's text.
        if (!m_shared.SetParameter(kDefaultSourceParameter, wanted, QString(), false))
            return;
    } catch (...) {
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("store the default source path ") + wanted, QStringLiteral("XANQMRPC SETPAR"));
        // The server may have stored it: the path it holds now tells (and is the one trusted).
        const auto readAgain = [&] { return FoundIf(m_shared.ReadDefaultSourcePath() == wanted); };
        // Signed on from the box, the path is read again there, and that answer decides.
        const ReadBack held = TellPageLostStore(ReadBackQuietly(readAgain), QStringLiteral("the default source path ") + wanted,
                                                m_shared, this, readAgain);
        if (held != ReadBack::Found)
            return; // open with the user's text; nothing was sent again
        Q_EMIT m_shared.parameterSaved(kDefaultSourceParameter);
    }
    // Saving read the stored path back.
    edtDefaultSource->setText(m_shared.DefaultSourcePath());
    accept();
}

} // namespace zvManager
