#pragma once

// Draws prepared pages with QPainter: the same code for printers, PDF files and images, with
// template pixels turned into device units of the painter's device.

#include <QPageLayout>
#include <memory>

class QPainter;

namespace report {

struct Page;
struct PreparedPage;

// The paper of a template page, with no margins (pages are drawn full-page).
QPageLayout page_layout(const Page& page);

// What the pages of one run on one device share: fonts resolved for the device, frame pens and
// paths, and texts laid out once per distinct font, box, alignment and text. Keep one for every
// page of a print or export; it holds a bounded number of texts.
class RenderCache {
public:
    RenderCache();
    ~RenderCache();
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

private:
    friend void render_page(const PreparedPage& page, QPainter& painter, RenderCache& cache);
    struct Private;
    std::unique_ptr<Private> d;
};

void render_page(const PreparedPage& page, QPainter& painter, RenderCache& cache);
// A page on its own (previews): the same drawing with a cache of its own.
void render_page(const PreparedPage& page, QPainter& painter);

} // namespace report
