#include "MyFileOpsFMX.h"

#include "shell/TopLevelWindows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

constexpr char catch_all[] = "All Files (*.*)|*.*";

// Splits a list whose items are separated by `delimiter` or by blanks: blanks around items
// are dropped, two delimiters in a row give an empty item, as does a delimiter at the very end.
QStringList split_loose(const QString& text, QChar delimiter) {
    auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && blank(text[p]))
        ++p;
    while (p < n) {
        const qsizetype start = p;
        while (p < n && text[p].unicode() > ' ' && text[p] != delimiter)
            ++p;
        items << text.mid(start, p - start);
        while (p < n && blank(text[p]))
            ++p;
        if (p < n && text[p] == delimiter) {
            if (p + 1 == n)
                items << QString();
            do {
                ++p;
            } while (p < n && blank(text[p]));
        }
    }
    return items;
}

QString without_first_dot(QString text) {
    const qsizetype dot = text.indexOf('.');
    if (dot >= 0)
        text.remove(dot, 1);
    return text;
}

QString after_first_dot(const QString& text) {
    const qsizetype dot = text.indexOf('.');
    return dot >= 0 ? text.mid(dot + 1) : text;
}

QString with_trailing_slash(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

bool has_extension(const QString& path) {
    QString folder, name;
    split_file_name(path, folder, name);
    return name.contains('.');
}

// Answers the message boxes a file dialog asks while the seam confirms a name.
void answer_questions(QFileDialog* dialog, ShownFileDialog& record, bool replace) {
    auto* timer = new QTimer(dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, dialog, [&record, replace]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        record.questions << box->text();
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            QAbstractButton* no = box->button(QMessageBox::No);
            (replace || !no ? yes : no)->click();
        } else {
            box->accept();
        }
    });
    QObject::connect(dialog, &QDialog::finished, timer, &QTimer::stop);
    timer->start();
}

// Runs a configured dialog; the chosen path, or none when cancelled.
std::optional<QString> run_dialog(QFileDialog& dialog, const FileDialogSetup& setup) {
    if (!FileDialogSeam::armed()) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    ShownFileDialog record;
    record.kind = dialog.acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
    record.filter = setup.filter;
    record.overwrite_prompt = setup.overwrite_prompt;
    FileDialogAnswer answer;
    if (const auto queued = FileDialogSeam::take_answer())
        answer = *queued;
    else
        record.answered = false;

    QPointer<QFileDialog> self(&dialog);
    QTimer::singleShot(0, &dialog, [self, &record, answer]() {
        if (!self)
            return;
        auto* nameEdit = self->findChild<QLineEdit*>("fileNameEdit");
        record.title = self->windowTitle();
        record.name_filters = self->nameFilters();
        record.default_suffix = self->defaultSuffix();
        record.folder = self->directory().absolutePath();
        record.file_name = nameEdit ? nameEdit->text() : QString();
        if (!answer.file || !nameEdit) {
            self->reject();
            return;
        }
        nameEdit->setText(*answer.file);
        answer_questions(self, record, answer.replace_existing);
        static_cast<QDialog*>(self.data())->accept(); // the dialog's own checks run
        // A refused overwrite or a folder name leaves the dialog open: the user gives up.
        if (self && self->isVisible() && self->result() != QDialog::Accepted)
            self->reject();
    });
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    record.accepted = accepted;
    if (accepted)
        record.chosen = dialog.selectedFiles().first();
    FileDialogSeam::record(record);
    if (!accepted)
        return std::nullopt;
    return record.chosen;
}

void configure(QFileDialog& dialog, const FileDialogSetup& setup) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!setup.title.isEmpty())
        dialog.setWindowTitle(setup.title);
    dialog.setNameFilters(qt_name_filters(setup.filter));
    dialog.setDefaultSuffix(dialog_default_suffix(setup.default_ext));
    // No folder: the dialog's own start folder (the last one used, else the current one).
    if (!setup.folder.isEmpty())
        dialog.setDirectory(setup.folder);
    if (!setup.file_name.isEmpty())
        dialog.selectFile(setup.file_name);
}

} // namespace

FileDialogSetup open_dialog_setup(const QString& Title, const QString& TypeName,
                                  const QString& Exts, const QString& InitialDir) {
    FileDialogSetup s;
    s.title = Title;
    s.folder = InitialDir;
    const QString exts = Exts.isEmpty() ? QStringLiteral("*") : Exts;
    if (TypeName.isEmpty()) {
        s.filter = catch_all;
        s.default_ext = exts;
    } else if (exts.contains(',')) {
        const QStringList items = split_loose(exts, ',');
        s.default_ext = items.value(0);
        for (const QString& item : items) {
            const QString e = without_first_dot(item);
            s.filter += TypeName + " Files (*." + e + ")|*." + e + "|";
        }
        s.filter += catch_all;
    } else if (exts.contains('-')) {
        const QStringList items = split_loose(exts, '-');
        s.default_ext = items.value(0);
        QString masks;
        for (const QString& item : items)
            masks += "*." + without_first_dot(item) + ";";
        s.filter = TypeName + " Files|" + masks + "|" + catch_all;
    } else {
        const QString e = without_first_dot(exts);
        s.filter = TypeName + " Files (*." + e + ")|*." + e + "|" + catch_all;
        s.default_ext = e;
    }
    return s;
}

FileDialogSetup save_dialog_setup(const QString& Title, const QString& TypeName,
                                  const QString& Exts, const QString& InitialFile,
                                  bool OverwritePrompt) {
    FileDialogSetup s;
    s.title = Title;
    s.overwrite_prompt = OverwritePrompt;
    if ((TypeName.isEmpty() || TypeName == "*") && Exts.isEmpty()) {
        s.filter = catch_all;
    } else if (Exts.contains(',')) {
        const QStringList items = Exts.split(',');
        for (const QString& e : items)
            s.filter += TypeName + " (*." + e + ")|*." + e + "|";
        s.filter += catch_all;
        s.default_ext = items.first();
    } else {
        const QString t = after_first_dot(TypeName);
        const QString e = after_first_dot(Exts);
        s.default_ext = e;
        if ((t == "*" && e == "*") || (!t.isEmpty() && !e.isEmpty()) || (t.isEmpty() && e == "*")) {
            const QString description = t == "*" && e == "*" ? QStringLiteral("All") : t;
            s.filter = description + " Files (*." + e + ")|*." + e + "|" + catch_all;
        } else {
            s.filter = catch_all;
        }
    }
    if (!InitialFile.isEmpty()) {
        QString folder, name;
        split_file_name(InitialFile, folder, name);
        if (!folder.isEmpty())
            s.folder = folder;
        s.file_name = name;
    }
    return s;
}

QStringList qt_name_filters(const QString& filter) {
    static const QRegularExpression trailingGroup(R"(\s*\([^()]*\)\s*$)");
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingGroup);
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            if (mask == "*.*")
                mask = "*";
        out << description + " (" + masks.join(' ') + ")";
    }
    return out;
}

QString dialog_default_suffix(const QString& default_ext) {
    QString suffix = default_ext.trimmed();
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    if (suffix.contains('*') || suffix.contains('?') || suffix.contains('/'))
        return {};
    return suffix;
}

void split_file_name(const QString& path, QString& folder, QString& name) {
    const qsizetype slash = path.lastIndexOf('/');
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
}

void open_file_dialog(const QString& Title, const QString& TypeName, const QString& Exts,
                      const QString& InitialDir, QString& FileName) {
    const FileDialogSetup setup = open_dialog_setup(Title, TypeName, Exts, InitialDir);
    QFileDialog dialog(application_main_window());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    configure(dialog, setup);
    if (const auto chosen = run_dialog(dialog, setup))
        FileName = *chosen;
}

void save_file_dialog(const QString& Title, const QString& TypeName, const QString& Exts,
                      const QString& InitialFile, bool OverwritePrompt, QString& FileName) {
    const FileDialogSetup setup =
        save_dialog_setup(Title, TypeName, Exts, InitialFile, OverwritePrompt);
    QFileDialog dialog(application_main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    configure(dialog, setup);
    const auto chosen = run_dialog(dialog, setup);
    if (!chosen)
        return;
    // The dialog has added the default suffix already (before its overwrite question); this
    // only matters for a suffix the dialog could not take.
    const QString suffix = dialog_default_suffix(setup.default_ext);
    FileName = *chosen;
    if (!has_extension(FileName) && !suffix.isEmpty())
        FileName += "." + suffix;
}

void qualify_file_name(const QString& FileName, const QString& DefaultDir, QString& Result) {
    Result = FileName;
    if (FileName.isEmpty())
        return;
    QString folder, name;
    split_file_name(FileName, folder, name);
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    if (folder.isEmpty() && !name.isEmpty())
        Result = with_trailing_slash(DefaultDir) + FileName;
    else if (!folder.isEmpty() && name.isEmpty())
        Result = folder;
}

QString qualify_file_name(const QString& FileName, const QString& DefaultDir) {
    QString result;
    qualify_file_name(FileName, DefaultDir, result);
    return result;
}

int shell_execute_open(const QString& FileName, const QString& Params, const QString& Dir,
                       int ShowCmd) {
    Q_UNUSED(ShowCmd);
    constexpr int success = 42;
    constexpr int file_not_found = 2;
    constexpr int no_association = 31;
    if (FileName.isEmpty())
        return file_not_found;

    QString path = FileName;
    if (QFileInfo(path).isRelative() && !Dir.isEmpty())
        path = with_trailing_slash(Dir) + path;
    const QFileInfo file(path);
    if (!file.exists()) {
        // Not a file: a link such as https: or mailto: goes to the desktop's handler.
        const QUrl asUrl(FileName, QUrl::StrictMode);
        if (!FileName.startsWith('/') && asUrl.isValid() && asUrl.scheme().size() > 1)
            return QDesktopServices::openUrl(asUrl) ? success : no_association;
        return file_not_found;
    }

    if (file.isFile() && file.isExecutable()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
        if (type.inherits("application/x-executable") || type.inherits("application/x-sharedlib") ||
            type.inherits("application/x-shellscript")) {
            const bool started =
                QProcess::startDetached(file.absoluteFilePath(), QProcess::splitCommand(Params),
                                        Dir.isEmpty() ? file.absolutePath() : Dir);
            return started ? success : no_association;
        }
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? success
                                                                                   : no_association;
}

int shell_open_document(const QString& FileName) {
    return shell_execute_open(FileName, "", "", 1);
}
