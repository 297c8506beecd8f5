// The dialog that shows a report of an escaped exception.
#include "crash/CrashReporterState.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace crash_detail {

namespace {

QString choose_save_file(const QString& suggested) {
    if (reporter().save_chooser)
        return reporter().save_chooser(suggested);
    return QFileDialog::getSaveFileName(nullptr, "Save Error Report", suggested,
                                        "Text Files (*.txt);;All Files (*)", nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

bool open_url(const QUrl& url) {
    if (reporter().url_opener)
        return reporter().url_opener(url);
    return QDesktopServices::openUrl(url);
}

class CrashDialog : public QDialog {
public:
    CrashDialog(const CrashReporter::Report& r, QWidget* owner) : QDialog(owner), m_report(r) {
        setObjectName("CrashDialog");
        setWindowTitle(QCoreApplication::applicationName() + " - Unexpected Error");
        auto* layout = new QVBoxLayout(this);
        auto* headline = new QLabel(
            "<b>Something went wrong.</b> " + QCoreApplication::applicationName().toHtmlEscaped() +
                " goes on running; the step you took may not have been finished.",
            this);
        headline->setWordWrap(true);
        layout->addWidget(headline);
        m_error = new QLabel(r.error, this);
        m_error->setObjectName("ErrorLabel");
        m_error->setWordWrap(true);
        m_error->setTextFormat(Qt::PlainText);
        QFont bold = m_error->font();
        bold.setBold(true);
        m_error->setFont(bold);
        layout->addWidget(m_error);
        m_details = new QPlainTextEdit(CrashReporter::format_report(r), this);
        m_details->setObjectName("ReportText");
        m_details->setReadOnly(true);
        layout->addWidget(m_details);
        m_status = new QLabel(this);
        m_status->setObjectName("ReportStatusLabel");
        m_status->setWordWrap(true);
        m_status->setTextFormat(Qt::PlainText);
        m_status->hide();
        layout->addWidget(m_status);

        auto* buttons = new QDialogButtonBox(this);
        m_save = buttons->addButton("Save Report...", QDialogButtonBox::ActionRole);
        m_save->setObjectName("SaveButton");
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });
        if (!reporter().support_address.isEmpty()) {
            m_mail = buttons->addButton("Send by Mail...", QDialogButtonBox::ActionRole);
            m_mail->setObjectName("MailButton");
            connect(m_mail, &QPushButton::clicked, this, [this] { mail(); });
        }
        m_close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
        m_close->setObjectName("CloseButton");
        m_close->setDefault(true);
        connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(520, 360);
    }

    QPushButton* button_for(CrashDialogAnswer answer) const {
        switch (answer) {
        case CrashDialogAnswer::Save:
            return m_save;
        case CrashDialogAnswer::Mail:
            return m_mail;
        case CrashDialogAnswer::Close:
            return m_close;
        }
        return nullptr;
    }

    ShownCrashDialog record() const {
        return {windowTitle(),     m_error->text(), m_details->toPlainText(),
                m_mail != nullptr, m_statuses,      true};
    }

private:
    void say(const QString& text) {
        m_status->setText(text);
        m_status->show();
        m_statuses << text;
    }

    void save() {
        const QString folder = reporter().folder.isEmpty() ? QDir::homePath() : reporter().folder;
        const QString path =
            choose_save_file(QDir(folder).filePath(CrashReporter::suggested_file_name(m_report)));
        if (path.isEmpty())
            return;
        QString why;
        if (CrashReporter::save_report(m_report, path, &why))
            say("The report was saved to " + path + ".");
        else
            say("The report could not be saved to " + path + ": " + why);
    }

    void mail() {
        const QString address = reporter().support_address;
        if (open_url(CrashReporter::mail_url(m_report, address)))
            say("Your mail program has the report; please send it to " + address + ".");
        else
            say("No mail program could be started. Please save the report and send it to " +
                address + ".");
    }

    CrashReporter::Report m_report;
    QLabel* m_error;
    QPlainTextEdit* m_details;
    QLabel* m_status;
    QPushButton* m_save;
    QPushButton* m_mail = nullptr;
    QPushButton* m_close;
    QStringList m_statuses;
};

// Presses the dialog's buttons in the order of the queued answers, then closes it.
void answer_from_seam(CrashDialog& dialog) {
    bool any = false;
    while (dialog.isVisible()) {
        const std::optional<CrashDialogAnswer> answer = CrashDialogSeam::take_answer();
        if (!answer)
            break;
        any = true;
        if (QPushButton* button = dialog.button_for(*answer))
            button->click();
    }
    ShownCrashDialog shown = dialog.record();
    shown.answered = any;
    CrashDialogSeam::record(shown);
    if (dialog.isVisible())
        dialog.reject();
}

} // namespace

void show_report_dialog(const CrashReporter::Report& r) {
    // Over the window the user was working in, so that it comes up where the trouble was.
    CrashDialog dialog(r, QApplication::activeWindow());
    if (CrashDialogSeam::armed())
        QTimer::singleShot(0, &dialog, [&dialog] { answer_from_seam(dialog); });
    dialog.exec();
}

} // namespace crash_detail
