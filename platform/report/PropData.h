#pragma once

// Hex "PropData" attributes hold Delphi streamed properties: older templates keep their variable
// list in one on the root, pictures keep their image in one ("Data": a class name, then the
// image, with a 4-byte length first for bitmaps and JPEGs, without one for PNGs).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace report {

using NameValue = QPair<QString, QString>;

// Variables of a root PropData (names with a leading blank are categories); empty when the data
// holds none or cannot be read.
QList<NameValue> read_propdata_variables(const QString& hex);
// The image of a picture's PropData; a null image when there is none or it cannot be read.
// When the image is there but too large to draw, `problem` says so ("is too large to draw
// (20000 x 20000 pixels)").
QImage read_propdata_picture(const QString& hex, QString* problem = nullptr);

// The writing side, for new pictures and tests: class_name "TBitmap", "TJPEGImage" or
// "TPNGObject" with the encoded image file bytes.
QString write_propdata_picture(const QByteArray& image_file, const QString& class_name);
QString write_propdata_variables(const QList<NameValue>& variables);

} // namespace report
