#include "report/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace report {

bool register_bundled_fonts() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    static const bool registered = [] {
        return QFontDatabase::addApplicationFont(QStringLiteral(":/report/fonts/MICR-E13B.ttf")) >=
               0;
    }();
    return registered;
}

QString resolved_font_family(const QString& family) {
    if (QFontDatabase::hasFamily(family))
        return family;
    return QFontInfo(QFont(family)).family();
}

QStringList missing_font_notes(const QStringList& families) {
    QStringList notes;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return notes;
    register_bundled_fonts();
    QStringList seen;
    for (const QString& family : families) {
        if (family.isEmpty() || seen.contains(family, Qt::CaseInsensitive))
            continue;
        seen << family;
        const QString used = resolved_font_family(family);
        if (used.compare(family, Qt::CaseInsensitive) != 0)
            notes << QStringLiteral("font \"%1\" is not installed; \"%2\" is used instead")
                         .arg(family, used);
    }
    return notes;
}

} // namespace report
