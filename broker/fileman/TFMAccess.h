#pragma once

#include "broker/fileman/TFMErrorObj.h"
#include "broker/fileman/TFMHelpObj.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv {

class TzvRPCB;

// Base of the FileMan access components: the broker they call through, and the errors and
// help entries the last replies carried. The component's name is its objectName.
class TFMAccess : public QObject
{
    Q_OBJECT

public:
    explicit TFMAccess(QObject *owner = nullptr);
    ~TFMAccess() override;

    std::vector<TFMErrorObj> Errors;
    std::vector<TFMHelpObj> HelpItems;
    bool HelpAvailable = false;
    // Not owned: the broker of the shared data module outlives the components.
    TzvRPCB *RPCBroker = nullptr;

    // The text of the first required property left empty (each begins with a blank).
    virtual QString MissingProperty() const { return {}; }

    bool CheckBroker();
    bool CheckProperties();
    // Reads the help and then the error section of the broker's Results.
    void ReadReplySections();
    void ReadReplySections(const QStringList &lines);
    void AddError(const TFMErrorObj &error) { Errors.push_back(error); }
    void AddHelp(const TFMHelpObj &help) { HelpItems.push_back(help); }
    // Shows each error in the error report window, one after the other.
    void DisplayErrors(QWidget *parent = nullptr);
    void ClearErrors();
    void ClearHelp() { HelpItems.clear(); }

protected:
    TzvRPCB &broker() const { return *RPCBroker; }

private:
    void readHelp(const QStringList &lines, int begin);
    void readErrors(const QStringList &lines, int begin);
};

} // namespace zv
