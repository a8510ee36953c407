/*
 * Makes the two header buttons that act on the whole project, each wired straight to the editor
 * model it is given by reference, so the model must outlive the buttons.
 */
#include "ui/mixer/mixer_board.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"

#include "audio/loudness_normalizer.h"
#include "audio/loudness_target.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/kit/menu_title.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace tx {

QPushButton* makeSeparateButton(EditorModel& model, const Look& look)
{
    auto* b = new QPushButton(audioSymbol(QStringLiteral("rectangle.split.1x2"), look.soft),
        QStringLiteral("Separate Video Sound"));
    b->setToolTip(QStringLiteral("Put the sound of every video clip on its own audio track"));
    // The result of detachAllAudio goes to showRefusal, so a refused edit is reported at the
    // click.
    QObject::connect(b, &QPushButton::clicked, b, [&model] { showRefusal(model, model.detachAllAudio()); });
    return b;
}

QToolButton* makeNormalizeAllButton(EditorModel& model, const Look& look)
{
    auto* b = new QToolButton;
    b->setText(QStringLiteral("Normalize All"));
    b->setIcon(audioSymbol(QStringLiteral("speaker.wave.2.bubble.left"), look.soft));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(b);
    // One entry per loudness target; the target is captured by value because the loop variable is
    // gone by the time an entry is chosen.
    for (LoudnessTarget target : allLoudnessTargets())
        menu->addAction(menuText(rawValue(target)), b, [&model, target] { normalizeAll(model, target); });
    b->setMenu(menu);
    return b;
}

} // namespace tx
