#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace zv {

// One value of a call's argument list: nothing (the parameter stays empty), a text, a number,
// a Boolean or a list (one line per entry).
class TParamValue
{
public:
    TParamValue() = default;
    TParamValue(std::nullptr_t) {}
    TParamValue(const QString &text) : m_value(text) {}
    TParamValue(const char *text) : m_value(QString::fromUtf8(text)) {}
    TParamValue(int number) : m_value(qint64(number)) {}
    TParamValue(qint64 number) : m_value(number) {}
    TParamValue(bool flag) : m_value(flag) {}
    TParamValue(double number) : m_value(number) {}
    TParamValue(const QStringList &lines) : m_value(lines) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isList() const { return std::holds_alternative<QStringList>(m_value); }
    const QStringList &lines() const { return std::get<QStringList>(m_value); }
    // The text sent: numbers in M's canonic form (CanonicNumber), "1"/"0" for Booleans.
    QString text() const;

private:
    std::variant<std::monostate, QString, qint64, bool, double, QStringList> m_value;
};

} // namespace zv
