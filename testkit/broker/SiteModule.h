#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace zv::testkit {

// One parameter definition: the type letter is one of "DFNSYW"; attributes as the template
// reply carries them (F: "min;max" length, N: "min:max:decimals").
struct SiteParameter
{
    QString name;
    QChar type = QLatin1Char('F');
    QString attributes;
    QString prompt;
    QString hint;
};

struct SiteTemplate
{
    QString name;
    QString entity;         // piece 4 of the header line; may be empty
    QStringList parameters; // parameter names in the order shown
};

// The management utility's own procedures: "XANQMRPC VERSION" (package "XANQ"),
// "XANQMRPC GETPAR" (name, entity[, instance, format "E"]), "XANQMRPC SETPAR" (name, value
// [, entity]) and "XANQUTPR GETTPL" (template name).
//
// Entities are compared without letter case; a read without an entity looks at "USR", "SYS",
// then "PKG", a write without one goes to "SYS". SETPAR answers "0", or "number^text" when it
// refuses. The module starts with the version "1.1T2", the parameter "XANQM DEFAULT SOURCE"
// and the template "XANQM SITE PARAMETERS" (entity "SYS") holding it.
class SiteModule : public BrokerHandlerModule
{
public:
    SiteModule();

    void install(LoopbackBrokerServer &server) override;

    void setVersion(const QString &line);
    void defineParameter(const SiteParameter &parameter);
    void defineTemplate(const SiteTemplate &tpl);
    void setValue(const QString &name, const QString &entity, const QString &value);
    QString value(const QString &name, const QString &entity) const; // internal form
    // Every entity holding a value of the parameter, with that value, entities in order.
    QList<std::pair<QString, QString>> values(const QString &name) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
