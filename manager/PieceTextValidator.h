#pragma once

#include <QValidator>

class QLineEdit;

namespace zvManager {

// Keeps "^" (the server's piece separator) and line breaks out of a value, typed or pasted,
// and, with a limit, keeps it to MaxLength characters; either says so in a short hint under the
// box (the suite's words, common/widgets/EntryTip) instead of dropping the key without a sign.
class PieceTextValidator : public QValidator
{
    Q_OBJECT

public:
    explicit PieceTextValidator(QLineEdit *edit, int maxLength = 0);

    State validate(QString &input, int &pos) const override;

    // The hint's text for a refused value.
    static QString hintFor(const QString &input);
    int maxLength() const { return m_maxLength; }

private:
    QLineEdit *m_edit; // the parent
    int m_maxLength = 0; // 0: no limit of its own
};

} // namespace zvManager
