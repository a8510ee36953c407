// The About box: product line, the maker's web page and a short credit, centred. Main thread.
#pragma once

#include <QString>

class QWidget;

namespace tx::AboutPanel {

inline const QString applicationName = QStringLiteral("KLMR Tavrix");
// The box's text (rich text): the bold product line, the linked domain, the credit sentence.
QString creditsText();
// Shows the box over the active window and brings the application to the front.
void show(QWidget* parent = nullptr);

} // namespace tx::AboutPanel
