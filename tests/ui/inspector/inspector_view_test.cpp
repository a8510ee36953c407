#include "ui/inspector/inspector_view.h"
#include "ui/inspector/project_section.h"

#include "inspector_fixture.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/eliding_button.h"
#include "ui/inspector/transform_section.h"
#include "ui/kit/disclosure.h"
#include "ui/kit/group2.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/label2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class InspectorViewTest : public InspectorFixture {
protected:
    void SetUp() override
    {
        InspectorFixture::SetUp();
        load(sample());
        a = clips(2)[0].id;
        b = clips(2)[1].id;
        view = std::make_unique<InspectorView>(*model, Look::studio(), fakeHosts());
        view->resize(340, 600);
        view->show();
    }
    void TearDown() override { view.reset(); }

    bool showsProject() const
    {
        return view->projectSection() && view->projectSection()->title() == "Project"
            && view->projectSection()->isVisible() && !view->adjustments();
    }
    void pressFloat()
    {
        QAbstractButton* f = view->floatButton();
        tx::test::click(f, QPointF(f->width() / 2.0, f->height() / 2.0));
    }

    QUuid a;
    QUuid b;
    std::unique_ptr<InspectorView> view;
};

TEST_F(InspectorViewTest, WithoutASelectionTheProjectSectionShowsAndNoFloatButton)
{
    EXPECT_EQ(view->title()->text(), "Adjustments");
    ASSERT_NE(view->undockKey(), nullptr);
    EXPECT_EQ(view->undockKey()->objectName(), "undock");
    EXPECT_TRUE(view->undockKey()->isVisible());
    EXPECT_FALSE(view->floatButton()->isVisible());
    EXPECT_TRUE(showsProject());
}

TEST_F(InspectorViewTest, ASelectedClipShowsItsAdjustmentsAndTheFloatButtonOpensItsPanel)
{
    model->setSelection(Selection::clip(a));
    ASSERT_NE(view->adjustments(), nullptr);
    EXPECT_EQ(view->adjustments()->clip().id, a);
    EXPECT_EQ(view->scroll()->widget(), view->adjustments());
    EXPECT_FALSE(view->projectSection());
    QAbstractButton* f = view->floatButton();
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->text(), "Float");
    EXPECT_EQ(f->toolTip(), "Open this clip's controls in a floating panel (or double-click the clip)");
    pressFloat();
    pressFloat();
    EXPECT_EQ(opened, QList<QUuid>({a, a}));

    // Another clip swaps the body; an edit of the selected clip only refreshes it.
    model->setSelection(Selection::clip(b));
    ClipAdjustments* shown = view->adjustments();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->clip().id, b);
    (void)model->update(b, [](Clip& c) { c.name = QStringLiteral("B2"); });
    EXPECT_EQ(view->adjustments(), shown);
    EXPECT_EQ(shown->clip().name, "B2");
    pressFloat();
    EXPECT_EQ(opened.last(), b);
}

TEST_F(InspectorViewTest, DeletingTheSelectedClipFallsBackToTheProject)
{
    model->setSelection(Selection::clip(a));
    ASSERT_NE(view->adjustments(), nullptr);
    (void)model->deleteSelected();
    EXPECT_TRUE(showsProject());
    EXPECT_FALSE(view->floatButton()->isVisible());

    // Undo brings the clip back under the same selection.
    model->setSelection(Selection::clip(a));
    model->undo();
    ASSERT_NE(view->adjustments(), nullptr);
    EXPECT_EQ(view->adjustments()->clip().id, a);

    // A selection that points at no clip at all.
    model->setSelection(Selection::clip(QUuid::createUuid()));
    EXPECT_TRUE(showsProject());
    EXPECT_FALSE(view->floatButton()->isVisible());
}

TEST_F(InspectorViewTest, SectionsFoldInTheirGroupAndStayFoldedThroughEdits)
{
    model->setSelection(Selection::clip(a));
    auto* group = qobject_cast<Group2*>(view->adjustments()->section(ClipAdjustments::Section::transform));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isVisible());
    Disclosure* header = group->header();
    tx::test::click(header, QPointF(2, header->height() / 2.0));
    EXPECT_FALSE(group->isOpen());
    // The fold runs in its 0.15 s animation; its end state, without waiting for it.
    ASSERT_NE(group->animation(), nullptr);
    EXPECT_EQ(group->animation()->duration(), 150);
    group->animation()->setCurrentTime(150);
    EXPECT_TRUE(group->content()->isHidden());

    (void)model->update(a, [](Clip& c) { c.transform.opacity = Keyframed(0.5); });
    EXPECT_EQ(view->adjustments()->section(ClipAdjustments::Section::transform), group);
    EXPECT_FALSE(group->isOpen()) << "a publish neither rebuilds nor reopens the section";
}

} // namespace

namespace {

// At the narrowest the compact layout lets the inspector be (260 points) and at its usual width,
// the Quick row's "Picture-in-picture" key lies wholly inside the panel, its text whole or
// shortened with an ellipsis, never cut by the edge; the row's other keys keep their whole text.
TEST_F(InspectorViewTest, ThePictureInPictureKeyFitsAtTheNarrowestWidth)
{
    model->setSelection(Selection::clip(a));
    // The header's Float key carries its symbol, drawn by our icon set.
    EXPECT_FALSE(qobject_cast<QPushButton*>(view->floatButton())->icon().isNull());
    for (int width : {260, 340}) {
        SCOPED_TRACE(width);
        view->resize(width, 900);
        QApplication::processEvents();
        ASSERT_NE(view->adjustments(), nullptr);
        const QList<TransformSection*> sections = view->findChildren<TransformSection*>();
        ASSERT_EQ(sections.size(), 1);
        auto* pip = qobject_cast<ElidingButton*>(sections.front()->pictureInPictureButton());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(pip->isVisible());
        // Inside what the scroll area shows of the section, no horizontal scrolling needed.
        auto* scroll = view->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QRect shown = scroll->viewport()->rect();
        const QRect at(pip->mapTo(scroll->viewport(), QPoint(0, 0)), pip->size());
        EXPECT_GE(at.left(), shown.left());
        EXPECT_LE(at.right(), shown.right());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        const QString text = pip->shownText();
        EXPECT_TRUE(text == QStringLiteral("Picture-in-picture") || text.endsWith(QChar(0x2026)))
            << text.toStdString();
        EXPECT_LE(pip->fontMetrics().horizontalAdvance(text), pip->width());
        EXPECT_EQ(pip->toolTip(), QStringLiteral("Picture-in-picture"));
        for (QAbstractButton* key : {sections.front()->fadeInButton(), sections.front()->fadeOutButton()})
            EXPECT_LE(key->fontMetrics().horizontalAdvance(key->text()) + 8, key->width())
                << key->text().toStdString();
    }
}

} // namespace

} // namespace tx::test
