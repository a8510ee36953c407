// A widget showing one symbol in one colour; the name stays readable for tests. Main thread only.
#pragma once

#include <QColor>
#include <QWidget>

namespace tx {

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, const QColor& color, double side, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    void setSymbol(const QString& name, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor color_;
};

} // namespace tx
