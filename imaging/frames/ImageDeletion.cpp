#include "imaging/frames/ImageDeletion.h"

#include "common/session/LostReply.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"

namespace zvImaging70 {

Deletion DeleteChosenImage(const QString &Record, int Patient, const QString &Group)
{
    const DeleteResult result = DeleteImageRecord(zv::Piece(Record, u'^', 2), Patient, Group);
    if (!result.lost()) {
        if (!result.deleted())
            zv::ShowError(QStringLiteral("An error occurred while attempting to delete the image: \r\n\r\n") + result.error);
        return result.state;
    }
    const QString what = QStringLiteral("the image \"") + zv::Piece(Record, u'^', 5) + QLatin1Char('"');
    const ReadBack found = result.state == Deletion::Deleted ? ReadBack::Missing
                           : result.state == Deletion::Kept  ? ReadBack::Found
                                                             : ReadBack::Unreadable;
    zv::TellLostDelete(found, what);
    return result.state;
}

} // namespace zvImaging70
