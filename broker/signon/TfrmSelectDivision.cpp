/*
 * Settles the user's division during sign-on and tells the server when it changes. SelectDivision
 * fetches and sorts the list, fills the form, runs it only for two or more divisions and reads the
 * answer from the form's list either way. Help calls the server while the form is open, so its
 * error is held in m_deferred until SelectDivision rethrows it after the form has closed.
 */
#include "broker/signon/TfrmSelectDivision.h"

#include "broker/BrokerSettings.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignonFormParts.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {
namespace {

// The number and the bare name travel with each list item, so neither has to be cut out of the
// displayed text.
enum DivisionRole { NumberRole = Qt::UserRole, NameRole };

struct Division
{
    QString number;
    QString name;
    QString text; // name (station)
};

} // namespace

TfrmSelectDivision::TfrmSelectDivision(TzvRPCBroker &broker, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_broker(broker)
{
    setObjectName(QStringLiteral("frmSelectDivision"));
    setWindowTitle(QStringLiteral("Select Division"));

    lblDivision = new QLabel(QStringLiteral("Please Select Division To Continue Signon:"), this);
    lblDivision->setObjectName(QStringLiteral("lblDivision"));
    lstDivision = new QListWidget(this);
    lstDivision->setObjectName(QStringLiteral("lstDivision"));
    lstDivision->setSelectionMode(QAbstractItemView::SingleSelection);
    lblDivision->setBuddy(lstDivision);
    cmdOK = signon::makeButton(QStringLiteral("&OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    cmdCancel = signon::makeButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    cmdHelp = signon::makeButton(QStringLiteral("&Help"), QStringLiteral("cmdHelp"), this);

    auto *buttons = signon::buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDivision);
    layout->addWidget(lstDivision, 1);
    layout->addLayout(buttons);

    setTabOrder(lstDivision, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    connect(lstDivision, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_deferred.run(*this, [this] { onHelp(); }); });

    ApplyPrompts(*this);
}

void TfrmSelectDivision::onHelp()
{
    ShowInfo(m_broker.CallRPCStr(QStringLiteral("XANNBRPC DIALOG"), {501}), windowTitle());
}

bool SelectDivision(TzvRPCBroker &broker, QString &division, QWidget *parent)
{
    QStringList lines;
    broker.CallRPCList(QStringLiteral("XANNBRPC DIVGET"), {}, lines);
    // The first line starts with the current division's number. value(0) gives an empty string for
    // an empty reply, where at(0) would be out of range.
    const QString current = Piece(lines.value(0), QLatin1Char('^'), 1).trimmed();
    QList<Division> divisions;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // The pieces are number, name and station: "12^North^500" is listed as "North (500)".
        // Lines without a station are left out.
        const QString station = Piece(line, QLatin1Char('^'), 3);
        if (station.isEmpty())
            continue;
        const QString name = Piece(line, QLatin1Char('^'), 2);
        divisions << Division{Piece(line, QLatin1Char('^'), 1).trimmed(), name,
                              name + QStringLiteral(" (") + station + QLatin1Char(')')};
    }
    // With nothing to choose from, a positive current number is enough to go on, and division is
    // left unchanged. Empty or non-numeric text converts to 0 and fails.
    if (divisions.isEmpty())
        return current.toInt() > 0;
    // Stable, so entries whose texts differ only in case keep the server's order.
    std::stable_sort(divisions.begin(), divisions.end(), [](const Division &a, const Division &b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });

    TfrmSelectDivision form(broker, parent);
    int selected = -1;
    for (qsizetype i = 0; i < divisions.size(); ++i) {
        auto *item = new QListWidgetItem(divisions.at(i).text, form.lstDivision);
        item->setData(NumberRole, divisions.at(i).number);
        item->setData(NameRole, divisions.at(i).name);
        // The first match wins. Numbers are compared as text, so "05" would not match "5".
        if (selected < 0 && divisions.at(i).number == current)
            selected = int(i);
    }
    // Some row is always selected, which also answers for a single division when the form is not
    // run.
    form.lstDivision->setCurrentRow(selected < 0 ? 0 : selected);
    if (divisions.size() > 1) {
        const int result = ui::runModal(form);
        // Comes before the result is looked at, so a broker error from Help reaches the caller
        // even when the form was cancelled.
        form.RethrowError();
        if (result != QDialog::Accepted)
            return false;
    }
    const QListWidgetItem *item = form.lstDivision->currentItem();
    if (!item)
        return false;
    // The name as the server gave it, even when it holds " (" itself.
    division = item->data(NameRole).toString();
    const QString number = item->data(NumberRole).toString();
    // Nothing is sent when the choice is already current. division is set by now even if the
    // server then refuses, so callers may use it only when the result is true.
    if (number == current)
        return true;
    return StrToBool(broker.CallRPCStr(QStringLiteral("XANNBRPC DIVSET"), {number}));
}

} // namespace zv
