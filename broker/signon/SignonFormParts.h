#pragma once

#include <QFont>
#include <QString>
#include <QValidator>

#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace zv {

class TzvRPCBroker;
struct TBrokerProp;

// Pieces the sign-on forms build alike.
namespace signon {

// Codes go in upper case to a server that ignores case, typed or pasted.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override;
};

// Restores the broker's call state however the form or sign-on ends.
class SavedState
{
public:
    explicit SavedState(TzvRPCBroker &broker);
    ~SavedState();
    SavedState(const SavedState &) = delete;
    SavedState &operator=(const SavedState &) = delete;

private:
    TzvRPCBroker &m_broker;
};

// The font the user's preferences name, 12 points when they give no size.
QFont preferencesFont(const TBrokerProp &prefs);

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent);

// Buttons pushed to the right of a row, with an optional widget kept at its left.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons, QWidget *left = nullptr);

} // namespace signon
} // namespace zv
