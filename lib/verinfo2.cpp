#include "verinfo2.h"

#include "version/VersionResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TEPInfoExe::TEPInfoExe(QObject* AOwner) : QObject(AOwner), FLangId("0409") {}

void TEPInfoExe::Execute() {
    const auto block = read_version_block(resolve_program_file(FExeName));
    if (!block)
        return;
    const QString table = "StringFileInfo/" + FLangId + "04E4/";
    auto value = [&](const char* key) {
        return version_block_string(*block, table + QLatin1String(key)).value_or(QString());
    };
    FCompanyName = value("CompanyName");
    FFileDescription = value("FileDescription");
    FFileVersion = value("FileVersion");
    FInternalName = value("InternalName");
    FLegalCopyright = value("LegalCopyright");
    FLegalTradeMarks = value("LegalTradeMarks");
    FProductName = value("ProductName");
    FComments = value("Comments");
    FLastCompiledTime = value("LastCompiledTime");
}

QString resolve_program_file(const QString& name) {
    if (name.isEmpty())
        return {};
    if (name.contains('/'))
        return name;
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    folders << qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QFileInfo candidate(folder + '/' + name);
        if (candidate.isFile())
            return candidate.filePath();
    }
    return {};
}
