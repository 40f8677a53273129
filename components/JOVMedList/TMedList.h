#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace JOVMedList {

// The cover sheet's medications of the current patient, filtered by status and by inpatient
// or outpatient order.
class TMedList : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    TMedList();
    ~TMedList() override;

    void Initialize() override;

    QWidget *pnlButtons = nullptr;
    // "All", "Active".
    QGroupBox *rgrpStatus = nullptr;
    // "All", "Out", "In".
    QGroupBox *rgrpInOut = nullptr;

protected:
    QString FormatItem(const QString &Line) override;
    QString LoadKey() override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;

private:
    void RadioGroupClick();

    QButtonGroup *m_status = nullptr;
    QButtonGroup *m_inOut = nullptr;
};

} // namespace JOVMedList
