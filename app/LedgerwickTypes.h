#pragma once

#include <QDate>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <Qt>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

// One check as the user meant it, read from a CSV line or from the "Single Check" tab. The
// report's values of its slot and its register row are both made from this value, so what
// prints and what is recorded cannot drift apart (the date is kept as a date, never read back
// from its printed text).
struct CheckRow {
    QString payee;
    QString amount; // normalised amount text ("1234.50")
    QDate date;
    QString memo; // with its line breaks
    QString address;
    qint32 number = 0;
    std::array<QString, 8> custom_values;
};

// One check of the page being prepared: a check row as the report prints it. The custom values
// and names are used in row 1 only.
struct batch_row {
    QString payname;
    QString payamount; // normalised amount text
    QString paydate;   // already formatted for the check
    QString paymemo;
    qint32 check_number = 0;
    QString payaddress;
    std::array<QString, 8> custom_values;
    std::array<QString, 8> custom_names;

    // Custom item n (1 to 8) and the report-variable name it answers to.
    QString& Custom(int n);
    QString& Customfieldname(int n);
};

// The four rows of a page, numbered 1 to 4 as the templates number their checks.
class BatchRows {
public:
    batch_row& operator[](int n);
    const batch_row& operator[](int n) const;

private:
    std::array<batch_row, 4> m_rows;
};

// Number format used to read and write amounts; only the decimal separator is ever set.
struct NumberFormat {
    QChar decimal_separator;
    QChar thousand_separator;
};

// The state that several windows and operations share; one instance lives for the whole run.
struct LedgerwickState {
    BatchRows batch_rows;
    QString data_folder;
    QString current_account;
    QString current_payee;
    QString filter_start_date; // "yyyy-mm-dd"
    QString filter_end_date;
    bool inserting_record = false;
    NumberFormat number_format;
    QString checks_sql;
    std::array<QString, 8> global_field_names_store;
    QString database_path;
    // The main window's status line, set when the main window is created.
    QPointer<QLabel> status_line;

    // The data folder was missing at start-up and the user was told so: the settings file's
    // own "File Not Found" messages stay away for this run.
    bool data_folder_missing = false;

    bool activated_once = false;
    bool loading = false;
    bool account_changed = false;
    // The payee's amount and memo, or the name they are shown with, differ from what the payee
    // file holds for that name (`current_payee`, which follows the name as the user types it).
    bool payee_changed = false;
    // The user edited the amount or memo since the payee was loaded or saved, or since he
    // began to edit the name shown.
    bool payee_values_edited = false;
    // The user edited the name text since the payee was loaded or saved.
    bool payee_name_edited = false;
    // The amount and memo the user had edited for the payee loaded (`name`), kept when he then
    // began to type another name: they are that payee's, and are written under its name at the
    // next save point.
    struct PayeeValues {
        QString name;
        QString amount;
        QString memo; // as the payee file keeps it, lines ended by ";"
    };
    std::optional<PayeeValues> values_of_payee_left;
    // The typed payee name the user was last told the payee file cannot keep: a save point
    // under that name passes in silence, not with the same box at every tab switch.
    QString payee_name_not_kept_told;
    bool settings_changed = false;
    bool custom_items_changed = false;
    // A duplicate custom variable name is reported once per print or batch run.
    bool duplicate_name_reported = false;
    int custom_name_run_depth = 0;

    // Global custom field name n (1 to 8).
    QString& global_field_names(int n);
};

LedgerwickState& state();
// Puts every item back to its start value (used between whole-program runs in one process).
void reset_state();

void clear_batch_rows();
void clear_batch_row(int n);
void clear_status();
void set_status(const QString& text);
// The product message box: caption "Ledgerwick" and the main window's style book.
// A fixed-size dialog frame with only the close box, at the size its layout gives, cut to the
// screen where it would not fit (see fitted_dialog_size).
void set_fixed_dialog_frame(QWidget* dialog);
// The same frame for a dialog the user may make larger than designed: its layout sets the least
// size, and it opens at its designed size, grown to what the layout needs (see
// fit_dialog_to_layout).
void set_sizable_dialog_frame(QWidget* dialog);
// Sizes such a dialog for its next opening: its designed size, grown to what its layout needs
// now, and no larger than its screen's free area leaves room for inside the window frame
// (room_inside_frame; the layout's need comes first).
void fit_dialog_to_layout(QWidget* dialog, const QSize& designed);
// The size of a fixed dialog on a screen whose free area leaves `room` inside the window frame:
// its designed size, grown to what its layout needs with every scrolling panel showing all of
// its contents. Where that is taller than the room, the scrolling panels take the cut (and
// their scroll bar's width) and the controls outside them stay in view; never smaller than the
// layout's minimum.
QSize fitted_dialog_size(QWidget* dialog, const QSize& room);
// What the window frame (title bar, borders) adds around a top-level window. Known once the
// window manager has framed the window (on X11 only after it is mapped); until then a
// conservative reserve, so that a window sized or placed by it never reaches below the screen.
QMargins window_frame_margins(const QWidget* window);
// The part of the screen's free area that a window's contents can take, its frame aside.
QSize room_inside_frame(const QWidget* window);

// ---------------------------------------------------------------------------------------------
// Controls the windows share: lists and number edits as the operations' values show in them.

// The entries of a list, and the index of the first one equal to text (or -1).
QStringList combo_items(const QComboBox* combo);
int find_combo_item(const QComboBox* combo, const QString& text);
// The first entry equal to text without regard to case in any script (the payee lists), or -1.
int find_combo_item_any_case(const QComboBox* combo, const QString& text);
// Chooses the entry equal to text; none when the list has no such entry.
void select_combo_item(QComboBox* combo, const QString& text);
// The text of the chosen entry; empty when none is chosen.
QString get_combo_text(QComboBox* combo);
// Replaces the items of a list and leaves no item chosen, the text as it was.
void set_payee_list_items(QComboBox* combo, const QStringList& names);
// increment_check_number on an edit (the next check number edit).
void increment_check_number(QLineEdit& edit);
// Shows the next number's text, unpadded, in the three "Check#" labels (null labels are
// skipped).
void show_check_number(const QString& number_text, QLabel* multi, QLabel* single, QLabel* batch);
// get_page_count on the page-count edit (its text is only written when it becomes "1").
int get_page_count(QLineEdit& edit);

// The style book every window but the about window takes from the main window.
QString windows_style_book();
int show_app_message(const QString& title, const QString& body, int messageType);
// The one way a user action that saves runs its save (or the whole action, where every part of
// it writes): a refusal by the files or the register (IniFileError, sqlite::Error, or a
// LedgerwickError naming what could not be read or written) is shown in a box titled `title`
// with the reason and gives false, and the caller leaves the window as the files are. Any other
// exception is a fault and goes on to the crash reporter.
bool saving(const std::function<void()>& save,
            const QString& title = QStringLiteral("Unable to Save"));
// A blank after every "/" so that a label can wrap a long folder name at its separators.
QString spaced_path(const QString& path);
