/*
 * Reads a stream to its end, identifies the type from the bytes and passes them to the PDF worker
 * or, for other known types, to the picture worker.
 */
#include "imaging/graphics/TBackThread.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TPDFThread.h"

#include <QIODevice>

namespace zvImaging70 {

TBackThread *TBackThread::CreateThread(QIODevice &Stream, PictureRead Read)
{
    try {
        const QByteArray data = Stream.readAll();
        const QString type = IdentifyMimeType(data);
        if (type.isEmpty())
            return nullptr;
        if (type.compare(QLatin1String("application/pdf"), Qt::CaseInsensitive) == 0)
            return TPDFThread::Create(data);
        return TGPImageThread::Create(data, type, Read);
    } catch (...) {
        // An exception from reading or from creating the worker ends as null, the same answer as
        // an unknown type.
        return nullptr;
    }
}

} // namespace zvImaging70
