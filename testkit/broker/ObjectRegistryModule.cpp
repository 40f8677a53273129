/*
 * Keeps a registry of objects in a FileMan store and serves the procedures that replace an
 * object's categories, keys and uses. The constructor defines the registry, its three multiples
 * and the files of names they point into, and the other methods rely on those definitions. Lists
 * arrive as names, are resolved to entry numbers and are stored as pointers; reading a list turns
 * the pointers back into names. The broker handlers and the direct setter share one replacement
 * routine, so both follow the same rules. Store access goes through withStore.
 */
#include "testkit/broker/ObjectRegistryModule.h"

#include "platform/text/AsciiCase.h"

#include <optional>

namespace zv::testkit {

namespace {

const QString kRegistry = QStringLiteral("19930.2");
const QString kCategories = QStringLiteral("19930.21");
const QString kKeys = QStringLiteral("19.1");

// The file each multiple points into.
QString indexFileOf(const QString &subfile)
{
    if (subfile == ObjectRegistryModule::categoriesSubfile())
        return kCategories;
    if (subfile == ObjectRegistryModule::keysSubfile())
        return kKeys;
    // Uses point back into the registry itself, so the names in that list are PROGIDs of other
    // objects.
    if (subfile == ObjectRegistryModule::usesSubfile())
        return kRegistry;
    return {};
}

// Scans the file's records and returns the first whose .01 matches, ignoring ASCII case; with
// duplicate names the later ones can't be reached by name. A file without entries gives the same
// nullopt as an unknown name.
std::optional<int> findByName(const FileManStore &store, const QString &file, const QString &name)
{
    const FileManEntries *entries = store.findEntries(file, {});
    if (!entries)
        return std::nullopt;
    for (const auto &[ien, record] : entries->records) {
        if (text::asciiEqualsNoCase(record.values.value(QStringLiteral(".01")), name))
            return ien;
    }
    return std::nullopt;
}

// Replaces the multiple; the reply text, or nullopt when the object is unknown.
std::optional<QString> replaceList(FileManStore &store, int object, const QString &subfile, const QStringList &names)
{
    // A record is addressed by its number with a trailing comma, so object 5 is looked up as "5,".
    if (!store.findRecord(kRegistry, QString::number(object) + QLatin1Char(',')))
        return std::nullopt;
    QList<int> targets;
    for (const QString &name : names) {
        const auto ien = findByName(store, indexFileOf(subfile), name);
        // Every name is resolved before anything is cleared, so one unknown name leaves the old
        // list untouched. This reply is ordinary text beginning with 0, unlike the nullopt for a
        // missing object.
        if (!ien)
            return QStringLiteral("0^Unknown entry: ") + name;
        // Comparing entry numbers rather than names also catches duplicates that differ only in
        // case; the first occurrence fixes the position.
        if (!targets.contains(*ien))
            targets << *ien;
    }
    FileManEntries *entries = store.entries(subfile, {object});
    if (!entries)
        return std::nullopt;
    // Clearing the records doesn't reset last, so numbers aren't reused: with last at 3, two new
    // targets become entries 4 and 5.
    entries->records.clear();
    for (const int target : targets)
        entries->records[++entries->last].values.insert(QStringLiteral(".01"), QString::number(target));
    return QStringLiteral("1");
}

FileManFile registryDefinition()
{
    const std::vector<std::pair<QString, QString>> yesNo{{QStringLiteral("1"), QStringLiteral("YES")},
                                                         {QStringLiteral("0"), QStringLiteral("NO")}};
    FileManFile f;
    f.number = kRegistry;
    f.name = QStringLiteral("OBJECT REGISTRY");
    // A free-text field's help says its length, as FileMan words it.
    const auto freeText = [](const char *number, const char *name, bool required, int maxLength) {
        // The help text is built from the same limit as the field, so the two can't disagree: 80
        // gives "Answer must be 1-80 characters in length."
        return FileManField::freeText(QString::fromLatin1(number), QString::fromLatin1(name), required, maxLength)
            .withHelp({QStringLiteral("Answer must be 1-%1 characters in length.").arg(maxLength)});
    };
    f.fields = {freeText(".01", "PROGID", true, 80),
                freeText(".5", "CLASS ID", false, 38),
                freeText("1", "NAME", true, 80),
                freeText("2", "VERSION", true, 30),
                freeText("3", "SOURCE", true, 200),
                FileManField::numeric(QStringLiteral("4"), QStringLiteral("HEIGHT"), 0, 9999),
                FileManField::numeric(QStringLiteral("5"), QStringLiteral("WIDTH"), 0, 9999),
                FileManField::multiple(QStringLiteral("6"), QStringLiteral("CATEGORIES"), ObjectRegistryModule::categoriesSubfile()),
                FileManField::multiple(QStringLiteral("7"), QStringLiteral("SECURITY KEYS"), ObjectRegistryModule::keysSubfile()),
                FileManField::wordProcessing(QStringLiteral("8"), QStringLiteral("SERIALIZABLE PROPERTIES")),
                FileManField::wordProcessing(QStringLiteral("9"), QStringLiteral("PROPERTY INITIALIZATIONS")),
                FileManField::wordProcessing(QStringLiteral("10"), QStringLiteral("REQUIRED FILES")),
                FileManField::set(QStringLiteral("11"), QStringLiteral("USE PROPERTY EDITOR"), yesNo),
                FileManField::set(QStringLiteral("12"), QStringLiteral("ALLOW MULTIPLE"), yesNo),
                FileManField::set(QStringLiteral("13"), QStringLiteral("DISABLE"), yesNo),
                FileManField::set(QStringLiteral("14"), QStringLiteral("REQUIRE ALL KEYS"), yesNo),
                FileManField::set(QStringLiteral("15"), QStringLiteral("HIDE FROM DESIGNER"), yesNo),
                FileManField::set(QStringLiteral("16"), QStringLiteral("SIDE BY SIDE"), yesNo),
                FileManField::set(QStringLiteral("17"), QStringLiteral("SERVICE"), yesNo),
                FileManField::set(QStringLiteral("18"), QStringLiteral("FORCE VERSION MATCH"), yesNo),
                FileManField::multiple(QStringLiteral("21"), QStringLiteral("USES"), ObjectRegistryModule::usesSubfile()),
                FileManField::set(QStringLiteral("22"), QStringLiteral("DOTNET"), yesNo),
                FileManField::wordProcessing(QStringLiteral("23"), QStringLiteral("ALIASES")),
                FileManField::wordProcessing(QStringLiteral("98"), QStringLiteral("TECHNICAL INFO")),
                FileManField::wordProcessing(QStringLiteral("99"), QStringLiteral("GENERAL INFO"))};
    return f;
}

// Describes a multiple under the registry whose single field, .01, points into the target file.
// That is why replaceList writes an entry number there and not the name.
FileManFile subfile(const QString &number, const QString &name, const QString &target)
{
    FileManFile f;
    f.number = number;
    f.name = name;
    f.parent = kRegistry;
    f.fields = {FileManField::pointer(QStringLiteral(".01"), name, target)};
    return f;
}

// Describes a file with no parent and just a required name of up to 60 characters, enough for
// findByName to resolve against.
FileManFile nameFile(const QString &number, const QString &name)
{
    FileManFile f;
    f.number = number;
    f.name = name;
    f.fields = {FileManField::freeText(QStringLiteral(".01"), QStringLiteral("NAME"), true, 60)};
    return f;
}

} // namespace

ObjectRegistryModule::ObjectRegistryModule(const FileManModule &fileMan)
    : m_fileMan(fileMan)
{
    m_fileMan.withStore([](FileManStore &store) {
        store.defineFile(registryDefinition());
        store.defineFile(subfile(categoriesSubfile(), QStringLiteral("CATEGORY"), kCategories));
        store.defineFile(subfile(usesSubfile(), QStringLiteral("USES"), kRegistry));
        store.defineFile(subfile(keysSubfile(), QStringLiteral("SECURITY KEY"), kKeys));
        store.defineFile(nameFile(kCategories, QStringLiteral("OBJECT CATEGORY")));
        store.defineFile(nameFile(kKeys, QStringLiteral("SECURITY KEY")));
    });
}

void ObjectRegistryModule::install(LoopbackBrokerServer &server)
{
    const std::pair<const char *, QString> procedures[] = {
        {"XANQMCFG SETCAT", categoriesSubfile()},
        {"XANQMCFG SETKEYS", keysSubfile()},
        {"XANQMCFG SETUSES", usesSubfile()},
    };
    for (const auto &[name, sub] : procedures) {
        // The handler captures its own copies of the module and the subfile number, so it doesn't
        // refer back to this object. It is mutable because withStore is called on the captured
        // copy.
        server.setHandler(QString::fromLatin1(name), [fileMan = m_fileMan, sub = sub](const RpcContext &call) mutable {
            const FileManIens iens = FileManIens::parse(call.request.paramText(1));
            // Exactly one piece is accepted, since an object sits at the top level of the
            // registry. The toInt call then reuses ok, so a piece that isn't a number is refused
            // as well.
            bool ok = iens.valid && iens.pieces.size() == 1;
            const int object = ok ? iens.pieces.first().toInt(&ok) : 0;
            const RpcParameter *names = call.request.param(2);
            const QStringList given = names ? names->values() : QStringList();
            QStringList wanted;
            for (const QString &n : given) {
                // Blank names are dropped instead of being reported as unknown. A missing or
                // wholly blank list therefore empties the multiple of an existing object and
                // answers 1.
                if (!n.isEmpty())
                    wanted << n;
            }
            const std::optional<QString> reply = ok ? fileMan.withStore([&](FileManStore &store) {
                return replaceList(store, object, sub, wanted);
            })
                                                    : std::nullopt;
            // A bad object number and an object that doesn't exist both end here as a server
            // error, while an unknown name travels as normal reply text starting with "0^".
            if (!reply)
                return RpcReply::error(1, QStringLiteral("Object not found: ") + call.request.paramText(1));
            return RpcReply::text(*reply);
        });
    }
}

QString ObjectRegistryModule::addObject(const QMap<QString, QString> &values)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        // The definition is dereferenced without a check below, which relies on the constructor
        // having defined the registry in this store.
        const FileManFile *f = store.file(kRegistry);
        QMap<QString, QString> plain;
        QMap<QString, QStringList> text;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const FileManField *field = f->field(it.key());
            // Word-processing values are split at line feeds, so "a\nb" becomes two lines and an
            // empty value one empty line. Everything else, including field numbers the definition
            // doesn't know, goes to addRecord as a plain value.
            if (field && field->type == FileManFieldType::WordProcessing)
                text.insert(it.key(), it.value().split(QLatin1Char('\n')));
            else
                plain.insert(it.key(), it.value());
        }
        // The record has to exist first, because setText addresses it by the iens returned here.
        const QString iens = store.addRecord(kRegistry, {}, plain);
        for (auto it = text.begin(); it != text.end(); ++it)
            store.setText(kRegistry, iens, it.key(), it.value());
        // Only the first comma piece is returned, the object's own number: "5," gives "5".
        return iens.section(QLatin1Char(','), 0, 0);
    });
}

QString ObjectRegistryModule::addCategory(const QString &name)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        return store.addRecord(kCategories, {}, {{QStringLiteral(".01"), name}}).section(QLatin1Char(','), 0, 0);
    });
}

QString ObjectRegistryModule::addKey(const QString &name)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        return store.addRecord(kKeys, {}, {{QStringLiteral(".01"), name}}).section(QLatin1Char(','), 0, 0);
    });
}

bool ObjectRegistryModule::setList(const QString &progId, const QString &sub, const QStringList &names)
{
    return m_fileMan.withStore([&](FileManStore &store) {
        const auto ien = findByName(store, kRegistry, progId);
        if (!ien)
            return false;
        const auto reply = replaceList(store, *ien, sub, names);
        // An unknown name also produces a reply, so having one isn't enough; only "1" means the
        // list was replaced.
        return reply && *reply == QLatin1String("1");
    });
}

QString ObjectRegistryModule::objectIen(const QString &progId) const
{
    // withStore is called on a local copy because this method is const. The answer matches the
    // member's data only as long as copies of the module share one store.
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        const auto ien = findByName(store, kRegistry, progId);
        return ien ? QString::number(*ien) : QString();
    });
}

QString ObjectRegistryModule::value(const QString &progId, const QString &field) const
{
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        const auto ien = findByName(store, kRegistry, progId);
        const FileManRecord *r = ien ? store.findRecord(kRegistry, QString::number(*ien) + QLatin1Char(',')) : nullptr;
        // An unknown object and a field without a value both give an empty string, so callers who
        // must tell them apart should ask objectIen first.
        return r ? r->values.value(field) : QString();
    });
}

QStringList ObjectRegistryModule::text(const QString &progId, const QString &field) const
{
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        const auto ien = findByName(store, kRegistry, progId);
        const FileManRecord *r = ien ? store.findRecord(kRegistry, QString::number(*ien) + QLatin1Char(',')) : nullptr;
        // Word-processing lines are kept in text, apart from values, so value() doesn't find them.
        return r ? r->text.value(field) : QStringList();
    });
}

QStringList ObjectRegistryModule::list(const QString &progId, const QString &sub) const
{
    FileManModule fileMan = m_fileMan;
    return fileMan.withStore([&](FileManStore &store) {
        QStringList names;
        const auto ien = findByName(store, kRegistry, progId);
        const FileManEntries *entries = ien ? store.findEntries(sub, {*ien}) : nullptr;
        if (!entries)
            return names;
        const QString target = indexFileOf(sub);
        for (const auto &[n, record] : entries->records) {
            // Each stored pointer is followed to its target record, so the names come back in the
            // target's spelling, not as the caller typed them. A pointer whose target is gone is
            // skipped, which can make the result shorter than the stored list.
            const FileManRecord *r = store.findRecord(target, record.values.value(QStringLiteral(".01")) + QLatin1Char(','));
            if (r)
                names << r->values.value(QStringLiteral(".01"));
        }
        return names;
    });
}

} // namespace zv::testkit
