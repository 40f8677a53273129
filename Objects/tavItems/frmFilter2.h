#pragma once

#include "Objects/shared/forms/picklists/frmFilter.h"

#include <array>

class QCheckBox;

namespace KepTavItems {

// "CPT Query": the pick-list query fitted to super-bills, with the data sets and data
// sources the server is to search. Dates and targets are filled once per opening, so a
// date changed before a clinic or provider lookup stays as the user left it.
class frmFilter2 : public modShared::frmFilter
{
    Q_OBJECT
public:
    explicit frmFilter2(QWidget *parent = nullptr);

    std::array<QCheckBox *, 3> chkSrc{}; // Third Party Billing, TKC, RVM
    std::array<QCheckBox *, 6> chk{};    // Medical, Surgical, Anesthesia, Laboratory, Radiology, Supplies

protected:
    QString moduleName() const override;
    QString loadProcedure() const override;
    QString extraQueryPieces() const override;
    QString finishedText() const override;
};

} // namespace KepTavItems
