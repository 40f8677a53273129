#pragma once

#include "common/widgets/Resizer.h"
#include "controls/zvControlsExport.h"

#include <QLineEdit>
#include <QVariant>

namespace zv {

// An edit that says how it is aligned in its parent.
class ZV_CONTROLS_EXPORT TzvAlignEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzvAlignEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}

    // Kept in the "Align" property, where the form's layout code and the sizing grips read it.
    TAlign Align() const
    {
        const QVariant value = property("Align");
        return value.isValid() ? TAlign(value.toInt()) : alNone;
    }
    void SetAlign(TAlign align) { setProperty("Align", int(align)); }
};

} // namespace zv
