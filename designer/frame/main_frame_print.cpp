// Printing the flow from the main window.
#include "designer/canvas/canvas_print.h"
#include "designer/canvas/vocara_view.h"
#include "designer/designer_text.h"
#include "designer/document_adapter.h"
#include "designer/frame/main_frame.h"
#include "designer/qt_text.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>

namespace vocara {

namespace {

// The layout knows A4 both ways; every other paper prints on its default page.
Canvas::Point reportedPage(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    if (layout.pageSize().id() != QPageSize::A4)
        return {};
    return layout.orientation() == QPageLayout::Landscape ? Canvas::Point{6824, 4772}
                                                          : Canvas::Point{4772, 6824};
}

} // namespace

QPrinter &CMainFrame::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CMainFrame::filePrint()
{
    const CanvasPrint layout(m_adapter.doc(), reportedPage(printer()));
    printer().setFromTo(1, layout.pageCount());
    QPrintDialog dialog(&printer(), this);
    dialog.setMinMax(1, layout.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Page by page, with the pages done and Cancel once it takes a while.
    QProgressDialog progress(qt(Ui::PrintingFlow), qt(Ui::CancelButton), 0, 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    CanvasPrint(m_adapter.doc(), reportedPage(printer()),
                {CanvasColors::fromSettings(m_context.settings), m_view->showsNames()})
        .print(printer(), [&progress](int done, int pages) {
            progress.setMaximum(pages);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
}

void CMainFrame::filePrintPreview()
{
    QPrintPreviewDialog preview(&printer(), this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        target->setFromTo(0, 0);
        CanvasPrint(m_adapter.doc(), reportedPage(*target),
                    {CanvasColors::fromSettings(m_context.settings), m_view->showsNames()})
            .print(*target);
    });
    preview.resize(900, 700);
    preview.exec();
}

void CMainFrame::filePrintSetup()
{
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

} // namespace vocara
