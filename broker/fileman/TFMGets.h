#pragma once

#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFileAccess.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace zv {

enum TGetsFlag : unsigned { gfExternal = 1, gfInternal = 2 };
enum TGetsOption : unsigned { goDDHelp = 1 };

// Reads the fields of one record ("DDR GETS ENTRY DATA") and loads its bound controls.
class TFMGets : public TFMFileAccess
{
    Q_OBJECT

public:
    using TFMFileAccess::TFMFileAccess;

    QStringList FieldNumbers{QStringLiteral(".01")};
    unsigned GetsFlags = gfExternal | gfInternal;
    unsigned GetsOptions = 0;

    // Field values of the last reply, in reply order.
    std::vector<std::pair<QString, std::shared_ptr<TFMFieldObj>>> Values;
    // The controls attached to this component (not owned).
    QList<QPointer<QWidget>> BoundControls;

    void FetchData();
    void RunGets();
    void AddControl(QWidget *control, const QString &fieldNumber);
    void RemoveControl(QWidget *control, const QString &fieldNumber);
    void LoadControls();
    void ClearControls();
    // Empties the controls and points them at a record; "+1," prepares a new one.
    void ResetControls(const QString &iens);
    TFMFieldObj *FieldValue(const QString &fieldNumber) const;

private:
    void readGetsReply(const QStringList &lines);

    QString m_flags;
    QString m_options;
};

} // namespace zv
