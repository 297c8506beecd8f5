#include "report/OpenFileSeam.h"

#include <QDesktopServices>
#include <QUrl>

namespace report {
namespace {

struct SeamState {
    bool armed = false;
    QStringList opened;
};

SeamState& seam() {
    static SeamState s;
    return s;
}

} // namespace

bool OpenFileSeam::open(const QString& path) {
    if (seam().armed) {
        seam().opened.append(path);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void OpenFileSeam::arm() {
    seam() = SeamState{};
    seam().armed = true;
}

void OpenFileSeam::disarm() {
    seam() = SeamState{};
}

bool OpenFileSeam::armed() {
    return seam().armed;
}

QStringList OpenFileSeam::opened() {
    return seam().opened;
}

} // namespace report
