#pragma once

#include "broker/signon/DeferredError.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace zv {

class TzvRPCBroker;

// "Select Division": the divisions the user may work in, listed as name (station).
class TfrmSelectDivision : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectDivision(TzvRPCBroker &broker, QWidget *parent = nullptr);

    void RethrowError() { m_deferred.rethrow(); }

    QLabel *lblDivision = nullptr;
    QListWidget *lstDivision = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    void onHelp();

    TzvRPCBroker &m_broker;
    DeferredError m_deferred;
};

// Lists the user's divisions ("XANNBRPC DIVGET"), asks when there is more than one and sets
// the chosen one on the server ("XANNBRPC DIVSET") unless it is already current. division
// gets the chosen division's name. Broker errors are raised to the caller.
bool SelectDivision(TzvRPCBroker &broker, QString &division, QWidget *parent = nullptr);

} // namespace zv
