#pragma once

#include "common/zvCommonExport.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// Asks for one line of text, optionally limited in length and in the characters typed.
class ZV_COMMON_EXPORT TfrmInputDialog : public QDialog
{
    Q_OBJECT

public:
    // True when the user pressed OK; value then holds the text entered.
    static bool Execute(QString &value, const QString &caption, const QString &prompt, int maxLength = 0,
                        const QString &chars = {}, bool allowOnly = false);

    explicit TfrmInputDialog(QWidget *parent = nullptr);

    // The key filter: with chars empty every key passes; otherwise allowOnly keeps only keys
    // in chars, and !allowOnly drops them. Backspace always passes.
    static bool KeyPasses(QChar key, const QString &chars, bool allowOnly);

    QLabel *lblPrompt = nullptr;
    QLineEdit *edtValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_chars;
    bool m_allowOnly = false;
};

} // namespace zv
