#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace picturegen {

// One picture file of the bundle's Resources folder.
struct Artwork {
    QString fileName;  // exact name on disk (may contain combining characters)
    QImage image;
};

// Draws every picture the program ships. Needs a QGuiApplication (text is rendered with the
// installed DejaVu fonts). The result is the same on every call.
std::vector<Artwork> drawAll();

}  // namespace picturegen
