#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "seam/AnswerSeam.h"

// Open and save dialogs built from a file type name and its extensions, file-name
// qualification against a default folder, and opening a file with the desktop's handler.
//
// Filters are built in the "Description|pattern|Description|pattern" form (one pattern may
// hold several masks separated by ";"), ending with "All Files (*.*)|*.*", then shown through
// Qt's own file dialog.

// What a dialog is set up with.
struct FileDialogSetup {
    QString title;       // empty: the dialog's own title
    QString filter;      // "Desc|pattern|..." form
    QString default_ext; // as built from the extensions (may hold a "." or be "*")
    QString folder;      // start folder (empty: the current folder)
    QString file_name;   // start name (save dialog only)
    bool overwrite_prompt = false;
};

FileDialogSetup open_dialog_setup(const QString& Title, const QString& TypeName,
                                  const QString& Exts, const QString& InitialDir);
FileDialogSetup save_dialog_setup(const QString& Title, const QString& TypeName,
                                  const QString& Exts, const QString& InitialFile,
                                  bool OverwritePrompt);
// The "Desc|pattern|..." filter as Qt's name filters ("Desc (*.csv *.txt)"). "*.*" becomes
// "*" so that the catch-all entry also shows names without a dot.
QStringList qt_name_filters(const QString& filter);
// The suffix handed to the dialog: the default extension without a leading "."; empty when it
// holds a wildcard.
QString dialog_default_suffix(const QString& default_ext);
// Folder part (up to and including the last "/") and name part (the rest) of a path.
void split_file_name(const QString& path, QString& folder, QString& name);

// FileName changes only when the user confirms a file.
void open_file_dialog(const QString& Title, const QString& TypeName, const QString& Exts,
                      const QString& InitialDir, QString& FileName);
// FileName changes only when the user confirms a file. A name confirmed without an extension
// gets the default extension before the dialog checks whether it exists, so with
// OverwritePrompt an existing file is never replaced without the question.
void save_file_dialog(const QString& Title, const QString& TypeName, const QString& Exts,
                      const QString& InitialFile, bool OverwritePrompt, QString& FileName);

// A bare name is placed in DefaultDir; a name with a folder stays as it is.
void qualify_file_name(const QString& FileName, const QString& DefaultDir, QString& Result);
QString qualify_file_name(const QString& FileName, const QString& DefaultDir);

// Opens FileName with the desktop's handler (a program file is started with Params in Dir).
// Returns a value above 32 on success, else 2 (file not found) or 31 (nothing could open it).
// ShowCmd is accepted for the callers' sake; the desktop decides how windows show.
int shell_execute_open(const QString& FileName, const QString& Params, const QString& Dir,
                       int ShowCmd);
int shell_open_document(const QString& FileName);

// Test seam: answers file dialogs before they open, the way a user would, and records what
// each dialog showed. The dialog opens for real; the answer is typed into its name field and
// confirmed, so its default suffix and overwrite question work as for a user. While armed, a
// dialog with no queued answer is cancelled and recorded as unanswered.
struct FileDialogAnswer {
    std::optional<QString> file; // a name (relative to the dialog's folder) or a path; none: cancel
    bool replace_existing = true; // the answer to an overwrite question
};

struct ShownFileDialog {
    QString kind;             // "open" or "save"
    QString title;            // the dialog's window title
    QString filter;           // "Desc|pattern|..." form
    QStringList name_filters; // as the dialog listed them
    QString default_suffix;
    QString folder;    // the folder the dialog showed first
    QString file_name; // the name proposed in its name field
    bool overwrite_prompt = false;
    QStringList questions; // texts of the message boxes the dialog asked while answered
    bool answered = true;
    bool accepted = false;
    QString chosen; // the path the dialog returned when accepted
};

class FileDialogSeam : public AnswerSeam<FileDialogAnswer, ShownFileDialog> {
public:
    using AnswerSeam::push;
    static void push(const QString& file) { push(FileDialogAnswer{file, true}); }
    static void push_cancel() { push(FileDialogAnswer{std::nullopt, true}); }
};
