/*
 * Writes small files into a temporary folder and checks what LoadPicture makes of them. Good files
 * must give back their path and an image of the right size; bad ones must raise a FileError that
 * contains the path.
 */
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picture_qt.h"
#include "platform/qt_test_app.h"
#include "platform/test_home.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

namespace fp {
namespace {

// A 1x1 GIF, written out byte by byte.
const std::string kTinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                           "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                           "D\x01\x00;",
                           43);

class PictureTest : public ::testing::Test {
protected:
    PictureTest() { testing::testApplication(); }
    testing::TempHome home;

    // Gives an empty string when the load succeeds, which then fails the caller's search for the
    // path. Exceptions of other types pass through and fail the test.
    std::string loadError(const std::string& path)
    {
        try {
            LoadPicture(path);
        } catch (const FileError& error) {
            return error.what();
        }
        return {};
    }
};

TEST_F(PictureTest, LoadsGifAndPngPicturesWithTheirImage)
{
    const std::string gif = home.path("cart.gif");
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // load.
    std::ofstream(gif, std::ios::binary) << kTinyGif;
    const std::string png = home.path("search.png");
    QImage drawn(16, 12, QImage::Format_RGB32);
    drawn.fill(Qt::blue);
    ASSERT_TRUE(drawn.save(QString::fromStdString(png)));

    // The sizes differ, so an image taken from the wrong file would show.
    const std::vector<std::pair<std::string, QSize>> cases = {{gif, QSize(1, 1)}, {png, QSize(16, 12)}};
    for (const auto& [path, size] : cases) {
        const auto picture = LoadPicture(path);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->path(), path);
        const auto withImage = std::dynamic_pointer_cast<ImagePicture>(picture);
        ASSERT_NE(withImage, nullptr);
        EXPECT_EQ(withImage->image().size(), size);
    }
}

TEST_F(PictureTest, MissingOrUnreadableFilesAreNamed)
{
    const std::string notPicture = home.path("notes.gif");
    std::ofstream(notPicture) << "plain text, not a picture";
    const std::string folder = home.path("icons");
    std::filesystem::create_directory(folder);
    // The missing file and the folder fail the file check; the text file passes it and fails in
    // decoding.
    for (const auto& path : {home.path("missing.gif"), notPicture, folder}) {
        const std::string message = loadError(path);
        EXPECT_NE(message.find(path), std::string::npos) << path << " gave: " << message;
    }
}

} // namespace
} // namespace fp
