#include "report/PreparedPages.h"

#include <QDataStream>
#include <QDir>

namespace report {

PreparedPages::PreparedPages() = default;
PreparedPages::~PreparedPages() = default;

void PreparedPages::clear(bool spool) {
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_offsets.clear();
    m_sources.clear();
    m_count = 0;
    m_spool.reset();
    if (spool)
        m_spool = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                   QStringLiteral("/ledgerwick-pages-XXXXXX"));
}

bool PreparedPages::append(PreparedPage page, QString& error) {
    if (!m_spool) {
        m_pages.push_back(std::move(page));
        ++m_count;
        return true;
    }
    if (!m_spool->isOpen() && !m_spool->open()) {
        error = QStringLiteral("Cannot create the page cache file: ") + m_spool->errorString();
        return false;
    }
    qint32 source = -1;
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i] == page.source)
            source = qint32(i);
    if (source < 0) {
        source = qint32(m_sources.size());
        m_sources.push_back(page.source);
    }
    const qint64 at = m_spool->size();
    m_spool->seek(at);
    QDataStream out(m_spool.get());
    out << source << qint32(page.page) << page.texts;
    if (out.status() != QDataStream::Ok) {
        error = QStringLiteral("Cannot write the page cache file: ") + m_spool->errorString();
        return false;
    }
    m_offsets.push_back(at);
    ++m_count;
    return true;
}

PreparedPage PreparedPages::page(int index) const {
    if (index < 0 || index >= m_count)
        return {};
    if (!m_spool)
        return m_pages[size_t(index)];
    PreparedPage p;
    m_spool->seek(m_offsets[size_t(index)]);
    QDataStream in(m_spool.get());
    qint32 source = 0, page = 0;
    in >> source >> page >> p.texts;
    if (in.status() != QDataStream::Ok || source < 0 || size_t(source) >= m_sources.size())
        return {};
    p.source = m_sources[size_t(source)];
    p.page = page;
    return p;
}

} // namespace report
