#pragma once

// Opening a written file in the desktop's viewer for its type ("open after export"), and the
// test seam in its place. Armed, nothing is launched: the file is recorded instead, so a test
// sees that the export asked to open it without a viewer starting on the test machine.

#include <QString>
#include <QStringList>

namespace report {

class OpenFileSeam {
public:
    // Opens the file with the desktop's application for it; armed, records it instead. False
    // when the desktop has nothing to open it with.
    static bool open(const QString& path);

    static void arm();
    static void disarm(); // also forgets what was recorded
    static bool armed();
    static QStringList opened(); // the files asked to open while armed, in order
};

} // namespace report
