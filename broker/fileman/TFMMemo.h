#pragma once

#include "broker/fileman/TFMBoundControl.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace zv {

enum TFMMemoStyle { msWrapped, msByLines };

// A multi-line text bound to a word-processing field.
class TFMMemo : public QPlainTextEdit, public TFMBoundControl
{
    Q_OBJECT

public:
    explicit TFMMemo(QWidget *parent = nullptr);

    TFMMemoStyle FMMemoStyle = msWrapped;

    // The text's lines; none when the text is empty.
    QStringList Lines() const;

    void AddFilerEntry(TParamItem &item, int n) override;
    void CommitValue() override;
    void LoadValue(const TFMFieldObj *value) override;
    bool HasRequiredValue() override;

protected:
    QWidget *widget() override { return this; }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The filing entry of a word-processing control: the line under n, the text under (n, i),
// one empty line under (n, 1) when there is no text.
void AddWPFilerEntry(TParamItem &item, int n, const QString &head, const QStringList &lines);

} // namespace zv
