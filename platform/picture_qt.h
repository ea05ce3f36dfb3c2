#pragma once
// The picture that LoadPicture gives, with its image, for the host that renders it.
#include "platform/objectmodel.h"

#include <QImage>

#include <string>

namespace fp {

class ImagePicture : public Picture {
public:
    ImagePicture(std::string path, QImage image) : path_(std::move(path)), image_(std::move(image)) {}
    std::string path() const override { return path_; }
    QImage image() const { return image_; }

private:
    std::string path_;
    QImage image_;
};

} // namespace fp
