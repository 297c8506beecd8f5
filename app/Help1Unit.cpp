#include "Help1Unit.h"

#include "LedgerwickTypes.h"
#include "MyAppData.h"
#include "ui_Help1Unit.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

THelpForm* HelpForm = nullptr;

QString help_page_path(const QString& data_folder) {
    return data_folder + "Help/help.html";
}

QString missing_help_page_markup(const QString& path) {
    return "<h2>File " + path.toHtmlEscaped() + " not found</h2>";
}

QString help_section_id(int kind) {
    static const char* ids[] = {"Accounts", "BlankChecks", "SingleChecks", "BatchPrinting",
                                "Settings"};
    return kind >= 0 && kind < 5 ? QString(ids[kind]) : QString();
}

QString help_version_line(const QString& version, const QString& date_text) {
    return "Version: " + version + " (" + date_text + ")";
}

QDate help_version_date() {
    return QDate(2025, 12, 31);
}

QString short_date_text(const QDate& date, const QString& short_format) {
    QString format = short_format;
    // Qt's short forms write two-digit years ("M/d/yy"); a version date reads better whole.
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return QLocale().toString(date, format);
}

QString help_image_file(const QString& page_file, const QString& url) {
    const qsizetype slash = page_file.lastIndexOf('/');
    return page_file.left(slash + 1) + url;
}

std::optional<QString> help_picture_file(const QString& page_file, const QString& url) {
    const qsizetype slash = page_file.lastIndexOf('/');
    if (slash < 0 || url.isEmpty())
        return std::nullopt;
    // Both sides with links and "." / ".." resolved, so that no spelling of a path leads out.
    const QString folder = QFileInfo(page_file.left(slash + 1)).canonicalFilePath();
    const QFileInfo picture(QFileInfo(help_image_file(page_file, url)).canonicalFilePath());
    if (folder.isEmpty() || picture.filePath().isEmpty() ||
        !picture.filePath().startsWith(folder + '/'))
        return std::nullopt;
    // A regular file only: a device or a pipe could be read without end or never answer.
    if (!picture.isFile() || picture.size() > help_picture_max_bytes)
        return std::nullopt;
    return picture.filePath();
}

std::optional<QByteArray> read_help_picture(const QString& page_file, const QString& url) {
    const std::optional<QString> path = help_picture_file(page_file, url);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that grew after it was measured is still read no further than the cap.
    QByteArray bytes = file.read(help_picture_max_bytes + 1);
    if (bytes.size() > help_picture_max_bytes)
        return std::nullopt;
    return bytes;
}

QPoint place_beside(const QRect& main_frame, const QSize& size, const QRect& screen) {
    const int room_right = screen.right() - main_frame.right();
    const int room_left = main_frame.left() - screen.left();
    int x;
    if (room_right >= size.width())
        x = main_frame.right() + 1;
    else if (room_left >= size.width())
        x = main_frame.left() - size.width();
    else if (room_right > room_left)
        x = screen.right() + 1 - size.width();
    else
        x = screen.left();
    int y = main_frame.top();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

THelpForm::THelpForm(QWidget* parent) : QWidget(parent), ui(new Ui::THelpForm) {
    ui->setupUi(this);
    setObjectName("HelpForm");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(640, 480);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Button1 is the window's cancel button: Escape presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, ui->Button1, &QPushButton::click);
    ui->HtPanel1->set_image_request(
        [this](const QString& url, QByteArray& data) { HtPanel1GetImage(url, data); });
}

THelpForm::~THelpForm() {
    delete ui;
}

void THelpForm::FormCreate() {
    setStyleSheet(windows_style_book());
    const QString path = help_page_path(state().data_folder);
    ui->HtPanel1->hold_layout();
    if (QFileInfo(path).isFile() && ui->HtPanel1->LoadFromFile(path))
        ui->HtPanel1->ScrollIntoTop("Accounts");
    else
        ui->HtPanel1->set_html_text(missing_help_page_markup(path));
    const QString date =
        short_date_text(help_version_date(), QLocale().dateFormat(QLocale::ShortFormat));
    set_html_text("version", help_version_line(version_text, date));
    set_html_text("year", "2025");
    ui->HtPanel1->release_layout();
}

void THelpForm::show_help_for_tab(int kind) {
    ui->HtPanel1->ScrollIntoTop(help_section_id(kind));
    show();
}

void THelpForm::set_html_text(const QString& id, const QString& text) {
    ui->HtPanel1->set_element_text(id, text);
}

void THelpForm::Button1Click() {
    hide();
}

void THelpForm::HtPanel1GetImage(const QString& Url, QByteArray& data) {
    if (const std::optional<QByteArray> picture =
            read_help_picture(ui->HtPanel1->document_file_name(), Url))
        data = *picture;
}

void THelpForm::setVisible(bool visible) {
    if (visible && !isVisible() && main_window_screen()) {
        // Beside the main window on its screen: the first time, and whenever the window
        // would otherwise come up on another screen than the main window's.
        const QRect screen = main_window_screen()->availableGeometry();
        if (!m_placed || !screen.intersects(frameGeometry())) {
            place_beside_main_window(screen);
            m_placed = true;
        }
    }
    const bool was_visible = isVisible();
    QWidget::setVisible(visible);
    // Asked for again while open (perhaps behind the main window): bring it to the front.
    if (visible && was_visible) {
        raise();
        activateWindow();
    }
}

QScreen* THelpForm::main_window_screen() const {
    return m_beside ? m_beside->screen() : nullptr;
}

void THelpForm::place_beside_main_window(const QRect& screen) {
    // Until the window manager has framed the window (on X11 only once it is mapped) its frame
    // is not known, and a placement by the bare window would leave the bottom edge below the
    // screen by the title bar: the reserve stands in for the frame until then.
    const QMargins frame = window_frame_margins(this);
    resize(size().boundedTo(screen.size().shrunkBy(frame)).expandedTo(minimumSizeHint()));
    move(place_beside(m_beside->frameGeometry(), size().grownBy(frame), screen));
    m_check_frame = true;
}

bool THelpForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The first move or activation once the window manager has framed the window: where the
    // real frame is larger than the reserve, the window is placed again by it, once.
    const bool framed = windowHandle() && !windowHandle()->frameMargins().isNull();
    if (m_check_frame && framed && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)) {
        m_check_frame = false;
        const QRect screen =
            main_window_screen() ? main_window_screen()->availableGeometry() : QRect();
        if (!screen.isEmpty() && !screen.contains(frameGeometry())) {
            place_beside_main_window(screen);
            m_check_frame = false;
        }
    }
    return handled;
}
