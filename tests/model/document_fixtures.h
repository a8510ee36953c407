// Projects shared by the document and session tests.
#pragma once

#include "model/project.h"

namespace tx::test {

// Every optional field of every type present, with keys, effects and parked sequences.
inline Project fullProject()
{
    // The default project already holds its tracks, and the steps below fill them by index.
    // linkID, the marker and activeSequenceID get random identifiers, so two calls give unequal
    // projects; compare against one saved result.
    Project p;
    p.name = QStringLiteral("Holiday \"cut\" ü");
    p.settings = ProjectSettings {1280, 720, 25, RGBA {0.1, 0.2, 0.3, 1}};

    MediaItem m;
    m.url = QUrl::fromLocalFile(QStringLiteral("/home/u/Videos/beach day #1.mov"));
    // The explicit length is needed because the first byte is zero: 3 escaped bytes plus the 9 of
    // " bookmark" make 12. Without it the array would stop at that zero and be empty. The space
    // also ends the \xfe escape, since "b" is itself a hex digit.
    m.bookmark = QByteArray("\x00\x01\xfe bookmark", 12);
    m.name = QStringLiteral("beach day #1.mov");
    m.duration = 12.345;
    m.hasVideo = true;
    m.hasAudio = true;
    m.isImage = false;
    m.size = SizeD {3840, 2160};
    m.relPath = QStringLiteral("../Videos/beach day #1.mov");
    m.animated = false;
    p.media.append(m);

    Clip c;
    // Ties the clip to the media item by identifier; m stays usable because append above copied
    // it.
    c.mediaID = m.id;
    c.name = QStringLiteral("beach");
    c.start = 1.5;
    c.inPoint = 0.25;
    c.duration = 4.0;
    c.kind = Clip::ClipKind::media;
    c.transform.x.setKey(0, 10);
    c.transform.x.setKey(2, -10);
    // Appended directly so the third value can be false; it is the key's "smooth" member.
    c.transform.opacity.keys.append({1, 0.5, false});
    EffectInstance fx;
    fx.presetID = QStringLiteral("glow.gold-glow");
    fx.engine = QStringLiteral("gauss");
    fx.params.insert(QStringLiteral("radius"), Keyframed(3.5));
    // The [] creates the "amount" entry, then gives it a key. The non-finite number test
    // overwrites keys[0].v here, so at least one key must remain.
    fx.params[QStringLiteral("amount")].setKey(0.5, 0.75);
    fx.enabled = false;
    fx.mix = Keyframed(0.4);
    c.effects.append(fx);
    c.transitionIn = TransitionInstance {
        QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 0.5, {{QStringLiteral("angle"), 90}}};
    c.blend = BlendMode::softLight;
    // Positional values, in the order enabled, mode, hue, tolerance, softness, spill, lumaLow,
    // lumaHigh.
    c.key = KeySettings {true, KeySettings::Mode::luma, 100, 0.2, 0.1, 0.5, 0.05, 0.4};
    c.mask.enabled = true;
    c.mask.shape = MaskSettings::Shape::ellipse;
    c.mask.corner = 12;
    c.mask.border = 2;
    c.mask.borderColor = RGBA {1, 0, 0, 0.5};
    c.mask.edge = QList<double> {0.1, 0.2, 0.9};
    // The optional title must hold a value before the two lines below reach into it.
    c.title = TitleSettings {};
    c.title->background = RGBA {0, 0, 0, 0.6};
    c.title->align = 2;
    c.solid = RGBA {0.5, 0.5, 0.5, 1};
    c.volume.setKey(1, 0.5);
    c.muted = true;
    c.speed = 1.5;
    AudioFX afx;
    afx.kind = AudioFXKind::harmonvale;
    afx.params.insert(QStringLiteral("mix"), 0.3);
    afx.harmonvale = QStringLiteral("HVRB");
    c.audioFX = QList<AudioFX> {afx};
    c.gainDB = -3;
    c.pan = 0.25;
    c.fadeIn = 0.5;
    c.fadeOut = 1;
    c.linkID = QUuid::createUuid();
    c.loopMode = QStringLiteral("pingpong");
    c.flipX = true;
    c.speedCurve = QList<SpeedPoint> {{0, 1}, {1, 3}};
    c.keepPitch = false;
    // This reference sets both its media identifier and its speed curve, while smoothFrom leaves
    // both out, so the two forms are covered.
    c.reversedFrom = MediaRef {m.id, 2, 0.5, QList<SpeedPoint> {{0, 2}}};
    c.smoothFrom = MediaRef {std::nullopt, 1, 0.25, std::nullopt};
    c.smooth = QStringLiteral("flow");
    // Tests address this clip as tracks[2].clips[0]; moving it breaks their paths.
    p.tracks[2].clips.append(c);

    // t refers into p.tracks, so the track list must not change while t is in use.
    Track& t = p.tracks[3];
    t.muted = true;
    t.hidden = true;
    t.locked = true;
    t.solo = true;
    t.volume = 0.8;
    t.colorIndex = 8;
    t.fxHidden = true;
    t.pan = -1;
    t.audioFX = QList<AudioFX> {AudioFX {}};

    p.markers = QList<Marker> {Marker {QUuid::createUuid(), 2.5, QStringLiteral("drop")}};
    p.masterVolume = 0.9;
    SequenceStore parked;
    parked.name = QStringLiteral("Sequence 2");
    parked.tracks = Project::defaultTracks();
    // Present but empty, which is a different state from absent and must survive a round trip.
    parked.markers = QList<Marker> {};
    parked.settings = ProjectSettings {};
    p.otherSequences = QList<SequenceStore> {parked};
    p.activeSequenceName = QStringLiteral("Main cut");
    p.activeSequenceID = QUuid::createUuid();
    return p;
}

// The default project with one media clip on "Video 1" at start. Identifiers are fixed, so two
// calls with the same start give equal projects.
inline Project projectWithClip(double start = 0)
{
    Project p;
    // The index fills the last digit, so tracks[2] ends in 2. This yields a well-formed identifier
    // for indexes 0 to 9; a two-digit index would make the text one character too long.
    for (qsizetype i = 0; i < p.tracks.size(); ++i)
        p.tracks[i].id = QUuid(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i));
    // Optional fields are left untouched, and the test for absent optionals relies on that.
    Clip c;
    c.id = QUuid(QStringLiteral("00000000-0000-4000-8000-0000000000C1"));
    c.name = QStringLiteral("clip");
    c.start = start;
    c.duration = 2;
    p.tracks[2].clips.append(c);
    return p;
}

} // namespace tx::test
