#pragma once

// The data behind the loopback server's FileMan procedures: file and field definitions, records
// with their subfile entries, and the FileMan rules the procedures apply (external and internal
// forms, validation, index order). Not thread-safe: FileManModule serialises access.
//
//   FileManStore store;
//   store.defineFile({"19930.2", "OBJECT REGISTRY", {}, {
//       FileManField::freeText(".01", "PROGID", true),
//       FileManField::set("12", "ALLOW MULTIPLE", {{"1", "YES"}, {"0", "NO"}}),
//       FileManField::wordProcessing("99", "GENERAL INFO"),
//       FileManField::multiple("7", "CATEGORIES", "19930.206")}});
//   store.defineFile({"19930.206", "CATEGORIES", "19930.2", {FileManField::pointer(".01", "CATEGORY", "19930.21")}});
//   const QString iens = store.addRecord("19930.2", {}, {{".01", "zvDate.zvDates"}});   // "1,"
//   store.setText("19930.2", iens, "99", {"line 1", "line 2"});

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zv::testkit {

enum class FileManFieldType { FreeText, Numeric, Set, Pointer, WordProcessing, Multiple };

struct FileManField
{
    QString number; // ".01", "1", ...
    QString name;
    FileManFieldType type = FileManFieldType::FreeText;
    bool required = false;
    QStringList help;                       // the field's "?" help lines
    int minLength = 1, maxLength = 245;     // free text
    double minimum = -1e12, maximum = 1e12; // numeric
    int decimals = 0;
    std::vector<std::pair<QString, QString>> codes; // set of codes: internal, external
    QString target;                         // pointer: file number; multiple: subfile number

    static FileManField freeText(const QString &number, const QString &name, bool required = false,
                                 int maxLength = 245);
    static FileManField numeric(const QString &number, const QString &name, double minimum,
                                double maximum, int decimals = 0);
    static FileManField set(const QString &number, const QString &name,
                            std::vector<std::pair<QString, QString>> codes);
    static FileManField pointer(const QString &number, const QString &name, const QString &file);
    static FileManField wordProcessing(const QString &number, const QString &name);
    static FileManField multiple(const QString &number, const QString &name, const QString &subfile);

    FileManField &withHelp(const QStringList &lines) { help = lines; return *this; }
    FileManField &isRequired(bool on = true) { required = on; return *this; }
};

struct FileManFile
{
    QString number;
    QString name;
    QString parent; // the parent file of a subfile, empty for a top-level file
    std::vector<FileManField> fields;
    // Cross-references by name; "B" on .01 is implied unless given.
    std::map<QString, QStringList> indexes;
    QStringList writeIdentifiers; // fields whose external values are the write identifiers

    const FileManField *field(const QString &number) const;
};

// One FileMan error as the DDR replies report it.
struct FileManError
{
    int number = 0;
    QString file;
    QString iens;
    QString field;
    QStringList params;
    QStringList message;
};

struct FileManRecord;

struct FileManEntries
{
    std::map<int, FileManRecord> records;
    int last = 0; // the last number given out; numbers of deleted records are not used again
};

struct FileManRecord
{
    QMap<QString, QString> values;              // field -> internal value
    QMap<QString, QStringList> text;            // word-processing fields
    std::map<QString, FileManEntries> multiples; // subfile -> its entries
};

// An IENS taken apart: the record's number first, then those of its parents.
struct FileManIens
{
    QStringList pieces; // each piece as written ("5", "+1", "?+2")
    bool valid = false;

    static FileManIens parse(const QString &iens);
};

class FileManStore
{
public:
    using Screen = std::function<bool(const FileManRecord &record, int ien)>;
    using Identifier = std::function<QStringList(const FileManRecord &record, int ien)>;

    void defineFile(FileManFile file);
    const FileManFile *file(const QString &number) const;
    int depth(const QString &file) const; // 0 for a top-level file, 1 for its subfile, ...
    QStringList chain(const QString &file) const; // the file and its parents, top-level file first

    // Fixture helpers. parentIens is empty for a top-level file, else the parent's IENS ("5,").
    QString addRecord(const QString &file, const QString &parentIens, const QMap<QString, QString> &values);
    void setText(const QString &file, const QString &iens, const QString &field, const QStringList &lines);

    // Screens and identifier code are server-side code; the test server runs only code that a
    // test registered under the exact text.
    void setScreen(const QString &code, Screen screen) { m_screens[code] = std::move(screen); }
    void setIdentifier(const QString &code, Identifier id) { m_identifiers[code] = std::move(id); }
    const Screen *screen(const QString &code) const;
    const Identifier *identifier(const QString &code) const;

    // Records held locked by another session: filing with the lock flag and deleting fail.
    void holdLock(const QString &file, const QString &iens) { m_locks.insert(lockKey(file, iens)); }
    void releaseLock(const QString &file, const QString &iens) { m_locks.erase(lockKey(file, iens)); }
    bool isLocked(const QString &file, const QString &iens) const { return m_locks.count(lockKey(file, iens)) > 0; }

    // Lookup. parents: numbers of the parent records, innermost first (as in an IENS).
    FileManEntries *entries(const QString &file, const QList<int> &parents);
    FileManRecord *record(const QString &file, const QString &iens);
    // The same lookups without creating anything.
    const FileManEntries *findEntries(const QString &file, const QList<int> &parents) const;
    const FileManRecord *findRecord(const QString &file, const QString &iens) const;
    bool removeRecord(const QString &file, const QString &iens);

    QString externalValue(const FileManField &field, const QString &internal) const;
    // The external text a user typed, turned into the internal value; an error when invalid.
    std::optional<FileManError> validate(const FileManFile &file, const FileManField &field,
                                         const QString &iens, const QString &value,
                                         QString *internal, QString *external) const;
    // A value filed in internal form; "@" and "" delete.
    std::optional<FileManError> checkInternal(const FileManFile &file, const FileManField &field,
                                              const QString &iens, const QString &internal) const;

    // Index keys of a record: the internal values of the index's fields.
    QStringList indexKeys(const FileManFile &file, const QString &index, const FileManRecord &record) const;

    // Whole data, for all-or-nothing filing.
    std::map<QString, FileManEntries> snapshot() const { return m_data; }
    void restore(std::map<QString, FileManEntries> data) { m_data = std::move(data); }

private:
    static QString lockKey(const QString &file, const QString &iens) { return file + QLatin1Char('|') + iens; }

    std::map<QString, FileManFile> m_files;
    std::map<QString, FileManEntries> m_data;
    std::map<QString, Screen> m_screens;
    std::map<QString, Identifier> m_identifiers;
    std::set<QString> m_locks;
};

// M collation: the empty text first, canonic numbers by value, then texts by character code.
int fileManCollate(const QString &a, const QString &b);
bool isCanonicNumber(const QString &text);

// Error texts the procedures use.
FileManError fileManError(int number, const QStringList &params, const QString &file = {},
                          const QString &iens = {}, const QString &field = {});

} // namespace zv::testkit
