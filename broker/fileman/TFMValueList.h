#pragma once

#include "broker/fileman/TFMBoundControl.h"

#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace zv {

// A name/value grid whose "name=value" lines are kept as a word-processing field.
class TFMValueList : public QTableWidget, public TFMBoundControl
{
    Q_OBJECT

public:
    explicit TFMValueList(QWidget *parent = nullptr);
    ~TFMValueList() override;

    std::function<void()> OnStringsChange;

    // The grid's lines as "name=value".
    QStringList Strings() const;
    void SetStrings(const QStringList &lines);

    void AddFilerEntry(TParamItem &item, int n) override;
    void CommitValue() override;
    void LoadValue(const TFMFieldObj *value) override;
    bool HasRequiredValue() override;

protected:
    QWidget *widget() override { return this; }

private:
    void onStringsChanged();

    QMetaObject::Connection m_focusWatch;
};

} // namespace zv
