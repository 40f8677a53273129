#pragma once

#include <QValidator>

class QLineEdit;

namespace zvManager {

// Keeps "^" (the server's piece separator) and line breaks out of a value, typed or pasted,
// and says so in a short hint beside the box instead of dropping the key without a sign.
class PieceTextValidator : public QValidator
{
    Q_OBJECT

public:
    explicit PieceTextValidator(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;

    // The hint's text for a refused value.
    static QString hintFor(const QString &input);

private:
    QLineEdit *m_edit; // the parent
};

} // namespace zvManager
