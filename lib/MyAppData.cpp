#include "MyAppData.h"

#include "registry/Registry.h"
#include "verinfo2.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef LEDGERWICK_DEFAULT_WEB_ADDRESS
#define LEDGERWICK_DEFAULT_WEB_ADDRESS ""
#endif

namespace {

constexpr char company_name[] = "Brambleton Software";
constexpr char product_name[] = "Ledgerwick";
constexpr char short_company_name[] = "Brambleton";

QString with_trailing_slash(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

} // namespace

QString web_address = QStringLiteral(LEDGERWICK_DEFAULT_WEB_ADDRESS);
QString version_text = QStringLiteral("1.2.6");
QString version_prefix;
QString install_folder;

QString default_web_address() {
    return QStringLiteral(LEDGERWICK_DEFAULT_WEB_ADDRESS);
}

void init_identity_defaults() {
    web_address = default_web_address();
    version_text = "1.2.6";
    version_prefix.clear();
    install_folder.clear();
}

void finalize_identity_globals() {
    web_address.clear();
    version_text.clear();
    version_prefix.clear();
    install_folder.clear();
}

QString program_folder() {
    if (!QCoreApplication::instance())
        return "./";
    return with_trailing_slash(QCoreApplication::applicationDirPath());
}

void get_install_folder(const QString& company, const QString& product, QString& path) {
    const QString key = "SOFTWARE/" + company + "/" + product;
    auto installed_path = [&](RegistryRoot root) {
        const QString version = registry_read_text(root, key, "Version");
        return registry_read_text(root, key + "/" + version, "Path");
    };
    path = installed_path(RegistryRoot::LocalMachine);
    if (path.isEmpty())
        path = installed_path(RegistryRoot::CurrentUser);
    if (path.isEmpty())
        path = program_folder();
    path = with_trailing_slash(path);
}

QString expected_user_data_folder(const QString& company, const QString& product,
                                  const QString& short_company) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return with_trailing_slash(documents) + short_company + "/" + product + "/";
    const QString recorded = registry_read_text(
        RegistryRoot::LocalMachine, "SOFTWARE/" + company + "/" + product + "/" + version_prefix,
        "UserFilesPath");
    return recorded.isEmpty() ? program_folder()
                              : recorded + "/" + short_company + "/" + product + "/";
}

QString expected_data_folder() {
    return expected_user_data_folder(company_name, product_name, short_company_name);
}

void get_user_data_folder(const QString& company, const QString& product,
                          const QString& short_company, QString& folder) {
    const QString result = expected_user_data_folder(company, product, short_company);
    folder = QFileInfo(result).isDir() ? result : program_folder();
}

void init_app_identity_from(const QString& exe_name, QString& data_folder) {
    {
        TEPInfoExe info;
        info.setExeName(exe_name);
        info.Execute();
        version_text = info.FileVersion();
        web_address = info.Comments().isEmpty() ? default_web_address() : info.Comments();
    }
    version_prefix = version_text.left(3);
    get_install_folder(company_name, product_name, install_folder);
    get_user_data_folder(company_name, product_name, short_company_name, data_folder);
}

void init_app_identity(QString& data_folder) {
    const QString exe = QCoreApplication::instance()
                            ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                            : QString();
    init_app_identity_from(exe, data_folder);
}

QString init_app_identity() {
    QString folder;
    init_app_identity(folder);
    return folder;
}
