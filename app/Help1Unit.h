#pragma once

#include <QByteArray>
#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace Ui {
class THelpForm;
}

// The help window: shows Help/help.html of the data folder, opened at the section of the
// main window's open tab. Closing it only hides it; it lives until the program ends.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);
    ~THelpForm() override;

    void FormCreate();
    // Scrolls to the section of tab `kind` (0 to 4) and shows the window.
    void show_help_for_tab(int kind);
    // Replaces the text inside the page's element with that id; nothing when there is none.
    void set_html_text(const QString& id, const QString& text);
    void Button1Click();
    void HtPanel1GetImage(const QString& Url, QByteArray& data);

    // The window the help window is shown beside (the main window), set once both exist.
    void keep_beside(QWidget* window) { m_beside = window; }
    // Places the window beside that window on its screen the first time it is shown; a window
    // that is already shown comes to the front.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;

private:
    // Tests reach the controls through WindowTestAccess; the program goes through the window.
    friend struct WindowTestAccess;
    Ui::THelpForm* ui;

    // Fits the window to the screen and puts its frame beside the main window's.
    void place_beside_main_window(const QRect& screen);

    // The main window's screen, where the help window belongs; none before keep_beside.
    QScreen* main_window_screen() const;

    QPointer<QWidget> m_beside;
    bool m_placed = false;
    bool m_check_frame = false; // placed before the window manager's frame was known
};

extern THelpForm* HelpForm;

// The help page of a data folder.
QString help_page_path(const QString& data_folder);
// What the panel shows when the page is missing.
QString missing_help_page_markup(const QString& path);
// The element id of the section of tab `kind`; empty for any other number.
QString help_section_id(int kind);
// "Version: " + version + " (" + date + ")".
QString help_version_line(const QString& version, const QString& date_text);
// The date the version line names, 31 December 2025.
QDate help_version_date();
// A date in a locale's short date form, with the year in four digits where the form has two.
QString short_date_text(const QDate& date, const QString& short_format);
// The file an image reference of the page stands for: the page's folder + the reference.
QString help_image_file(const QString& page_file, const QString& url);
// The largest picture the help page may show, in bytes.
constexpr qint64 help_picture_max_bytes = 8 * 1024 * 1024;
// The picture file a reference of the page may be read from: a regular file of no more than
// help_picture_max_bytes inside the page's folder (the Help folder) or a folder below it, with
// links and ".." resolved; nothing for any other reference, or for a page that is no file.
std::optional<QString> help_picture_file(const QString& page_file, const QString& url);
// The bytes of that file; nothing when there is no such file or it cannot be read whole.
std::optional<QByteArray> read_help_picture(const QString& page_file, const QString& url);
// Top-left corner for a window of `size` beside `main_frame`: to its right when that fits on
// the screen, else to its left, else on the side with more room (the left on a tie, which
// keeps the main window's help button at its top right uncovered); always kept on the screen.
QPoint place_beside(const QRect& main_frame, const QSize& size, const QRect& screen);
