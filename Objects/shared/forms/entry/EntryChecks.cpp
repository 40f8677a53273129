#include "Objects/shared/forms/entry/EntryChecks.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace modShared {
namespace {

constexpr int EducationCommentLimit = 100;
constexpr int ObjectiveLimit = 80;

QString withoutLineBreaks(const QString &Text)
{
    return Translate(Text, QStringLiteral("\r\n"), QString());
}

} // namespace

bool IsPlainNumber(const QString &Text, double *Value)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!plain.match(Text).hasMatch())
        return false;
    if (Value)
        *Value = Text.trimmed().toDouble();
    return true;
}

bool checkCommentLength(const QString &Text, int Limit, bool Quiet)
{
    if (Text.size() > Limit) {
        if (!Quiet)
            ErrorBox(QStringLiteral("Comment cannot be longer than %1 characters.").arg(Limit), QStringLiteral("Comment Too Long"));
        return false;
    }
    if (Text.size() == 1) {
        if (!Quiet)
            ErrorBox(QStringLiteral("Comment must be longer than 1 character."), QStringLiteral("Comment Too Short"));
        return false;
    }
    return true;
}

bool checkEducationComment(QPlainTextEdit *Box, bool Quiet)
{
    const QString text = Box->toPlainText();
    const bool ok = checkCommentLength(text, EducationCommentLimit, Quiet);
    const QString clean = withoutLineBreaks(text);
    if (!Quiet && clean != text)
        Box->setPlainText(clean);
    return ok;
}

bool checkEducationObjective(QLineEdit *Box, bool Quiet)
{
    const QString text = Box->text();
    const bool ok = text.size() < ObjectiveLimit;
    if (!ok && !Quiet)
        ErrorBox(QStringLiteral("Objective cannot be longer than 79 characters."), QStringLiteral("Objective Too Long"));
    const QString clean = withoutLineBreaks(text);
    if (!Quiet && clean != text)
        Box->setText(clean);
    return ok;
}

bool checkEducationLength(QLineEdit *Box, bool Quiet)
{
    const QString text = Box->text();
    if (text.isEmpty())
        return true;
    double value = 0;
    const bool number = IsPlainNumber(text, &value);
    if (number && value >= 1 && value <= 999)
        return true;
    if (Quiet)
        return false;
    ErrorBox(QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
    if (!number)
        Box->clear();
    return false;
}

} // namespace modShared
