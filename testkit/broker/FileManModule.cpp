/*
 * Answers six "DDR" procedures for listing, finding, reading, validating, filing and deleting
 * records in a shared FileManStore. install binds each procedure name to a free function, and the
 * handler holds one mutex while that function works on the store. Apart from the filer, the
 * procedures take named entries from parameter 1, resolve the file first and then check the
 * remaining input. Errors are gathered where the checks do not depend on each other, and the reply
 * is a list of lines with bracketed sections. The filer changes the store as it goes and restores
 * a snapshot if any line fails.
 */
#include "testkit/broker/FileManModule.h"

#include "platform/text/AsciiCase.h"
#include "testkit/broker/ModuleSupport.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv::testkit {

namespace {

using Errors = QList<FileManError>;

// The named entries of a parameter: subscript "\"NAME\"" -> value.
QMap<QString, QString> namedEntries(const RpcParameter *param)
{
    QMap<QString, QString> out;
    // A request without the parameter acts like one with no entries, so callers report the missing
    // names themselves.
    if (!param)
        return out;
    for (const auto &entry : param->entries) {
        if (entry.subscript.isEmpty())
            continue;
        // Subscripts with more than one item are dropped, since a name has just one. If a name is
        // sent twice, the later value replaces the earlier one.
        const QStringList items = subscriptItems(entry.subscript);
        if (items.size() == 1)
            out.insert(items.first(), entry.value);
    }
    return out;
}

// Writes one block per error: a header joined by ^, then the parameters, then the message. The
// header gives the message size before the parameter count, although the parameters are written
// first. With no errors it returns no lines, so it can be appended without leaving empty markers.
QStringList errorSection(const Errors &errors)
{
    if (errors.isEmpty())
        return {};
    QStringList out{QStringLiteral("[BEGIN_diERRORS]")};
    for (const auto &e : errors) {
        out << QStringList{QString::number(e.number), QString::number(e.message.size()), e.file, e.iens, e.field,
                           QString::number(e.params.size())}
                   .join(QLatin1Char('^'));
        out << e.params << e.message;
    }
    out << QStringLiteral("[END_diERRORS]");
    return out;
}

// Writes the help of the given fields, each under a file^field^?^size header. Fields without help
// are skipped.
QStringList helpSection(const FileManFile &file, const QList<const FileManField *> &fields)
{
    QStringList out;
    for (const FileManField *f : fields) {
        if (f->help.isEmpty())
            continue;
        out << QStringList{file.number, f->number, QStringLiteral("?"), QString::number(f->help.size())}.join(
            QLatin1Char('^'));
        out << f->help;
    }
    // The markers are added last because only now is it known whether any field had help; without
    // any, the section is left out completely.
    if (out.isEmpty())
        return out;
    out.prepend(QStringLiteral("[BEGIN_diHELP]"));
    out << QStringLiteral("[END_diHELP]");
    return out;
}

// Checks flag text against the letters a procedure accepts. Order and repetition do not matter,
// and empty text passes, so flags may be left out.
bool onlyLetters(const QString &text, QStringView allowed)
{
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); });
}

// The file named by "FILE", or the error to answer with.
const FileManFile *requireFile(const FileManStore &store, const QMap<QString, QString> &in, Errors *errors)
{
    const QString number = in.value(QStringLiteral("FILE"));
    const FileManFile *f = store.file(number);
    // A missing number gives error 202 and an unknown one 401. The null result always comes with
    // an error in the list, so callers can reply from the list at once.
    if (!f)
        *errors << (number.isEmpty() ? fileManError(202, {QStringLiteral("FILE")}) : fileManError(401, {number}));
    return f;
}

// The entries a lister or finder looks at: for a subfile the IENS names the parents (",5,").
FileManEntries *listedEntries(FileManStore &store, const FileManFile &f, const QString &iens, Errors *errors)
{
    const int depth = store.depth(f.number);
    QList<int> parents;
    // A top-level file may leave IENS empty and then has no parents. A subfile always enters this
    // check, so an empty IENS is refused there because it names no parent.
    if (depth > 0 || !iens.isEmpty()) {
        static const QRegularExpression shape(QStringLiteral("^,([1-9][0-9]*,)*$"));
        QStringList pieces = iens.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The number of pieces must equal the depth of the file. At depth 1, ",5," yields the
        // single piece 5 and passes, while ",5,3," yields two and gets error 202.
        if (!shape.match(iens).hasMatch() || pieces.size() != depth) {
            *errors << fileManError(202, {QStringLiteral("IENS")}, f.number, iens);
            return nullptr;
        }
        for (const QString &p : pieces)
            parents << p.toInt();
    }
    // The IENS may be well formed and still name a parent that does not exist; that gives error
    // 601, not 202.
    FileManEntries *level = store.entries(f.number, parents);
    if (!level)
        *errors << fileManError(601, {}, f.number, iens);
    return level;
}

// Builds the reply for a failed call. The lines in before take the place of the result that the
// procedure would have given, and the error section follows them.
RpcReply fail(const Errors &errors, const QStringList &before = {})
{
    return RpcReply::lines(before + errorSection(errors));
}

// Lists the records of one level through an index. It checks the input, collects and sorts the
// matching rows, cuts them to MAX, and then writes them either packed, one line per record, or as
// parallel sections.
RpcReply lister(FileManStore &store, const BrokerRequest &request)
{
    const auto in = namedEntries(request.param(1));
    Errors errors;
    const FileManFile *f = requireFile(store, in, &errors);
    if (!f)
        return fail(errors);
    FileManEntries *level = listedEntries(store, *f, in.value(QStringLiteral("IENS")), &errors);
    if (!level)
        return fail(errors);

    QList<const FileManField *> fields;
    // Unknown fields, multiples and word-processing fields each add an error and the loop goes on,
    // so one reply can report several bad fields. Fields keep the order asked for, which is also
    // the order of the output.
    for (const QString &number : in.value(QStringLiteral("FIELDS")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const FileManField *field = f->field(number);
        if (!field)
            errors << fileManError(501, {f->number, number}, f->number, {}, number);
        else if (field->type == FileManFieldType::WordProcessing || field->type == FileManFieldType::Multiple)
            errors << fileManError(520, {field->type == FileManFieldType::Multiple ? QStringLiteral("multiple")
                                                                                   : QStringLiteral("word-processing")},
                                   f->number, {}, number);
        else
            fields << field;
    }
    const QString flags = in.value(QStringLiteral("FLAGS"));
    if (!onlyLetters(flags, u"IBPQM"))
        errors << fileManError(301, {flags});
    // The default B applies only when XREF was not sent; an XREF sent empty is looked up as it is.
    const QString xref = in.value(QStringLiteral("XREF"), QStringLiteral("B"));
    if (!f->indexes.count(xref))
        errors << fileManError(202, {QStringLiteral("XREF")}, f->number);
    const QString maxText = in.value(QStringLiteral("MAX"), QStringLiteral("*"));
    bool maxOk = true;
    // The limit -1 stands for no limit. "*" or a missing MAX gives -1, while 0, text that is not a
    // number and values below -1 are errors.
    const int max = maxText == QLatin1String("*") ? -1 : maxText.toInt(&maxOk);
    if (!maxOk || max == 0 || max < -1)
        errors << fileManError(202, {QStringLiteral("MAX")});
    const QString screenCode = in.value(QStringLiteral("SCREEN"));
    // Screens and identifiers are looked up by their code text, so code the store does not know is
    // an error and is not ignored.
    const FileManStore::Screen *screen = screenCode.isEmpty() ? nullptr : store.screen(screenCode);
    if (!screenCode.isEmpty() && !screen)
        errors << fileManError(202, {QStringLiteral("SCREEN")});
    const QString idCode = in.value(QStringLiteral("ID"));
    const FileManStore::Identifier *identifier = idCode.isEmpty() ? nullptr : store.identifier(idCode);
    if (!idCode.isEmpty() && !identifier)
        errors << fileManError(202, {QStringLiteral("ID")});
    const QString options = in.value(QStringLiteral("OPTIONS"));
    const bool wantWid = options.contains(QLatin1String("WID"));
    // WID is taken out before IX is looked for, and whatever remains without both is an error.
    // "WIDIX" leaves nothing and passes; "WIDX" leaves "X" and gives error 301.
    const bool wantIx = QString(options).remove(QStringLiteral("WID")).contains(QLatin1String("IX"));
    if (!QString(options).remove(QStringLiteral("WID")).remove(QStringLiteral("IX")).isEmpty())
        errors << fileManError(301, {options});
    // From here on the file, index, fields, screen and identifier are known to be good, so the
    // code below uses them without further checks.
    if (!errors.isEmpty())
        return fail(errors);

    const bool internal = flags.contains(QLatin1Char('I'));
    const QString part = in.value(QStringLiteral("PART"));
    // A candidate record with its index keys, kept so that sorting does not compute them again.
    // The record pointer refers into the store and stays usable because the lister does not change
    // the store.
    struct Row
    {
        int ien;
        QStringList keys;
        const FileManRecord *record;
    };
    std::vector<Row> rows;
    for (const auto &[ien, record] : level->records) {
        const QStringList keys = store.indexKeys(*f, xref, record);
        if (keys.isEmpty() || keys.first().isEmpty()) // not in the index
            continue;
        // PART is compared with the first key only, as a beginning and without regard to ASCII
        // letter case.
        if (!part.isEmpty() && !text::asciiStartsWithNoCase(keys.first(), part))
            continue;
        if (screen && !(*screen)(record, ien))
            continue;
        rows.push_back({ien, keys, &record});
    }
    // Keys are compared one by one and the first difference decides. Rows whose shared keys are
    // equal fall back to the IEN, so the order is the same on each call.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        for (qsizetype i = 0; i < std::min(a.keys.size(), b.keys.size()); ++i) {
            if (const int c = fileManCollate(a.keys.at(i), b.keys.at(i)))
                return c < 0;
        }
        return a.ien < b.ien;
    });
    // Reversing comes before the cut, so with B and MAX the reply holds the far end of the index.
    // It also turns round the IEN order among equal keys.
    if (flags.contains(QLatin1Char('B')))
        std::reverse(rows.begin(), rows.end());
    // With 5 matching rows and MAX 2, more is true and the first two rows stay. With exactly 2
    // rows nothing is cut and no MORE line is written.
    const bool more = max > 0 && qsizetype(rows.size()) > max;
    if (more)
        rows.resize(max);

    const auto shown = [&](const FileManField &field, const FileManRecord &r) {
        const QString value = r.values.value(field.number);
        return internal ? value : store.externalValue(field, value);
    };
    // Identifiers are shown in external form whatever the flags say. Field numbers the file does
    // not define are skipped, and the text of the ID code comes last.
    const auto writeIds = [&](const Row &row) {
        QStringList out;
        for (const QString &number : f->writeIdentifiers) {
            if (const FileManField *field = f->field(number))
                out << store.externalValue(*field, row.record->values.value(number));
        }
        if (identifier)
            out << (*identifier)(*row.record, row.ien);
        return out;
    };

    QStringList out;
    if (more) {
        // MORE names the first key and the IEN of the last row kept, so it must be written after
        // the cut. A cut needs a positive MAX, so at least one row remains for back().
        out << QStringLiteral("[Misc]")
            << QStringLiteral("MORE^%1^%2").arg(rows.back().keys.first()).arg(rows.back().ien);
    }
    if (flags.contains(QLatin1Char('P'))) {
        out << QStringLiteral("[BEGIN_diDATA]");
        for (const Row &row : rows) {
            // A packed line is the IEN, then the fields in the order asked for, then any
            // identifiers, joined by ^.
            QStringList pieces{QString::number(row.ien)};
            for (const FileManField *field : fields)
                pieces << shown(*field, *row.record);
            if (wantWid)
                pieces << writeIds(row);
            out << pieces.join(QLatin1Char('^'));
        }
        out << QStringLiteral("[END_diDATA]");
        return RpcReply::lines(out);
    }

    // The sections below carry no IEN per value, apart from the WID lines. A reader matches values
    // to records by position, so each loop must go through rows in the same order.
    out << QStringLiteral("BEGIN_IENs");
    for (const Row &row : rows)
        out << QString::number(row.ien);
    out << QStringLiteral("END_IENs");
    if (wantIx) {
        const QStringList &indexFields = f->indexes.at(xref);
        out << QStringLiteral("BEGIN_IXVALUES") << QString::number(indexFields.size());
        for (const Row &row : rows) {
            for (const QString &number : indexFields) {
                const FileManField *field = f->field(number);
                // A field the index names but the file does not define still gets an empty line,
                // which keeps the number of lines per row equal to the count in the header.
                out << (field ? shown(*field, *row.record) : QString());
            }
        }
        out << QStringLiteral("END_IXVALUES");
    }
    QStringList numbers;
    for (const FileManField *field : fields)
        numbers << field->number;
    // The header gives the field numbers and their count, such as ".01;2^2". With that header and
    // 3 rows, 6 value lines follow, row by row.
    out << QStringLiteral("BEGIN_IDVALUES") << numbers.join(QLatin1Char(';')) + QLatin1Char('^') + QString::number(fields.size());
    for (const Row &row : rows) {
        for (const FileManField *field : fields)
            out << shown(*field, *row.record);
    }
    out << QStringLiteral("END_IDVALUES");
    if (wantWid) {
        out << QStringLiteral("BEGIN_WIDVALUES");
        for (const Row &row : rows) {
            const QStringList ids = writeIds(row);
            // The count after the IEN tells how many identifier lines follow, because it can
            // differ from file to file.
            out << QStringLiteral("WID^%1^%2").arg(row.ien).arg(ids.size()) << ids;
        }
        out << QStringLiteral("END_WIDVALUES");
    }
    return RpcReply::lines(out);
}

// Looks for a single record and answers with its IEN, with "0" when nothing matches, or with error
// 299 when several do. Failed calls begin with an empty line where the IEN would stand.
RpcReply findOne(FileManStore &store, const BrokerRequest &request)
{
    const auto in = namedEntries(request.param(1));
    Errors errors;
    const FileManFile *f = requireFile(store, in, &errors);
    if (!f)
        return fail(errors, {QString()});
    FileManEntries *level = listedEntries(store, *f, in.value(QStringLiteral("IENS")), &errors);
    if (!level)
        return fail(errors, {QString()});
    const QString value = in.value(QStringLiteral("VALUE"));
    if (value.isEmpty())
        errors << fileManError(202, {QStringLiteral("VALUE")});
    const QString flags = in.value(QStringLiteral("FLAGS"));
    if (!onlyLetters(flags, u"AMOQX"))
        errors << fileManError(301, {flags});
    const QString options = in.value(QStringLiteral("OPTIONS"));
    if (!onlyLetters(options, u"R"))
        errors << fileManError(301, {options});
    QStringList indexes;
    // An XREF that was sent wins over flag M and may name several indexes separated by ^. Without
    // it, M searches each index of the file, and otherwise B alone is used.
    if (in.contains(QStringLiteral("XREF")))
        indexes = in.value(QStringLiteral("XREF")).split(QLatin1Char('^'));
    else if (flags.contains(QLatin1Char('M')))
        for (const auto &index : f->indexes)
            indexes << index.first;
    else
        indexes << QStringLiteral("B");
    for (const QString &index : indexes) {
        if (!f->indexes.count(index))
            errors << fileManError(202, {QStringLiteral("XREF")}, f->number);
    }
    const QString screenCode = in.value(QStringLiteral("SCREEN"));
    const FileManStore::Screen *screen = screenCode.isEmpty() ? nullptr : store.screen(screenCode);
    if (!screenCode.isEmpty() && !screen)
        errors << fileManError(202, {QStringLiteral("SCREEN")});
    if (!errors.isEmpty())
        return fail(errors, {QString()});

    const auto passes = [&](int ien, const FileManRecord &r) { return !screen || (*screen)(r, ien); };
    // Flag A lets a plain number match an IEN directly, before any text lookup. If no such record
    // exists, or the screen rejects it, the number is looked up as ordinary text below.
    if (flags.contains(QLatin1Char('A')) && QRegularExpression(QStringLiteral("^[1-9][0-9]{0,11}$")).match(value).hasMatch()) {
        const auto it = level->records.find(value.toInt());
        if (it != level->records.end() && passes(it->first, it->second))
            return RpcReply::lines({value});
    }
    // Lookups compare without regard to letter case, whole values with X, else beginnings.
    std::set<int> exact, partial;
    // The sets hold IENs, so a record matched through two indexes counts once and does not look
    // ambiguous.
    for (const auto &[ien, record] : level->records) {
        if (!passes(ien, record))
            continue;
        for (const QString &index : indexes) {
            // Only the first field of an index takes part in the lookup.
            const QString number = f->indexes.at(index).value(0);
            const FileManField *field = f->field(number);
            const QString key = record.values.value(number);
            // Flag Q compares with the stored value; without it the external form is used.
            const QString text = flags.contains(QLatin1Char('Q')) || !field ? key : store.externalValue(*field, key);
            if (text.isEmpty())
                continue;
            if (text::asciiEqualsNoCase(text, value))
                exact.insert(ien);
            else if (text::asciiStartsWithNoCase(text, value))
                partial.insert(ien);
        }
    }
    std::set<int> found = exact;
    // X drops the partial matches, and O drops them only if there is an exact one. For "SMITH"
    // against SMITH and SMITHSON, no flags finds two and gives error 299, while O finds one.
    if (!flags.contains(QLatin1Char('X')) && !(flags.contains(QLatin1Char('O')) && !exact.empty()))
        found.insert(partial.begin(), partial.end());
    if (found.empty())
        return RpcReply::lines({QStringLiteral("0")});
    if (found.size() > 1)
        return fail({fileManError(299, {value}, f->number)}, {QString()});
    return RpcReply::lines({QString::number(*found.begin())});
}

// Reads chosen fields of one record. Each field gets a file^IENS^field header with a type letter
// and the number of lines that follow.
RpcReply gets(FileManStore &store, const BrokerRequest &request)
{
    const auto in = namedEntries(request.param(1));
    const QStringList emptyData{QStringLiteral("[BEGIN_diDATA]"), QStringLiteral("[END_diDATA]")};
    Errors errors;
    const FileManFile *f = requireFile(store, in, &errors);
    if (!f)
        return fail(errors, emptyData);
    const QString iens = in.value(QStringLiteral("IENS"));
    const FileManRecord *record = nullptr;
    if (iens.isEmpty())
        errors << fileManError(202, {QStringLiteral("IENS")}, f->number);
    else if (!FileManIens::parse(iens).valid)
        errors << (iens.endsWith(QLatin1Char(',')) ? fileManError(202, {QStringLiteral("IENS")}, f->number, iens)
                                                   : fileManError(304, {iens}, f->number, iens));
    else if (!(record = store.record(f->number, iens)))
        errors << fileManError(601, {}, f->number, iens);

    QList<const FileManField *> fields;
    const QString fieldText = in.value(QStringLiteral("FIELDS"));
    // The star takes the fields of the file except multiples, which are skipped quietly here.
    // Naming a multiple explicitly is an error instead.
    if (fieldText == QLatin1String("*") || fieldText == QLatin1String("*;")) {
        for (const auto &field : f->fields) {
            if (field.type != FileManFieldType::Multiple)
                fields << &field;
        }
    } else {
        for (const QString &number : fieldText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const FileManField *field = f->field(number);
            if (!field)
                errors << fileManError(501, {f->number, number}, f->number, iens, number);
            else if (field->type == FileManFieldType::Multiple)
                errors << fileManError(520, {QStringLiteral("multiple")}, f->number, iens, number);
            else
                fields << field;
        }
        if (fieldText.isEmpty())
            errors << fileManError(202, {QStringLiteral("FIELDS")}, f->number);
    }
    const QString flags = in.value(QStringLiteral("FLAGS"));
    if (!onlyLetters(flags, u"IE"))
        errors << fileManError(301, {flags});
    const QString options = in.value(QStringLiteral("OPTIONS"));
    if (!onlyLetters(options, u"U?"))
        errors << fileManError(301, {options});
    if (!errors.isEmpty())
        return fail(errors, emptyData);

    const bool internal = flags.contains(QLatin1Char('I'));
    const bool external = flags.contains(QLatin1Char('E')) || !internal;
    QStringList out{QStringLiteral("[BEGIN_diDATA]")};
    for (const FileManField *field : fields) {
        const QString head = f->number + QLatin1Char('^') + iens + QLatin1Char('^') + field->number + QLatin1Char('^');
        if (field->type == FileManFieldType::WordProcessing) {
            const QStringList lines = record->text.value(field->number);
            out << head + QStringLiteral("W^") + QString::number(lines.size()) << lines;
            continue;
        }
        const QString value = record->values.value(field->number);
        // With both forms the external value comes before the internal one, and the count is 2.
        if (internal && external)
            out << head + QStringLiteral("B^2") << store.externalValue(*field, value) << value;
        else if (internal)
            out << head + QStringLiteral("I^1") << value;
        else
            out << head + QStringLiteral("E^1") << store.externalValue(*field, value);
    }
    out << QStringLiteral("[END_diDATA]");
    // Help covers the same fields as the data and comes after the data section is closed.
    if (options.contains(QLatin1Char('?')))
        out << helpSection(*f, fields);
    return RpcReply::lines(out);
}

// Checks one value without filing it and answers with its internal and external forms. On failure,
// "^" stands where the two values would be.
RpcReply validator(FileManStore &store, const BrokerRequest &request)
{
    const auto in = namedEntries(request.param(1));
    const QStringList invalid{QStringLiteral("[Data]"), QStringLiteral("^")};
    Errors errors;
    const FileManFile *f = requireFile(store, in, &errors);
    if (!f)
        return fail(errors, invalid);
    const QString number = in.value(QStringLiteral("FIELD"));
    const FileManField *field = f->field(number);
    if (!field)
        return fail({number.isEmpty() ? fileManError(202, {QStringLiteral("FIELD")}, f->number)
                                      : fileManError(501, {f->number, number}, f->number, {}, number)},
                    invalid);
    const QString iens = in.value(QStringLiteral("IENS"));
    const FileManIens parsed = FileManIens::parse(iens);
    // The IENS needs one piece for the record and one for each parent level. At depth 1, "3,5,"
    // fits and "3," does not.
    if (!parsed.valid || parsed.pieces.size() != store.depth(f->number) + 1)
        return fail({fileManError(202, {QStringLiteral("IENS")}, f->number, iens)}, invalid);
    // Pieces that start with + or ? stand for records that may not exist yet, so the record is
    // looked up only when no piece is such a placeholder.
    const bool existing = std::none_of(parsed.pieces.begin(), parsed.pieces.end(),
                                       [](const QString &p) { return p.startsWith(u'+') || p.startsWith(u'?'); });
    if (existing && !store.record(f->number, iens))
        return fail({fileManError(601, {}, f->number, iens)}, invalid);

    QString internal, external;
    // A rejected value also brings the help of its field, placed before the errors.
    if (const auto error = store.validate(*f, *field, iens, in.value(QStringLiteral("VALUE")), &internal, &external))
        return RpcReply::lines(invalid + helpSection(*f, {field}) + errorSection({*error}));
    return RpcReply::lines({QStringLiteral("[Data]"), internal, external});
}

// One filing line of "DDR FILER": file^field^IENS^value, with its word-processing lines.
struct FilingLine
{
    // The filing line exactly as sent; it is split at ^ when it is used.
    QString text;
    // Keyed by line number, so the text comes out in numeric order however the entries were sent.
    std::map<int, QString> lines;
    // Tells a real filing line from an entry that exists only because word-processing lines were
    // sent under its number. Entries without it are skipped.
    bool hasLine = false;
};

// Adds or edits records from numbered filing lines. It sorts the lines by number, notes the names
// given for placeholders, applies each line to the store, checks that new records are complete,
// and then either keeps the changes or puts the snapshot back.
RpcReply filer(FileManStore &store, const BrokerRequest &request)
{
    const QStringList dataOnly{QStringLiteral("[Data]")};
    const QString action = request.param(1) ? request.param(1)->literal() : QString();
    const QString flags = request.param(3) ? request.param(3)->literal() : QString();
    if (action != QLatin1String("ADD") && action != QLatin1String("EDIT"))
        return fail({fileManError(301, {action})}, dataOnly);
    if (!flags.isEmpty() && flags != QLatin1String("K"))
        return fail({fileManError(301, {flags})}, dataOnly);
    const bool adding = action == QLatin1String("ADD");
    // Locks are looked at only when editing with flag K; for ADD the flag is accepted but has no
    // effect.
    const bool lock = flags == QLatin1String("K") && !adding;

    std::map<int, FilingLine> fda;
    if (const RpcParameter *p = request.param(2)) {
        for (const auto &entry : p->entries) {
            const QStringList items = subscriptItems(entry.subscript);
            bool ok = false;
            const int n = items.value(0).toInt(&ok);
            // A subscript n carries a filing line and a subscript n,i carries word-processing line
            // i of it. Entries whose first item is not a number, or that have more than two items,
            // are passed over.
            if (!ok || items.size() > 2)
                continue;
            if (items.size() == 1) {
                fda[n].text = entry.value;
                fda[n].hasLine = true;
            } else if (const int i = items.at(1).toInt(&ok); ok) {
                fda[n].lines[i] = entry.value;
            }
        }
    }
    if (std::none_of(fda.begin(), fda.end(), [](const auto &e) { return e.second.hasLine; }))
        return fail({fileManError(202, {QStringLiteral("FDA")})}, dataOnly);

    // The .01 values filed for each placeholder, for "?+n" lookups.
    std::map<QString, QString> placeholderNames;
    // This pass runs before filing because a placeholder may be used by a line that comes before
    // the one with its .01. For "200^.01^?+1,^SMITH" it stores SMITH under "1".
    for (const auto &[n, line] : fda) {
        const QStringList pieces = line.text.split(QLatin1Char('^'));
        if (pieces.size() >= 4 && pieces.at(1) == QLatin1String(".01")) {
            const QString first = pieces.at(2).section(QLatin1Char(','), 0, 0);
            if (first.startsWith(u'?') || first.startsWith(u'+'))
                placeholderNames[QString(first).remove(u'?').remove(u'+')] = pieces.mid(3).join(QLatin1Char('^'));
        }
    }

    // Lines are applied one at a time and errors show up late, so the snapshot must be taken
    // before the first change.
    const auto backup = store.snapshot();
    Errors errors;
    // Shared by the lines of the request, so a later line with the same number reaches the same
    // record and does not create another.
    std::map<int, int> placeholders;                          // n of "+n" -> the IEN given
    // A record created by this request, remembered so that its required fields can be checked once
    // the lines have been filed.
    struct Added
    {
        const FileManFile *file;
        QString placeholder; // "+1,"
        QString iens;
    };
    std::vector<Added> added;
    for (const auto &[n, line] : fda) {
        if (!line.hasLine)
            continue;
        const QStringList pieces = line.text.split(QLatin1Char('^'));
        if (pieces.size() < 4) {
            errors << fileManError(202, {QStringLiteral("FDA")});
            continue;
        }
        const QString &fileNumber = pieces.at(0), &number = pieces.at(1), &iens = pieces.at(2);
        // The value is whatever follows the third ^, joined again, so it may contain ^ itself.
        const QString value = pieces.mid(3).join(QLatin1Char('^'));
        const FileManFile *f = store.file(fileNumber);
        if (!f) {
            errors << fileManError(401, {fileNumber});
            continue;
        }
        const FileManField *field = f->field(number);
        if (!field) {
            errors << fileManError(501, {f->number, number}, f->number, iens, number);
            continue;
        }
        const FileManIens parsed = FileManIens::parse(iens);
        if (!parsed.valid || parsed.pieces.size() != store.depth(f->number) + 1) {
            errors << (iens.endsWith(QLatin1Char(',')) ? fileManError(202, {QStringLiteral("IENS")}, f->number, iens)
                                                       : fileManError(304, {iens}, f->number, iens));
            continue;
        }
        // Resolve from the outermost record inwards; each level belongs to one file of the chain.
        QStringList chain = store.chain(f->number); // innermost first
        std::reverse(chain.begin(), chain.end());
        QList<int> resolved; // outermost first while building
        bool ok = true;
        for (qsizetype i = parsed.pieces.size() - 1; i >= 0 && ok; --i) {
            const QString &p = parsed.pieces.at(i);
            if (!p.startsWith(u'+') && !p.startsWith(u'?')) {
                // A plain number is taken as it is; whether the record exists is found out when
                // the level or the record is looked up.
                resolved << p.toInt();
                continue;
            }
            const int k = QString(p).remove(u'?').remove(u'+').toInt();
            // Placeholders are allowed only for ADD; an EDIT must name existing records by number.
            if (!adding) {
                errors << fileManError(202, {QStringLiteral("IENS")}, f->number, iens);
                ok = false;
                break;
            }
            // The number alone identifies a placeholder, so "+1" and "?1" in different lines mean
            // the same record.
            if (const auto it = placeholders.find(k); it != placeholders.end()) {
                resolved << it->second;
                continue;
            }
            // Turned round because parents are passed innermost first, while resolved grows from
            // the outermost record.
            QList<int> parents(resolved.rbegin(), resolved.rend());
            FileManEntries *level = store.entries(chain.at(i), parents);
            if (!level) {
                errors << fileManError(601, {}, f->number, iens);
                ok = false;
                break;
            }
            int ien = 0;
            if (p.startsWith(u'?')) {
                const QString name = placeholderNames[QString::number(k)];
                for (const auto &[candidate, r] : level->records) {
                    // The match is on the stored .01, letter for letter. A placeholder without a
                    // filed name matches nothing.
                    if (!name.isEmpty() && r.values.value(QStringLiteral(".01")) == name) {
                        ien = candidate;
                        break;
                    }
                }
                // When nothing matches, "?n" fails with error 601, while "?+n" goes on and creates
                // the record below.
                if (!ien && !p.startsWith(QLatin1String("?+"))) {
                    errors << fileManError(601, {}, f->number, iens);
                    ok = false;
                    break;
                }
            }
            if (!ien) {
                // The counter moves on before it is used, so a level whose last is 6 gives the new
                // record 7.
                ien = ++level->last;
                level->records[ien];
                QStringList iensPieces{QString::number(ien)};
                for (auto it = resolved.rbegin(); it != resolved.rend(); ++it)
                    iensPieces << QString::number(*it);
                added.push_back({store.file(chain.at(i)), QStringLiteral("+%1,").arg(k),
                                 iensPieces.join(QLatin1Char(',')) + QLatin1Char(',')});
            }
            placeholders[k] = ien;
            resolved << ien;
        }
        if (!ok)
            continue;
        QStringList target;
        for (auto it = resolved.rbegin(); it != resolved.rend(); ++it)
            target << QString::number(*it);
        // The outermost record comes last in an IENS: resolved 5, 3 becomes "3,5,".
        const QString recordIens = target.join(QLatin1Char(',')) + QLatin1Char(',');
        FileManRecord *record = store.record(f->number, recordIens);
        if (!record) {
            errors << fileManError(601, {}, f->number, iens);
            continue;
        }
        if (lock && store.isLocked(f->number, recordIens)) {
            errors << fileManError(110, {}, f->number, iens);
            continue;
        }
        if (field->type == FileManFieldType::WordProcessing) {
            QStringList lines;
            if (value == QStringLiteral("DDRROOT(%1)").arg(n)) {
                for (const auto &entry : line.lines)
                    lines << entry.second;
            } else if (value != QLatin1String("@")) {
                errors << fileManError(701, {value, field->name, f->name}, f->number, iens, number);
                continue;
            }
            if (lines.size() == 1 && lines.first().isEmpty()) // an emptied memo files one empty line
                lines.clear();
            // This comes after the single empty line has been cleared, so a required field cannot
            // be emptied that way either.
            if (lines.isEmpty() && field->required) {
                errors << fileManError(712, {}, f->number, iens, number);
                continue;
            }
            // Empty text is removed and not stored as an empty list, so the record keeps no entry
            // for it.
            if (lines.isEmpty())
                record->text.remove(number);
            else
                record->text[number] = lines;
            continue;
        }
        // The filer takes values in internal form and stores them unconverted; checkInternal
        // decides whether a value is acceptable.
        if (const auto error = store.checkInternal(*f, *field, iens, value)) {
            errors << *error;
            continue;
        }
        if (value.isEmpty() || value == QLatin1String("@"))
            record->values.remove(number);
        else
            record->values[number] = value;
    }

    // New records must come with their .01 and every required field.
    for (const auto &[f, placeholder, iens] : added) {
        // This waits until the lines are done because the .01 and the required fields may arrive
        // in any line.
        const FileManRecord *record = store.record(f->number, iens);
        bool complete = record && !record->values.value(QStringLiteral(".01")).isEmpty();
        for (const auto &field : f->fields) {
            // Once a field is found missing the rest are skipped, so complete cannot turn true
            // again and each new record gives at most one error 311.
            if (!complete || !field.required)
                continue;
            complete = field.type == FileManFieldType::WordProcessing ? !record->text.value(field.number).isEmpty()
                                                                       : !record->values.value(field.number).isEmpty();
        }
        if (!complete)
            errors << fileManError(311, {placeholder}, f->number, placeholder);
    }

    if (!errors.isEmpty()) {
        store.restore(backup); // all or nothing: a failed filing changes no record
        return fail(errors, dataOnly);
    }
    QStringList out = dataOnly;
    if (adding) {
        // Tells the client which IEN each placeholder got, for example "1^7". Records found by a ?
        // lookup are listed as well as new ones.
        for (const auto &[k, ien] : placeholders)
            out << QStringLiteral("%1^%2").arg(k).arg(ien);
    }
    return RpcReply::lines(out);
}

// Removes one record and answers "1". A missing or locked record answers "0" followed by the
// error, and nothing is removed.
RpcReply deleteEntry(FileManStore &store, const BrokerRequest &request)
{
    const auto in = namedEntries(request.param(1));
    const QStringList notDone{QStringLiteral("0")};
    Errors errors;
    const FileManFile *f = requireFile(store, in, &errors);
    if (!f)
        return fail(errors, notDone);
    const QString iens = in.value(QStringLiteral("IENS"));
    if (!store.record(f->number, iens))
        return fail({iens.isEmpty() ? fileManError(202, {QStringLiteral("IENS")}, f->number)
                                    : fileManError(601, {}, f->number, iens)},
                    notDone);
    if (store.isLocked(f->number, iens))
        return fail({fileManError(110, {}, f->number, iens)}, notDone);
    store.removeRecord(f->number, iens);
    return RpcReply::text(QStringLiteral("1"));
}

} // namespace

// The store and its mutex are created together and held through shared pointers, because the
// installed handlers keep their own references to both.
FileManModule::FileManModule()
    : m_store(std::make_shared<FileManStore>())
    , m_mutex(std::make_shared<std::mutex>())
{
}

// Registers the procedures on the server. Supporting another one takes a function with the same
// signature and a row in the table.
void FileManModule::install(LoopbackBrokerServer &server)
{
    using Procedure = RpcReply (*)(FileManStore &, const BrokerRequest &);
    const std::pair<const char *, Procedure> procedures[] = {
        {"DDR LISTER", &lister},
        {"DDR FIND1", &findOne},
        {"DDR GETS ENTRY DATA", &gets},
        {"DDR VALIDATOR", &validator},
        {"DDR FILER", &filer},
        {"DDR DELETE ENTRY", &deleteEntry},
    };
    for (const auto &[name, procedure] : procedures) {
        // The handler copies the shared pointers, so it does not depend on the module staying
        // alive.
        server.setHandler(QString::fromLatin1(name), [store = m_store, mutex = m_mutex, procedure = procedure](const RpcContext &call) {
            // The lock covers the whole procedure, so no other handler installed here sees a
            // filing half done or before it is rolled back.
            std::lock_guard<std::mutex> lock(*mutex);
            return procedure(*store, call.request);
        });
    }
}

} // namespace zv::testkit
