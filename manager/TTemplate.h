#pragma once

#include "broker/TParamValue.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zvManager {

// Raised by the server operations of a template that has no RPC procedure.
class ETemplateError : public zv::Error
{
public:
    using zv::Error::Error;
};

// One template document: kept as the text it was read as, so white space and markup come back
// unchanged; only the root element's NAME attribute is edited, in place. The text is checked
// to be well-formed XML; entities outside the document are never fetched.
class TTemplate
{
public:
    // How the template reaches the server (the registry frame passes SharedListCall).
    using RpcProcedure =
        std::function<void(const QString &procedure, const std::vector<zv::TParamValue> &values, QStringList &result)>;

    enum AttributeIndex { atName = 0, atVersion = 1 };
    static constexpr int kWrapWidth = 200;

    explicit TTemplate(RpcProcedure rpc = {});

    void Clear();
    bool Load(const QString &name);
    bool LoadFromLines(const QStringList &lines);
    bool Save(const QString &name);
    bool Delete(const QString &name);
    // Whether the server holds the template under name as exactly the lines this document
    // sends (after a save whose reply was lost); raises as Load does.
    bool ServerHolds(const QString &name);
    // The lines sent to the server: the text wrapped at 200 characters; none without a NAME.
    bool GetLines(QStringList &list) const;
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName) const;
    // Empty when the root is not "Template" or has no such attribute.
    QString Attribute(int index) const;
    void SetAttribute(int index, const QString &value);

    bool IsActive() const { return m_active; }
    const QString &Text() const { return m_text; }

    // The text's lines, each longer than width broken after its last tab, blank or ">" that
    // keeps it within width and is not inside a quoted attribute value.
    static QStringList WrapLines(const QString &text, int width = kWrapWidth);

private:
    // Takes the text when it is well-formed; otherwise the template is left without a document.
    bool setText(const QString &text);
    void requireRpc() const;
    bool isTemplateRoot() const;

    RpcProcedure m_rpc;
    QString m_text;
    bool m_active = false;
    QString m_rootName;
    QString m_name;    // NAME as the document holds it, entities resolved
    QString m_version; // VERSION likewise
    QStringList m_work;
};

} // namespace zvManager
