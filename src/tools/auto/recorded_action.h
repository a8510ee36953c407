// A recorded action: a named list of whole-timeline editing steps (RecAction) that the recorder
// collects while the user records and replays on any project, and the JSON form in which actions
// live in the library file "actions.json" and in exported ".txaction" files. Reading is strict: a
// step is an object with exactly one known case name whose value is an object holding every field
// of that case with the right JSON type; one bad step fails the whole action, and one bad action
// the whole library. Written compactly as UTF-8 with "/" escaped as "\/" and upper-case UUIDs.
// Plain values; labels read the catalogues, so they are built on the main thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tx {

class AudioCatalog;

struct RecAction {
    // Cut at every `every`-th beat of the song, or only on the bar starts.
    struct BeatSync {
        std::int64_t every = 1;
        bool downbeats = false;
        friend bool operator==(const BeatSync&, const BeatSync&) = default;
    };
    struct SceneDetect {
        friend bool operator==(const SceneDetect&, const SceneDetect&) = default;
    };
    struct SilenceCut {
        double threshold = -40; // dB
        friend bool operator==(const SilenceCut&, const SilenceCut&) = default;
    };
    struct AutoEnhance {
        friend bool operator==(const AutoEnhance&, const AutoEnhance&) = default;
    };
    struct AutoEdit {
        QString recipe; // an Auto Edit recipe id
        friend bool operator==(const AutoEdit&, const AutoEdit&) = default;
    };
    struct EffectOnAll {
        QString preset; // an effect preset id
        friend bool operator==(const EffectOnAll&, const EffectOnAll&) = default;
    };
    struct TransitionOnAllCuts {
        QString preset; // a transition preset id
        double duration = 1; // seconds
        friend bool operator==(const TransitionOnAllCuts&, const TransitionOnAllCuts&) = default;
    };
    struct Title {
        QString templateName; // stored as "template"
        QString text;
        bool atEnd = false;
        friend bool operator==(const Title&, const Title&) = default;
    };
    struct NormalizeAll {
        QString target; // a loudness target's raw value
        friend bool operator==(const NormalizeAll&, const NormalizeAll&) = default;
    };
    struct AudioFXOnAll {
        QString kind; // an AudioFXKind raw value, or "harmonvale:" + a catalogue code
        QMap<QString, double> params;
        friend bool operator==(const AudioFXOnAll&, const AudioFXOnAll&) = default;
    };
    struct DetachAllAudio {
        friend bool operator==(const DetachAllAudio&, const DetachAllAudio&) = default;
    };
    struct FadeEnds {
        double seconds = 1;
        friend bool operator==(const FadeEnds&, const FadeEnds&) = default;
    };
    // A Quick key of the inspector's transform, recorded on one clip and replayed on every clip of
    // the unlocked video tracks: "fadeIn", "fadeOut" or "pictureInPicture". After the twelve
    // cases of the first file format, so older files read unchanged.
    struct QuickOnAll {
        QString key;
        friend bool operator==(const QuickOnAll&, const QuickOnAll&) = default;
    };

    // In case order: the index is the case's number.
    using Step = std::variant<BeatSync, SceneDetect, SilenceCut, AutoEnhance, AutoEdit, EffectOnAll,
        TransitionOnAllCuts, Title, NormalizeAll, AudioFXOnAll, DetachAllAudio, FadeEnds, QuickOnAll>;

    // Spelled out: the cases' member initializers are not usable inside this class's definition,
    // which would leave a defaulted constructor deleted.
    RecAction()
        : step(BeatSync {})
    {
    }
    template <typename Case>
    requires(!std::is_same_v<std::decay_t<Case>, RecAction> && std::is_constructible_v<Step, Case>)
        RecAction(Case c) // NOLINT(google-explicit-constructor): a case is a step
        : step(std::move(c))
    {
    }

    Step step;

    // The case names in case order, as the JSON form spells them.
    static const QList<QString>& caseNames();
    // The one-line text the naming alert and the AUTO menu show, from the current catalogues: a
    // catalogue audio effect is named from `audio`.
    QString label(const AudioCatalog& audio) const;

    friend bool operator==(const RecAction&, const RecAction&) = default;
};

struct RecordedAction {
    QUuid id;
    QString name;
    QList<RecAction> steps;

    friend bool operator==(const RecordedAction&, const RecordedAction&) = default;
};

// The JSON forms. Encoding gives compact UTF-8 with "\/" for "/"; decoding is strict (none on any
// fault) and accepts the members of an object in any order.
namespace RecordedActions {
QByteArray encodeStep(const RecAction& step);
std::optional<RecAction> decodeStep(const QByteArray& json);
QByteArray encode(const RecordedAction& action);
std::optional<RecordedAction> decode(const QByteArray& json);
// The library: an array of actions, newest first.
QByteArray encodeLibrary(const QList<RecordedAction>& actions);
std::optional<QList<RecordedAction>> decodeLibrary(const QByteArray& json);
} // namespace RecordedActions

} // namespace tx
