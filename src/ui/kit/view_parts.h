// The plain text parts the views on the system's palette share (the settings window's tabs, the
// workspace settings): a section heading and a muted note. Their colours are palette roles, so
// they read wherever the palette does. Main thread only.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tx::ViewParts {

// A section's heading: plain text, bold, a tenth larger than the parent's font.
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// An explanation under a group: wrapping, at 0.85 of the parent's font, in the palette's
// placeholder colour.
QLabel* note(const QString& text, QWidget* parent = nullptr);

} // namespace tx::ViewParts
