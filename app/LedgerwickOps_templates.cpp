// The template names shown and chosen, and the printer list.
#include "LedgerwickOps.h"

#include "MymessageFMX.h"

#include <QPrinterInfo>

// ---------------------------------------------------------------------------------------------
// Templates

void get_template_name(int kind, QString& name) {
    if (kind < 1 || kind > 4)
        return;
    if (const std::optional<QString> chosen = main_view().chosen_template(kind))
        name = *chosen;
}

void get_tab_template_name(QString& name) {
    const int tab = main_view().shown_tab();
    if (tab >= 1 && tab <= 3)
        get_template_name(tab, name);
}

void show_template_name() {
    QString name;
    get_tab_template_name(name);
    main_view().show_template_label(name);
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
    // The entry is chosen from the settings later; none until then.
    main_view().show_printers(printers);
}
