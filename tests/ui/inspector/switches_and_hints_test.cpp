// What the inspector says and shows around its controls: switching the keyer or the mask on or
// off says so on the status line; the speed ramp's hint lies below its graph, never over the
// graph's labels, whatever the width; a button whose text holds an "&" shows it as written.
#include "ui/inspector/composite_section.h"

#include "editor/dialog_fakes.h"
#include "inspector_fixture.h"
#include "model/speed_ramps.h"
#include "ui/inspector/audio_section.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/speed_curve_editor.h"
#include "ui/kit/kit_test_support.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class InspectorSwitches : public InspectorFixture {
protected:
    void SetUp() override
    {
        hooks.dialogs = &dialogs;
        InspectorFixture::SetUp();
        Project p;
        p.tracks[2].clips = {makeClip(QStringLiteral("Beach"), 2, 6)};
        load(p);
        id = clips(2)[0].id;
        adjustments
            = std::make_unique<ClipAdjustments>(*model, *model->clip(id), Look::studio(), fakeHosts());
        adjustments->resize(340, 1400);
        adjustments->show();
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override { adjustments.reset(); }
    CompositeSection* composite() const
    {
        return qobject_cast<CompositeSection*>(adjustments->section(ClipAdjustments::Section::composite));
    }

    FakeDialogs dialogs;
    QUuid id;
    std::unique_ptr<ClipAdjustments> adjustments;
};

TEST_F(InspectorSwitches, TheKeyerAndTheMaskSayOnTheStatusLineWhatTheySwitched)
{
    const struct {
        const char* name;
        QCheckBox* (CompositeSection::*box)() const;
        bool on;
        const char* status;
    } cases[] = {
        {"keyer on", &CompositeSection::keyer, true, "Keyer on for \"Beach\"."},
        {"keyer off", &CompositeSection::keyer, false, "Keyer off for \"Beach\"."},
        {"mask on", &CompositeSection::mask, true, "Mask on for \"Beach\"."},
        {"mask off", &CompositeSection::mask, false, "Mask off for \"Beach\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setStatus(QString());
        QCheckBox* box = (composite()->*c.box)();
        ASSERT_NE(box->isChecked(), c.on);
        tx::test::click(box, QPointF(8, box->height() / 2.0));
        EXPECT_EQ(model->status(), QString::fromUtf8(c.status));
    }
    EXPECT_FALSE(model->clip(id)->key.enabled);
    EXPECT_FALSE(model->clip(id)->mask.enabled);
    EXPECT_EQ(CompositeSection::switchedText(QStringLiteral("Mask"), true, QString()),
        QStringLiteral("Mask on for the clip."));
}

TEST_F(InspectorSwitches, TheRampHintLiesBelowTheGraphAtEveryWidth)
{
    Clip clip = *model->clip(id);
    clip.speedCurve = SpeedRamps::presets().front().points;
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* editor = new SpeedCurveEditor(*model, clip, Look::studio());
    column->addWidget(editor);
    column->addStretch(1);
    host.show();
    for (const int width : {340, 260, 200, 160}) {
        SCOPED_TRACE(width);
        host.resize(width, 600);
        QCoreApplication::sendPostedEvents();
        auto* hint = editor->findChild<QLabel*>();
        ASSERT_TRUE(hint);
        // The graph's lowest label ("slower") ends a point above the graph's bottom.
        EXPECT_GE(hint->geometry().top(), SpeedCurveEditor::graphHeight) << "the hint climbs into the graph";
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint's lines are cut";
        EXPECT_LE(hint->geometry().bottom(), editor->height() - 1);
    }
}

TEST_F(InspectorSwitches, AnAmpersandInAButtonShowsAsWritten)
{
    AudioSection audio(*model, *model->clip(id), Look::studio());
    QPushButton* unlink = audio.unlinkButton();
    ASSERT_TRUE(unlink);
    // Qt reads a lone "&" as a mnemonic mark and draws the next letter underlined instead.
    EXPECT_TRUE(QKeySequence::mnemonic(unlink->text()).isEmpty()) << unlink->text().toStdString();
    QString shown = unlink->text();
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_EQ(shown, QStringLiteral("Unlink Picture & Sound"));
}

} // namespace

} // namespace tx::test
