// The audio effect chain of one owner (a clip, or a track): a header with the count and the Add
// menu (built-in kinds with their presets, then the catalogue), an empty-chain hint in full form,
// and one row per effect with an on/off switch, icon, name, open, move (full form only) and remove
// buttons. A double-click on a row opens the effect's floating panel. It keeps no state: each
// change is one editor-model operation, and the owner hands it the stored chain again with
// setList(), which rebuilds the rows only when the chain differs. Main thread only.
#pragma once

#include "model/audio_fx.h"
#include "ui/kit/themed.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace tx {

class EditorDocument;
class Label2;

class AudioFXList : public QWidget, public Themed {
    Q_OBJECT
public:
    AudioFXList(EditorDocument& model, const QUuid& owner, const QList<AudioFX>& list, const Look& look,
        bool compact, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setList(const QList<AudioFX>& list);
    const QList<AudioFX>& list() const { return list_; }
    bool compact() const { return compact_; }
    QToolButton* addButton() const { return add_; }
    // The row widgets in chain order.
    QList<QWidget*> rows() const { return rows_; }

    QString emptyHint() const;

private:
    void rebuild();
    QWidget* makeRow(const AudioFX& fx);

    EditorDocument& model_;
    QUuid owner_;
    QList<AudioFX> list_;
    Look look_;
    bool compact_;
    Label2* header_;
    QToolButton* add_;
    QWidget* hint_ = nullptr;
    QVBoxLayout* rowsLayout_;
    QList<QWidget*> rows_;
};

} // namespace tx
