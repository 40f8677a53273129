/*
 * Lists the current patient's postings as crisis alerts and fetches the text of a chosen one.
 * StartLoad begins the asynchronous call, FormatItem builds the two columns, and LoadDetail picks
 * the detail call from the raw line.
 */
#include "components/JOVCrises/TCrises.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"

namespace JOVCrises {

void TCrises::Initialize()
{
    SetUp(QStringLiteral("Crisis Alerts"), QStringLiteral("JOVCrises.chm"), {QStringLiteral("Crisis Alert"), QStringLiteral("Date")}, 1);
    setHelpKeyword(QStringLiteral("Alerts"));
    setDetailTitle(QStringLiteral("Crisis Detail"));
    setWindowTitle(QStringLiteral("Crisis Alerts"));
    TzvCoverX::Initialize();
}

QString TCrises::FormatItem(const QString &Line)
{
    // A line without an id gives an empty item.
    if (zv::Piece(Line, u'^', 1).isEmpty())
        return {};
    // Title from piece 3, date from piece 5. Piece 2, the type letter, is not shown but LoadDetail
    // needs it.
    return zv::Piece(Line, u'^', 3) + QLatin1Char('^') + DateOf(zv::Piece(Line, u'^', 5));
}

zv::RpcHandle TCrises::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVOCACV LIST"), {DFN()}, sessionSink());
}

void TCrises::LoadDetail(int Index)
{
    // By the posting's type letter; an adverse reaction's report is the patient's, not the entry's.
    const QString line = ItemLine(Index);
    const QString id = zv::Piece(line, u'^', 1);
    const QString letter = zv::Piece(line, u'^', 2).left(1);
    // Only the first letter of piece 2 counts; any type besides A and F is fetched as a note by
    // its id.
    if (letter == QLatin1String("A"))
        LoadDetailLines(QStringLiteral("JOVOCACV DETAIL"), {DFN()});
    else if (letter == QLatin1String("F"))
        LoadDetailLines(QStringLiteral("JOVOCACV PRF"), {DFN(), id});
    else
        LoadDetailLines(QStringLiteral("TIU GET RECORD TEXT"), {id});
}

} // namespace JOVCrises
