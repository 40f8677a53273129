/*
 * Keeps the values of one procedure parameter in two parallel vectors, where equal indexes belong
 * together, so a change to one must be matched in the other. BuildSubscript turns a subscript list
 * into one text, which is found by a linear, exact comparison. An empty list gives the empty
 * subscript, so GetValue with no subscripts reads what SetLiteral stored.
 */
#include "broker/TParamItem.h"

#include "broker/EBrokerError.h"

#include <stdexcept>

namespace zv {

// Doubling keeps a quote inside a value apart from the closing one: the values a"b and c become
// "a""b","c".
QString BuildSubscript(const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Thrown before SetValue stores anything, so the item stays as it was.
        if (values.at(i).isEmpty())
            throw zv::Error(QStringLiteral("Null subscript"));
        if (i)
            out += QLatin1Char(',');
        QString v = values.at(i);
        v.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += QLatin1Char('"') + v + QLatin1Char('"');
    }
    return out;
}

void TParamItem::SetLiteral(const QString &value)
{
    SetValueAt(QString(), value);
}

void TParamItem::SetValue(const QStringList &subscripts, const QString &value)
{
    SetValueAt(BuildSubscript(subscripts), value);
}

void TParamItem::SetValueAt(const QString &subscriptText, const QString &value)
{
    for (size_t i = 0; i < m_subscripts.size(); ++i) {
        if (m_subscripts[i] == subscriptText) {
            m_values[i] = value;
            return;
        }
    }
    m_subscripts.push_back(subscriptText);
    m_values.push_back(value);
}

QString TParamItem::GetValue(const QStringList &subscripts) const
{
    const QString key = BuildSubscript(subscripts);
    for (size_t i = 0; i < m_subscripts.size(); ++i) {
        if (m_subscripts[i] == key)
            return m_values[i];
    }
    RaiseBrokerError(QStringLiteral("Get Value"), ErrorText(XWB_BadParamSubscript), XWB_BadParamSubscript);
}

// An index out of range gives an empty string, which is also a literal's subscript; only Count()
// tells them apart.
QString TParamItem::Subscript(int j) const
{
    return j >= 0 && j < Count() ? m_subscripts[size_t(j)] : QString();
}

QString TParamItem::Value(int j) const
{
    return j >= 0 && j < Count() ? m_values[size_t(j)] : QString();
}

void TParamItem::Clear()
{
    m_subscripts.clear();
    m_values.clear();
}

void TParamItem::Assign(const TParamItem &source)
{
    if (&source == this)
        return;
    m_subscripts = source.m_subscripts;
    m_values = source.m_values;
}

void TParamItem::Assign(const QStringList &lines)
{
    Clear();
    m_subscripts.reserve(size_t(lines.size()));
    m_values.reserve(size_t(lines.size()));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // Appended without the search in SetValueAt, since the item was just cleared and the
        // numbers are distinct.
        m_subscripts.push_back(QLatin1Char('"') + QString::number(k + 1) + QLatin1Char('"'));
        m_values.push_back(lines.at(k));
    }
}

} // namespace zv
