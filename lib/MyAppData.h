#pragma once

#include <QString>

// Where the program finds its folders and how it names itself.
//
// The identity values hold their initial values from start-up until the main window's
// creation handler calls init_app_identity(), which overwrites them from the program's own
// version block and the registry. Folders returned here always end in "/". The program never
// creates the data folder (the installer does).

extern QString web_address;    // the version block's Comments, else the maker's web address
extern QString version_text;   // the version block's FileVersion ("1.2.6" before start-up)
extern QString version_prefix; // first three characters of version_text ("1.2")
extern QString install_folder; // from the registry, else the program's folder

// The maker's web address, a build setting.
QString default_web_address();
// Puts the identity values back to their initial values (done when the program starts).
void init_identity_defaults();
// Empties the identity values (when the program ends).
void finalize_identity_globals();

// The running program's folder, ending in "/".
QString program_folder();

// The folder the installer recorded under SOFTWARE/<company>/<product> ("Version" names the
// subkey whose "Path" holds it): the local machine's entry, else the current user's, else the
// program's folder.
void get_install_folder(const QString& company, const QString& product, QString& path);
// <documents>/<short company>/<product>/ when the documents folder is there; without one, the
// local machine's "UserFilesPath" under SOFTWARE/<company>/<product>/<version_prefix> with
// /<short company>/<product>/ added. Whichever folder that gives must exist, else the result is
// the program's folder. Reads version_prefix, which must be set first.
void get_user_data_folder(const QString& company, const QString& product,
                          const QString& short_company, QString& folder);

// The data folder get_user_data_folder looks for, whether or not it exists (the installer
// makes it). Reads version_prefix, which must be set first.
QString expected_user_data_folder(const QString& company, const QString& product,
                                  const QString& short_company);
// The same for this program.
QString expected_data_folder();

// Sets the identity values from the running program's version block and the registry and
// returns the data folder (keep it as the program's data_folder).
void init_app_identity(QString& data_folder);
QString init_app_identity();
// The same, reading the version block of another program file (a bare name is looked up in
// the program's folder, then along PATH).
void init_app_identity_from(const QString& exe_name, QString& data_folder);
