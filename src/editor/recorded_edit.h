// The editing steps the model reports to the action recorder, which keeps them only while it is
// recording and replays them later.
#pragma once

#include <QString>
#include <variant>

namespace tx {

struct RecordedEdit {
    // A title from the template of that name, with that text; atEnd: added near the end.
    struct Title {
        QString templateName;
        QString text;
        bool atEnd = false;
        friend bool operator==(const Title&, const Title&) = default;
    };
    // An effect preset applied to the selected clip.
    struct EffectOnAll {
        QString preset;
        friend bool operator==(const EffectOnAll&, const EffectOnAll&) = default;
    };
    // A transition preset put on every cut.
    struct TransitionOnAllCuts {
        QString preset;
        double duration = 1; // seconds
        friend bool operator==(const TransitionOnAllCuts&, const TransitionOnAllCuts&) = default;
    };

    // A Quick key of the transform ("fadeIn", "fadeOut", "pictureInPicture") pressed for a clip.
    struct QuickOnAll {
        QString key;
        friend bool operator==(const QuickOnAll&, const QuickOnAll&) = default;
    };

    std::variant<Title, EffectOnAll, TransitionOnAllCuts, QuickOnAll> step;

    friend bool operator==(const RecordedEdit&, const RecordedEdit&) = default;
};

} // namespace tx
