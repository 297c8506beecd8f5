#include "AboutUnit.h"

#include "LedgerwickTypes.h"
#include "MyAppData.h"
#include "MyFileOpsFMX.h"
#include "ui_AboutUnit.h"

#include "animation/AnimatedControls.h"
#include "animation/FloatAnimation.h"
#include "crash/CrashReporter.h"
#include "registry/Registry.h"
#include "shell/DialogPlacement.h"
#include "version/VersionResource.h"

#include <QCoreApplication>

TAboutBox* AboutBox = nullptr;

namespace {

const QString kVersionTable = "StringFileInfo\\040904E4\\";
const QString kProductKey = "SOFTWARE/Brambleton Software/Ledgerwick/";

} // namespace

ProgramVersionInfo program_version_info(const QString& program_file) {
    ProgramVersionInfo info;
    const std::optional<QByteArray> block = read_version_block(program_file);
    if (!block)
        return info;
    info.description =
        version_block_string(*block, kVersionTable + "FileDescription").value_or(QString());
    info.file_version =
        version_block_string(*block, kVersionTable + "FileVersion").value_or(QString());
    return info;
}

QString about_version_label(const QString& file_version, const QString& fallback_version) {
    const QString version = file_version.isEmpty() ? fallback_version : file_version;
    return "Ver. " + QString(" ") + version;
}

QString about_notice_line() {
    return QString::fromUtf8("Copyright \u00a9 2025");
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(new Ui::TAboutBox) {
    ui->setupUi(this);
    setObjectName("AboutBox");
    // The turning picture is a background: it overhangs the window and ignores the mouse.
    ui->ImageControl1->setAttribute(Qt::WA_TransparentForMouseEvents);
    set_fixed_dialog_frame(this);
    keep_over_opener(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    connect(ui->CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });

    ui->Layout2->set_origin(QPoint(50, 24) - ui->Layout2->pos());
    ui->ImageControl1->set_bitmap_source(about_picture);
    ui->ImageControl1->set_scale(0.8);

    GaussianBlurEffect1 = new GaussianBlurEffect(this);
    GaussianBlurEffect1->setBlurAmount(1);
    GaussianBlurEffect1->setEnabled(false);
    ui->ImageControl1->setGraphicsEffect(GaussianBlurEffect1);

    FloatAnimation1 = new FloatAnimation(ui->ImageControl1, "RotationAngle", this);
    FloatAnimation1->StartValue = 0;
    FloatAnimation1->StopValue = 360;
    FloatAnimation1->Duration = 12000;
    FloatAnimation1->Loop = true;

    FloatAnimation2 = new FloatAnimation(GaussianBlurEffect1, "BlurAmount", this);
    FloatAnimation2->StartValue = 0;
    FloatAnimation2->StopValue = 3;
    FloatAnimation2->Duration = 4000;
    FloatAnimation2->Loop = true;
    FloatAnimation2->AutoReverse = true;
    FloatAnimation2->interpolation = FloatAnimation::Interpolation::Sinusoidal;

    FloatAnimation3 = new FloatAnimation(ui->Layout2, "PositionY", this);
    FloatAnimation3->StartValue = 280;
    FloatAnimation3->StopValue = 50;
    FloatAnimation3->Duration = 2000;

    // The picture turns from creation on, as its animation is enabled in the layout.
    FloatAnimation1->Start();
}

TAboutBox::~TAboutBox() {
    delete ui;
}

void TAboutBox::FormCreate() {
    // The about window keeps the default style: it takes no style book.
    ui->Layout2->setPositionY(280);
    QString file_version;
    read_version_info(file_version);
    ui->Label4->setText(about_version_label(file_version, version_text));
    ui->Label3->setText(about_notice_line());
    if (web_address.isEmpty())
        web_address = default_web_address();
    ui->Label6->setText(web_address);
}

void TAboutBox::read_version_info(QString& file_version) {
    const ProgramVersionInfo info = program_version_info(QCoreApplication::applicationFilePath());
    ui->Label1->setText(info.description.isEmpty() ? QString("Ledgerwick") : info.description);
    file_version = info.file_version;
}

void TAboutBox::FormShow() {
    GaussianBlurEffect1->setEnabled(true);
    FloatAnimation1->Start();
    FloatAnimation2->Start();
    FloatAnimation3->Start();
}

void TAboutBox::FormClose() {
    GaussianBlurEffect1->setEnabled(false);
    FloatAnimation1->Stop();
    FloatAnimation2->Stop();
    FloatAnimation3->Stop();
}

void TAboutBox::CloseButtonClick() {
    close();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TAboutBox::done(int result) {
    // Every way of closing (button, Escape, the close box) ends here.
    FormClose();
    QDialog::done(result);
}

QString build_compiler_name() {
#if defined(__clang__)
    return QString("Clang ") + __clang_version__;
#elif defined(__GNUC__)
    return QString("GCC ") + __VERSION__;
#else
    return QString();
#endif
}

QList<DiagnosticField> diagnostic_fields(const QString& version_prefix, const QString& data_folder,
                                         const QString& install_folder) {
    const QString version_key = kProductKey + version_prefix;
    const RegistryRoot root = registry_key_exists(RegistryRoot::LocalMachine, version_key)
                                  ? RegistryRoot::LocalMachine
                                  : RegistryRoot::CurrentUser;
    const QList<DiagnosticField> all{
        {"Compiler", build_compiler_name()},
        {"installtime", registry_read_text(root, version_key, "InstallDate")},
        {"userfilespath", data_folder},
        {"installpath", install_folder},
    };
    QList<DiagnosticField> fields;
    for (const DiagnosticField& f : all)
        if (!f.value.isEmpty())
            fields << f;
    return fields;
}

void connect_crash_reporter() {
    CrashReporter::set_support_address(LEDGERWICK_SUPPORT_ADDRESS);
    // Reports are saved through the program's own save dialog (and its test seam).
    CrashReporter::set_save_file_chooser([](const QString& suggested) {
        QString chosen;
        save_file_dialog("Save Error Report", "Text", "txt", suggested, true, chosen);
        return chosen;
    });
}

void record_diagnostic_info() {
    const QString data_folder = state().data_folder;
    for (const DiagnosticField& f : diagnostic_fields(version_prefix, data_folder, install_folder))
        CrashReporter::set_custom_field(f.name, f.value);
    CrashReporter::set_program_version(version_text);
    CrashReporter::set_report_folder(data_folder);
    connect_crash_reporter();
}
