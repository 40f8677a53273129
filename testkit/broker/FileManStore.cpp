/*
 * Keeps file definitions and numbered records in nested maps and applies the rules for turning
 * typed text into stored values and back. A record is reached by splitting its IENS into numbers,
 * asking the definitions for the file's line of parents, and walking the data down that line from
 * the top-level file. Files therefore have to be defined, parents included, before records are
 * added to them. Checking a value reports failure as a filled-in FileManError and success as an
 * empty optional; it writes nothing to the store, so filing is a separate step for the caller.
 */
#include "testkit/broker/FileManStore.h"

#include "platform/text/AsciiCase.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv::testkit {

namespace {

// The |1|, |2| and |3| marks are filled by fileManError from its params, so their order here fixes
// the order callers pass them in. A number without a text still yields a readable generic message.
QString dialogText(int number)
{
    switch (number) {
    case 110: return QStringLiteral("The record is currently locked.");
    case 202: return QStringLiteral("The input parameter that identifies the |1| is missing or invalid.");
    case 299: return QStringLiteral("More than one entry matches the value '|1|'.");
    case 301: return QStringLiteral("The passed flag(s) '|1|' are unknown or inconsistent.");
    case 304: return QStringLiteral("The IENS '|1|' lacks a final comma.");
    case 311: return QStringLiteral("The new record '|1|' lacks some required identifiers.");
    case 401: return QStringLiteral("File #|1| does not exist.");
    case 501: return QStringLiteral("File #|1| does not contain a field |2|.");
    case 520: return QStringLiteral("A |1| field cannot be processed by this utility.");
    case 601: return QStringLiteral("The entry does not exist.");
    case 701: return QStringLiteral("The value '|1|' for field |2| in file |3| is not valid.");
    case 712: return QStringLiteral("Deletion was attempted but not allowed.");
    default: return QStringLiteral("FileMan error %1.").arg(number);
    }
}

// Code 32, the space, is allowed; tabs and line breaks fall below it and are refused.
bool hasControlOrCaret(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('^') || c.unicode() < 32)
            return true;
    }
    return false;
}

// A decimal number as typed ("+1.50", "-.5", "3"), read without the locale.
bool readNumber(const QString &text, double *value, int *decimals)
{
    static const QRegularExpression shape(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!shape.match(text).hasMatch())
        return false;
    bool ok = false;
    *value = text.toDouble(&ok); // QString::toDouble uses the C locale
    // Trailing zeros do not count as decimals: "1.50" reports 1 and "2.00" reports 0, so both can
    // pass a field with a tighter limit than the digits typed.
    QString fraction = text.section(QLatin1Char('.'), 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    *decimals = text.contains(QLatin1Char('.')) ? int(fraction.size()) : 0;
    return ok;
}

// Produces the form isCanonicNumber accepts: no trailing zeros and no zero before the point. With
// two decimals, 1.5 goes "1.50" to "1.5", and -0.5 goes "-0.50", "-0.5", then "-.5".
QString canonicNumber(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    // Zeros are stripped only when there is a point; otherwise "100" would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    const bool negative = s.startsWith(QLatin1Char('-'));
    QString digits = negative ? s.mid(1) : s;
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    // Returning before the sign is put back turns "-0" into "0".
    if (digits == QLatin1String("0"))
        return digits;
    return negative ? QLatin1Char('-') + digits : digits;
}

// Meant for the two types that cannot be handled as a single value; anything but WordProcessing is
// reported as a multiple.
QString typeName(FileManFieldType type)
{
    return type == FileManFieldType::WordProcessing ? QStringLiteral("word-processing") : QStringLiteral("multiple");
}

} // namespace

FileManField FileManField::freeText(const QString &number, const QString &name, bool required, int maxLength)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.required = required;
    f.maxLength = maxLength;
    return f;
}

// The decimals argument is both the limit validate enforces and the precision it formats the
// stored number with.
FileManField FileManField::numeric(const QString &number, const QString &name, double minimum, double maximum,
                                   int decimals)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.type = FileManFieldType::Numeric;
    f.minimum = minimum;
    f.maximum = maximum;
    f.decimals = decimals;
    return f;
}

FileManField FileManField::set(const QString &number, const QString &name,
                               std::vector<std::pair<QString, QString>> codes)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.type = FileManFieldType::Set;
    f.codes = std::move(codes);
    return f;
}

// The target file is looked up when a value is converted or checked, not here, so the two files
// may be defined in either order.
FileManField FileManField::pointer(const QString &number, const QString &name, const QString &file)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.type = FileManFieldType::Pointer;
    f.target = file;
    return f;
}

FileManField FileManField::wordProcessing(const QString &number, const QString &name)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.type = FileManFieldType::WordProcessing;
    return f;
}

// Record lookups find a subfile through the parent named in its own FileManFile, not through this
// target, so that parent has to be set as well.
FileManField FileManField::multiple(const QString &number, const QString &name, const QString &subfile)
{
    FileManField f;
    f.number = number;
    f.name = name;
    f.type = FileManFieldType::Multiple;
    f.target = subfile;
    return f;
}

// The result points into the fields vector and is invalidated when that vector changes. With
// duplicate numbers the first definition wins.
const FileManField *FileManFile::field(const QString &number) const
{
    for (const auto &f : fields) {
        if (f.number == number)
            return &f;
    }
    return nullptr;
}

// "5,12," gives the pieces "5" and "12": record 5 under parent 12. Without the final comma the
// pieces stay empty; with a malformed piece they are filled but valid stays false, so callers that
// need a well-formed IENS must test valid.
FileManIens FileManIens::parse(const QString &iens)
{
    FileManIens out;
    if (!iens.endsWith(QLatin1Char(',')))
        return out;
    out.pieces = iens.left(iens.size() - 1).split(QLatin1Char(','));
    // Accepts a record number without leading zeros, or a placeholder such as "+1", "?1" or "?+1".
    static const QRegularExpression piece(QStringLiteral("^([1-9][0-9]{0,11}|\\?\\+?[1-9][0-9]{0,5}|\\+[1-9][0-9]{0,5})$"));
    for (const QString &p : out.pieces) {
        if (!piece.match(p).hasMatch())
            return out;
    }
    out.valid = true;
    return out;
}

// Defining a number again replaces the definition but leaves records already held under that
// number in place.
void FileManStore::defineFile(FileManFile file)
{
    if (!file.indexes.count(QStringLiteral("B")))
        file.indexes[QStringLiteral("B")] = QStringList{QStringLiteral(".01")};
    const QString number = file.number;
    m_files[number] = std::move(file);
}

const FileManFile *FileManStore::file(const QString &number) const
{
    const auto it = m_files.find(number);
    return it == m_files.end() ? nullptr : &it->second;
}

// An undefined file has an empty chain, and the clamp makes it report 0 as a top-level file does.
int FileManStore::depth(const QString &number) const
{
    return std::max<int>(0, int(chain(number).size()) - 1);
}

QStringList FileManStore::chain(const QString &number) const
{
    // Bounded, so a file defined as its own ancestor cannot hang the server.
    QStringList out;
    // Prepending while climbing puts the top-level file first: "19930.206" under "19930.2" gives
    // "19930.2", "19930.206". An undefined parent ends the climb.
    for (const FileManFile *f = file(number); f && out.size() < 16; f = f->parent.isEmpty() ? nullptr : file(f->parent))
        out.prepend(f->number);
    // Reaching the bound counts as failure, so a usable chain has at most 15 files. Lookups treat
    // the empty list like an unknown file.
    return out.size() < 16 ? out : QStringList();
}

// Returns the entry list one level below the given parents, creating empty lists on the way but
// never a missing parent record. The number of parents must match the file's depth exactly,
// otherwise the result is null.
FileManEntries *FileManStore::entries(const QString &number, const QList<int> &parents)
{
    const QStringList files = chain(number);
    if (files.isEmpty() || files.size() != parents.size() + 1)
        return nullptr;
    FileManEntries *level = &m_data[files.first()];
    for (int k = 0; k < parents.size(); ++k) {
        // The chain runs from the top down while parents run innermost first, so parents are read
        // from the back. For parents 7, 3 the first step takes record 3 of the top-level file, the
        // second record 7 of its subfile.
        const auto it = level->records.find(parents.at(parents.size() - 1 - k));
        if (it == level->records.end())
            return nullptr;
        level = &it->second.multiples[files.at(k + 1)];
    }
    return level;
}

const FileManEntries *FileManStore::findEntries(const QString &number, const QList<int> &parents) const
{
    // Stands in for a list that has not been created yet, so callers can tell a known file without
    // entries from a bad file number or a missing parent, which give null.
    static const FileManEntries none;
    const QStringList files = chain(number);
    if (files.isEmpty() || files.size() != parents.size() + 1)
        return nullptr;
    const auto top = m_data.find(files.first());
    const FileManEntries *level = top == m_data.end() ? &none : &top->second;
    for (int k = 0; k < parents.size(); ++k) {
        const auto it = level->records.find(parents.at(parents.size() - 1 - k));
        if (it == level->records.end())
            return nullptr;
        const auto sub = it->second.multiples.find(files.at(k + 1));
        level = sub == it->second.multiples.end() ? &none : &sub->second;
    }
    return level;
}

const FileManRecord *FileManStore::findRecord(const QString &number, const QString &iens) const
{
    const FileManIens parsed = FileManIens::parse(iens);
    if (!parsed.valid)
        return nullptr;
    QList<int> numbers;
    for (const QString &p : parsed.pieces) {
        bool ok = false;
        // Passing parse is not enough: "?1" has no integer value and 999999999999 overflows an
        // int, and both end the lookup here.
        numbers << p.toInt(&ok);
        if (!ok)
            return nullptr;
    }
    // The first number is the record itself; the rest are its parents, already in the order
    // findEntries expects.
    const FileManEntries *level = findEntries(number, numbers.mid(1));
    if (!level)
        return nullptr;
    const auto it = level->records.find(numbers.first());
    return it == level->records.end() ? nullptr : &it->second;
}

FileManRecord *FileManStore::record(const QString &number, const QString &iens)
{
    return const_cast<FileManRecord *>(findRecord(number, iens)); // this store is not const here
}

bool FileManStore::removeRecord(const QString &number, const QString &iens)
{
    // This check also guarantees that the IENS parses and its parents exist, which is why the
    // result of entries is used below without a null test.
    if (!record(number, iens))
        return false;
    const FileManIens parsed = FileManIens::parse(iens);
    QList<int> parents;
    for (qsizetype i = 1; i < parsed.pieces.size(); ++i)
        parents << parsed.pieces.at(i).toInt();
    // Erasing the record takes its texts and nested subfile entries with it. The last number given
    // out is left alone.
    entries(number, parents)->records.erase(parsed.pieces.first().toInt());
    return true;
}

// Stores the values as given, without validate or checkInternal, so they must already be in
// internal form. An empty result means the file is undefined or the parents do not fit.
QString FileManStore::addRecord(const QString &number, const QString &parentIens, const QMap<QString, QString> &values)
{
    QList<int> parents;
    // An empty parentIens has no pieces, so parents stays empty and entries then accepts only a
    // top-level file.
    for (const QString &p : FileManIens::parse(parentIens).pieces)
        parents << p.toInt();
    FileManEntries *level = entries(number, parents);
    if (!level)
        return {};
    // Numbering starts at 1 and is separate for each entry list. If the list under "5," last gave
    // out 2, the new record is 3 and its IENS "3,5,".
    const int ien = ++level->last;
    level->records[ien].values = values;
    return QString::number(ien) + QLatin1Char(',') + parentIens;
}

// Replaces the field's whole text; when the record does not exist, nothing happens.
void FileManStore::setText(const QString &number, const QString &iens, const QString &field, const QStringList &lines)
{
    if (FileManRecord *r = record(number, iens))
        r->text[field] = lines;
}

const FileManStore::Screen *FileManStore::screen(const QString &code) const
{
    const auto it = m_screens.find(code);
    return it == m_screens.end() ? nullptr : &it->second;
}

const FileManStore::Identifier *FileManStore::identifier(const QString &code) const
{
    const auto it = m_identifiers.find(code);
    return it == m_identifiers.end() ? nullptr : &it->second;
}

// Turns a stored value into what a user sees. Free text and numbers are returned unchanged.
QString FileManStore::externalValue(const FileManField &field, const QString &internal) const
{
    if (internal.isEmpty())
        return {};
    switch (field.type) {
    case FileManFieldType::Set:
        for (const auto &[code, label] : field.codes) {
            if (code == internal)
                return label;
        }
        // A code missing from the definition is shown as stored rather than hidden.
        return internal;
    case FileManFieldType::Pointer: {
        const FileManFile *target = file(field.target);
        const FileManField *name = target ? target->field(QStringLiteral(".01")) : nullptr;
        // A pointer's external value is the .01 of the record it points to, itself converted, so a
        // .01 that is a pointer is followed further. A missing target file, .01 field or record
        // gives an empty text.
        const FileManRecord *r = findRecord(field.target, internal + QLatin1Char(','));
        if (!name || !r)
            return {};
        return externalValue(*name, r->values.value(name->number));
    }
    default:
        return internal;
    }
}

// Both outputs are cleared first, so after an error they are empty. On success the external value
// is worked out from the internal one, not from the typed text: for codes 1 YES and 0 NO, typing
// "y" gives internal "1" and external "YES".
std::optional<FileManError> FileManStore::validate(const FileManFile &f, const FileManField &field, const QString &iens,
                                                   const QString &value, QString *internal, QString *external) const
{
    const auto invalid = [&] {
        return fileManError(701, {value, field.name, f.name}, f.number, iens, field.number);
    };
    internal->clear();
    external->clear();
    if (field.type == FileManFieldType::WordProcessing || field.type == FileManFieldType::Multiple)
        return fileManError(520, {typeName(field.type)}, f.number, iens, field.number);
    // Both forms ask for deletion. Where that is allowed, the internal value keeps "" or "@" as
    // typed and the external value stays empty; the .01 field refuses it even when not marked
    // required.
    if (value.isEmpty() || value == QLatin1String("@")) {
        if (field.required || field.number == QLatin1String(".01"))
            return fileManError(712, {}, f.number, iens, field.number);
        *internal = value;
        return std::nullopt;
    }
    switch (field.type) {
    case FileManFieldType::FreeText:
        if (hasControlOrCaret(value) || value.size() < field.minLength || value.size() > field.maxLength)
            return invalid();
        *internal = value;
        break;
    case FileManFieldType::Numeric: {
        double number = 0;
        int decimals = 0;
        if (!readNumber(value, &number, &decimals) || decimals > field.decimals || number < field.minimum
            || number > field.maximum)
            return invalid();
        *internal = canonicNumber(number, field.decimals);
        break;
    }
    case FileManFieldType::Set: {
        QStringList matches;
        for (const auto &[code, label] : field.codes) {
            // A code must match in exact case, a label in any case. Such a match discards prefix
            // matches collected earlier and ends the search, so with labels NONE and NO, typing
            // "no" picks NO while "n" is ambiguous and fails.
            if (code == value || text::asciiEqualsNoCase(label, value)) {
                matches = QStringList{code};
                break;
            }
            if (text::asciiStartsWithNoCase(label, value))
                matches << code;
        }
        if (matches.size() != 1)
            return invalid();
        *internal = matches.first();
        break;
    }
    case FileManFieldType::Pointer: {
        const FileManFile *target = file(field.target);
        const FileManField *name = target ? target->field(QStringLiteral(".01")) : nullptr;
        if (!name)
            return invalid();
        // A backquote names the record directly: "`12" selects record 12 if it exists, without
        // comparing names.
        if (value.startsWith(QLatin1Char('`'))) {
            if (!findRecord(field.target, value.mid(1) + QLatin1Char(',')))
                return invalid();
            *internal = value.mid(1);
            break;
        }
        QStringList exact, partial;
        // The names are compared in external form, since the target's .01 may itself be a code or
        // a pointer. Only a top-level target can match, because no parents are passed.
        if (const FileManEntries *all = findEntries(field.target, {})) {
            for (const auto &[ien, r] : all->records) {
                const QString shown = externalValue(*name, r.values.value(name->number));
                if (text::asciiEqualsNoCase(shown, value))
                    exact << QString::number(ien);
                else if (text::asciiStartsWithNoCase(shown, value))
                    partial << QString::number(ien);
            }
        }
        // Exact matches outrank partial ones: with SMITH and SMITHSON on file, "smith" finds the
        // first. Two records with the same name remain ambiguous and are refused.
        const QStringList &found = exact.isEmpty() ? partial : exact;
        if (found.size() != 1)
            return invalid();
        *internal = found.first();
        break;
    }
    default:
        return invalid();
    }
    *external = externalValue(field, *internal);
    return std::nullopt;
}

// Unlike validate, this accepts no labels, name prefixes or backquotes and converts nothing; it
// only decides whether the value may be stored as it stands.
std::optional<FileManError> FileManStore::checkInternal(const FileManFile &f, const FileManField &field,
                                                        const QString &iens, const QString &internal) const
{
    const auto invalid = [&] {
        return fileManError(701, {internal, field.name, f.name}, f.number, iens, field.number);
    };
    // Word-processing fields are not stopped here, so an empty value or "@" can pass for them
    // below, while other content ends in the default case as error 701.
    if (field.type == FileManFieldType::Multiple)
        return fileManError(520, {typeName(field.type)}, f.number, iens, field.number);
    if (internal.isEmpty() || internal == QLatin1String("@")) {
        if (field.required || field.number == QLatin1String(".01"))
            return fileManError(712, {}, f.number, iens, field.number);
        return std::nullopt;
    }
    switch (field.type) {
    case FileManFieldType::FreeText:
        if (hasControlOrCaret(internal) || internal.size() < field.minLength || internal.size() > field.maxLength)
            return invalid();
        return std::nullopt;
    case FileManFieldType::Numeric: {
        double number = 0;
        int decimals = 0;
        // The limits are those of validate, but the spelling is not normalised: "+1.50" can pass
        // and would be filed in that form.
        if (!readNumber(internal, &number, &decimals) || decimals > field.decimals || number < field.minimum
            || number > field.maximum)
            return invalid();
        return std::nullopt;
    }
    case FileManFieldType::Set:
        for (const auto &code : field.codes) {
            if (code.first == internal)
                return std::nullopt;
        }
        return invalid();
    case FileManFieldType::Pointer:
        // The value is a bare record number; the added comma makes it an IENS in the target file.
        if (!findRecord(field.target, internal + QLatin1Char(',')))
            return invalid();
        return std::nullopt;
    default:
        return invalid();
    }
}

// Keys keep the order of the index's fields, and a field without a value gives an empty key, so
// positions stay aligned between records. An unknown index gives an empty list.
QStringList FileManStore::indexKeys(const FileManFile &f, const QString &index, const FileManRecord &record) const
{
    QStringList keys;
    const auto it = f.indexes.find(index);
    if (it == f.indexes.end())
        return keys;
    for (const QString &field : it->second)
        keys << record.values.value(field);
    return keys;
}

// Accepts "0", "10", "-1.5" and ".5"; "05", "0.5", "1.50", "+1" and "-0" are not canonic and so
// collate as texts.
bool isCanonicNumber(const QString &text)
{
    static const QRegularExpression canonic(
        QStringLiteral("^(0|-?([1-9][0-9]*(\\.[0-9]*[1-9])?|\\.[0-9]*[1-9]))$"));
    return canonic.match(text).hasMatch();
}

// Returns -1, 0 or 1. An ascending run is "", "-1", "9", "10", "010", "A": "010" sorts after the
// numbers because it is not canonic.
int fileManCollate(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    const bool na = isCanonicNumber(a), nb = isCanonicNumber(b);
    if (na && nb) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (na != nb)
        return na ? -1 : 1;
    // The comparison is case-sensitive, so "Z" comes before "a".
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Builds the error with its text filled in; the params are also kept unmerged for the reply.
FileManError fileManError(int number, const QStringList &params, const QString &file, const QString &iens,
                          const QString &field)
{
    FileManError e;
    e.number = number;
    e.file = file;
    e.iens = iens;
    e.field = field;
    e.params = params;
    QString text = dialogText(number);
    // Marks count from 1 while the list counts from 0. Error 501 with "19930.2" and "99" reads
    // "File #19930.2 does not contain a field 99."
    for (qsizetype i = 0; i < params.size(); ++i)
        text.replace(QStringLiteral("|%1|").arg(i + 1), params.at(i));
    e.message = QStringList{text};
    return e;
}

} // namespace zv::testkit
