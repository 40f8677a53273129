/*
 * Judges the text of comment, objective and length boxes and keeps the focus in a box whose text
 * fails. Input to a length box is filtered character by character, while its range is judged only
 * by the check on the whole text. Each box check gives its verdict and, unless quiet, also tells
 * the user and tidies the box. A caller that gets false can then send the focus back, which also
 * swallows the click that moved it away.
 */
#include "Objects/shared/forms/entry/EntryChecks.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace modShared {
namespace {

constexpr int ObjectiveLimit = 80;

QString withoutLineBreaks(const QString &Text)
{
    return Translate(Text, QStringLiteral("\r\n"), QString());
}

// Swallows the mouse press under way on Target (or a widget inside it) and its release: the
// press moved the focus out of a box whose check then failed. It goes once the events of that
// press are handled.
class ClickRefusal : public QObject
{
public:
    explicit ClickRefusal(QWidget *Target)
        : QObject(Target)
        , m_target(Target)
    {
        // A filter on the application sees the press before Target or a widget inside it does; one
        // on Target alone would miss the presses on its children.
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (m_state == Done || !m_target || !widget || (widget != m_target && !m_target->isAncestorOf(widget)))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_state == Pressed) {
                m_state = Done; // a click of its own, after the refused one
                return false;
            }
            m_state = Pressed;
            return true;
        case QEvent::MouseButtonRelease:
            if (m_state != Pressed)
                return false;
            m_state = Done;
            return true;
        default:
            return false;
        }
    }

private:
    enum State { Waiting, Pressed, Done };
    QPointer<QWidget> m_target;
    State m_state = Waiting;
};

// The length in minutes takes digits and one decimal point, typed or pasted: a letter is
// refused with a beep as it comes, not first at the check with "Value must be between 1 and 999."
class MinutesValidator : public QValidator
{
public:
    explicit MinutesValidator(QObject *parent)
        : QValidator(parent)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        QString out;
        int newPos = pos;
        bool point = false;
        // The cursor moves back by one for each character dropped before it: "1a.5.2" with the
        // cursor at its end (6) becomes "1.52" with the cursor at 4, since the letter and the
        // second point go.
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            const bool firstPoint = c == u'.' && !point;
            point = point || firstPoint;
            if ((c >= u'0' && c <= u'9') || firstPoint)
                out.append(c);
            else if (i < pos)
                --newPos;
        }
        if (out != input) {
            zv::ui::prompts().beep();
            input = out;
            pos = newPos;
        }
        // Whatever is left is acceptable, even an empty text, a lone "." or "1000": the range is
        // left to checkEducationLength.
        return Acceptable;
    }
};

} // namespace

bool IsPlainNumber(const QString &Text, double *Value)
{
    // "5.", ".5" and " -3 " match, a lone "." does not. Value is written only on a match.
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
    // The length is judged with the line breaks still in: 98 characters over four lines count as
    // 101 and fail, yet the cleaned 98 left in the box pass the next check.
    const bool ok = checkCommentLength(text, EducationCommentLimit, Quiet);
    const QString clean = withoutLineBreaks(text);
    // Setting the text resets the cursor and the undo history, so it is done only when a line
    // break was really removed.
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
    // A number out of range stays in the box for the user to correct.
    if (!number)
        Box->clear();
    return false;
}

void keepMinutes(QLineEdit *Box)
{
    Box->setValidator(new MinutesValidator(Box));
}

void refuseLeaving(QWidget *Box)
{
    QWidget *taker = QApplication::focusWidget();
    if (taker && taker != Box)
        new ClickRefusal(taker);
    QPointer<QWidget> box(Box);
    // The focus change is still under way here, so the focus is given back from the event loop.
    // With Box as its context the timer does not fire once Box is destroyed.
    QTimer::singleShot(0, Box, [box] {
        if (box)
            box->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace modShared
