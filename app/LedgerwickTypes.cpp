#include "LedgerwickTypes.h"

#include "LedgerwickOps.h"
#include "MymessageFMX.h"

#include "ini/IniFile.h"
#include "sqlite/Sqlite.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

namespace {

int checked_index(int n, int last, const char* what) {
    if (n < 1 || n > last)
        throw std::out_of_range(std::string(what) + " index out of range: " + std::to_string(n));
    return n - 1;
}

} // namespace

QString& batch_row::Custom(int n) {
    return custom_values[checked_index(n, 8, "Custom")];
}

QString& batch_row::Customfieldname(int n) {
    return custom_names[checked_index(n, 8, "Customfieldname")];
}

batch_row& BatchRows::operator[](int n) {
    return m_rows[checked_index(n, 4, "batch_rows")];
}

const batch_row& BatchRows::operator[](int n) const {
    return m_rows[checked_index(n, 4, "batch_rows")];
}

QString& LedgerwickState::global_field_names(int n) {
    return global_field_names_store[checked_index(n, 8, "global_field_names")];
}

LedgerwickState& state() {
    static LedgerwickState s;
    return s;
}

void reset_state() {
    state() = LedgerwickState();
}

void clear_batch_row(int n) {
    batch_row& row = state().batch_rows[n];
    row.payname.clear();
    row.payamount.clear();
    row.paydate.clear();
    row.paymemo.clear();
    row.payaddress.clear();
    for (QString& value : row.custom_values)
        value.clear();
    row.check_number = 0;
}

void clear_batch_rows() {
    for (int n = 1; n <= 4; ++n)
        clear_batch_row(n);
}

void clear_status() {
    set_status(QString());
}

void set_status(const QString& text) {
    if (state().status_line)
        state().status_line->setText(text);
}

void set_fixed_dialog_frame(QWidget* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setFixedSize(fitted_dialog_size(dialog, room_inside_frame(dialog)));
}

QSize fitted_dialog_size(QWidget* dialog, const QSize& room) {
    QList<QScrollArea*> panels;
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>())
        if (area->widgetResizable() && area->widget())
            panels << area;
    // The designed size, grown where the layout needs more (longer texts, larger fonts), with
    // every scrolling panel as tall as its contents: where the screen has room, nothing scrolls
    // and the dialog looks as designed.
    QList<int> kept_minimum;
    for (QScrollArea* area : panels) {
        kept_minimum << area->minimumHeight();
        area->setMinimumHeight(area->widget()->minimumSizeHint().height() + 2 * area->frameWidth());
    }
    QSize size = dialog->size().expandedTo(dialog->minimumSizeHint());
    for (qsizetype i = 0; i < panels.size(); ++i)
        panels[i]->setMinimumHeight(kept_minimum[i]);
    if (size.height() > room.height() && !panels.isEmpty()) {
        // Too tall for the screen: the panels scroll, and their vertical bar takes its width
        // beside the contents rather than from them.
        size.setHeight(room.height());
        size.rwidth() += dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, dialog);
    }
    return size.expandedTo(dialog->minimumSizeHint());
}

QMargins window_frame_margins(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle())
        if (!handle->frameMargins().isNull())
            return handle->frameMargins();
    // A title bar of 32 and borders of 4 logical pixels cover the usual window managers' frames
    // at any scale (the frame is not scaled with the program, so it takes fewer logical pixels
    // the larger the scale).
    return {4, 32, 4, 4};
}

QSize room_inside_frame(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = window_frame_margins(window);
    return screen->availableGeometry().size().shrunkBy(frame);
}

void set_sizable_dialog_frame(QWidget* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    fit_dialog_to_layout(dialog, dialog->size());
}

void fit_dialog_to_layout(QWidget* dialog, const QSize& designed) {
    const QSize size = designed.boundedTo(room_inside_frame(dialog));
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
}

QString windows_style_book() {
    static const QString sheet = [] {
        QFile file(":/forms/WindowsStyleBook.qss");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return sheet;
}

int show_app_message(const QString& title, const QString& body, int messageType) {
    return show_message_box(title, body, messageType, "Ledgerwick", windows_style_book());
}

QString spaced_path(const QString& path) {
    QString spaced;
    spaced.reserve(path.size() + path.count('/'));
    for (QChar c : path) {
        spaced += c;
        if (c == '/')
            spaced += ' ';
    }
    return spaced;
}

bool saving(const std::function<void()>& save, const QString& title) {
    // A refused save is said here, in the handler, and never unwinds through Qt's event
    // dispatch: it leaves its changes marked, so the next save point (or close) tries again.
    try {
        save();
        return true;
    } catch (const IniFileError& e) {
        show_app_message(title, QString::fromUtf8(e.what()), 0);
    } catch (const sqlite::Error& e) {
        show_app_message(title, e.message(), 0);
    } catch (const LedgerwickError& e) {
        show_app_message(title, e.message(), 0);
    }
    return false;
}

QStringList combo_items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

int find_combo_item(const QComboBox* combo, const QString& text) {
    return find_list_entry(combo_items(combo), text);
}

int find_combo_item_any_case(const QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void select_combo_item(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(find_combo_item(combo, text));
}

QString get_combo_text(QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

void set_payee_list_items(QComboBox* combo, const QStringList& names) {
    // Filling a list is no choice of the user's: no change event, nothing chosen, and an
    // editable list keeps the text it showed.
    const QSignalBlocker blocker(combo);
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
}

void increment_check_number(QLineEdit& edit) {
    edit.setText(increment_check_number(edit.text()));
}

void show_check_number(const QString& number_text, QLabel* multi, QLabel* single, QLabel* batch) {
    for (QLabel* label : {multi, single, batch}) {
        if (label)
            label->setText(number_text);
    }
}

int get_page_count(QLineEdit& edit) {
    QString text = edit.text();
    const int n = get_page_count(text);
    if (text != edit.text())
        edit.setText(text);
    return n;
}
