#pragma once

// Draws prepared pages with QPainter: the same code for printers, PDF files and images, with
// template pixels turned into device units of the painter's device.

#include <QPageLayout>

class QPainter;

namespace report {

struct Page;
struct PreparedPage;

// The paper of a template page, with no margins (pages are drawn full-page).
QPageLayout page_layout(const Page& page);
void render_page(const PreparedPage& page, QPainter& painter);

} // namespace report
