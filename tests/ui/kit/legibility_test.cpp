#include "kit_test_support.h"

#include "ui/kit/knob.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/themed.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx::test {

namespace {

// Body text needs 4.5 to 1 against what it is drawn on.
constexpr double readable = 4.5;

TEST(LookPalette, EveryLooksTextRolesReadOnTheirGrounds)
{
    for (const Look& look : everyLook()) {
        SCOPED_TRACE(look.id.toStdString());
        // Every text role on the panels it sits on; the two brighter ones also on the window's
        // ground and in wells.
        for (const QColor& ink : {look.text, look.soft, look.muted})
            for (const QColor& ground : {look.panelTop, look.panelBottom})
                EXPECT_GE(contrastRatio(ink, ground), readable)
                    << ink.name().toStdString() << " on " << ground.name().toStdString();
        for (const QColor& ink : {look.text, look.soft})
            for (const QColor& ground : {look.bg, look.well})
                EXPECT_GE(contrastRatio(ink, ground), readable)
                    << ink.name().toStdString() << " on " << ground.name().toStdString();
        // The LCD's digits on its glass; a dimmed read-out is held to what still reads (LCD).
        EXPECT_GE(contrastRatio(look.lcd, look.lcdGlass), readable) << "LCD";
        // What Qt's own labels, buttons, fields and tool tips draw with.
        const QPalette p = lookPalette(look);
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[]
            = {{QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
                {QPalette::ButtonText, QPalette::Button}, {QPalette::ToolTipText, QPalette::ToolTipBase}};
        for (const auto& [ink, ground] : pairs)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_GE(contrastRatio(p.color(group, ink), p.color(group, ground)), readable)
                    << "role " << int(ink) << " on " << int(ground);
    }
}

TEST(LookPalette, ContrastRatioFollowsTheDefinition)
{
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(0x777777), QColor(0x777777)), 1);
    EXPECT_NEAR(
        contrastRatio(QColor(0x767676), Qt::white), 4.54, 0.01); // the lightest grey that reads on white
}

// Plain Qt children of a view that follows the look read in its colours, also after the theme
// changes; a child's own colour stays its own.
TEST(LookPalette, ChildrenOfAFollowingViewTakeTheLooksText)
{
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    auto* name = new QLabel(QStringLiteral("Cross Dissolve"));
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* own = new QLabel(QStringLiteral("Dissolve"));
    QPalette ownPalette = own->palette();
    ownPalette.setColor(QPalette::WindowText, QColor(0x123456));
    own->setPalette(ownPalette);
    column->addWidget(name);
    column->addWidget(add);
    column->addWidget(own);
    useLookPalette(&root, Look::studio());
    EXPECT_TRUE(usesLookPalette(&root));
    EXPECT_FALSE(usesLookPalette(name));
    EXPECT_EQ(name->palette().color(QPalette::WindowText), Look::studio().text);
    EXPECT_EQ(add->palette().color(QPalette::ButtonText), Look::studio().text);
    applyLook(&root, Look::arctic(), Look::builtIn());
    EXPECT_EQ(name->palette().color(QPalette::WindowText), Look::arctic().text);
    EXPECT_EQ(root.palette().color(QPalette::Window), Look::arctic().bg);
    EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(0x123456));
}

// A label that took a text colour of the look it was made in, for its own palette, follows a new
// look with the same colour of that look, back and forth; a colour of no look stays its own.
TEST(LookPalette, OwnColoursTakenFromALookFollowTheNextLook)
{
    QWidget root;
    auto* column = new QVBoxLayout(&root);
    const struct {
        QColor Look::*ink;
        QPalette::ColorRole role;
    } inks[] = {{&Look::text, QPalette::WindowText}, {&Look::soft, QPalette::WindowText},
        {&Look::muted, QPalette::WindowText}, {&Look::lcd, QPalette::WindowText},
        {&Look::soft, QPalette::ButtonText}};
    QList<QWidget*> widgets;
    for (const auto& i : inks) {
        QWidget* w = i.role == QPalette::ButtonText
            ? static_cast<QWidget*>(new QPushButton(QStringLiteral("Add")))
            : new QLabel(QStringLiteral("Dissolves"));
        QPalette pal = w->palette();
        pal.setColor(i.role, Look::studio().*i.ink);
        w->setPalette(pal);
        column->addWidget(w);
        widgets << w;
    }
    auto* own = new QLabel(QStringLiteral("Brand"));
    QPalette ownPalette = own->palette();
    ownPalette.setColor(QPalette::WindowText, QColor(0x123456));
    own->setPalette(ownPalette);
    column->addWidget(own);

    for (const Look& look : {Look::arctic(), Look::matrix(), Look::studio(), Look::arctic()}) {
        SCOPED_TRACE(look.id.toStdString());
        applyLook(&root, look, Look::builtIn());
        for (qsizetype i = 0; i < widgets.size(); ++i)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                EXPECT_EQ(widgets[i]->palette().color(group, inks[i].role), look.*inks[i].ink) << i;
        EXPECT_EQ(own->palette().color(QPalette::WindowText), QColor(0x123456));
    }
}

TEST(MenuText, AmpersandsFromDataShowAsWritten)
{
    const struct {
        const char* title;
        const char* text;
    } cases[] = {{"Low End & Loudness", "Low End && Loudness"}, {"Color & Air", "Color && Air"},
        {"Rock&Roll && Blues", "Rock&&Roll &&&& Blues"}, {"&", "&&"}, {"Plain", "Plain"}, {"", ""}};
    for (const auto& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(menuText(title), QString::fromUtf8(c.text));
        // What the menu shows: Qt reads no mnemonic, every character is drawn.
        QMenu menu;
        QMenu* sub = menu.addMenu(menuText(title));
        EXPECT_EQ(sub->menuAction()->iconText(), title) << c.title;
    }
}

void shiftDrag(Knob& knob, const QList<std::pair<double, bool>>& moves)
{
    const QPointF at = knob.dialRect().center();
    auto send = [&](QEvent::Type type, QPointF pos, bool shift) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, knob.mapToGlobal(pos),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
            shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(&knob, &e);
    };
    send(QEvent::MouseButtonPress, at, false);
    for (const auto& [dy, shift] : moves)
        send(QEvent::MouseMove, at + QPointF(0, dy), shift);
    send(QEvent::MouseButtonRelease, at + QPointF(0, moves.last().first), moves.last().second);
}

TEST(Knob, ShiftTurnsAtATenthOfThePaceFromWhereItWasPressed)
{
    const struct {
        const char* label;
        QList<std::pair<double, bool>> moves; // pointer y from the press, Shift held
        double expected;
    } cases[] = {
        {"plain", {{-15, false}, {-75, false}}, 0.7},
        {"fine", {{-15, true}, {-75, true}}, 0.25}, // 75 points: a twentieth of the range
        // Let go of Shift: the drag goes on from there at the full pace.
        {"fine then plain", {{-20, true}, {-50, true}, {-50, false}, {-80, false}}, 0.2 + 35.0 / 150},
        {"fine to the end", {{-1500, true}, {-1800, true}}, 1.0},
    };
    for (const auto& c : cases) {
        Knob knob(QStringLiteral("Mix"), 0.2, 0, 1, Look::studio());
        knob.resize(knob.sizeHint());
        shiftDrag(knob, c.moves);
        EXPECT_NEAR(knob.value(), c.expected, 1e-9) << c.label;
    }
}

} // namespace

} // namespace tx::test
