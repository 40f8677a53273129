#pragma once

#include "common/zvCommonExport.h"

#include <QLineEdit>

namespace zv {

// An edit that masks what is typed. What it holds never leaves it by the clipboard, the
// selection, a drag or a context menu: it carries access and verify codes.
class ZV_COMMON_EXPORT TzvPasswordEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzvPasswordEdit(QWidget *parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace zv
