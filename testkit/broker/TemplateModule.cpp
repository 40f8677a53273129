/*
 * Answers the template registry's remote procedures from records in the FileMan store and gives
 * tests direct ways to fill and read the same records. The constructor defines the files and the
 * default-template parameter that the handlers later rely on. install gives each handler its own
 * copies of the module handles, which still share the store and the parameter values. Handlers and
 * fixture helpers look a template up by name through findTemplate, so they agree on which
 * spellings mean the same template.
 */
#include "testkit/broker/TemplateModule.h"

#include "platform/text/AsciiCase.h"

#include <optional>

namespace zv::testkit {

namespace {

// Must stay equal to templateFile() in the header, which states the number separately.
const QString kTemplates = QStringLiteral("19930.3");
const QString kEvent = QStringLiteral("REGISTRY.TEMPLATE");

struct Level
{
    const char *code;
    const char *file;
    const char *name;
};

// The codes are distinct, so an entity matches at most one row. The constructor defines a file for
// each row, so a new level needs only a new row here.
const Level kLevels[] = {
    {"DIV", "4", "INSTITUTION"},     {"LOC", "44", "HOSPITAL LOCATION"}, {"SRV", "49", "SERVICE/SECTION"},
    {"CLS", "8930", "USR CLASS"},    {"USR", "200", "NEW PERSON"},
};

// A caret would break the caret-delimited lines that carry template names, and the characters
// below 32 include line breaks. Spaces around a name are accepted and kept, since trimming serves
// only the blank test.
bool validName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('^') || c.unicode() < 32)
            return false;
    }
    return true;
}

// Returns the first record whose .01 value matches, ignoring ASCII letter case, so "intake" finds
// "INTAKE". A registry without entries gives nullopt, just as an unknown name does.
std::optional<int> findTemplate(const FileManStore &store, const QString &name)
{
    const FileManEntries *entries = store.findEntries(kTemplates, {});
    if (!entries)
        return std::nullopt;
    for (const auto &[ien, record] : entries->records) {
        if (text::asciiEqualsNoCase(record.values.value(QStringLiteral(".01")), name))
            return ien;
    }
    return std::nullopt;
}

void storeTemplate(FileManStore &store, const QString &name, const QStringList &lines)
{
    // An existing template keeps its number and the spelling it was first stored under; only its
    // lines are set. Both branches give a record address with a trailing comma, such as "5,".
    const auto ien = findTemplate(store, name);
    const QString iens = ien ? QString::number(*ien) + QLatin1Char(',')
                             : store.addRecord(kTemplates, {}, {{QStringLiteral(".01"), name}});
    store.setText(kTemplates, iens, QStringLiteral("1"), lines);
}

FileManFile simpleFile(const QString &number, const QString &name)
{
    FileManFile f;
    f.number = number;
    f.name = name;
    f.fields = {FileManField::freeText(QStringLiteral(".01"), QStringLiteral("NAME"), true, 60)};
    return f;
}

// "DIV.`5" -> ("DIV", "5"); "SYS" -> ("SYS", "").
std::pair<QString, QString> splitEntity(const QString &entity)
{
    // The backquote marks an internal number and is dropped, because the record lookup takes the
    // bare number followed by a comma.
    const qsizetype dot = entity.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {entity, QString()};
    QString ien = entity.mid(dot + 1);
    if (ien.startsWith(QLatin1Char('`')))
        ien.remove(0, 1);
    return {entity.left(dot), ien};
}

} // namespace

TemplateModule::TemplateModule(const FileManModule &fileMan, SiteModule &site)
    : m_fileMan(fileMan)
    , m_site(site)
{
    m_fileMan.withStore([](FileManStore &store) {
        FileManFile templates = simpleFile(kTemplates, QStringLiteral("TEMPLATE REGISTRY"));
        templates.fields.push_back(FileManField::wordProcessing(QStringLiteral("1"), QStringLiteral("XML")));
        store.defineFile(templates);
        for (const Level &level : kLevels)
            store.defineFile(simpleFile(QString::fromLatin1(level.file), QString::fromLatin1(level.name)));
    });
    m_site.defineParameter({defaultParameter(), QLatin1Char('F'), QStringLiteral("1;60"),
                            QStringLiteral("Default template"), QStringLiteral("The template a user starts with.")});
}

void TemplateModule::install(LoopbackBrokerServer &server)
{
    // The handler captures a copy of the module rather than this object, so it does not depend on
    // the TemplateModule outliving the server.
    server.setHandler(QStringLiteral("XANQMCFG GETTEMPL"), [fileMan = m_fileMan](const RpcContext &call) mutable {
        const QString name = call.request.paramText(1);
        return RpcReply::lines(fileMan.withStore([&](FileManStore &store) {
            const auto ien = findTemplate(store, name);
            // The record pointer stays inside the withStore call; what leaves it is a list of
            // lines, empty for an unknown name.
            const FileManRecord *r = ien ? store.findRecord(kTemplates, QString::number(*ien) + QLatin1Char(',')) : nullptr;
            return r ? r->text.value(QStringLiteral("1")) : QStringList();
        }));
    });
    server.setHandler(QStringLiteral("XANQMCFG SETTEMPL"), [fileMan = m_fileMan](const RpcContext &call) mutable {
        const QString name = call.request.paramText(1);
        // toInt gives 0 for text that is not a number, and 0 means delete, so without this flag a
        // garbled count would remove the template.
        bool numeric = false;
        const int count = call.request.paramText(2).toInt(&numeric);
        const RpcParameter *linesParam = call.request.param(3);
        const QStringList lines = linesParam ? linesParam->values() : QStringList();
        if (!validName(name) || !numeric || count < 0)
            return RpcReply::text(QStringLiteral("0"));
        const bool done = fileMan.withStore([&](FileManStore &store) {
            if (count == 0) {
                const auto ien = findTemplate(store, name);
                return ien && store.removeRecord(kTemplates, QString::number(*ien) + QLatin1Char(','));
            }
            // A count of 3 sent with two lines, or with no list at all, is refused before the
            // store is changed.
            if (lines.size() != count)
                return false;
            storeTemplate(store, name, lines);
            return true;
        });
        // Posted after withStore has returned and only for a change that was made; deleting an
        // unknown name posts nothing.
        if (done)
            call.server.postEvent(kEvent, name);
        return RpcReply::text(done ? QStringLiteral("1") : QStringLiteral("0"));
    });
    server.setHandler(QStringLiteral("XANQMCFG TMPLPARX"), [fileMan = m_fileMan, site = m_site](const RpcContext &) mutable {
        QStringList lines;
        const auto values = site.values(defaultParameter());
        fileMan.withStore([&](FileManStore &store) {
            for (const auto &[entity, value] : values) {
                const auto [code, ien] = splitEntity(entity);
                QString item;
                for (const Level &level : kLevels) {
                    if (code != QLatin1String(level.code))
                        continue;
                    // An entity that points at no record still gets its line, with the item name
                    // left empty.
                    if (const FileManRecord *r = store.findRecord(QString::fromLatin1(level.file), ien + QLatin1Char(',')))
                        item = r->values.value(QStringLiteral(".01"));
                }
                // With "INTAKE" stored for "DIV.`5" and division 5 named "MAIN", the line is
                // INTAKE^DIV^MAIN^5. For "SYS", which has no row in kLevels, it is INTAKE^SYS^^.
                lines << QStringList{value, code, item, ien}.join(QLatin1Char('^'));
            }
        });
        return RpcReply::lines(lines);
    });
}

void TemplateModule::setTemplate(const QString &name, const QStringList &lines)
{
    // Applies none of the name and count checks of SETTEMPL and posts no event.
    m_fileMan.withStore([&](FileManStore &store) { storeTemplate(store, name, lines); });
}

bool TemplateModule::removeTemplate(const QString &name)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        const auto ien = findTemplate(store, name);
        return ien && store.removeRecord(kTemplates, QString::number(*ien) + QLatin1Char(','));
    });
}

QStringList TemplateModule::templateLines(const QString &name) const
{
    // The copy is a non-const handle on the same store, which lets this const method call
    // withStore.
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        const auto ien = findTemplate(store, name);
        const FileManRecord *r = ien ? store.findRecord(kTemplates, QString::number(*ien) + QLatin1Char(',')) : nullptr;
        return r ? r->text.value(QStringLiteral("1")) : QStringList();
    });
}

QStringList TemplateModule::templateNames() const
{
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        QStringList names;
        if (const FileManEntries *entries = store.findEntries(kTemplates, {})) {
            for (const auto &[ien, record] : entries->records)
                names << record.values.value(QStringLiteral(".01"));
        }
        return names;
    });
}

QString TemplateModule::addItem(const QString &file, const QString &name)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        // addRecord returns the address with its comma, so "7," is cut to the bare number "7".
        return store.addRecord(file, {}, {{QStringLiteral(".01"), name}}).section(QLatin1Char(','), 0, 0);
    });
}

} // namespace zv::testkit
