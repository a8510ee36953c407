// The viewer's status line keeps a long message within the panel: it wraps onto as many lines as
// it takes at the panel's width and is shown whole (before, a collage's advice ran past the
// viewer's edge, cut).
#include "ui/window/viewer_panel.h"

#include "support/editor_fixture.h"
#include "ui/theme/look.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

class ViewerStatus : public EditOps {
protected:
    void SetUp() override
    {
        makeReady();
        viewer = std::make_unique<ViewerPanel>(*model, Look::studio(), nullptr);
        viewer->show();
    }
    void TearDown() override { viewer.reset(); }
    std::unique_ptr<ViewerPanel> viewer;
};

TEST_F(ViewerStatus, ALongMessageWrapsWithinThePanelWhole)
{
    const QString advice = QStringLiteral(
        "Split Screen: 2 of 4 spots filled. To fill the rest, stack more clips on the tracks above at "
        "the playhead and run Collage again. Select a clip and use Transform (Position, Scale) to choose "
        "what shows in its spot.");
    model->setStatus(advice);
    for (const int width : {900, 620, 420}) {
        SCOPED_TRACE(width);
        viewer->resize(width, 600);
        QCoreApplication::sendPostedEvents();
        QLabel* line = viewer->statusLine();
        ASSERT_TRUE(line->isVisible());
        const QRect inPanel(line->mapTo(viewer.get(), QPoint(0, 0)), line->size());
        EXPECT_TRUE(viewer->rect().contains(inPanel)) << "the line reaches past the panel";
        const QRect needed = QFontMetrics(line->font())
                                 .boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, advice);
        EXPECT_LE(needed.width(), line->width());
        EXPECT_GE(line->height(), needed.height()) << "lines of the message are cut";
    }
    // A short message stays one line.
    model->setStatus(QStringLiteral("Saved."));
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(viewer->statusLine()->height(), QFontMetrics(viewer->statusLine()->font()).height() + 4);
}

} // namespace
} // namespace tx::test
