// An editor model on fakes with a manual clock, for the inspector's widget tests: projects loaded
// without an undo step, hosts that record what they are asked for, and typing into fields as the
// user does.
#pragma once

#include "support/editor_fixture.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/theme/look.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tx::test {

class InspectorFixture : public EditOps {
protected:
    // Hosts whose sections are labels named after the section ("speed", "audio", ...).
    InspectorHosts fakeHosts()
    {
        InspectorHosts h;
        auto section = [](const char* name) {
            return [name](EditorModel&, const Clip&, const Look&) -> QWidget* {
                auto* label = new QLabel(QString::fromLatin1(name));
                label->setObjectName(QString::fromLatin1(name));
                return label;
            };
        };
        h.speedSection = section("speed");
        h.audioSection = section("audio");
        h.undockKey = [](const Look&, QWidget* parent) -> QWidget* {
            auto* key = new QLabel(QStringLiteral("UNDOCK"), parent);
            key->setObjectName(QStringLiteral("undock"));
            return key;
        };
        h.openClipPanel = [this](const QUuid& id) { opened.append(id); };
        h.openEffectPanel = [this](const QUuid& clip, const QUuid& effect) {
            openedEffects.append({clip, effect});
        };
        h.builtInPreset = [this](const QString& id) -> std::optional<EffectPresetRef> {
            for (const EffectPresetRef& p : builtIn)
                if (p.id == id)
                    return p;
            return std::nullopt;
        };
        h.userPresetInstance = [this](const QString& id) -> std::optional<EffectInstance> {
            for (const auto& [presetID, effect] : userPresets)
                if (presetID == id)
                    return effect;
            return std::nullopt;
        };
        h.saveUserPreset = [this](const QString& name, const EffectInstance& effect, double local) {
            saved.append({name, effect, local});
            return true;
        };
        h.chooseColor = [this](const QColor& initial, QWidget*) -> std::optional<QColor> {
            askedColors.append(initial);
            return pickedColor;
        };
        return h;
    }

    // Replaces the field's text by typing, then presses Return.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Moves the playhead without a player round trip.
    void playheadAt(double t)
    {
        model->setPlayhead(t);
        scheduler.runPending();
    }

    struct Saved {
        QString name;
        EffectInstance effect;
        double local;
    };

    QList<QUuid> opened; // clip panels asked for
    QList<QPair<QUuid, QUuid>> openedEffects; // effect panels asked for (clip, effect)
    QList<EffectPresetRef> builtIn; // the built-in preset catalogue
    QList<QPair<QString, EffectInstance>> userPresets; // the user presets (id, effect)
    QList<Saved> saved; // user presets kept
    QList<QColor> askedColors; // initial colours the colour panel was opened with
    std::optional<QColor> pickedColor; // what the colour panel answers
};

} // namespace tx::test
