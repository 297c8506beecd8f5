#pragma once

// Prepared pages as display lists: the template page they come from and the resolved texts of
// its objects that name variables. Held in memory, or spooled to a temporary file so that a
// long run does not keep every page in memory.

#include <QStringList>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace report {

class ReportTemplate;

struct PreparedPage {
    std::shared_ptr<const ReportTemplate> source;
    int page = 0;      // index into source->pages
    QStringList texts; // one per visible object with variables, in layout order
};

class PreparedPages {
public:
    PreparedPages();
    ~PreparedPages();

    // Drops every page; the next pages go to a temporary file when spool is true.
    void clear(bool spool);
    bool spooled() const { return m_spool != nullptr; }
    bool append(PreparedPage page, QString& error);
    int count() const { return m_count; }
    // The page at index (read back from the spool file when spooled).
    PreparedPage page(int index) const;

private:
    std::vector<PreparedPage> m_pages; // in-memory pages
    std::unique_ptr<QTemporaryFile> m_spool;
    std::vector<qint64> m_offsets;
    std::vector<std::shared_ptr<const ReportTemplate>> m_sources; // templates of spooled pages
    int m_count = 0;
};

} // namespace report
