#include "LedgerwickTypes.h"

#include "MymessageFMX.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QWidget>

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
    // The designed size, grown where the layout needs more (longer texts, larger fonts), so
    // that no control is squeezed or cut off.
    dialog->setFixedSize(dialog->size().expandedTo(dialog->minimumSizeHint()));
}

void set_sizable_dialog_frame(QWidget* dialog) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    fit_dialog_to_layout(dialog, dialog->size());
}

void fit_dialog_to_layout(QWidget* dialog, const QSize& designed) {
    QSize size = designed;
    if (QScreen* screen = dialog->screen()) {
        const QRect frame = dialog->frameGeometry();
        const QSize decoration = frame.size() - dialog->geometry().size();
        size = size.boundedTo(screen->availableGeometry().size() - decoration);
    }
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
