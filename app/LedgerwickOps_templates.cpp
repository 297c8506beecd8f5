// The template names shown and chosen, and the printer list.
#include "LedgerwickOps.h"

#include "MainUnit.h"
#include "MymessageFMX.h"
#include "ui_MainUnit.h"

#include <QPrinterInfo>

// ---------------------------------------------------------------------------------------------
// Templates

void get_template_name(int kind, QString& name) {
    Ui::TMainForm* ui = MainForm->ui;
    QComboBox* choosers[] = {ui->MultiTemplateCombo, ui->SingleTemplateCombo,
                             ui->BatchTemplateCombo, ui->EditTemplateCombo};
    if (kind < 1 || kind > 4)
        return;
    QComboBox* combo = choosers[kind - 1];
    if (combo->currentIndex() >= 0)
        name = combo->itemText(combo->currentIndex());
}

void get_tab_template_name(QString& name) {
    const int tab = MainForm->ui->TabControl1->currentIndex();
    if (tab >= 1 && tab <= 3)
        get_template_name(tab, name);
}

void show_template_name() {
    MainForm->ui->TemplateLabel->clear();
    QString name;
    get_tab_template_name(name);
    MainForm->ui->TemplateLabel->setText(name);
}

// ---------------------------------------------------------------------------------------------
// Printers

void load_printer_list() {
    // Without any print queue there is nothing to choose: say so once at start-up.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty()) {
        show_toolkit_message("No Printers Available");
        return;
    }
    MainForm->ui->PrinterDropdown->addItems(printers);
    // The entry is chosen from the settings later; none until then.
    MainForm->ui->PrinterDropdown->setCurrentIndex(-1);
}
