#include "report/PdfExport.h"

#include "files/SaveFile.h"
#include "report/DialogSeam.h"
#include "report/OpenFileSeam.h"
#include "report/PreparedPages.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "report/ReportTemplate.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>

namespace report {
namespace {

QString target_path(const PdfSettings& s) {
    QString name = s.file_name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Report.pdf");
    if (QFileInfo(name).isAbsolute())
        return QDir::cleanPath(name);
    const QString folder = s.default_path.isEmpty() ? QDir::currentPath() : s.default_path;
    return QDir::cleanPath(QDir(folder).filePath(name));
}

QString xml_escaped(const QString& s) {
    return s.toHtmlEscaped();
}

QByteArray xmp_metadata(const PdfSettings& s) {
    QString x = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n");
    x += QStringLiteral(
             "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n")
             .arg(xml_escaped(s.title));
    if (!s.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(xml_escaped(s.author));
    if (!s.subject.isEmpty())
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li>"
                            "</rdf:Alt></dc:description>\n")
                 .arg(xml_escaped(s.subject));
    x += QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(xml_escaped(s.creator));
    x += QStringLiteral("<pdf:Producer>Ledgerwick report engine</pdf:Producer>\n");
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return x.toUtf8();
}

// The export dialog: the file to write and whether to open it afterwards.
class ExportDialog : public QDialog {
public:
    ExportDialog(const QString& path, bool open_after) {
        setWindowTitle(QStringLiteral("Export to PDF"));
        auto* form = new QFormLayout(this);
        auto* row = new QHBoxLayout;
        m_name = new QLineEdit(path, this);
        m_name->setMinimumWidth(360);
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        row->addWidget(m_name);
        row->addWidget(browse);
        form->addRow(QStringLiteral("File name:"), row);
        m_open = new QCheckBox(QStringLiteral("Open after export"), this);
        m_open->setChecked(open_after);
        form->addRow(QString(), m_open);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(browse, &QPushButton::clicked, this, [this] {
            QFileDialog dialog(this, QStringLiteral("Export to PDF"),
                               QFileInfo(m_name->text()).absolutePath(),
                               QStringLiteral("PDF file (*.pdf)"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("pdf"));
            dialog.selectFile(QFileInfo(m_name->text()).fileName());
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                m_name->setText(dialog.selectedFiles().constFirst());
        });
    }
    QString file_name() const { return m_name->text().trimmed(); }
    void set_file_name(const QString& name) { m_name->setText(name); }
    bool open_after() const { return m_open->isChecked(); }

private:
    QLineEdit* m_name;
    QCheckBox* m_open;
};

constexpr QLatin1String kCancelled("The export was cancelled");

// Without names of its own the export takes the report's file name for the file and the title.
PdfSettings with_report_names(PdfSettings s, const Report& report) {
    if (s.file_name.trimmed().isEmpty() && !report.file_name().isEmpty())
        s.file_name = report.file_name() + QStringLiteral(".pdf");
    if (s.title.isEmpty())
        s.title = report.file_name();
    return s;
}

// The file an export writes and whether it is opened once written.
struct ExportTarget {
    QString path;
    bool open_after = false;
};

// The export dialog, proposing `target`: the user may change the file (relative names lie in
// the default folder) and "open after export". False when the user cancelled.
bool ask_export_target(const PdfSettings& named, ExportTarget& target) {
    ExportDialog dialog(target.path, target.open_after);
    const int result = DialogSeam::exec(dialog, [&dialog](const DialogAnswer& a) {
        if (!a.file_name.isEmpty())
            dialog.set_file_name(a.file_name);
    });
    if (result != QDialog::Accepted)
        return false;
    PdfSettings chosen = named;
    chosen.file_name = dialog.file_name();
    target = {target_path(chosen), dialog.open_after()};
    return true;
}

// A name without an extension becomes a .pdf file; an extension the user typed stays.
QString with_pdf_suffix(const QString& path) {
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
        QFileInfo(path).suffix().isEmpty())
        return path + QStringLiteral(".pdf");
    return path;
}

// Asks before an existing file is replaced; true only when the user says "Yes".
bool confirm_replace(const QString& path) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Export to PDF"),
                    path + QStringLiteral(" already exists.\nDo you want to replace it?"),
                    QMessageBox::Yes | QMessageBox::No);
    return DialogSeam::exec(box) == QMessageBox::Yes;
}

QString cannot_write(const QString& path, const files::SaveFile& file) {
    return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.error_text();
}

void set_up_writer(QPdfWriter& writer, const PdfSettings& s) {
    writer.setResolution(s.resolution);
    writer.setPdfVersion(s.version == PdfVersion::V1_4  ? QPagedPaintDevice::PdfVersion_1_4
                         : s.version == PdfVersion::A1b ? QPagedPaintDevice::PdfVersion_A1b
                                                        : QPagedPaintDevice::PdfVersion_1_6);
    writer.setTitle(s.title);
    writer.setCreator(s.creator);
    // PDF/A needs the writer's own metadata block (it names the conformance level).
    if (s.version != PdfVersion::A1b)
        writer.setDocumentXmpMetadata(xmp_metadata(s));
}

// Each page takes the paper of the template page it was prepared from.
void set_page_layout(QPdfWriter& writer, const PreparedPage& page) {
    if (page.source)
        writer.setPageLayout(page_layout(page.source->pages[size_t(page.page)]));
}

// A progress dialog for long exports, none for short ones.
std::unique_ptr<QProgressDialog> progress_dialog(bool wanted, int count) {
    if (!wanted || count < PdfExport::kProgressFromPages)
        return nullptr;
    auto progress = std::make_unique<QProgressDialog>(QStringLiteral("Exporting to PDF..."),
                                                      QStringLiteral("Cancel"), 0, count);
    progress->setWindowTitle(QStringLiteral("Export to PDF"));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(500);
    progress->setValue(0);
    return progress;
}

// Moves the progress on after page `index` (every 25 pages and at the last); true when the
// user cancelled the export there.
bool cancelled_after(QProgressDialog* progress, int index, int count) {
    if (!progress || (index % 25 != 0 && index + 1 != count))
        return false;
    progress->setValue(index + 1);
    return progress->wasCanceled();
}

// Draws every prepared page into the writer. Written when all were drawn; otherwise `error`
// says why and nothing of the file may be kept.
ExportResult draw_pages(const PreparedPages& pages, QPdfWriter& writer, bool show_progress,
                        const QString& path, QString& error) {
    const int count = pages.count();
    PreparedPage page = pages.page(0);
    // A first page that cannot be read back fails below; the writer needs a paper before that.
    if (page.source)
        set_page_layout(writer, page);
    else
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    const std::unique_ptr<QProgressDialog> progress = progress_dialog(show_progress, count);
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("Cannot start the PDF file ") + path;
        return ExportResult::Failed;
    }
    RenderCache cache;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            page = pages.page(i);
            set_page_layout(writer, page);
            writer.newPage();
        }
        if (!page.source) {
            painter.end();
            error = QStringLiteral("A prepared page cannot be read back");
            return ExportResult::Failed;
        }
        render_page(page, painter, cache);
        if (cancelled_after(progress.get(), i, count)) {
            painter.end();
            error = kCancelled;
            return ExportResult::Cancelled;
        }
    }
    painter.end();
    if (progress)
        progress->reset();
    return ExportResult::Written;
}

// Writes the pages into `path` (its folder made when missing) through a SaveFile: the file is
// complete or absent, and a failure carries the system's reason.
ExportResult write_pdf(const PreparedPages& pages, const PdfSettings& s, const QString& path,
                       QString& error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the folder ") + folder;
        return ExportResult::Failed;
    }
    files::SaveFile file(path);
    if (!file.open()) {
        error = cannot_write(path, file);
        return ExportResult::Failed;
    }
    QPdfWriter writer(&file.device());
    set_up_writer(writer, s);
    const ExportResult drawn = draw_pages(pages, writer, s.show_progress, path, error);
    if (drawn != ExportResult::Written) {
        file.cancel();
        return drawn;
    }
    if (!file.commit()) {
        error = cannot_write(path, file);
        return ExportResult::Failed;
    }
    return ExportResult::Written;
}

} // namespace

ExportResult PdfExport::export_report(const Report& report) {
    m_error.clear();
    m_written.clear();
    const PreparedPages& pages = report.prepared_pages();
    // Like printing, an export needs pages: a blank file reported as written would hide that
    // nothing was prepared.
    if (pages.count() == 0) {
        m_error = QStringLiteral("There are no prepared pages to export");
        return ExportResult::Failed;
    }
    const PdfSettings named = with_report_names(m_settings, report);
    ExportTarget target{target_path(named), m_settings.open_after_export};
    if (m_settings.show_dialog && !ask_export_target(named, target)) {
        m_error = kCancelled;
        return ExportResult::Cancelled;
    }
    target.path = with_pdf_suffix(target.path);
    if (m_settings.overwrite_prompt && QFileInfo::exists(target.path) &&
        !confirm_replace(target.path)) {
        m_error = kCancelled;
        return ExportResult::Cancelled;
    }
    const ExportResult written = write_pdf(pages, named, target.path, m_error);
    if (written != ExportResult::Written)
        return written;
    // Only a file that is complete on the disk is reported, and opened.
    m_written = target.path;
    if (target.open_after)
        OpenFileSeam::open(target.path);
    return ExportResult::Written;
}

} // namespace report
