#include "MainUnit.h"

#include "AboutUnit.h"
#include "Help1Unit.h"
#include "LedgerwickTypes.h"
#include "ui_MainUnit.h"

#include "shell/NamedMutex.h"
#include "shell/TopLevelWindows.h"
#include "shell/WindowMenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QScreen>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), ui(new Ui::TMainForm) {
    ui->setupUi(this);
    setObjectName("MainForm");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(644, 437);
    m_window_menu = new WindowMenu(this);
    m_window_menu->open_on_right_click(ui->HeaderBand);
    connect(ui->TabControl1, &QTabWidget::currentChanged, this, [this] { TabControl1Change(); });
}

TMainForm::~TMainForm() {
    delete ui;
}

void TMainForm::FormCreate() {
    // A second copy of the program starts normally; the lock is informational only.
    create_named_mutex("LedgerwickMutex");
    show_window(find_top_level_window(QCoreApplication::applicationName()));

    LedgerwickState& s = state();
    s.loading = true;
    s.account_changed = false;
    s.payee_changed = false;
    s.status_line = ui->StatusLabel;
    for (int i = 0; i < ui->TabControl1->count(); ++i)
        ui->TabControl1->widget(i)->setProperty("Tag", i);
    ui->DateEdit->setDateTime(QDateTime::currentDateTime());
    s.loading = false;

    setStyleSheet(windows_style_book());
    ui->UserDataFolder->setText(spaced_path(s.data_folder));
    ui->InstallFolder->setText(spaced_path(QCoreApplication::applicationDirPath() + "/"));
    s.payee_changed = false;
    ui->TabControl1->setCurrentWidget(ui->TabItem4);

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainForm::FormActivate() {
    LedgerwickState& s = state();
    if (s.first_activation) {
        s.first_activation = false;
        add_system_menu_items("about,helpform");
    }
    // From the first activation on, account edits may be saved.
    s.activated_once = true;
}

void TMainForm::add_system_menu_items(const QString& options) {
    hook_main_window_proc();
    m_window_menu->append_separator();
    const QString wanted = options.toLower();
    if (wanted.contains("about")) {
        m_window_menu->append_item(kAboutCommand, "About...");
        m_about_item_added = true;
    }
    if (wanted.contains("helpform")) {
        m_window_menu->append_item(kHelpCommand, "Help");
        m_help_item_added = true;
    }
}

void TMainForm::hook_main_window_proc() {
    m_window_menu->install_handler([this](int command) { main_window_proc(command); });
}

void TMainForm::main_window_proc(int command) {
    if (command == kAboutCommand && m_about_item_added && AboutBox)
        AboutBox->exec();
    else if (command == kHelpCommand && m_help_item_added && HelpForm)
        HelpForm->show();
    // Every command, served or not, then gets the window's standard handling.
    m_window_menu->default_command(command);
}

void TMainForm::TabControl1Change() {}

void TMainForm::FormClose() {}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QCoreApplication::quit();
}
