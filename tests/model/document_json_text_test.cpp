// The exact text the document codec writes. The expected texts were taken from the writer before
// its field lists were shared with the reader; a change here changes every saved document.
#include "model/document_json.h"

#include "document_fixtures.h"
#include "document_json_text.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

QUuid fixedId(int& next)
{
    // Hex digits past 9 show that identifiers are written upper-case.
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(next++, 12, 16, QLatin1Char('0')));
}

void fixIds(QList<Track>& tracks, int& next)
{
    for (Track& t : tracks) {
        t.id = fixedId(next);
        if (t.audioFX)
            for (AudioFX& fx : *t.audioFX)
                fx.id = fixedId(next);
        for (Clip& c : t.clips) {
            c.id = fixedId(next);
            for (EffectInstance& fx : c.effects)
                fx.id = fixedId(next);
            if (c.audioFX)
                for (AudioFX& fx : *c.audioFX)
                    fx.id = fixedId(next);
            if (c.linkID)
                c.linkID = fixedId(next);
        }
    }
}

// Every identifier replaced by a fixed one, references to media items kept pointing at them.
Project withFixedIds(Project p)
{
    int next = 1;
    for (MediaItem& m : p.media) {
        const QUuid old = m.id;
        m.id = fixedId(next);
        for (Track& t : p.tracks)
            for (Clip& c : t.clips)
                for (std::optional<QUuid>* ref :
                    {&c.mediaID, c.reversedFrom ? &c.reversedFrom->mediaID : nullptr,
                        c.smoothFrom ? &c.smoothFrom->mediaID : nullptr})
                    if (ref && *ref == old)
                        *ref = m.id;
    }
    fixIds(p.tracks, next);
    if (p.markers)
        for (Marker& m : *p.markers)
            m.id = fixedId(next);
    if (p.otherSequences)
        for (SequenceStore& s : *p.otherSequences) {
            s.id = fixedId(next);
            fixIds(s.tracks, next);
        }
    if (p.activeSequenceID)
        p.activeSequenceID = fixedId(next);
    return p;
}

// Every type with every optional member set, and numbers whose text form is easy to get wrong.
Project richProject()
{
    Project p = test::fullProject();
    Clip odd;
    odd.name = QStringLiteral("odd numbers");
    odd.kind = Clip::ClipKind::title;
    odd.start = 1.0 / 3.0;
    odd.inPoint = 5e-324;
    odd.duration = 123456789.123456789;
    odd.speed = -0.0;
    odd.volume = Keyframed(1e-300);
    odd.title = TitleSettings {};
    odd.title->align = -9007199254740993;
    odd.mask.borderColor = RGBA {0.1, 0.2, 0.3, 0.4};
    odd.mask.edge = QList<double> {};
    odd.smoothFrom = MediaRef {std::nullopt, 1e21, 1e-7, QList<SpeedPoint> {}};
    p.tracks[1].clips.append(odd);
    p.settings.width = 9007199254740993;
    return withFixedIds(p);
}

// Every optional member unset, down to the media item and the parked sequence.
Project sparseProject()
{
    Project p = test::projectWithClip(2.5);
    MediaItem m;
    m.url = QUrl(QStringLiteral("https://example.org/a%20b/c.mp4?x=1"));
    m.name = QStringLiteral("c.mp4");
    p.media.append(m);
    Clip& c = p.tracks[2].clips[0];
    c.kind = Clip::ClipKind::color;
    c.title = TitleSettings {};
    c.effects.append(EffectInstance {});
    p.tracks[3].clips.append(Clip {});
    p.otherSequences = QList<SequenceStore> {SequenceStore {}};
    return withFixedIds(p);
}

TEST(DocumentJsonText, WrittenTextIsUnchanged)
{
    struct Case {
        Project project;
        JsonStyle style;
        const char* text;
    };
    const Case cases[] = {
        {richProject(), JsonStyle::compact, richProjectText},
        {richProject(), JsonStyle::sortedPretty, richProjectPrettyText},
        {sparseProject(), JsonStyle::compact, sparseProjectText},
    };
    for (const auto& [project, style, text] : cases) {
        EXPECT_EQ(encodeJson(project, style).toStdString(), std::string(text));
        // The stored text reads back to the same document.
        QString error;
        const auto back = Project::decode(QByteArray(text), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(*back, project);
    }
}

} // namespace
} // namespace tx
