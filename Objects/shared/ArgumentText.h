#pragma once

#include <QString>
#include <QStringList>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

// User text bound for a "^"-joined argument (narratives, comments): it may not carry "^",
// CR or LF, whether typed or pasted.
namespace modShared {

// Text with every "^" removed and every CR or LF turned into a blank.
QString SanitizeArgumentText(const QString &text);
bool IsArgumentTextClean(const QString &text);
// Exactly Count pieces (missing ones empty, extra ones dropped), each cleaned, joined by "^".
QString JoinArgumentPieces(const QStringList &pieces, int count);

// Cleans the text on every change (QLineEdit::setValidator).
class ArgumentTextValidator : public QValidator
{
    Q_OBJECT
public:
    explicit ArgumentTextValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

// Names the server keeps as plain 7-bit text: only " " to "~", and no "^", typed or pasted.
QString PrintableArgumentText(const QString &text);
class PrintableArgumentValidator : public QValidator
{
    Q_OBJECT
public:
    explicit PrintableArgumentValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};

// Installs the validator on a line box; multi-line boxes are cleaned on every change, their
// line breaks removed.
void guardArgumentText(QLineEdit *edit);
void guardArgumentText(QPlainTextEdit *edit);
void guardArgumentText(QTextEdit *edit);

} // namespace modShared
