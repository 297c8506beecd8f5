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
    // Without names of its own the export takes the report's file name.
    PdfSettings named = m_settings;
    if (named.file_name.trimmed().isEmpty() && !report.file_name().isEmpty())
        named.file_name = report.file_name() + QStringLiteral(".pdf");
    if (named.title.isEmpty())
        named.title = report.file_name();
    QString path = target_path(named);
    bool open_after = m_settings.open_after_export;

    if (m_settings.show_dialog) {
        ExportDialog dialog(path, open_after);
        const int result = DialogSeam::exec(dialog, [&dialog](const DialogAnswer& a) {
            if (!a.file_name.isEmpty())
                dialog.set_file_name(a.file_name);
        });
        if (result != QDialog::Accepted) {
            m_error = QStringLiteral("The export was cancelled");
            return ExportResult::Cancelled;
        }
        PdfSettings chosen = named;
        chosen.file_name = dialog.file_name();
        path = target_path(chosen);
        open_after = dialog.open_after();
    }
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) &&
        QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");

    if (m_settings.overwrite_prompt && QFileInfo::exists(path)) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Export to PDF"),
                        path + QStringLiteral(" already exists.\nDo you want to replace it?"),
                        QMessageBox::Yes | QMessageBox::No);
        if (DialogSeam::exec(box) != QMessageBox::Yes) {
            m_error = QStringLiteral("The export was cancelled");
            return ExportResult::Cancelled;
        }
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("Cannot create the folder ") + folder;
        return ExportResult::Failed;
    }
    files::SaveFile file(path);
    if (!file.open()) {
        m_error = QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.error_text();
        return ExportResult::Failed;
    }

    QPdfWriter writer(&file.device());
    writer.setResolution(m_settings.resolution);
    writer.setPdfVersion(m_settings.version == PdfVersion::V1_4 ? QPagedPaintDevice::PdfVersion_1_4
                         : m_settings.version == PdfVersion::A1b
                             ? QPagedPaintDevice::PdfVersion_A1b
                             : QPagedPaintDevice::PdfVersion_1_6);
    writer.setTitle(named.title);
    writer.setCreator(named.creator);
    // PDF/A needs the writer's own metadata block (it names the conformance level).
    if (m_settings.version != PdfVersion::A1b)
        writer.setDocumentXmpMetadata(xmp_metadata(named));

    const int count = pages.count();
    PreparedPage page = pages.page(0);
    if (page.source)
        writer.setPageLayout(page_layout(page.source->pages[size_t(page.page)]));
    else
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));

    std::unique_ptr<QProgressDialog> progress;
    if (m_settings.show_progress && count >= kProgressFromPages) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Exporting to PDF..."),
                                                     QStringLiteral("Cancel"), 0, count);
        progress->setWindowTitle(QStringLiteral("Export to PDF"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(500);
        progress->setValue(0);
    }

    QPainter painter;
    if (!painter.begin(&writer)) {
        file.cancel();
        m_error = QStringLiteral("Cannot start the PDF file ") + path;
        return ExportResult::Failed;
    }
    RenderCache cache;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            page = pages.page(i);
            if (page.source)
                writer.setPageLayout(page_layout(page.source->pages[size_t(page.page)]));
            writer.newPage();
        }
        if (!page.source) {
            painter.end();
            file.cancel();
            m_error = QStringLiteral("A prepared page cannot be read back");
            return ExportResult::Failed;
        }
        render_page(page, painter, cache);
        if (progress && (i % 25 == 0 || i + 1 == count)) {
            progress->setValue(i + 1);
            if (progress->wasCanceled()) {
                painter.end();
                file.cancel();
                m_error = QStringLiteral("The export was cancelled");
                return ExportResult::Cancelled;
            }
        }
    }
    painter.end();
    if (progress)
        progress->reset();
    if (!file.commit()) {
        m_error = QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.error_text();
        return ExportResult::Failed;
    }
    m_written = path;
    if (open_after)
        OpenFileSeam::open(path);
    return ExportResult::Written;
}

} // namespace report
