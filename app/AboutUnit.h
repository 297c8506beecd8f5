#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

namespace Ui {
class TAboutBox;
}
class FloatAnimation;
class GaussianBlurEffect;

// The about window: product name, maker, notice line, version and web address in front of a
// slowly turning, pulsing picture. Created once at start-up, shown modally.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    void CloseButtonClick();
    // Puts the version block's description into Label1 and returns its file version.
    void read_version_info(QString& file_version);

    GaussianBlurEffect* GaussianBlurEffect1;
    FloatAnimation* FloatAnimation1; // turns the picture
    FloatAnimation* FloatAnimation2; // pulses the blur
    FloatAnimation* FloatAnimation3; // slides the texts up

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::TAboutBox* ui;
};

extern TAboutBox* AboutBox;

// The description and the file version of a program file's version block; empty texts for a
// file without a block or for keys the block lacks.
struct ProgramVersionInfo {
    QString description;
    QString file_version;
};
ProgramVersionInfo program_version_info(const QString& program_file);
// "Ver. " + " " + version: two blanks between "Ver." and the version.
QString about_version_label(const QString& file_version, const QString& fallback_version);
QString about_notice_line();
// The about window's picture, drawn by the program: a square of `size` pixels.
QPixmap about_picture(int size);

// The values that go into every later crash report, in the order they are handed over; a
// field whose value is empty is left out.
struct DiagnosticField {
    QString name;
    QString value;
};
QList<DiagnosticField> diagnostic_fields(const QString& version_prefix, const QString& data_folder,
                                         const QString& install_folder);
// The compiler that built this program, e.g. "GCC 12.2.0".
QString build_compiler_name();
// Gives the crash reporter the program's save dialog and its support address (a build setting;
// empty: reports are not offered for mail).
void connect_crash_reporter();
// Hands the diagnostic values (and the program's version and data folder) to the crash
// reporter, once, at the main window's first activation.
void record_diagnostic_info();
