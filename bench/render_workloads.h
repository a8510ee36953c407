// Effect stacks shared by the render and export benchmarks, so that both time the same work.
#pragma once

#include "model/project.h"

namespace tx::bench {

// A colour grade (brightness 0.05, contrast 1.1, saturation 1.2) and a box blur of radius 3 (one
// pass of a 7 × 7 box; the export benchmark gives its peers the same).
inline QList<EffectInstance> gradeAndBoxBlur()
{
    EffectInstance grade;
    grade.engine = QStringLiteral("basic");
    grade.params = {{"b", Keyframed(0.05)}, {"c", Keyframed(1.1)}, {"s", Keyframed(1.2)}};
    EffectInstance blur;
    blur.engine = QStringLiteral("box");
    blur.params = {{"r", Keyframed(3)}};
    return {grade, blur};
}

} // namespace tx::bench
