/*
 * Backs the health factor forms from the choice of a type to the check of a save. The grid is
 * filled from a server reply as categories with their types beneath, and the chosen row's hidden
 * number becomes the type to send. A visit is made ready if none is known, and the save argument
 * is built from the collected fields. After a save, the patient's records can be read again and
 * compared with what was sent, using the same field names on both sides.
 */
#include "Objects/shared/forms/entry/HealthFactorForms.h"

#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"
#include "common/mstrings/Delimiters.h"
#include "common/mstrings/RecordPieces.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"

#include <QHash>
#include <QHeaderView>

#include <optional>

namespace modShared {

void setUpHealthFactorGrid(zv::grid::Grid &Grid)
{
    Grid.setEditable(false);
    Grid.setAccessibleName(QStringLiteral("Health factors"));
    Grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid.setSelectionMode(QAbstractItemView::SingleSelection);
    Grid.horizontalHeader()->setStretchLastSection(true);
    Grid.verticalHeader()->setDefaultSectionSize(Grid.fontMetrics().height() + 6);
}

void loadHealthFactorTypes(zv::grid::Grid &Grid, const QString &Reply)
{
    // Drawing stays off until the rows are sorted, marked and folded, so the half-built grid is
    // not shown. Nothing returns between here and the call that turns it on again.
    Grid.setRedraw(false);
    Grid.clear();
    Grid.setFixedRows(1);
    Grid.setFixedCols(0);
    Grid.setCols(HealthFactorColumnCount);
    Grid.setRows(1);
    Grid.setHeaders({QStringLiteral("Category"), QStringLiteral("Show"), QString(), QStringLiteral("Items"), QStringLiteral("Ien")});
    for (const QString &record : ReplyRecords(Reply)) {
        const RecordPieces p(record);
        const QString kind = p[4];
        if (kind.isEmpty())
            continue;
        // A category record fills only the first column. A type record repeats its category in the
        // first and group columns, then gives its own name and number, so both kinds sort together
        // by category and the empty cells still tell them apart.
        if (kind == QLatin1String("C"))
            Grid.addRow({p[1]});
        else
            Grid.addRow({p[2], QString(), p[2], p[1], p[5]});
    }
    // A category row (its group column empty) comes first among its own types.
    Grid.sort(ColCategory, ColItems, zv::grid::SortOrder::GenericAscending);
    // Row 0 is the header. An empty "Items" cell is what marks a category from here on; this has
    // to follow the sort, because the marks are set by row position.
    for (int row = 1; row < Grid.rows(); ++row) {
        if (Grid.textMatrix(row, ColItems).isEmpty()) {
            Grid.setNode(row, true, 1);
            Grid.setCellBold(row, ColCategory, true);
        } else {
            Grid.setTextMatrix(row, ColShow, QStringLiteral("True"));
        }
    }
    // The category shows once, on its own row; its types sit under it in "Items".
    Grid.setColMerge(ColCategory, true);
    for (int c : {ColShow, ColGroup, ColIen})
        Grid.setColHidden(c, true);
    Grid.setOutlineCol(ColCategory);
    Grid.autoSize(ColCategory, ColCategory);
    Grid.setColWidth(ColCategory, Grid.colWidth(ColCategory) + 600);
    Grid.autoSize(ColItems, ColItems);
    Grid.outline(1);
    // No row is chosen after loading, so chosenHealthFactorType warns until the user picks one
    // instead of taking a default.
    Grid.setRow(-1);
    Grid.setRedraw(true);
}

bool selectHealthFactorType(zv::grid::Grid &Grid, const QString &Name)
{
    if (Name.isEmpty())
        return false;
    for (int row = 1; row < Grid.rows(); ++row) {
        const QString name = Grid.textMatrix(row, ColItems);
        // Category rows have no name in this column and are passed over, so a category called the
        // same as the type sought is not selected.
        if (!name.isEmpty() && EqualsNoCase(name, Name)) {
            // The type may sit in a folded category, so that is opened before the row is chosen
            // and scrolled to.
            Grid.expandTo(row);
            Grid.setRow(row);
            if (!Grid.isRowVisible(row))
                Grid.showRow(row);
            return true;
        }
    }
    return false;
}

bool toggleHealthFactorCategory(zv::grid::Grid &Grid, int Key)
{
    // Opening a category moves about the list: it acts on the row the focus is on, chosen or not.
    const int row = Grid.currentRow();
    // Row 0 is the header and a negative row means none. False leaves the key to the caller, also
    // on a type's row.
    if (row <= 0 || !Grid.isNode(row) || (Key != Qt::Key_Left && Key != Qt::Key_Right && Key != Qt::Key_Space))
        return false;
    Grid.toggleNode(row);
    return true;
}

QString chosenHealthFactorType(const zv::grid::Grid &Grid)
{
    const int row = Grid.row();
    // A category row has no number, so choosing one gives the same warning and empty result as
    // choosing nothing.
    const QString ien = Grid.isDataRow(row) ? Grid.textMatrix(row, ColIen) : QString();
    if (ien.isEmpty())
        WarningBox(QStringLiteral("You must first select the health factor that you wish to add for this patient."),
                   QStringLiteral("Health Factor not Selected"));
    return ien;
}

bool healthFactorVisit(KeptContext &Kept, QString &Visit)
{
    // A visit already known is kept, so the encounter is prepared only while Visit is empty. The
    // number found below is written back to Visit, and a later call with it returns here.
    if (!Visit.isEmpty())
        return true;
    // The result is held back until the context check has passed: if the form may not go on, the
    // missing visit is not reported as well.
    const bool ready = modShared::PrepareEncounter(44);
    // The host's Prepare is a door: the factor goes only on the visit the form was opened for
    // (or, opened without one, the visit Prepare made ready).
    if (!Kept.goOnAfterPrepare(QStringLiteral("this form was open")))
        return false;
    if (!ready) {
        WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        return false;
    }
    Visit = QString::number(Kept.VisitIEN());
    return true;
}

namespace {

// The level a record lists, by its name or its code, as the code the form sends.
QString levelCode(const QString &Listed)
{
    static const QHash<QString, QString> codes{{QStringLiteral("MINIMAL"), QStringLiteral("M")},
                                               {QStringLiteral("MODERATE"), QStringLiteral("MO")},
                                               {QStringLiteral("HEAVY/SEVERE"), QStringLiteral("H")}};
    // "Heavy/Severe" gives "H" and "mo" gives "MO": a text that is no listed name passes through
    // in upper case, as it may be a code already. An empty level stays empty.
    const QString listed = zv::text::asciiUpper(Listed.trimmed());
    return codes.value(listed, listed);
}

} // namespace

QString HealthFactorSaveArgs::text() const
{
    // The order is fixed by position, and the sixth piece is always empty. A type 12 without an
    // entry, on visit 345 with level M, user 7 and comment "ok", gives "12^^345^M^7^^ok".
    return QStringList{type, entry, visit, level, user, QString(), comment}.join(zv::caret);
}

zv::SentFields HealthFactorSaveArgs::sentFields() const
{
    zv::SentFields sent;
    // These names are the same as those in HeldHealthFactor, which pairs each sent value with the
    // held one; rename them in both places.
    sent.add(QStringLiteral("the health factor"), type, SameEntry).add(QStringLiteral("the visit"), visit, SameEntry);
    // An empty level is none sent: the entry keeps the one it has.
    if (!level.isEmpty())
        sent.add(QStringLiteral("the level"), level);
    sent.add(QStringLiteral("the comment"), comment, SameClearedText);
    return sent;
}

zv::HeldFields HeldHealthFactor(const QString &Line)
{
    // VHfRecord: 4 severity, 6 visit, 7 entry, 8 type, 9 comment.
    const zv::RecordPieces p(Line);
    zv::HeldFields held;
    held.set(QStringLiteral("the health factor"), p[8])
        .set(QStringLiteral("the visit"), p[6])
        .set(QStringLiteral("the level"), levelCode(p[4]))
        .set(QStringLiteral("the comment"), p[9]);
    return held;
}

SentReadBack readBackHealthFactor(int Dfn, const HealthFactorSaveArgs &Sent)
{
    const zv::SentFields sent = Sent.sentFields();
    return ReadBackSent(QStringLiteral("TAVVHF GET"), QString::number(Dfn), sent,
                        [&](const QString &Line) -> std::optional<zv::HeldFields> {
                            const zv::RecordPieces p(Line);
                            const QString entry = p[7].trimmed();
                            // A new factor has no entry number yet, so any numbered record on the
                            // same visit is a candidate and its fields decide. An edited one is
                            // looked for by its entry number alone, so a changed visit or type
                            // still shows up as a difference.
                            const bool candidate = Sent.entry.isEmpty() ? SameEntry(Sent.visit, p[6]) && !entry.isEmpty()
                                                                        : SameEntry(Sent.entry, entry);
                            if (!candidate)
                                return std::nullopt;
                            return HeldHealthFactor(Line);
                        });
}

ReadBack readBackHealthFactorEntry(int Dfn, const QString &Entry)
{
    // Only the entry number is matched here; the record's other fields are not compared, unlike in
    // readBackHealthFactor.
    return ReadBackRecords(QStringLiteral("TAVVHF GET"), QString::number(Dfn),
                           [&](const QString &Record) { return zv::RecordPieces(Record)[7] == Entry; });
}

QString healthFactorWhat(const QString &Name)
{
    return Name.isEmpty() ? QStringLiteral("the health factor") : QStringLiteral("the ") + Name + QStringLiteral(" health factor");
}

} // namespace modShared
