/*
 * Holds site parameters, templates and values, and answers the calls that read and change them.
 * Definitions are kept by name, while values are kept by name and entity together, so one
 * parameter can hold a different value for each entity. A value written through SETPAR passes the
 * entity check and the rules of its type before it is stored in internal form; GETPAR searches the
 * entities and can turn the result into its external form. The module's own setters share the same
 * State and mutex but skip those checks.
 */
#include "testkit/broker/SiteModule.h"

#include "platform/text/AsciiCase.h"

#include <QRegularExpression>

#include <map>
#include <optional>
#include <mutex>

namespace zv::testkit {

struct SiteModule::State
{
    std::mutex mutex;
    QString version = QStringLiteral("1.1T2");
    std::map<QString, SiteParameter> parameters; // by name
    std::map<QString, SiteTemplate> templates;
    std::map<std::pair<QString, QString>, QString> values; // (name, ENTITY) -> internal value

    // Makes "usr" and "USR" the same key. An empty entity means SYS when writing, but stays empty
    // when reading so that read() can search several entities.
    static QString entityKey(const QString &entity, bool writing)
    {
        const QString e = text::asciiUpper(entity);
        return e.isEmpty() && writing ? QStringLiteral("SYS") : e;
    }

    // A named entity is looked up alone, with no fallback to others. For an empty entity or ALL
    // the first hit wins: with no USR value, SYS "A" and PKG "B", the answer is "A". A stored
    // empty value also counts as a hit and ends the search.
    QString read(const QString &name, const QString &entity) const
    {
        QStringList order{entityKey(entity, false)};
        // As the server's "ALL": the user's own value before the system's and the package's.
        if (order.first().isEmpty() || order.first() == QLatin1String("ALL"))
            order = QStringList{QStringLiteral("USR"), QStringLiteral("SYS"), QStringLiteral("PKG")};
        for (const QString &e : order) {
            const auto it = values.find({name, e});
            if (it != values.end())
                return it->second;
        }
        return {};
    }
};

namespace {

// Expects upper case, as entityKey() delivers it. "USR" and "DIV.`500" match, "DIV500" does not.
// ALL fits the shape too, so a writer has to exclude it separately.
bool validEntity(const QString &entity)
{
    static const QRegularExpression shape(QStringLiteral("^(SYS|PKG|DIV|LOC|SRV|CLS|USR|ALL)(\\.`?[0-9A-Z ]*)?$"));
    return shape.match(entity).hasMatch();
}

// The value as stored, or an empty optional when the parameter's type refuses it.
std::optional<QString> storedValue(const SiteParameter &p, const QString &value)
{
    // Applies to every type: a caret, or a control character such as a tab or line break, refuses
    // the value before the type is looked at.
    for (const QChar c : value) {
        if (c == QLatin1Char('^') || c.unicode() < 32)
            return std::nullopt;
    }
    switch (p.type.unicode()) {
    case 'N': {
        // Accepts "5", "-5", "5." and ".5", but neither "+5" nor "1e3".
        static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
        if (!number.match(value).hasMatch())
            return std::nullopt;
        // The attributes are minimum, maximum and decimals, split by colons. With "0:10" the value
        // "11" is above the maximum, and "2.5" is refused because the third piece is empty;
        // "0:10:2" accepts "2.5". A bound that is missing or not a number sets no limit.
        const QStringList attrs = p.attributes.split(QLatin1Char(':'));
        bool ok = false;
        const double v = value.toDouble();
        const double min = attrs.value(0).toDouble(&ok);
        if (ok && v < min)
            return std::nullopt;
        const double max = attrs.value(1).toDouble(&ok);
        if (ok && v > max)
            return std::nullopt;
        if (attrs.value(2).isEmpty() && value.contains(QLatin1Char('.')))
            return std::nullopt;
        return value;
    }
    case 'Y': {
        // Every accepted spelling is reduced to "1" or "0", the form that externalForm() expects.
        const QString u = text::asciiUpper(value);
        if (u == QLatin1String("1") || u == QLatin1String("Y") || u == QLatin1String("YES"))
            return QStringLiteral("1");
        if (u == QLatin1String("0") || u == QLatin1String("N") || u == QLatin1String("NO"))
            return QStringLiteral("0");
        return std::nullopt;
    }
    case 'F': {
        bool ok = false;
        // The second piece is the greatest length: "1;20" refuses 21 characters. Without a number
        // there the limit is 255.
        const int max = p.attributes.section(QLatin1Char(';'), 1, 1).toInt(&ok);
        if (value.size() > (ok ? max : 255))
            return std::nullopt;
        return value;
    }
    default:
        return value;
    }
}

QString externalForm(const SiteParameter &p, const QString &value)
{
    // An empty value stays empty, so a parameter that was never set does not show as NO.
    if (p.type == QLatin1Char('Y') && !value.isEmpty())
        return value == QLatin1String("1") ? QStringLiteral("YES") : QStringLiteral("NO");
    return value;
}

} // namespace

SiteModule::SiteModule() : m_state(std::make_shared<State>())
{
    // The parameter is defined under the same name that the template lists, since GETTPL joins the
    // two by name.
    defineParameter({QStringLiteral("XANQM DEFAULT SOURCE"), QLatin1Char('F'), QStringLiteral("1;255"),
                     QStringLiteral("Default Source Path"), QStringLiteral("Where objects are retrieved from.")});
    defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                    {QStringLiteral("XANQM DEFAULT SOURCE")}});
}

void SiteModule::setVersion(const QString &line)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->version = line;
}

void SiteModule::defineParameter(const SiteParameter &parameter)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->parameters[parameter.name] = parameter;
}

void SiteModule::defineTemplate(const SiteTemplate &tpl)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->templates[tpl.name] = tpl;
}

// Stores the value without checking its name, entity or type. For a type Y parameter pass "1" or
// "0": externalForm() shows any other text that is not empty as NO.
void SiteModule::setValue(const QString &name, const QString &entity, const QString &value)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->values[{name, State::entityKey(entity, true)}] = value;
}

QString SiteModule::value(const QString &name, const QString &entity) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->read(name, entity);
}

QList<std::pair<QString, QString>> SiteModule::values(const QString &name) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    QList<std::pair<QString, QString>> out;
    // The map is sorted by name and then entity, so the pairs come out in order of entity.
    for (const auto &[key, value] : m_state->values) {
        if (key.first == name)
            out.append({key.second, value});
    }
    return out;
}

void SiteModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> state = m_state;
    server.setHandler(QStringLiteral("XANQMRPC VERSION"), [state](const RpcContext &call) {
        std::lock_guard<std::mutex> lock(state->mutex);
        // An unknown package has no version, as the server's own lookup answers.
        return RpcReply::text(call.request.paramText(1) == QLatin1String("XANQ") ? state->version : QString());
    });
    server.setHandler(QStringLiteral("XANQMRPC GETPAR"), [state](const RpcContext &call) {
        std::lock_guard<std::mutex> lock(state->mutex);
        const QString name = call.request.paramText(1);
        const auto def = state->parameters.find(name);
        // An undefined parameter answers an empty string, even when setValue() has stored a value
        // under that name.
        if (def == state->parameters.end())
            return RpcReply::text(QString());
        const QString value = state->read(name, call.request.paramText(2));
        const bool external = text::asciiEqualsNoCase(call.request.paramText(4), u"E");
        return RpcReply::text(external ? externalForm(def->second, value) : value);
    });
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [state](const RpcContext &call) {
        std::lock_guard<std::mutex> lock(state->mutex);
        const QString name = call.request.paramText(1);
        const QString value = call.request.paramText(2);
        const QString entity = State::entityKey(call.request.paramText(3), true);
        const auto def = state->parameters.find(name);
        // Refusals are answered as code^message text, not as a server error, and success as "0".
        // The definition is checked first, then the entity, then the value.
        if (def == state->parameters.end())
            return RpcReply::text(QStringLiteral("89895001^Parameter not found: ") + name);
        if (!validEntity(entity) || entity == QLatin1String("ALL"))
            return RpcReply::text(QStringLiteral("89895003^Invalid entity: ") + entity);
        // "@" deletes the value and has to be handled before the type rules, which would refuse it
        // for a number. Deleting a value that is not there also answers "0".
        if (value == QLatin1String("@")) {
            state->values.erase({name, entity});
            return RpcReply::text(QStringLiteral("0"));
        }
        const std::optional<QString> stored = storedValue(def->second, value);
        if (!stored)
            return RpcReply::text(QStringLiteral("89895002^Invalid value for ") + def->second.prompt);
        state->values[{name, entity}] = *stored;
        return RpcReply::text(QStringLiteral("0"));
    });
    server.setHandler(QStringLiteral("XANQUTPR GETTPL"), [state](const RpcContext &call) {
        std::lock_guard<std::mutex> lock(state->mutex);
        const QString name = call.request.paramText(1);
        const auto tpl = state->templates.find(name);
        if (tpl == state->templates.end())
            return RpcReply::error(1, QStringLiteral("Template not found: ") + name);
        // The heading line reads 1^name^name^entity, and one line for each parameter follows.
        QStringList lines{QStringList{QStringLiteral("1"), name, name, tpl->second.entity}.join(QLatin1Char('^'))};
        int n = 0;
        for (const QString &parameter : tpl->second.parameters) {
            const auto def = state->parameters.find(parameter);
            if (def == state->parameters.end())
                continue;
            const SiteParameter &p = def->second;
            // The number rises only for parameters that are defined, so the lines stay
            // consecutive: if the second of three names has no definition, the others are numbered
            // 1 and 2.
            lines << QStringList{QString::number(++n), p.name, p.prompt, QString(p.type), p.attributes, p.hint}.join(
                QLatin1Char('^'));
        }
        return RpcReply::lines(lines);
    });
}

} // namespace zv::testkit
