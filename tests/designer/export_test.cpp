// Pictures of the canvas, from the window and from the command line.
#include "designer/canvas/canvas_export.h"
#include "designer/canvas/canvas_print.h"
#include "document/autosave_timer.h"
#include "tests/designer/designer_fixture.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>

#include <set>

#include <cstdlib>

using namespace vocara;
using namespace vocara::test;

namespace {

class Export : public DesignerFixture
{
protected:
    Export()
    {
        makeFrame();
        openFlow(MenuFlow);
    }
};

QString path(const TempFolder &temp, const std::string &name)
{
    return QString::fromStdString((temp / name).string());
}

} // namespace

TEST_F(Export, ThePngTakesTheUsersColoursAsTheScreenDoes)
{
    settings->setNumber(Setting::NodeColorNotSel, 0x00ff00); // green frames
    settings->setNumber(Setting::LineColorNotSel, 0xff0000); // blue links
    // Without names, the link below the start node shows whole.
    frame->action(FrameCommand::NodeNames)->setChecked(false);
    view().clearSelection();
    view().horizontalScrollBar()->setValue(0);
    view().verticalScrollBar()->setValue(0);
    ASSERT_TRUE(frame->exportImage(path(temp, "custom.png")));
    const QImage image = QImage(path(temp, "custom.png")).convertToFormat(QImage::Format_RGB32);
    const QImage screen = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect shared = QRect(QPoint(0, 0), screen.size() - QSize(0, 1)).intersected(image.rect());
    EXPECT_EQ(image.copy(shared), screen.copy(shared));
    // The start node's frame and the link below it, in those colours.
    EXPECT_EQ(image.pixelColor(5 + 2, 5 + 20), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(5 + 19, 50 + 1), QColor(0, 0, 255));
}

TEST_F(Export, NamesAreDrawnUnderTheBoxesAndLeaveTheOldPictureWhenOff)
{
    // Without names the picture is the one the designer always drew, pixel for pixel.
    const QImage golden(QString::fromStdString(std::string(std::getenv("VOCARA_TEST_SOURCE_DIR")) +
                                               "/tests/designer/golden/menu-flow.png"));
    ASSERT_FALSE(golden.isNull());
    EXPECT_EQ(canvasImage(doc()), golden.convertToFormat(QImage::Format_RGB32));
    // With them, text in the band under "Welcome", left of the link that leaves it.
    auto inked = [](const QImage &image, Cell cell) {
        int dark = 0;
        for (int y = cell.row * CellSize + 44; y < cell.row * CellSize + 55; ++y)
            for (int x = cell.column * CellSize + 2; x < cell.column * CellSize + 21; ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const QImage named = canvasImage(doc(), {{}, true});
    EXPECT_GT(inked(named, {1, 0}), 5);
    EXPECT_EQ(inked(golden, {1, 0}), 0);

    // The View menu's choice reaches the screen and is kept for the next window.
    QAction *names = frame->action(FrameCommand::NodeNames);
    EXPECT_TRUE(names->isChecked());
    EXPECT_TRUE(view().showsNames());
    names->setChecked(false);
    EXPECT_FALSE(view().showsNames());
    makeFrame();
    EXPECT_FALSE(frame->action(FrameCommand::NodeNames)->isChecked());
    EXPECT_FALSE(view().showsNames());
}

TEST_F(Export, ThePngIsTheWholeCanvasAsTheScreenDrawsIt)
{
    ASSERT_TRUE(frame->exportImage(path(temp, "flow.png")));
    const QImage image = QImage(path(temp, "flow.png")).convertToFormat(QImage::Format_RGB32);
    const CanvasExtent extent = doc().canvasExtent();
    EXPECT_EQ(image.size(), QSize(extent.width, extent.height));
    // The screen at (0, 0) with nothing selected shows the same pixels.
    view().clearSelection();
    view().horizontalScrollBar()->setValue(0);
    view().verticalScrollBar()->setValue(0);
    const QImage screen = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The viewport's last pixel row is left out: Qt starts a dotted line that runs off the
    // device at another phase.
    const QRect shared = QRect(QPoint(0, 0), screen.size() - QSize(0, 1)).intersected(image.rect());
    EXPECT_EQ(image.copy(shared), screen.copy(shared));
    // The start node's out-port is pure red: no antialiasing.
    EXPECT_EQ(image.pixelColor(5 + 19, 5 + 35), QColor(255, 0, 0));

    for (const char *name : {"flow.svg", "flow.pdf"}) {
        QString error;
        EXPECT_TRUE(frame->exportImage(path(temp, name), &error)) << error.toStdString();
        EXPECT_GT(std::filesystem::file_size(temp / name), 100u);
    }
    QString error;
    EXPECT_FALSE(frame->exportImage(path(temp, "flow.bmp"), &error));
    EXPECT_FALSE(std::filesystem::exists(temp / "flow.bmp"));
}

// The SVG is written as it is drawn: drawn again by an SVG renderer it is the PNG, and each
// icon is in the file once however many nodes show it.
TEST_F(Export, TheSvgDrawsWhatThePngShowsWithEachIconOnce)
{
    ASSERT_TRUE(frame->exportImage(path(temp, "flow.svg")));
    const QImage png = canvasImage(doc()).convertToFormat(QImage::Format_RGB32);
    QSvgRenderer renderer(path(temp, "flow.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), png.size());
    QImage drawn(png.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    // The same grid, node frames, ports, icons and links; the two differ only where a
    // renderer starts a dotted line at another phase or blends an edge.
    const QRgb dot = qRgb(200, 200, 200);
    int differing = 0;
    int dots = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            dots += drawn.pixel(x, y) == dot;
            if (png.pixel(x, y) != dot && drawn.pixel(x, y) != dot)
                differing += drawn.pixel(x, y) != png.pixel(x, y);
        }
    }
    EXPECT_LT(differing, png.width() * png.height() / 200);
    EXPECT_GT(dots, doc().canvasExtent().width / CellSize * 40); // the grid is there
    EXPECT_EQ(drawn.pixelColor(5 + 19, 5 + 35), QColor(255, 0, 0));

    const std::string text = readText(temp / "flow.svg");
    auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    std::set<NodeKind> kinds;
    for (NodeId id : doc().nodesInGridOrder())
        kinds.insert(doc().node(id)->kind);
    EXPECT_EQ(count("<image id="), kinds.size());
    EXPECT_GE(count("<use "), doc().nodeCount());
}

TEST_F(Export, APngTooLargeAtFullSizeIsDrawnScaledToFitAndSaysSo)
{
    // A flow that fits says nothing.
    QString error;
    QString notice;
    ASSERT_TRUE(frame->exportImage(path(temp, "fits.png"), &error, &notice));
    EXPECT_TRUE(notice.isEmpty());
    // A node far out makes the canvas 40,000 pixels wide: a PNG cannot keep that.
    adapter->placeNode({3, 799}, Kind::Hang);
    const CanvasExtent extent = doc().canvasExtent();
    ASSERT_GT(extent.width, 32767);
    ASSERT_TRUE(frame->exportImage(path(temp, "wide.png"), &error, &notice)) << error.toStdString();
    QImageReader reader(path(temp, "wide.png"));
    reader.setAllocationLimit(0); // larger than Qt reads by default, as flows' pictures are
    const QImage image = reader.read();
    EXPECT_LE(image.width(), 32767);
    EXPECT_NEAR(double(image.width()) / image.height(), double(extent.width) / extent.height, 0.05);
    EXPECT_NE(notice.indexOf(QStringLiteral("% of its size")), -1) << notice.toStdString();

    // A PDF page is at most 200 inches a side: the canvas takes three pages side by side.
    ASSERT_TRUE(frame->exportImage(path(temp, "wide.pdf"), &error)) << error.toStdString();
    const std::string pdf = readText(temp / "wide.pdf");
    size_t pages = 0;
    for (size_t at = pdf.find("/Type /Page\n"); at != std::string::npos;
         at = pdf.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3u);
}

TEST_F(Export, TheCommandLineDrawsWithoutAWindow)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VOCARA_USER_DIR", path(temp, "user"));
    environment.insert("VOCARA_REGISTRY_DIR", path(temp, "registry"));
    program.setProcessEnvironment(environment);
    // With names, as the View menu has them at first, unless the command line says otherwise.
    program.start(VOCARA_PROGRAM,
                  {"--export-image", path(temp, "cli.png"), path(temp, "menu.qfl")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(path(temp, "cli.png")).convertToFormat(QImage::Format_RGB32),
              canvasImage(doc(), {{}, true}));
    program.start(VOCARA_PROGRAM,
                  {"--export-image", path(temp, "bare.png"), "--no-names", path(temp, "menu.qfl")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(QImage(path(temp, "bare.png")).convertToFormat(QImage::Format_RGB32),
              canvasImage(doc()));

    writeText(temp / "broken.qfl", "not a flow");
    program.start(VOCARA_PROGRAM,
                  {"--export-image", path(temp, "no.png"), path(temp, "broken.qfl")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().trimmed().endsWith("Invalid QEN IVR File"));
    EXPECT_FALSE(std::filesystem::exists(temp / "no.png"));

    // The version and the help answer without any display.
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", "");
    environment.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(environment);
    program.start(VOCARA_PROGRAM, {"--version"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(),
              "Vocara " + std::string(vocara::programVersion()) + "\n");
}

TEST_F(Export, PrintedPagesHoldEveryNodeAtFourTimesTheScale)
{
    const CanvasPrint layout(doc(), {});
    EXPECT_EQ(layout.pageSize(), (Canvas::Point{4750, 6000}));
    // Row 30 is 6,051 units down: two pages, one above the other.
    ASSERT_EQ(layout.pageCount(), 2);
    QImage page(950, 1200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        layout.paintPage(painter, 0, QRectF(0, 0, 950, 1200));
    }
    // The start node's out-port: 92..108 across and 175..185 down in its cell at (50, 50).
    // At a fifth of the scale the port is blended with its surroundings: red, not pure red.
    auto reddish = [](QColor c) {
        return c.red() > 200 && c.green() < 160 && c.blue() < 160;
    };
    EXPECT_TRUE(reddish(page.pixelColor(30, 46)));
    if (const char *keep = std::getenv("VOCARA_KEEP_PRINT_PAGE"))
        page.save(QString::fromLocal8Bit(keep));
    QImage second(950, 1200, QImage::Format_RGB32);
    second.fill(Qt::white);
    {
        QPainter painter(&second);
        layout.paintPage(painter, 1, QRectF(0, 0, 950, 1200));
    }
    // The last node, at row 30, lands near the top of the second page.
    EXPECT_TRUE(reddish(second.pixelColor(30, 46)));
    EXPECT_FALSE(reddish(second.pixelColor(30, 86)));
    EXPECT_EQ(CanvasPrint(doc(), {6824, 4772}).pageCount(), 2);

    // With names, "Welcome" is printed between its frame and the next row's.
    auto inked = [&](const CanvasLook &look) {
        QImage named(950, 1200, QImage::Format_RGB32);
        named.fill(Qt::white);
        {
            QPainter painter(&named);
            CanvasPrint(doc(), {}, look).paintPage(painter, 0, QRectF(0, 0, 950, 1200));
        }
        if (const char *keep = std::getenv("VOCARA_KEEP_PRINT_PAGE"))
            named.save(QString::fromLocal8Bit(keep) + QStringLiteral(".names.png"));
        int dark = 0;
        for (int y = 88; y < 98; ++y)
            for (int x = 12; x < 28; ++x)
                dark += qGray(named.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inked({{}, true}), inked({}) + 3);
}

TEST_F(Export, APrintedPageShowsTheLinksThatOnlyPassThroughIt)
{
    // A link from the top to row 80 runs down the middle page of three, which holds neither
    // of its nodes.
    adapter->newDocument();
    const NodeId top = adapter->placeNode({1, 0}, Kind::Wait);
    const NodeId deep = adapter->placeNode({80, 2}, Kind::Hang);
    adapter->link(top, deep);
    const CanvasPrint layout(doc(), {});
    ASSERT_EQ(layout.pageCount(), 3);
    QImage page(950, 1200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        layout.paintPage(painter, 1, QRectF(0, 0, 950, 1200));
    }
    // The leg runs down beside the top node's column, a fifth of 250 units across.
    int marked = 0;
    for (int x = 35; x < 65; ++x)
        marked += page.pixelColor(x, 600) != QColor(Qt::white);
    EXPECT_GT(marked, 0);
    // Nothing else is on that page but its grid and frame.
    EXPECT_EQ(page.pixelColor(400, 600), QColor(Qt::white));
}
