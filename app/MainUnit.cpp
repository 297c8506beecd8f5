#include "MainUnit.h"

#include "AboutUnit.h"
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "DataUnit.h"
#include "EditPayee.h"
#include "ExportUnit3.h"
#include "Help1Unit.h"
#include "LedgerwickOps.h"
#include "LedgerwickOps2.h"
#include "LedgerwickTypes.h"
#include "MyAppData.h"
#include "MymessageFMX.h"
#include "OneLineFields.h"
#include "ui_MainUnit.h"

#include "ini/IniFile.h"
#include "shell/NamedMutex.h"
#include "shell/TopLevelWindows.h"
#include "shell/WindowMenu.h"
#include "sqlite/Sqlite.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QScreen>
#include <QSignalBlocker>
#include <functional>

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
    m_window_menu->open_from_button(ui->WindowMenuButton);
    wire_handlers();
    keep_fields_on_one_line(this);
    setup_report_components();
    set_main_window_view(this);
    set_check_report(&frxReport1);
}

void TMainForm::setup_report_components() {
    frxReport1.print_options().printer = "Default";
    frxReport1.set_use_file_cache(true);
    frxReport1.set_value_callback([this](const QString& name) -> std::optional<QString> {
        QString value;
        frxReport1GetValue(name, value);
        return value;
    });
    report::PdfSettings& pdf = frxPDFExport1.settings();
    pdf.show_progress = true;
    pdf.overwrite_prompt = false;
    pdf.subject = "Ledgerwick PDF export";
    pdf.author = "Ledgerwick";
}

void TMainForm::wire_handlers() {
    connect(ui->TabControl1, &QTabWidget::currentChanged, this, [this] { TabControl1Change(); });
    connect(ui->AccountCombo, &QComboBox::currentIndexChanged, this,
            [this] { AccountComboChange(); });

    // Every edit of an account field marks the account as changed, also while the program
    // fills the fields itself; loading an account clears the mark afterwards.
    auto tracking = [this] { AccountCheckNumEditChangeTracking(); };
    for (QLineEdit* edit :
         {ui->NameEdit, ui->BankCodeEdit, ui->RoutingNumberEdit, ui->BankAccountNumberEdit,
          ui->AccountCheckNumEdit, ui->NumberOfPagesEdit})
        connect(edit, &QLineEdit::textChanged, this, tracking);
    for (QPlainTextEdit* memo : {ui->NameMemo, ui->BankMemo})
        connect(memo, &QPlainTextEdit::textChanged, this, tracking);
    for (QSpinBox* spin : {ui->NumBlankChecksSpinBox, ui->NumBatchChecksOnPage})
        connect(spin, &QSpinBox::textChanged, this, tracking);
    connect(ui->DateEdit, &QDateTimeEdit::dateTimeChanged, this, tracking);
    // The CSV file belongs to the account: a name typed is kept like one chosen with "...".
    connect(ui->CSVFileEdit, &QLineEdit::textEdited, this, tracking);
    // The row count beside the file name is always that file's: a name being typed has none
    // until it is complete.
    connect(ui->CSVFileEdit, &QLineEdit::textEdited, ui->NumRowsLabel, &QLabel::clear);
    connect(ui->CSVFileEdit, &QLineEdit::editingFinished, this,
            [this] { count_csv_rows(ui->CSVFileEdit->text()); });
    connect(ui->AsterickCheckBox, &QCheckBox::toggled, this, tracking);

    for (QComboBox* combo : {ui->MultiTemplateCombo, ui->SingleTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo})
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this] { MultiTemplateComboChange(); });
    connect(ui->EditTemplateButton, &QPushButton::clicked, this,
            [this] { EditTemplateButtonClick(); });

    connect(ui->PrintDialogCheckBox, &QCheckBox::clicked, this,
            [this] { PrintDialogCheckBoxClick(); });
    connect(ui->PrinterDropdown, &QComboBox::currentIndexChanged, this,
            [this] { PrintDialogCheckBoxClick(); });
    connect(ui->PlacesSpinBox, &QSpinBox::valueChanged, this, [this] { PlacesSpinBoxChange(); });
    connect(ui->DayFirstRadio, &QRadioButton::toggled, this, [this] { DayFirstRadioChange(); });
    connect(ui->YearFirstRadio, &QRadioButton::toggled, this, [this] { YearFirstRadioChange(); });

    connect(ui->AccountCheckNumEdit, &QLineEdit::textChanged, this,
            [this] { AccountCheckNumEditChange(); });

    // The payee box tells a choice from its list from an edit of its text; the program's own
    // settings of its text are neither. Inline completion stays off: a completed name would
    // pass for a typed one, and leaving the box would choose it, so a new payee whose name
    // begins another's could not be typed.
    ui->PayeeCombo->setCompleter(nullptr);
    connect(ui->PayeeCombo, &QComboBox::activated, this,
            [this](int index) { PayeeComboChange(index); });
    connect(ui->PayeeCombo->lineEdit(), &QLineEdit::textEdited, this,
            [this] { PayeeComboChange(-1); });
    connect(ui->PayeeCombo->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { enter_in_payee_box(); });
    connect(ui->PayeeCombo->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { choose_typed_payee(); });
    connect(ui->AmountEdit, &QLineEdit::textChanged, this, [this] { AmountEditChangeTracking(); });
    connect(ui->PayeeMemoEdit, &QPlainTextEdit::textChanged, this,
            [this] { PayeeMemoEditChangeTracking(); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ui->CustomButton, &QPushButton::clicked, this, [this] { CustomButtonClick(); });

    for (QCheckBox* box : {ui->UseSingleDatabaseCheckBox, ui->UseBatchDatabaseCheckBox})
        connect(box, &QCheckBox::toggled, this, [this] { UseSingleDatabaseCheckBoxChange(); });
    connect(ui->PrintSingleButton, &QPushButton::clicked, this,
            [this] { PrintSingleButtonClick(); });
    connect(ui->PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(ui->DatabaseButton, &QPushButton::clicked, this, [this] { DatabaseButtonClick(); });
    connect(ui->CVSButton, &QPushButton::clicked, this, [this] { CVSButtonClick(); });
    connect(ui->RunBatchButton, &QPushButton::clicked, this, [this] { RunBatchButtonClick(); });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    connect(ui->AddAccountButton, &QPushButton::clicked, this, [this] { AddAccountButtonClick(); });
    connect(ui->DeleteAccountButton, &QPushButton::clicked, this,
            [this] { DeleteAccountButtonClick(); });
    wire_help_handlers();
}

TMainForm::~TMainForm() {
    set_main_window_view(nullptr);
    set_check_report(nullptr);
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
    s.data_folder = init_app_identity();
    report_missing_data_folder(expected_data_folder(), s.data_folder);
    for (int i = 0; i < ui->TabControl1->count(); ++i)
        ui->TabControl1->widget(i)->setProperty("Tag", i);
    set_decimal_point();
    ui->DateEdit->setDateTime(QDateTime::currentDateTime());
    s.loading = false;

    setStyleSheet(windows_style_book());
    load_printer_list();
    load_template_list();
    ui->UserDataFolder->setText(spaced_path(s.data_folder));
    ui->InstallFolder->setText(spaced_path(program_folder()));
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
    if (m_first_activation) {
        m_first_activation = false;
        add_system_menu_items("about,helpform");
    }
    if (!s.activated_once)
        record_diagnostic_info();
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

void TMainForm::TabControl1Change() {
    LedgerwickState& s = state();
    if (s.account_changed)
        saving([] { save_account(get_current_account()); });
    saving([this] { save_changed_payee(); });
    show_template_name();
}

QStringList TMainForm::FormClose() {
    LedgerwickState& s = state();
    QStringList errors;
    // Each save runs whatever happened to the one before; one that fails stays marked as
    // changed, so closing again after the cause is mended saves it.
    auto attempt = [&errors](bool& changed, const std::function<void()>& save) {
        try {
            save();
        } catch (const std::exception& e) {
            changed = true;
            errors << QString::fromUtf8(e.what());
        }
    };
    if (s.account_changed && ui->AccountCombo->currentIndex() >= 0)
        attempt(s.account_changed, [this] { save_account(get_combo_text(ui->AccountCombo)); });
    bool payee_left_changed = false;
    attempt(payee_left_changed, [] { save_values_of_payee_left(); });
    if (s.payee_changed)
        attempt(s.payee_changed, [this] { save_shown_payee(); });
    if (s.settings_changed)
        attempt(s.settings_changed, [] { save_settings(); });
    return errors;
}

bool TMainForm::close_without_saving(const QStringList& errors) {
    // The question first: the box shows the start of its text.
    QStringList reasons = errors;
    reasons.removeDuplicates();
    const QString body = "Close Ledgerwick without saving these changes? No keeps the window "
                         "open, to close it again once the cause is mended.\n\n" +
                         reasons.join('\n');
    return show_app_message("Unable to Save", body, 3) == mrYes;
}

void TMainForm::AccountComboChange() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    // The fields shown still belong to the account in use before the switch.
    if (s.account_changed && !saving([&s] { save_account(s.current_account); })) {
        // Not saved, so no switch: the box shows again the account the fields belong to, whose
        // edits stay to be saved, and no later save writes them under another.
        show_account_in_box(s.current_account);
        return;
    }
    load_account(get_current_account());
    s.current_account = get_current_account();
    show_template_name();
    s.settings_changed = true;
}

void TMainForm::show_account_in_box(const QString& account) {
    LedgerwickState& s = state();
    s.loading = true;
    ui->AccountCombo->setCurrentIndex(find_combo_item(ui->AccountCombo, account));
    s.loading = false;
}

void TMainForm::AccountCheckNumEditChangeTracking() {
    state().account_changed = true;
}

void TMainForm::PlacesSpinBoxChange() {
    PrintDialogCheckBoxClick();
    // The number of digits is kept with the account, so the account must be saved too.
    AccountCheckNumEditChangeTracking();
}

void TMainForm::clear_all_info() {
    ui->AccountCheckNumEdit->clear();
    ui->NumberOfPagesEdit->clear();
    ui->NameEdit->clear();
    ui->NameMemo->clear();
    ui->BankCodeEdit->clear();
    ui->RoutingNumberEdit->clear();
    ui->BankAccountNumberEdit->clear();
    ui->BankMemo->clear();
    clear_payee_fields();
}

void TMainForm::save_changed_payee() {
    save_values_of_payee_left();
    save_shown_payee();
}

void TMainForm::save_shown_payee() {
    const LedgerwickState& s = state();
    const QString shown = ui->PayeeCombo->currentText();
    const QString save_as =
        payee_to_save(shown, find_combo_item(ui->PayeeCombo, shown) >= 0, s.payee_changed,
                      s.payee_name_edited, s.payee_values_edited, PayeeSavePoint::Other);
    if (!save_as.isEmpty())
        save_payee(save_as);
}

void TMainForm::AddAccountButtonClick() {
    // A new account may empty the account and payee fields: what the user typed there is
    // saved first, and when it cannot be, the dialog does not open.
    if (state().account_changed && !saving([] { save_account(get_current_account()); }))
        return;
    if (!saving([this] { save_changed_payee(); }))
        return;
    AddAccountForm->clear_name();
    AddAccountForm->exec();
}

void TMainForm::DeleteAccountButtonClick() {
    LedgerwickState& s = state();
    const QString name = get_current_account();
    if (name.isEmpty())
        return;
    if (show_message_box("Delete This Account?", name, 1, "Ledgerwick", windows_style_book()) !=
        mrYes)
        return;
    const int count = ui->AccountCombo->count();
    if (count == 0)
        return;
    // The file first: an account it keeps stays listed and shown, with its edits still to be
    // saved.
    const bool file_exists = QFileInfo::exists(settings_file_path());
    if (file_exists && !saving([&name] { IniFile(settings_file_path()).erase_section(name); }))
        return;
    // The edits shown were the deleted account's: the switch to the neighbour must not save
    // them and bring its section back.
    s.account_changed = false;
    const int deleted = ui->AccountCombo->currentIndex();
    s.loading = true;
    ui->AccountCombo->removeItem(deleted);
    ui->AccountCombo->setCurrentIndex(-1);
    s.loading = false;
    const int neighbour = neighbour_after_delete(deleted, count);
    if (neighbour >= 0)
        ui->AccountCombo->setCurrentIndex(neighbour);

    register_view().remove_account_filter_entry(name);
    if (!file_exists) {
        show_message_box("File Not Found", settings_file_path(), 0, QString());
        return;
    }
    show_template_name();
}

void TMainForm::frxReport1GetValue(const QString& VarName, QString& Value) {
    get_value_multi_batch(VarName, Value);
}

void TMainForm::get_value_multi_batch(const QString& VarName, QString& Value) {
    // The report asks for every value of the page: a further check number asked for by any of
    // them counts for the page.
    Value = report_value(VarName, report_value_sources(state().batch_rows), m_page_extra_numbers);
}

ReportValueSources TMainForm::report_value_sources(const BatchRows& rows) {
    ReportValueSources sources;
    sources.account = {ui->NameEdit->text(),          ui->NameMemo->toPlainText(),
                       ui->BankMemo->toPlainText(),   ui->BankCodeEdit->text(),
                       ui->RoutingNumberEdit->text(), ui->BankAccountNumberEdit->text()};
    for (int k = 1; k <= 4; ++k)
        sources.rows[k - 1] = &rows[k];
    sources.asterisk = ui->AsterickCheckBox->isChecked();
    sources.check_number_digits = ui->PlacesSpinBox->value();
    sources.written_amount_box = [this]() -> std::optional<WrittenAmountBox> {
        // The fill reaches the end of the object the words print in; the "WrittenAmount"
        // object when the engine is not filling one.
        QString object = frxReport1.current_object();
        if (object.isEmpty())
            object = QStringLiteral("WrittenAmount");
        const std::optional<report::ObjectInfo> info = frxReport1.find_object(object);
        if (!info || info->kind != report::ObjectKind::Memo)
            return std::nullopt;
        return WrittenAmountBox{[this, object](const QString& text) {
            return frxReport1.fill_count(object, text, QLatin1Char('*')).value_or(0);
        }};
    };
    return sources;
}

void TMainForm::AccountCheckNumEditChange() {
    show_check_number(ui->AccountCheckNumEdit->text(), ui->MultiCheckNumLabel,
                      ui->SingleCheckNumLabel, ui->BatchCheckNumLabel);
}

void TMainForm::PayeeComboChange(int chosen) {
    LedgerwickState& s = state();
    if (chosen < 0) {
        // The user edits the name: what he had edited of the payee loaded stays that payee's;
        // the amount and memo shown now belong to the name typed. Both are written at the next
        // save point, not at every keystroke.
        payee_name_edit_begins(ui->AmountEdit->text(), ui->PayeeMemoEdit->toPlainText());
        s.current_payee = ui->PayeeCombo->currentText();
        s.payee_changed = true;
        return;
    }
    const QString name = ui->PayeeCombo->itemText(chosen);
    const bool saved = saving([this, &s] {
        save_values_of_payee_left();
        // The box already shows the chosen name: the values shown belong to the name shown
        // before.
        const QString shown_with = s.current_payee;
        const QString save_as = payee_to_save(
            shown_with, find_combo_item(ui->PayeeCombo, shown_with) >= 0, s.payee_changed,
            s.payee_name_edited, s.payee_values_edited, PayeeSavePoint::Choice);
        if (!save_as.isEmpty())
            save_payee(save_as);
    });
    if (!saved) {
        // Not saved, so not loaded: the box shows again the name the amount and memo belong
        // to, and they stay to be saved under it.
        show_payee_in_box(s.current_payee);
        return;
    }
    load_payee(name);
}

void TMainForm::enter_in_payee_box() {
    // Enter chooses the listed name shown, typed or not (the box itself chooses only a name
    // in the list's own letter case), unless that payee is shown as loaded.
    const int index = find_combo_item(ui->PayeeCombo, ui->PayeeCombo->currentText());
    if (index < 0 || (index == selected_payee_index() && !state().payee_changed))
        return;
    PayeeComboChange(index);
}

void TMainForm::show_payee_in_box(const QString& name) {
    const QSignalBlocker blocker(ui->PayeeCombo);
    set_payee_text(name);
}

void TMainForm::choose_typed_payee() {
    // Only a name typed since the last load is chosen: leaving the box on the payee loaded is
    // no choice, also after its amount or memo were edited (the next save point saves them).
    // Qt tells the box was left only when its text was edited since it last told, so this keeps
    // one rule whatever the focus did in between.
    if (!state().payee_name_edited)
        return;
    // Names compare without regard to ASCII case, as the payee file's sections do.
    const int index = find_combo_item(ui->PayeeCombo, ui->PayeeCombo->currentText());
    if (index >= 0)
        PayeeComboChange(index);
}

void TMainForm::AmountEditChangeTracking() {
    state().payee_changed = true;
    state().payee_values_edited = true;
}

void TMainForm::PayeeMemoEditChangeTracking() {
    state().payee_changed = true;
    state().payee_values_edited = true;
}

void TMainForm::Button2Click() {
    // The dialog's Add and Delete empty the payee fields: what the user typed there is saved
    // first, and when it cannot be, the dialog does not open.
    if (!saving([this] { save_changed_payee(); }))
        return;
    EditPayeeForm->exec();
}

void TMainForm::CustomButtonClick() {
    VarForm->exec();
}

void TMainForm::PrintDialogCheckBoxClick() {
    state().settings_changed = true;
}

void TMainForm::DayFirstRadioChange() {
    state().settings_changed = true;
}

void TMainForm::YearFirstRadioChange() {
    state().settings_changed = true;
}

void TMainForm::MultiTemplateComboChange() {
    LedgerwickState& s = state();
    if (s.loading)
        return;
    show_template_name();
    s.account_changed = true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const QStringList errors = FormClose();
    if (!errors.isEmpty() && !close_without_saving(errors)) {
        event->ignore(); // the window stays, to be closed again once the cause is mended
        return;
    }
    event->accept();
    // Closing the main window ends the program, whatever other windows are open.
    QCoreApplication::quit();
}
