// The "Clip" section: the clip's name, written on every keystroke, and its start and length typed
// as numbers in the user's locale with two fraction digits. A typed start goes through the model's
// move and a typed length through its trim of the right edge, so typed times obey the same
// overlap and minimum-length rules as a drag on the timeline; they are taken as typed, on the
// frame grid, and never snap to a nearby edge (snapping helps a drag only); each is one undo step,
// and Ctrl+Z in a field whose number is committed undoes that step, not the field's text. Text the
// locale cannot read is dropped and the field shows the clip's value again. The in point is shown,
// not edited, in the C locale ("In point 1.25 s"). Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/group2.h"

#include <QLocale>
#include <optional>

class QLabel;
class QLineEdit;

namespace tx {

class EditorModel;

class ClipSection : public Group2, public InspectorSection {
    Q_OBJECT
public:
    static constexpr int fieldWidth = 90; // points

    ClipSection(EditorModel& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void refresh(const Clip& clip) override;

    QLineEdit* nameField() const { return name_; }
    QLineEdit* startField() const { return start_; }
    QLineEdit* lengthField() const { return length_; }
    QLabel* inPointLabel() const { return inPoint_; }

    // A time as the fields show it: two fraction digits in the locale ("3.00", "3,00").
    static QString number(double seconds, const QLocale& locale = QLocale());
    // The number the locale reads in the text; none for text it cannot read.
    static std::optional<double> parse(const QString& text, const QLocale& locale = QLocale());
    static QString inPointText(double seconds);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field(const QString& label, QLineEdit* edit);
    // Reads a field on commit: the value when it is new, none (and the field reset) otherwise.
    std::optional<double> committed(QLineEdit* edit, double current);
    void showNumbers(bool force);

    EditorModel& model_;
    Clip clip_;
    Look look_;
    QLineEdit* name_;
    QLineEdit* start_;
    QLineEdit* length_;
    QLabel* inPoint_;
    QList<QLabel*> captions_;
};

} // namespace tx
