// The "Title" section of a title clip: its text (every keystroke stored), font (ten names, each
// shown in the family the renderer draws it with, so menu and picture agree), size, weight,
// outline and shadow, colour with opacity, alignment and the background box. Each control changes
// one field of the clip's title settings in one update through the model; a clip without title
// settings shows their defaults and is never changed. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace tx {

class EditorDocument;
class Segmented;
class ValueRow;

class TitleSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    // The box colour "Background box" stores.
    static constexpr RGBA boxColor {0.03, 0.04, 0.07, 0.8};

    TitleSection(EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    // "Unbounded", "Manrope", "Helvetica Neue", "Avenir Next", "Futura", "Impact", "Georgia",
    // "Menlo", "Didot", "Copperplate".
    static const QStringList& fonts();
    // "%.0f" when the range's upper end is above 20, else "%.2f".
    static QString format(double upper);

    QPlainTextEdit* textEdit() const { return text_; }
    QComboBox* fontMenu() const { return font_; }
    // "Size", "Weight", "Outline", "Shadow".
    const QList<ValueRow*>& sliders() const { return sliders_; }
    ValueRow* slider(const QString& label) const;
    ColorWell* colorWell() const { return color_; }
    Segmented* alignment() const { return align_; }
    QCheckBox* backgroundBox() const { return box_; }

private:
    void change(const std::function<void(TitleSettings&)>& edit);

    EditorDocument& model_;
    Clip clip_;
    QPlainTextEdit* text_;
    QComboBox* font_;
    QList<ValueRow*> sliders_;
    QLabel* colorLabel_;
    ColorWell* color_;
    Segmented* align_;
    QCheckBox* box_;
};

} // namespace tx
