#pragma once

#include <QString>

// Stand-in for the system registry over QSettings' native format.
//
// Roots: the local machine is QSettings' system scope (/etc/xdg/...), the current user its
// user scope (~/.config/...), and neither ever answers for the other. The classes root is the
// machine's "SOFTWARE/Classes" key, as the system builds it.
//
// Key paths use "/" between their parts ("SOFTWARE/Brambleton Software/Ledgerwick/1.2"). A
// leading "SOFTWARE" part is dropped; the next part names the settings folder (the company),
// the part after it the file (the product), and the rest are groups inside that file. So
// SOFTWARE/Brambleton Software/Ledgerwick/1.2, value Path, is the key "1.2/Path" in
// <scope folder>/Brambleton Software/Ledgerwick.conf. Value names match as stored.
//
// Values are expected as text. A value the file holds as a list (an unquoted text with a comma)
// is read back joined with ","; any other non-text value reads as empty.
enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot };

// The text of a value; empty when the key or the value is missing.
QString registry_read_text(RegistryRoot root, const QString& key, const QString& value_name);
// True when the key holds at least one value or subkey (a product key also when its file is
// there).
bool registry_key_exists(RegistryRoot root, const QString& key);
// Writes a text value, creating the key (what an installer does; the program itself only reads).
bool registry_write_text(RegistryRoot root, const QString& key, const QString& value_name,
                         const QString& value);
// The file that holds a key (for diagnostics and tests).
QString registry_file_of(RegistryRoot root, const QString& key);
