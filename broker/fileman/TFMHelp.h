#pragma once

#include "broker/fileman/TFMAccess.h"

#include <QLabel>
#include <QPointer>

namespace zv {

// Shows the first help line of a field in a panel while its control has the focus.
class TFMHelp : public TFMAccess
{
    Q_OBJECT

public:
    using TFMAccess::TFMAccess;

    QString FileNumber;
    QString FieldNumber;
    QString HelpFlags;
    QPointer<QLabel> DisplayPanel;

    void ShowHelp(const TFMHelpObj &help);

    QString MissingProperty() const override;
};

} // namespace zv
