#pragma once

#include <QWidget>

#include "report/PdfExport.h"
#include "report/Report.h"

namespace Ui {
class TMainForm;
}
class WindowMenu;

// The main window: the header band, the five tabs and the status line.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // Command ids of the program's own items in the window menu.
    static constexpr int kAboutCommand = 1025;
    static constexpr int kHelpCommand = 1033;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void TabControl1Change();

    // Accounts and settings
    void AccountComboChange();
    void AccountCheckNumEditChangeTracking();
    void PlacesSpinBoxChange();
    void clear_all_info();
    void AddAccountButtonClick();
    void DeleteAccountButtonClick();
    void PrintDialogCheckBoxClick();
    void DayFirstRadioChange();
    void YearFirstRadioChange();
    void MultiTemplateComboChange();
    void AccountCheckNumEditChange();

    // Report values
    void frxReport1GetValue(const QString& VarName, QString& Value);
    void get_value_multi_batch(const QString& VarName, QString& Value);

    // Payees and custom items
    void PayeeComboChange();
    void AmountEditChangeTracking();
    void PayeeMemoEditChangeTracking();
    void Button2Click();
    void CustomButtonClick();

    // Check register
    void UseSingleDatabaseCheckBoxChange();
    void DatabaseButtonClick();

    void add_system_menu_items(const QString& options);
    void hook_main_window_proc();
    void main_window_proc(int command);

    WindowMenu* window_menu() const { return m_window_menu; }

    Ui::TMainForm* ui;
    // The report component every check goes through, and its PDF export.
    report::Report frxReport1;
    report::PdfExport frxPDFExport1;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void wire_handlers();
    void setup_report_components();

    WindowMenu* m_window_menu;
    bool m_about_item_added = false;
    bool m_help_item_added = false;
};

extern TMainForm* MainForm;
