/*
 * Exercises the kit's drawn controls by sending mouse, key and accessibility input straight to a
 * widget, then checking its value, signals or grabbed pixels. Pixel tests sample chosen points and
 * compare them with the look's own colours or with a second image that differs in one respect. The
 * larger tests join several parts: a panel with its settings hub, the weave with its background
 * worker, and a whole window that changes look.
 */
#include "kit_test_support.h"

#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "support/scoped_settings.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/key.h"
#include "ui/kit/knob.h"
#include "ui/kit/label2.h"
#include "ui/kit/lcd.h"
#include "ui/kit/panel.h"
#include "ui/kit/themed.h"
#include "ui/kit/weave.h"
#include "ui/theme/settings_hub.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <limits>

namespace tx::test {

namespace {

// One drag of a fresh knob. The label becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores; moves must not be empty, since its last entry also
// places the release.
struct DragCase {
    const char* label;
    double value, lo, hi;
    QList<double> moves; // successive pointer y offsets from the press, points (up is negative)
    double expected;
};

class KnobDrag : public ::testing::TestWithParam<DragCase> { };

// Each offset counts from the press, not from the previous move, and 150 points cover the whole
// range. From 0.2, 75 points up add 75/150 of 1 and give 0.7; from -24 in a range of 60 they add
// 30 and give 6. Offsets -150 then 0 return to 0.5, where adding up clamped steps would end at 0.
TEST_P(KnobDrag, VerticalDragSweepsTheRangeFromTheStartValue)
{
    const DragCase& c = GetParam();
    Knob knob("Gain", c.value, c.lo, c.hi, Look::studio());
    knob.resize(knob.sizeHint());
    QList<double> emitted;
    QObject::connect(&knob, &Knob::valueChanged, [&](double v) { emitted << v; });
    const QPointF at = knob.dialRect().center();
    sendMouse(&knob, QEvent::MouseButtonPress, at);
    for (double dy : c.moves)
        sendMouse(&knob, QEvent::MouseMove, at + QPointF(5, dy)); // sideways movement does nothing
    sendMouse(&knob, QEvent::MouseButtonRelease, at + QPointF(5, c.moves.last()));
    EXPECT_NEAR(knob.value(), c.expected, 1e-9);
    // A drag that leaves the value unchanged, as in an empty range, need not emit; if signals do
    // come, the last must carry the final value.
    if (!emitted.isEmpty()) {
        EXPECT_NEAR(emitted.last(), c.expected, 1e-9);
    }
}

// Results past an end are clamped: 225 points up from 0.2 would reach 1.7 and become 1.0, and 200
// down would reach about -1.13 and become 0.
INSTANTIATE_TEST_SUITE_P(Drags, KnobDrag,
    ::testing::Values(DragCase {"up75", 0.2, 0, 1, {-75}, 0.7},
        DragCase {"up75Then150More", 0.2, 0, 1, {-75, -225}, 1.0},
        DragCase {"downClampsAtLo", 0.2, 0, 1, {200}, 0.0},
        DragCase {"backWithinOneDrag", 0.5, 0, 1, {-150, 0}, 0.5},
        DragCase {"emptyRangeStaysLo", 3, 3, 3, {-120}, 3},
        DragCase {"outsideValuePulledIn", 1.5, 0, 1, {-2}, 1.0},
        DragCase {"wideRange", -24, -48, 12, {-75}, 6}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Knob, ASecondDragStartsFromTheNewValueAndKeysStepATwentieth)
{
    Knob knob("Mix", 0.2, 0, 1, Look::studio());
    knob.resize(knob.sizeHint());
    const QPointF at = knob.dialRect().center();
    // Each pass moves 15 of 150 points, a tenth of the range, so 0.2 becomes 0.3 and then 0.4. If
    // the second press kept the first start value, the result would stay at 0.3.
    for (int i = 0; i < 2; ++i) {
        sendMouse(&knob, QEvent::MouseButtonPress, at);
        sendMouse(&knob, QEvent::MouseMove, at + QPointF(0, -15));
        sendMouse(&knob, QEvent::MouseButtonRelease, at + QPointF(0, -15));
    }
    EXPECT_NEAR(knob.value(), 0.4, 1e-9);

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&knob, &up);
    EXPECT_NEAR(knob.value(), 0.45, 1e-9);
    EXPECT_EQ(knob.accessibleDescription(), "0.45");
    // Steps stop at the ends: 0.98 + 0.05 would be 1.03 and becomes 1.0. In an empty range a
    // twentieth is zero, so the value stays.
    EXPECT_DOUBLE_EQ(Knob::stepped(0.98, +1, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(Knob::stepped(0.5, -1, 0.5, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(Knob::pointerAngle(0, 0, 1), -135);
    EXPECT_DOUBLE_EQ(Knob::pointerAngle(1, 0, 1), 135);
    EXPECT_GT(Knob::pointerAngle(1.5, 0, 1), 135); // drawn beyond the sweep until touched
    // With lo equal to hi the fraction would divide by zero, so the result is fixed at 0.
    EXPECT_DOUBLE_EQ(Knob::position(2, 2, 2), 0);
}

TEST(Knob, IsOneAdjustableAccessibilityElement)
{
    Knob knob("Gain", 0.4, 0, 1, Look::studio());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&knob);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), "Gain");
    EXPECT_EQ(a->text(QAccessible::Value), "0.40");
    {
        const test::LocaleSwitch german(QLocale(QLocale::German)); // a decimal comma must not reach the text
        EXPECT_EQ(a->text(QAccessible::Value), "0.40");
    }
    EXPECT_EQ(a->childCount(), 0);
    ASSERT_TRUE(a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(knob.value(), 0.45, 1e-9);
    ASSERT_TRUE(a->valueInterface());
    a->valueInterface()->setCurrentValue(7.0);
    EXPECT_DOUBLE_EQ(knob.value(), 1.0);
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(knob.value(), 1.0);

    Knob flat("Flat", 2, 2, 2, Look::studio());
    QAccessibleInterface* f = QAccessible::queryAccessibleInterface(&flat);
    f->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    f->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(flat.value(), 2);
}

// Clamping by comparison does not catch NaN, since ordering it against any number is false, so it
// has to be refused separately. Infinities do compare with the range and land on its ends.
TEST(Knob, AccessibleValueIgnoresWhatIsNotANumberAndClampsInfinities)
{
    Knob knob("Gain", 0.4, 0, 1, Look::studio());
    QList<double> emitted;
    QObject::connect(&knob, &Knob::valueChanged, [&](double v) { emitted << v; });
    QAccessibleValueInterface* a = QAccessible::queryAccessibleInterface(&knob)->valueInterface();
    ASSERT_TRUE(a);
    a->setCurrentValue(std::numeric_limits<double>::quiet_NaN());
    a->setCurrentValue(QStringLiteral("loud"));
    EXPECT_DOUBLE_EQ(knob.value(), 0.4);
    EXPECT_TRUE(emitted.isEmpty());
    a->setCurrentValue(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(knob.value(), 1.0);
    a->setCurrentValue(-std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(knob.value(), 0.0);
    // The exact list shows that the ignored inputs sent no signal and that each clamped one sent a
    // single signal.
    EXPECT_EQ(emitted, (QList<double> {1.0, 0.0}));
}

TEST(Key, AccessibleNameIsTheTitleElseTheIconElseButton)
{
    EXPECT_EQ(Key("Delete", Look::studio(), "trash").accessibleName(), "Delete");
    EXPECT_EQ(Key("", Look::studio(), "trash").accessibleName(), "trash");
    EXPECT_EQ(Key("", Look::studio()).accessibleName(), "button");
}

TEST(Key, IconOnlyKeysAreAtLeast30By28AndTitledKeysHaveNoMinimumWidth)
{
    const QSize iconOnly = Key("", Look::studio(), "plus").sizeHint();
    EXPECT_GE(iconOnly.width(), 30);
    EXPECT_GE(iconOnly.height(), 28);
    const QSize narrow = Key("I", Look::studio()).sizeHint();
    EXPECT_LT(narrow.width(), 30);
    EXPECT_GE(narrow.height(), 28);
    // The legend is drawn in upper case: a lower-case title measures as its upper case.
    EXPECT_EQ(Key("split", Look::studio()).sizeHint(), Key("SPLIT", Look::studio()).sizeHint());
}

TEST(Key, ClickRunsTheActionOnce)
{
    Key key("Split", Look::studio(), "scissors");
    key.resize(key.sizeHint());
    int clicks = 0;
    QObject::connect(&key, &Key::clicked, [&] { ++clicks; });
    click(&key, QPointF(key.width() / 2.0, key.height() / 2.0));
    EXPECT_EQ(clicks, 1);
}

class KeyFace : public ::testing::TestWithParam<Look> { };

// The face is sampled 4 pixels in from the left at mid height, clear of the edge and the legend;
// the edge itself is read at x 0.
TEST_P(KeyFace, LitFaceIsAccentAndTheEdgeDarkensByTheLook)
{
    const Look& look = GetParam();
    Key lit("Snap", look, std::nullopt, true);
    lit.resize(lit.sizeHint());
    const QImage img = grabImage(&lit);
    const int midY = img.height() / 2;
    EXPECT_TRUE(sameColour(img.pixelColor(4, midY), look.accent)) << look.id.toStdString();

    // The outer edge is darker in dark looks (black at 0.7) than in light ones (0.25).
    Look flipped = look;
    // Only the dark flag differs between the two keys, so a difference at the edge can come from
    // nothing else.
    flipped.dark = !look.dark;
    Key other("Snap", flipped, std::nullopt, true);
    other.resize(other.sizeHint());
    const QImage otherImg = grabImage(&other);
    const QImage& darkImg = look.dark ? img : otherImg;
    const QImage& lightImg = look.dark ? otherImg : img;
    EXPECT_LT(darkImg.pixelColor(0, midY).lightnessF(), lightImg.pixelColor(0, midY).lightnessF());
    EXPECT_TRUE(sameColour(otherImg.pixelColor(4, midY), look.accent));

    // The counter-check: without it, a key that showed the accent regardless of its lit state
    // would pass.
    Key unlit("Snap", look);
    unlit.resize(unlit.sizeHint());
    const QImage plain = grabImage(&unlit);
    EXPECT_FALSE(sameColour(plain.pixelColor(4, midY), look.accent, 1)) << look.id.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyFace, ::testing::ValuesIn(everyLook()),
    [](const auto& info) { return info.param.id.toStdString(); });

// Lines sit on rows 0, 2, 4 and so on, so n rows hold n/2 rounded up: 5 and 6 rows both hold 3.
// The opacities repeat after 13 lines and run from 0.02 to 0.02 + 12 × 0.025 / 13, about 0.043.
TEST(Panel, BrushedLinesEveryOtherRowWithFixedIrregularOpacities)
{
    EXPECT_EQ(Panel::brushedLineCount(0), 0);
    EXPECT_EQ(Panel::brushedLineCount(1), 1);
    EXPECT_EQ(Panel::brushedLineCount(5), 3);
    EXPECT_EQ(Panel::brushedLineCount(6), 3);
    EXPECT_DOUBLE_EQ(Panel::brushedLineOpacity(0), 0.02);
    double lo = 1, hi = 0;
    for (int i = 0; i < 26; ++i) {
        lo = std::min(lo, Panel::brushedLineOpacity(i));
        hi = std::max(hi, Panel::brushedLineOpacity(i));
        EXPECT_DOUBLE_EQ(Panel::brushedLineOpacity(i), Panel::brushedLineOpacity(i + 13));
    }
    EXPECT_DOUBLE_EQ(lo, 0.02);
    EXPECT_NEAR(hi, 0.02 + 12 * 0.025 / 13, 1e-12);

    // The face shows them: an even row is lighter than the odd row below it.
    const QImage face = Panel::face(QSize(40, 6), Look::studio(), 0, 1);
    EXPECT_GT(face.pixelColor(20, 2).lightnessF(), face.pixelColor(20, 3).lightnessF());
    EXPECT_TRUE(Panel::face(QSize(40, 0), Look::studio(), 0, 1).isNull());
}

// At contrast 0 the face's shades collapse to mid grey, 128 in each channel, whatever the gradient
// was.
TEST(Panel, ContrastZeroFlattensTheFaceButNotTheEdge)
{
    Defaults defaults;
    SettingsHub hub(defaults);
    Panel panel(Look::studio());
    panel.setSettings(&hub);
    panel.resize(160, 80);
    const QImage normal = grabImage(&panel);

    hub.setPanelContrast(0);
    const QImage flat = grabImage(&panel);
    const QColor grey = flat.pixelColor(80, 20);
    for (QPoint at : {QPoint(80, 40), QPoint(30, 70), QPoint(150, 30), QPoint(80, 11)})
        EXPECT_TRUE(sameColour(flat.pixelColor(at), grey, 1)) << at.x() << "," << at.y();
    EXPECT_TRUE(sameColour(grey, QColor(128, 128, 128), 1));
    // The edge and the screws lie outside the adjusted face: the rim still lightens the top row
    // (white at 0.18) and darkens the bottom one (black at 0.6) over the flat grey.
    EXPECT_TRUE(sameColour(flat.pixelColor(80, 0), QColor(151, 151, 151), 6));
    // Over the flat 128, black at 0.6 leaves 128 × 0.4, about 51; on the top row, white at 0.18
    // gives 128 + 127 × 0.18, about 151.
    EXPECT_TRUE(sameColour(flat.pixelColor(80, 79), QColor(51, 51, 51), 6));
    EXPECT_EQ(flat.pixelColor(9, 9), normal.pixelColor(9, 9));

    // Absent settings: the plain gradient.
    const QImage plain = Panel::face(QSize(10, 10), Look::studio(), 0, 1);
    // Removing the key, rather than setting a value, shows that an absent setting falls back to
    // brightness 0 and contrast 1, the arguments the plain face was drawn with.
    hub.remove(SettingsHub::contrastKey);
    EXPECT_EQ(grabImage(&panel), normal);
    EXPECT_EQ(Panel::face(QSize(10, 10), Look::studio(), hub.panelBrightness(), hub.panelContrast()), plain);
}

TEST(Panel, CarbonLooksShowTheWeaveOnceItIsDrawn)
{
    // A size no other test uses, so its weave is not drawn yet.
    Panel panel(Look::carbonLook(), 12, false);
    panel.resize(64, 72);
    // The shades along one row across two cells (the face's shading only varies down the panel).
    const auto shadesOfARow = [&] {
        const QImage img = grabImage(&panel);
        QSet<QRgb> shades;
        for (int x = 16; x < 32; ++x)
            shades.insert(img.pixel(x, 18));
        return shades.size();
    };
    // First paint: the weave is drawn on a worker, the face shows its plain ground meanwhile.
    EXPECT_EQ(shadesOfARow(), 1);
    // The order matters: the worker must finish first, then events posted to this thread have to
    // be delivered, and only then is the panel painted again. Grabbing earlier could still show
    // the plain ground.
    BackgroundJobs::shared().waitForDone();
    QCoreApplication::sendPostedEvents();
    // Bars over a near-black ground: several shades along the row.
    EXPECT_GT(shadesOfARow(), 3);
    EXPECT_EQ(Weave::ready(QSize(64, 72)), Weave::render(QSize(64, 72)));
}

TEST(LCD, ScanLinesRepeatEveryThreePoints)
{
    LCD lcd(Look::studio());
    lcd.resize(120, 40);
    const QImage img = grabImage(&lcd);
    // The first and last three rows are left out, so that the display's edge does not disturb the
    // period.
    for (int y = 3; y + 3 < 37; ++y)
        EXPECT_EQ(img.pixel(60, y), img.pixel(60, y + 3)) << y;
    EXPECT_LT(img.pixelColor(60, 6).lightnessF(), img.pixelColor(60, 7).lightnessF());
    EXPECT_TRUE(sameColour(img.pixelColor(60, 7), Look::studio().lcdGlass));
    EXPECT_EQ(LCD::scanLineCount(0), 0);
    EXPECT_EQ(LCD::scanLineCount(1), 1);
    // A height of 7 has lines at rows 0, 3 and 6, so the count is the height over 3, rounded up.
    EXPECT_EQ(LCD::scanLineCount(7), 3);
}

// The capitals are for the eye only: accessibility keeps the text as given. The size must be
// measured on the capitals, which are usually wider and could otherwise be cut off.
TEST(Label2, MixedCaseIsDrawnInUpperCase)
{
    Label2 label("Master Out", Look::studio());
    EXPECT_EQ(label.shownText(), "MASTER OUT");
    EXPECT_EQ(label.accessibleName(), "Master Out");
    Label2 upper("MASTER OUT", Look::studio());
    EXPECT_EQ(label.sizeHint(), upper.sizeHint());
}

TEST(IconPainter, EveryNamedIconDrawsAndUnknownNamesDrawNothing)
{
    for (const QString& name : IconPainter::names() + QStringList {"no.such.symbol"}) {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new image holds undefined pixels, so it is cleared first; after that a non-zero alpha
        // can only come from the icon.
        img.fill(Qt::transparent);
        QPainter p(&img);
        IconPainter::paint(p, QRectF(0, 0, 32, 32), name, Qt::white);
        p.end();
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                inked += qAlpha(img.pixel(x, y)) > 0;
        if (IconPainter::has(name)) {
            EXPECT_GT(inked, 20) << name.toStdString();
        } else {
            EXPECT_EQ(inked, 0) << name.toStdString();
        }
    }
}

// Every symbol the window's top bar and viewer, the modules, the timeline's toolbar, bar and track
// headers and the kit ask for: a missing one leaves a key blank.
TEST(IconPainter, DrawsEverySymbolTheEditorAsksFor)
{
    // The list is kept by hand: a symbol the editor starts to use is covered here only once it is
    // added.
    const char* used[] = {"plus", "minus", "xmark", "chevron.down", "chevron.up", "chevron.left",
        "chevron.right", "chevron.up.circle", "checkmark.circle.fill", "arrowtriangle.right.fill",
        "circle.fill", "trash", "pin.fill", "doc", "folder", "plus.rectangle.on.folder",
        "square.and.arrow.down", "arrow.uturn.backward", "arrow.uturn.forward", "clock.arrow.circlepath",
        "gearshape.fill", "questionmark.circle", "backward.end.fill", "backward.frame.fill", "play.fill",
        "pause.fill", "forward.frame.fill", "forward.end.fill", "repeat", "film.stack", "square.grid.2x2",
        "play.rectangle", "slider.horizontal.3", "rectangle.split.3x1", "scissors", "line.diagonal",
        "bookmark.fill", "scissors.badge.ellipsis", "arrow.left.to.line", "arrow.right.to.line",
        "plus.square.on.square", "magnet", "slider.vertical.3", "plus.rectangle", "plus.circle",
        "minus.circle", "minus.circle.fill", "eye", "eye.slash", "speaker.wave.2", "speaker.slash",
        "s.circle", "lock.fill", "lock.open", "magnifyingglass", "minus.magnifyingglass",
        "plus.magnifyingglass", "arrow.left.and.right", "arrow.left.and.right.square",
        "arrow.up.and.down.square"};
    for (const char* name : used)
        EXPECT_TRUE(IconPainter::has(name)) << name;

    // No two symbols draw the same picture (a mirrored pair drawn unmirrored, a badge that
    // vanished), so each key reads apart from its neighbours.
    std::map<QByteArray, QString> seen;
    for (const QString& name : IconPainter::names()) {
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        IconPainter::paint(p, QRectF(0, 0, 24, 24), name, Qt::white);
        p.end();
        // The byte array copies the pixels, so the key outlives the image. At 24 pixels of 4 bytes
        // a row takes 96 bytes and needs no padding, so equal pictures give equal bytes.
        const QByteArray bits(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        // emplace leaves an existing entry alone, so on a clash "at" points to the earlier symbol
        // and the message can name both.
        const auto [at, fresh] = seen.emplace(bits, name);
        EXPECT_TRUE(fresh) << name.toStdString() << " looks like " << at->second.toStdString();
    }
}

class EveryControl : public ::testing::TestWithParam<Look> { };

TEST_P(EveryControl, RendersInTheLookAndFollowsTheSettings)
{
    Defaults defaults;
    SettingsHub hub(defaults);
    hub.setLookId("studio");
    // Declared after the hub, so the window and its children are destroyed first, while the hub
    // they refer to still exists.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new Panel(Look::studio());
    panel->setSettings(&hub);
    panel->contentLayout()->addWidget(new Label2("Transport", Look::studio()));
    auto* lcd = new LCD(Look::studio());
    lcd->addContent(new QLabel("00:00:01:15"));
    panel->contentLayout()->addWidget(lcd);
    auto* key = new Key("Loop", Look::studio(), "circle.fill", true);
    panel->contentLayout()->addWidget(key);
    panel->contentLayout()->addWidget(new Knob("Gain", 0.4, 0, 1, Look::studio()));
    layout->addWidget(panel);
    new LookFollower(&window, hub);
    window.resize(window.sizeHint());

    // No event loop runs between this call and the checks, so the new look must reach the nested
    // controls within the call itself.
    hub.setLookId(GetParam().id);
    EXPECT_EQ(key->look(), GetParam());
    EXPECT_EQ(lcd->look(), GetParam());
    EXPECT_EQ(panel->look(), GetParam());
    const QImage img = grabImage(&window);
    ASSERT_FALSE(img.isNull());
    // The key sits inside the panel, so its sample point is mapped to the window's coordinates.
    // The key is lit and must show the new accent there.
    const QPoint inKey = key->mapTo(&window, QPoint(4, key->height() / 2));
    EXPECT_TRUE(sameColour(img.pixelColor(inKey), GetParam().accent)) << GetParam().id.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, EveryControl, ::testing::ValuesIn(everyLook()),
    [](const auto& info) { return info.param.id.toStdString(); });

} // namespace

} // namespace tx::test
