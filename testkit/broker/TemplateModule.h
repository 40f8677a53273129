#pragma once

#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/SiteModule.h"

#include <QString>
#include <QStringList>

namespace zv::testkit {

// The template registry: file 19930.3 in the FileMan store (.01 the name, field 1 the XML as
// lines), the entity files the default-template levels point into (4 divisions, 44 locations,
// 49 services, 8930 roles, 200 users) and the parameter "XANQM DEFAULT TEMPLATE" in the site
// module.
//
// "XANQMCFG GETTEMPL" (name): the template's lines, none when unknown. "XANQMCFG SETTEMPL"
// (name, number of lines, the lines as a list) stores the template when the number matches
// the lines sent; (name, 0) deletes it. Both answer "1" when done, "0" otherwise, and post
// "REGISTRY.TEMPLATE" when done. "XANQMCFG TMPLPARX": one line template^level code^item
// name^item IEN for every stored value of the default-template parameter.
class TemplateModule : public BrokerHandlerModule
{
public:
    static QString templateFile() { return QStringLiteral("19930.3"); }
    static QString defaultParameter() { return QStringLiteral("XANQM DEFAULT TEMPLATE"); }

    // Defines the files in the store and the parameter in the site module.
    TemplateModule(const FileManModule &fileMan, SiteModule &site);

    void install(LoopbackBrokerServer &server) override;

    // Fixture helpers.
    void setTemplate(const QString &name, const QStringList &lines);
    // As another session's delete does, without the change event; false when unknown.
    bool removeTemplate(const QString &name);
    QStringList templateLines(const QString &name) const; // empty when unknown
    QStringList templateNames() const;
    // An item of an entity file (4, 44, 49, 8930, 200); returns its IEN.
    QString addItem(const QString &file, const QString &name);

private:
    FileManModule m_fileMan; // shares the store with the module it was made from
    SiteModule m_site;       // shares the parameter values likewise
};

} // namespace zv::testkit
