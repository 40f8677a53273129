#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zv {

// One procedure parameter: values under subscripts, in the order stored. A plain value sits
// under the empty subscript; the lines of a list under "\"1\"", "\"2\"", ...
class TParamItem
{
public:
    void SetLiteral(const QString &value);
    // Stores under the quoted, comma-joined subscript, replacing a value already there.
    void SetValue(const QStringList &subscripts, const QString &value);
    void SetValueAt(const QString &subscriptText, const QString &value);
    // "Get Value" 20004 when the subscript is absent.
    QString GetValue(const QStringList &subscripts) const;
    int Count() const { return int(m_subscripts.size()); }
    QString Subscript(int j) const;
    QString Value(int j) const;
    void Clear();
    void Assign(const TParamItem &source);
    void Assign(const QStringList &lines);

private:
    std::vector<QString> m_subscripts;
    std::vector<QString> m_values;
};

// The subscript text of values: each quoted with inner quotes doubled, joined by commas.
// An empty value raises "Null subscript".
QString BuildSubscript(const QStringList &values);

} // namespace zv
