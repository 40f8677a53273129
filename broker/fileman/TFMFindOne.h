#pragma once

#include "broker/fileman/TFMFileAccess.h"

namespace zv {

enum TFinderFlag : unsigned {
    fnfAllowNumeric = 1,
    fnfMultipleIndex = 2,
    fnfOnlyExact = 4,
    fnfQuickLookup = 8,
    fnfXactMatch = 16,
};
enum TFindOneOption : unsigned { foRecall = 1 };

// Finds the one record that matches a value ("DDR FIND1").
class TFMFindOne : public TFMFileAccess
{
    Q_OBJECT

public:
    using TFMFileAccess::TFMFileAccess;

    unsigned FinderFlags = 0;
    unsigned FindOneOptions = 0;
    QString FMIndex;
    QString Screen;
    QString Value;

    // The first reply line as it stands: the IEN found, or the server's answer for no match.
    QString FindIEN();

    QString MissingProperty() const override;

private:
    void BuildFindParams();
};

} // namespace zv
