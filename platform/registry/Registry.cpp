#include "Registry.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <memory>
#include <optional>

namespace {

struct Location {
    QSettings::Scope scope = QSettings::UserScope;
    QString company;
    QString product;
    QString group;
};

std::optional<Location> locate(RegistryRoot root, const QString& key) {
    QStringList parts = key.split('/', Qt::SkipEmptyParts);
    Location loc;
    loc.scope = root == RegistryRoot::CurrentUser ? QSettings::UserScope : QSettings::SystemScope;
    if (root == RegistryRoot::ClassesRoot)
        parts.prepend("Classes");
    else if (!parts.isEmpty() && parts.first().compare("SOFTWARE", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    if (parts.isEmpty())
        return std::nullopt;
    loc.company = parts.takeFirst();
    if (!parts.isEmpty())
        loc.product = parts.takeFirst();
    loc.group = parts.join('/');
    return loc;
}

std::unique_ptr<QSettings> open(const Location& loc) {
    auto s =
        std::make_unique<QSettings>(QSettings::NativeFormat, loc.scope, loc.company, loc.product);
    // A user-scope object would otherwise fall back on the system scope, and a product file
    // on the company-wide one.
    s->setFallbacksEnabled(false);
    return s;
}

} // namespace

QString registry_read_text(RegistryRoot root, const QString& key, const QString& value_name) {
    const auto loc = locate(root, key);
    if (!loc || value_name.isEmpty())
        return {};
    auto s = open(*loc);
    if (!loc->group.isEmpty())
        s->beginGroup(loc->group);
    const QVariant v = s->value(value_name);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(",");
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return v.toString();
    return {};
}

bool registry_key_exists(RegistryRoot root, const QString& key) {
    const auto loc = locate(root, key);
    if (!loc)
        return false;
    auto s = open(*loc);
    if (!QFile::exists(s->fileName()))
        return false;
    if (loc->group.isEmpty())
        return true;
    s->beginGroup(loc->group);
    return !s->childKeys().isEmpty() || !s->childGroups().isEmpty();
}

bool registry_write_text(RegistryRoot root, const QString& key, const QString& value_name,
                         const QString& value) {
    const auto loc = locate(root, key);
    if (!loc || value_name.isEmpty())
        return false;
    auto s = open(*loc);
    if (!loc->group.isEmpty())
        s->beginGroup(loc->group);
    s->setValue(value_name, value);
    if (!loc->group.isEmpty())
        s->endGroup();
    s->sync();
    return s->status() == QSettings::NoError;
}

QString registry_file_of(RegistryRoot root, const QString& key) {
    const auto loc = locate(root, key);
    return loc ? open(*loc)->fileName() : QString();
}
