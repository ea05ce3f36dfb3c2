/*
 * Decodes the picture in full while loading, so that a bad file fails here with the reader's
 * reason.
 */
#include "platform/picture.h"

#include "platform/errors.h"
#include "platform/picture_qt.h"

#include <QFileInfo>
#include <QImageReader>

namespace fp {

std::shared_ptr<Picture> LoadPicture(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    // Also false for a folder, which is therefore reported as not found.
    if (!QFileInfo(file).isFile())
        throw FileError("The picture file " + path + " was not found");
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull())
        throw FileError("The picture file " + path + " could not be read: " + reader.errorString().toStdString());
    return std::make_shared<ImagePicture>(path, std::move(image));
}

} // namespace fp
