// The "Color" section of a solid-colour clip: one colour well, "Solid color", with opacity. A clip
// without a stored colour shows opaque black; a picked colour is stored as its sRGB components in
// one update of the clip. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/color_well.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

class QLabel;

namespace tx {

class EditorDocument;

class ColorSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    ColorSection(EditorDocument& model, const Clip& clip, const Look& look, ColorWell::Chooser choose,
        QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    ColorWell* well() const { return well_; }
    // The colour shown for a clip's stored one: opaque black when it has none.
    static QColor shown(const std::optional<RGBA>& solid);

private:
    EditorDocument& model_;
    Clip clip_;
    QLabel* label_;
    ColorWell* well_;
};

} // namespace tx
