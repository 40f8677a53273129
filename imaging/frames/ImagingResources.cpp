/*
 * Reads the library's pictures from its Qt resources, anew on each call, and returns them as raw
 * bytes or decoded into a QImage.
 */
#include "imaging/frames/ImagingResources.h"

#include <QFile>

namespace zvImaging70 {

namespace {

QByteArray resource(const char *name)
{
    QFile f(QStringLiteral(":/zvImaging70/resources/") + QString::fromLatin1(name));
    // A name that cannot be opened gives empty bytes, from which QImage::fromData makes a null
    // image.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QByteArray ImageBrokenData()
{
    return resource("IMAGEBROKEN.jpg");
}

QImage PlaceholderPicture()
{
    return QImage::fromData(resource("PLACEHOLDER.png"));
}

QImage ObjectLinkPicture()
{
    return QImage::fromData(resource("OBJECTLINK.png"));
}

QByteArray SilhouetteBData()
{
    return resource("SILHOUETTEB.jpg");
}

QByteArray SilhouetteXData()
{
    return resource("SILHOUETTEX.jpg");
}

} // namespace zvImaging70
