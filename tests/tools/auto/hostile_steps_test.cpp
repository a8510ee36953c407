// Batch and replayed steps given numbers no control would give: each is held to the reach of its
// interactive control, stored as a number the document can save, and shown as the value used.
#include "audio/audio_catalog.h"
#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/storable.h"
#include "model/document_json.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/batch_operations.h"

#include "support/editor_fixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace tx {
namespace {

using test::makeClip;

constexpr double hostileInf = std::numeric_limits<double>::infinity();
const double hostileNaN = std::numeric_limits<double>::quiet_NaN();

class HostileSteps : public test::EditOps {
protected:
    void SetUp() override
    {
        hooks.transitionPresets = [] {
            return QList<TransitionPresetRef> {
                {QStringLiteral("t.cross-dissolve"), QStringLiteral("Cross Dissolve"),
                    QStringLiteral("Dissolve"), QStringLiteral("dissolve"), {}}};
        };
        hooks.audio = std::make_shared<AudioEditHooks>(); // its catalogue effects are a test's own
        EditOps::SetUp();
        ActionRecorder::Services s;
        s.scheduler = &scheduler;
        s.model = [this] { return model.get(); };
        recorder = std::make_unique<ActionRecorder>(s);
    }
    void TearDown() override { recorder.reset(); }

    // Replays one step to the end of the action; the status line the step left.
    QString replay(const RecAction& step)
    {
        recorder->play(RecordedAction {QUuid::createUuid(), QStringLiteral("hostile"), {step}});
        scheduler.runPending();
        const QString status = model->status();
        scheduler.advance(ActionRecorder::stepPause + 0.1);
        EXPECT_FALSE(recorder->replaying());
        return status;
    }

    // Every clip can be saved, and as the document writes it no number reaches the edge of the range.
    void expectSavable() const
    {
        for (const Track& t : project().tracks)
            for (const Clip& c : t.clips)
                EXPECT_TRUE(storable(c)) << c.name.toStdString();
        const QByteArray json = encodeDocument(project());
        EXPECT_FALSE(json.contains("e+30")) << json.left(400).toStdString();
    }

    std::unique_ptr<ActionRecorder> recorder;
};

// One 30 s clip that both opens and closes the timeline.
Project oneLongClip()
{
    Project p;
    p.tracks[2].clips = {makeClip("A", 0, 30)};
    return p;
}

TEST_F(HostileSteps, FadeEndsAreHeldToTheInspectorsFades)
{
    struct Case {
        double asked;
        std::optional<double> stored; // on both ends of the clip
        QString shown; // in the status and the step's label
    };
    const QList<Case> cases {
        {0.5, 0.5, QStringLiteral("0.5 s")},
        {-1, std::nullopt, QStringLiteral("0.0 s")},
        {-1e308, std::nullopt, QStringLiteral("0.0 s")},
        {-hostileInf, std::nullopt, QStringLiteral("0.0 s")},
        {0.004, std::nullopt, QStringLiteral("0.0 s")},
        {1e308, 10.0, QStringLiteral("10.0 s")},
        {hostileInf, 10.0, QStringLiteral("10.0 s")},
        {86400, 10.0, QStringLiteral("10.0 s")},
        {hostileNaN, 1.0, QStringLiteral("1.0 s")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.asked);
        const QString status
            = QStringLiteral("Faded in from black and out to black (") + k.shown + u')' + u'.';
        EXPECT_EQ(RecAction(RecAction::FadeEnds {k.asked}).label(AudioCatalog()),
            QStringLiteral("Fade in and out (") + k.shown + u')');

        // The batch operation, noting the value it used.
        Project p = oneLongClip();
        p.tracks[2].clips[0].fadeIn = 3.0; // replaced, or taken away by a fade of nothing
        load(p);
        recorder->start();
        (void)fadeEnds(*model, k.asked, recorder.get());
        EXPECT_EQ(model->status(), status);
        EXPECT_EQ(clips(2)[0].fadeIn, k.stored);
        EXPECT_EQ(clips(2)[0].fadeOut, k.stored);
        expectSavable();
        ASSERT_EQ(recorder->steps().size(), 1);
        const auto* noted = std::get_if<RecAction::FadeEnds>(&recorder->steps()[0].step);
        ASSERT_TRUE(noted);
        EXPECT_EQ(noted->seconds, BatchRange::fadeSeconds().clamped(k.asked));
        recorder->stop();

        // The same step replayed.
        load(p);
        EXPECT_EQ(replay(RecAction::FadeEnds {k.asked}), status);
        EXPECT_EQ(clips(2)[0].fadeIn, k.stored);
        EXPECT_EQ(clips(2)[0].fadeOut, k.stored);
        expectSavable();
    }
}

TEST_F(HostileSteps, TransitionLengthsAreHeldToTheSlidersReach)
{
    const QList<std::pair<double, double>> cases {{2, 2}, {-1, 0.1}, {-1e308, 0.1}, {-hostileInf, 0.1},
        {0, 0.1}, {1e308, 4}, {hostileInf, 4}, {hostileNaN, 1}};
    for (const auto& [asked, length] : cases) {
        SCOPED_TRACE(asked);
        Project p;
        p.tracks[2].clips = {makeClip("A", 0, 15), makeClip("B", 15, 15)};
        load(p);
        // The replayed step puts the transition on the cut, then sets every length.
        replay(RecAction::TransitionOnAllCuts {QStringLiteral("t.cross-dissolve"), asked});
        ASSERT_TRUE(clips(2)[1].transitionIn);
        EXPECT_DOUBLE_EQ(clips(2)[1].transitionIn->duration, length);
        expectSavable();

        (void)setAllTransitionLengths(*model, 3);
        (void)setAllTransitionLengths(*model, asked);
        EXPECT_DOUBLE_EQ(clips(2)[1].transitionIn->duration, length);
    }
}

TEST_F(HostileSteps, AudioEffectValuesAreHeldToTheirTable)
{
    const std::vector<ParamDescriptor> table = effectDefs(AudioFXKind::compressor);
    const ParamDescriptor* threshold = findParam(table, "threshold");
    ASSERT_TRUE(threshold);
    const QList<std::pair<double, double>> cases {{threshold->min, threshold->min}, {-1e308, threshold->min},
        {-hostileInf, threshold->min}, {1e308, threshold->max}, {hostileInf, threshold->max},
        {hostileNaN, threshold->def}};
    for (const auto& [asked, used] : cases) {
        SCOPED_TRACE(asked);
        Project p;
        const MediaItem sound = media(20);
        p.media = {sound};
        p.tracks[3].clips = {makeClip("voice", 0, 4, sound.id)};
        load(p);
        const QMap<QString, double> params {{QStringLiteral("threshold"), asked}};
        replay(RecAction::AudioFXOnAll {QStringLiteral("compressor"), params});
        ASSERT_TRUE(clips(3)[0].audioFX);
        EXPECT_EQ(clips(3)[0].audioFX->last().params.value(QStringLiteral("threshold")), used);
        (void)addAudioFXToAll(*model, AudioFXKind::compressor, params);
        ASSERT_EQ(clips(3)[0].audioFX->size(), 2);
        EXPECT_EQ(clips(3)[0].audioFX->last().params.value(QStringLiteral("threshold")), used);
        expectSavable();
    }

    // A catalogue effect: every value held to its own parameter, keys it lacks dropped. The
    // model's catalogue effects hold one effect.
    FXSpec mixEffect;
    mixEffect.code = QStringLiteral("TstX");
    mixEffect.name = QStringLiteral("Test Mix");
    mixEffect.category = QStringLiteral("Test");
    mixEffect.params = {sliderParam("mix", "Mix", 0, 1, 0.5), sliderParam("drive", "Drive", -12, 12, 0)};
    hooks.audio->effects = std::make_shared<HVFX>(
        std::make_shared<const AudioCatalog>(QList<FXSpec> {mixEffect}, QStringList {mixEffect.category}));
    const ParamDescriptor& first = mixEffect.params.front();
    Project p;
    const MediaItem sound = media(20);
    p.media = {sound};
    p.tracks[3].clips = {makeClip("voice", 0, 4, sound.id)};
    load(p);
    replay(RecAction::AudioFXOnAll {QStringLiteral("harmonvale:") + mixEffect.code,
        {{QString::fromStdString(first.key), 1e308}, {QStringLiteral("nonsense"), hostileNaN}}});
    ASSERT_TRUE(clips(3)[0].audioFX);
    const AudioFX& fx = clips(3)[0].audioFX->last();
    EXPECT_EQ(fx.params.value(QString::fromStdString(first.key)), first.max);
    EXPECT_EQ(fx.params.value(QStringLiteral("drive")), 0); // not given: its default
    EXPECT_FALSE(fx.params.contains(QStringLiteral("nonsense")));
    expectSavable();
}

// Silence Cut and Beat Sync replay through tools that analyse in the background; their numbers are
// held before the tool is asked, and the step's label shows what the replay uses.
TEST_F(HostileSteps, SilenceAndBeatNumbersAreHeldAsTheMenusOfferThem)
{
    const QList<std::pair<double, QString>> thresholds {{-40, QStringLiteral("Silence Cut (-40 dB)")},
        {-1e308, QStringLiteral("Silence Cut (-45 dB)")},
        {-hostileInf, QStringLiteral("Silence Cut (-45 dB)")}, {0, QStringLiteral("Silence Cut (-35 dB)")},
        {1e308, QStringLiteral("Silence Cut (-35 dB)")}, {hostileInf, QStringLiteral("Silence Cut (-35 dB)")},
        {hostileNaN, QStringLiteral("Silence Cut (-40 dB)")}};
    for (const auto& [asked, label] : thresholds)
        EXPECT_EQ(RecAction(RecAction::SilenceCut {asked}).label(AudioCatalog()), label) << asked;

    const QList<std::pair<std::int64_t, QString>> beats {{2, QStringLiteral("Beat Sync every 2 beats")},
        {0, QStringLiteral("Beat Sync on every beat")}, {-5, QStringLiteral("Beat Sync on every beat")},
        {std::numeric_limits<std::int64_t>::min(), QStringLiteral("Beat Sync on every beat")},
        {std::numeric_limits<std::int64_t>::max(), QStringLiteral("Beat Sync every 1048576 beats")}};
    for (const auto& [every, label] : beats)
        EXPECT_EQ(RecAction(RecAction::BeatSync {every, false}).label(AudioCatalog()), label) << every;
}

} // namespace
} // namespace tx
