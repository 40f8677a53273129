/*
 * Builds the small parts the sign-on forms share: a validator, a guard for the broker's state, and
 * helpers for fonts, buttons and button rows.
 */
#include "broker/signon/SignonFormParts.h"

#include "broker/TzvRPCBroker.h"
#include "broker/signon/TBrokerProp.h"
#include "platform/text/AsciiCase.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zv::signon {

QValidator::State UpperCaseValidator::validate(QString &input, int &) const
{
    // The text is rewritten in place and accepted whatever it is, so "ab1" becomes "AB1" and no
    // key is refused.
    input = text::asciiUpper(input);
    return Acceptable;
}

SavedState::SavedState(TzvRPCBroker &broker) : m_broker(broker)
{
    m_broker.SaveState();
}

SavedState::~SavedState()
{
    m_broker.RestoreState();
}

QFont preferencesFont(const TBrokerProp &prefs)
{
    QFont font(prefs.FontName);
    // Qt ignores a point size of zero or less, hence the replacement.
    font.setPointSize(prefs.FontSize > 0 ? prefs.FontSize : 12);
    font.setBold(prefs.FontStyle & fsBold);
    font.setItalic(prefs.FontStyle & fsItalic);
    font.setUnderline(prefs.FontStyle & fsUnderline);
    font.setStrikeOut(prefs.FontStyle & fsStrikeOut);
    return font;
}

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *left)
{
    // The row has no parent yet; the form's layout takes ownership when the row is added to it.
    auto *row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace zv::signon
