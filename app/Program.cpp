#include "Program.h"

#include "AboutUnit.h"
#include "AddAccountUnit.h"
#include "CustomVars.h"
#include "DataUnit.h"
#include "EditPayee.h"
#include "ExportUnit3.h"
#include "Help1Unit.h"
#include "LastUnit.h"
#include "MainUnit.h"

#include "FMXCursor.h"

#include "crash/CrashReporter.h"
#include "report/Fonts.h"
#include "shell/EndRequests.h"

#include <QList>
#include <QPointer>
#include <cstdio>
#include <functional>

namespace {

QList<QPointer<QObject>>& forms() {
    static QList<QPointer<QObject>> list;
    return list;
}

// Sets the instance reference before the creation handler runs, so that the handler may use
// its own reference and those of every instance created before it.
template <typename T> void create_form(T*& instance, const std::function<void(T*)>& on_create) {
    instance = new T();
    forms().append(instance);
    on_create(instance);
}

// Asked to end by the desktop (log-out, shutdown, a closed terminal): what closing the main
// window saves is saved. Nobody is there to answer a question about a save that fails, so it
// is only reported on the error stream.
void save_before_ending() {
    for (const QString& error : MainForm->FormClose())
        std::fprintf(stderr, "ledgerwick: not saved: %s\n", qPrintable(error));
}

template <typename T> void destroy_form(T*& instance) {
    delete instance;
    instance = nullptr;
}

} // namespace

void create_forms() {
    create_form<TDataModule1>(DataModule1, [](auto* f) { f->DataModuleCreate(); });
    create_form<TMainForm>(MainForm, [](auto* f) { f->FormCreate(); });
    create_form<THelpForm>(HelpForm, [](auto* f) {
        f->FormCreate();
        f->keep_beside(MainForm);
    });
    create_form<TAddAccountForm>(AddAccountForm, [](auto* f) { f->FormCreate(); });
    create_form<TEditPayeeForm>(EditPayeeForm, [](auto* f) { f->FormCreate(); });
    create_form<TExportForm3>(ExportForm3, [](auto* f) { f->FormCreate(); });
    create_form<TVarForm>(VarForm, [](auto* f) { f->FormCreate(); });
    create_form<TAboutBox>(AboutBox, [](auto* f) { f->FormCreate(); });
    create_form<TLastForm>(LastForm, [](auto* f) { f->FormCreate(); });
}

void destroy_forms() {
    destroy_form(LastForm);
    destroy_form(AboutBox);
    destroy_form(VarForm);
    destroy_form(ExportForm3);
    destroy_form(EditPayeeForm);
    destroy_form(AddAccountForm);
    destroy_form(HelpForm);
    destroy_form(MainForm);
    destroy_form(DataModule1);
    forms().clear();
}

QStringList created_forms() {
    QStringList names;
    for (const QPointer<QObject>& f : forms())
        if (f)
            names << f->objectName();
    return names;
}

int run_program(int argc, char** argv) {
    CrashReportingApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    QApplication::setOrganizationName("Brambleton Software");
    // The main window's close handler ends the program; other open windows do not keep it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The MICR line of the check templates prints in the font the engine brings along.
    report::register_bundled_fonts();
    // Called here, not from a start-up hook of the library: the linker leaves out a library
    // object that nothing calls, and its hook with it.
    install_cursor_service();
    create_forms();
    handle_end_requests(MainForm, [](int) { save_before_ending(); });
    MainForm->show();
    MainForm->activateWindow();
    const int rc = QApplication::exec();
    destroy_forms();
    finalize_cursor_service();
    return rc;
}
