/*
 * Builds the top bar once and then keeps it in step by separate routes. Model signals run sync(),
 * which sets the Save light and the undo and redo keys; Workspace::changed sets the two mode
 * segments again; each resize runs fit(), which measures the row and picks titles, icons alone or
 * the short name column. Clicks go straight to the model, the services or the workspace. The
 * history key's light follows its popup, whether setShowHistory() or a click elsewhere closes it.
 */
#include "ui/window/top_bar.h"

#include "editor/editor_model.h"
#include "editor/export_format.h"
#include "platform/sys/scheduler.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/key.h"
#include "ui/kit/key_names.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/brand_credit.h"
#include "ui/window/effects_menu.h"
#include "ui/window/exports_badge.h"
#include "ui/window/exports_feed.h"
#include "ui/window/history_list.h"
#include "ui/window/layouts_menu.h"
#include "ui/window/notifications.h"
#include "ui/window/workspace.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr int fullSpacing = Spacing::wide;
constexpr int compactSpacing = Spacing::row;

// The accent-filled "EXPORT" menu button.
class ExportButton : public QToolButton {
public:
    ExportButton(const Look& look, QWidget* parent)
        : QToolButton(parent)
        , look_(look)
    {
        setPopupMode(QToolButton::InstantPopup);
        setText(QStringLiteral("EXPORT"));
        setFont(TFonts::body(10.5, QFont::Black));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Leaves 8 points at each side of the text and 4 above and below. The size policy is Fixed, so
    // this is the exact size, and keysWidth() adds up the same hint.
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return QSize(m.horizontalAdvance(text()) + 16, m.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 6, 6);
        p.fillPath(path, look_.accent);
        p.setPen(look_.lcdGlass);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Look look_;
};

// The "EFFECTS" pull-down: a key-like button (the key gradient, a dark rim) with the sparkles
// symbol, whose menu is built afresh each time it opens.
class EffectsPullDown : public QToolButton {
public:
    EffectsPullDown(const Look& look, std::function<QList<MenuItem>()> content, QWidget* parent)
        : QToolButton(parent)
        , look_(look)
    {
        setPopupMode(QToolButton::InstantPopup);
        setText(QStringLiteral("EFFECTS"));
        setToolTip(EffectsMenu::pullDownTip);
        setFont(TFonts::body(10.5, QFont::Black));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* menu = new QMenu(this);
        setMenu(menu);
        // The QMenu itself stays the same for the button's lifetime; only its entries are
        // replaced, just before it shows. The content function is moved into the lambda and lives
        // as long as the connection.
        connect(menu, &QMenu::aboutToShow, this,
            [menu, content = std::move(content)] { refillMenu(*menu, content()); });
    }
    // Mirrors the layout in paintEvent(): 8 points of lead, the 11-point icon, a gap of 4, the
    // text and 8 points at the end. The text thus starts at 23; change both places together or it
    // is cut off.
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return QSize(iconSide + 4 + m.horizontalAdvance(text()) + 16, m.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-point inset puts the 1-point rim on whole pixels and keeps its outer half from
        // being clipped at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, look_.keyTop);
        fill.setColorAt(1, look_.keyBottom);
        p.fillPath(path, fill);
        p.setPen(QPen(QColor(0, 0, 0, int(0.7 * 255)), 1));
        p.drawPath(path);
        const QRectF icon(8, (height() - iconSide) / 2.0, iconSide, iconSide);
        // The drawn star stands in when the painter doesn't know the symbol, so the button keeps
        // an icon of the same size in either case.
        if (IconPainter::has(QStringLiteral("sparkles")))
            IconPainter::paint(p, icon, QStringLiteral("sparkles"), look_.text);
        else
            p.fillPath(sparkle(icon), look_.text);
        p.setPen(look_.text);
        p.setFont(font());
        p.drawText(rect().adjusted(8 + iconSide + 4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // A four-pointed star filling r, with a small one at its upper right: the sparkles symbol.
    static QPainterPath sparkle(const QRectF& r)
    {
        // Goes clockwise from the top tip, alternating tips at `arm` from the centre with inner
        // corners on the diagonals. The smaller the waist factor, the thinner the points.
        const auto star = [](QPointF c, double arm) {
            const double waist = arm * 0.28;
            QPainterPath s(c + QPointF(0, -arm));
            s.lineTo(c + QPointF(waist, -waist));
            s.lineTo(c + QPointF(arm, 0));
            s.lineTo(c + QPointF(waist, waist));
            s.lineTo(c + QPointF(0, arm));
            s.lineTo(c + QPointF(-waist, waist));
            s.lineTo(c + QPointF(-arm, 0));
            s.lineTo(c + QPointF(-waist, -waist));
            s.closeSubpath();
            return s;
        };
        // With the 11-point icon the large star has an arm of 4.4 and spans 0 to 8.8 across and
        // 2.2 to 11 down; the small one, with an arm of 2.2, spans 6.6 to 11 across and 0 to 4.4
        // down. Together they fill the box without leaving it.
        QPainterPath path = star(r.center() + QPointF(-r.width() * 0.1, r.height() * 0.1), r.width() * 0.4);
        path.addPath(star(r.topRight() + QPointF(-r.width() * 0.2, r.height() * 0.2), r.width() * 0.2));
        return path;
    }

    static constexpr int iconSide = 11;
    Look look_;
};

QFrame* divider(const Look& look, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 26);
    // A plain widget paints no background of its own, so the Window colour set below shows only
    // with this on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, look.line);
    line->setPalette(palette);
    return line;
}

} // namespace

TopBar::TopBar(EditorModel& model, Workspace& workspace, const Look& look, Setup setup, QWidget* parent)
    : Panel(look, 10, true, parent)
    , model_(model)
    , setup_(std::move(setup))
{
    // Must come before brandColumn() and the `services` copy below: both take their hooks from
    // here and would keep the earlier ones.
    setup_.services = setup_.services.withDefaults();
    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::wide);
    contentLayout()->addLayout(row);

    row->addWidget(brandColumn(look));
    row->addStretch(1);

    keyRow_ = new QHBoxLayout;
    keyRow_->setSpacing(fullSpacing);
    row->addLayout(keyRow_);

    EditorModel* m = &model_;
    // Appends to keys_ and titles_ together, so one index means the same key in both; setCompact()
    // and keysWidth() rely on that. A key without a title, such as the settings key, still adds an
    // empty entry to keep the lists aligned.
    auto addKey = [&](const QString& title, const QString& icon, const QString& tip, auto action) {
        auto* key = new Key(title, look, icon, false, false, this);
        key->setToolTip(tip);
        connect(key, &Key::clicked, this, action);
        keyRow_->addWidget(key);
        keys_.append(key);
        titles_.append(title);
        return key;
    };
    const WindowServices services = setup_.services;
    addKey(QStringLiteral("New"), QStringLiteral("doc"),
        KeyNames::tip(QStringLiteral("New project"), QKeySequence(Qt::CTRL | Qt::Key_N)),
        [m] { m->newProject(); });
    addKey(QStringLiteral("Open"), QStringLiteral("folder"),
        KeyNames::tip(QStringLiteral("Open a project"), QKeySequence(Qt::CTRL | Qt::Key_O)),
        [m] { m->open(); });
    save_ = addKey(QStringLiteral("Save"), QStringLiteral("square.and.arrow.down"),
        KeyNames::tip(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S)), [m] { m->save(false); });
    addKey(QStringLiteral("Import"), QStringLiteral("plus.rectangle.on.folder"),
        KeyNames::tip(QStringLiteral("Import media"), QKeySequence(Qt::CTRL | Qt::Key_I)),
        [services] { services.chooseMedia(); });

    export_ = new ExportButton(look, this);
    auto* menu = new QMenu(export_);
    // Each action captures its own format by value, so it still exports the right one after the
    // loop has ended.
    for (Exporter::Format f : Exporter::allCases())
        menu->addAction(Exporter::rawValue(f), this, [m, f] { m->exportProject(f); });
    export_->setMenu(menu);
    keyRow_->addWidget(export_);
    // Without an effects hook effects_ stays null, so callers of effectsMenu() must allow for
    // that.
    if (setup_.effects) {
        effects_ = new EffectsPullDown(look, setup_.effects, this);
        keyRow_->addWidget(effects_);
    }
    keyRow_->addWidget(divider(look, this));

    // The undo and redo tips start empty because they name the step concerned; the sync() at the
    // end of the constructor fills them in.
    undo_ = addKey(QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), {}, [m] { m->undo(); });
    redo_ = addKey(QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), {}, [m] { m->redo(); });
    history_ = addKey(QStringLiteral("History"), QStringLiteral("clock.arrow.circlepath"),
        KeyNames::tip(QStringLiteral("Every step you've done. Click one to go back to it"),
            QKeySequence(Qt::CTRL | Qt::Key_Y)),
        [this] { setShowHistory(!showHistory()); });
    keyRow_->addWidget(divider(look, this));

    layouts_ = new LayoutsMenu(
        look, workspace, [services] { services.openSettings(); }, this);
    keyRow_->addWidget(layouts_);
    keyRow_->addWidget(modePicker(workspace));

    addKey({}, QStringLiteral("gearshape.fill"),
        KeyNames::tip(QStringLiteral("Settings: interface finishes, theme maker, workspaces, panels"),
            QKeySequence(Qt::CTRL | Qt::Key_Comma)),
        [services] { services.openSettings(); });
    addKey(QStringLiteral("Help"), QStringLiteral("questionmark.circle"),
        KeyNames::tip(QStringLiteral("Tavrix Help"), QKeySequence(Qt::CTRL | Qt::Key_Question)), [this] {
            if (setup_.help)
                setup_.help();
        });

    // Qt::Popup makes this a window of its own that closes on a click outside it. That close
    // doesn't pass through setShowHistory(), hence the event filter below.
    historyPopup_ = new QFrame(this, Qt::Popup);
    auto* popupLayout = new QVBoxLayout(historyPopup_);
    popupLayout->setContentsMargins(Margins::none);
    popupLayout->addWidget(new HistoryList(model_, look, historyPopup_));
    historyPopup_->resize(300, 360);
    historyPopup_->installEventFilter(this);

    if (setup_.hub)
        connect(setup_.hub, &Notifications::posted, this, [this](const QString& name) {
            if (name == Notifications::txHistory)
                setShowHistory(true);
        });
    // Any of these may change what the keys show, and sync() reads everything afresh, so the order
    // in which the signals arrive doesn't matter.
    connect(&model_, &EditorModel::fileStateChanged, this, &TopBar::sync);
    connect(&model_, &EditorModel::historyChanged, this, &TopBar::sync);
    connect(&model_, &EditorModel::documentChanged, this, &TopBar::sync);
    sync();
}

// Also sets left_, leftColumn_ and summary_, which fit() and setNarrow() use unchecked, so it has
// to run before the first resize.
QWidget* TopBar::brandColumn(const Look& look)
{
    left_ = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left_);
    leftColumn_ = leftColumn;
    leftColumn->setContentsMargins(Margins::brand);
    leftColumn->setSpacing(Spacing::snug);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(Spacing::group);
    auto* name = new QLabel(QStringLiteral("TAVRIX"), left_);
    QFont display = TFonts::display(17);
    display.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    name->setFont(display);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, look.text);
    name->setPalette(palette);
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nameRow->addWidget(name, 0, Qt::AlignBaseline);
    nameRow->addWidget(new BrandCredit(look, setup_.services.openUrl, left_), 0, Qt::AlignBaseline);
    nameRow->addStretch(1);
    leftColumn->addLayout(nameRow);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(Spacing::row);
    // The exports badge shows in the project summary's place while exports are listed, the cell
    // keeping the room of both: its coming, going and changing caption move nothing else.
    auto* summary = new Label2(setup_.summary, look, 8, left_);
    summary_ = summary;
    auto* cell = new QGridLayout;
    cell->setContentsMargins(Margins::none);
    cell->addWidget(summary, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (ExportsFeed* feed = setup_.exports) {
        // Shares grid cell (0, 0) with the summary, so the two lie on top of each other and the
        // cell is as large as the larger one.
        cell->addWidget(
            new ExportsBadge(*feed, look, setup_.scheduler ? *setup_.scheduler : Scheduler::main(), left_), 0,
            0, Qt::AlignLeft | Qt::AlignVCenter);
        QSizePolicy keep = summary->sizePolicy();
        // A layout normally gives up a hidden widget's room; this keeps the summary's while the
        // badge is in its place.
        keep.setRetainSizeWhenHidden(true);
        summary->setSizePolicy(keep);
        // Called once by hand after connecting, since the feed may already hold jobs when the bar
        // is built.
        auto showSummary = [summary, feed] { summary->setVisible(feed->jobs().isEmpty()); };
        connect(feed, &ExportsFeed::jobsChanged, summary, showSummary);
        showSummary();
    }
    infoRow->addLayout(cell);
    infoRow->addStretch(1);
    leftColumn->addLayout(infoRow);
    return left_;
}

QWidget* TopBar::modePicker(Workspace& ws)
{
    // The mode picker mirrors the workspace; choosing a segment asks the workspace to switch.
    auto* picker = new QWidget(this);
    picker->setToolTip(QStringLiteral("Compact: everything in one window. Studio: every module in its own "
                                      "window, on any screen (%1 / %2).")
                           .arg(KeyNames::text(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_S)),
                               KeyNames::text(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_C))));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(Margins::none);
    segments->setSpacing(Spacing::none);
    auto segment = [&](const QString& title) {
        auto* b = new QToolButton(picker);
        b->setText(title);
        b->setCheckable(true);
        b->setFont(TFonts::body(9, QFont::Bold));
        segments->addWidget(b);
        return b;
    };
    compactSeg_ = segment(QStringLiteral("COMPACT"));
    studioSeg_ = segment(QStringLiteral("STUDIO"));
    Workspace* w = &ws;
    // A checkable button flips itself on a click, so pressing COMPACT while already compact would
    // uncheck it. Both click handlers therefore call this after asking the workspace, without
    // waiting for a changed signal.
    auto mirror = [this, w] {
        compactSeg_->setChecked(!w->isStudio());
        studioSeg_->setChecked(w->isStudio());
    };
    connect(compactSeg_, &QToolButton::clicked, this, [w, mirror] {
        w->compactMode();
        mirror();
    });
    connect(studioSeg_, &QToolButton::clicked, this, [w, mirror] {
        w->studioMode();
        mirror();
    });
    connect(w, &Workspace::changed, this, mirror);
    mirror();
    return picker;
}

// For example, version "2.0" with 12, 30 and 8 gives "v2.0 · 12 effects · 30 sound effects · 8
// transitions". The version must stay first and the separator as it is: setNarrow() cuts at the
// first " · ".
QString TopBar::summaryText(const QString& version, int effects, int soundEffects, int transitions)
{
    return QStringLiteral("v%1 · %2 effects · %3 sound effects · %4 transitions")
        .arg(version)
        .arg(effects)
        .arg(soundEffects)
        .arg(transitions);
}

// A missing label and an empty one both mean there is no step to name. A label "Cut" gives "Undo
// Cut" with the shortcut.
QString TopBar::undoTip(const std::optional<QString>& label)
{
    if (!label || label->isEmpty())
        return QStringLiteral("Nothing to undo");
    return KeyNames::tip(QStringLiteral("Undo ") + *label, QKeySequence(Qt::CTRL | Qt::Key_Z));
}

QString TopBar::redoTip(const std::optional<QString>& label)
{
    if (!label || label->isEmpty())
        return QStringLiteral("Nothing to redo");
    return KeyNames::tip(QStringLiteral("Redo ") + *label, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
}

void TopBar::sync()
{
    save_->setLit(model_.dirty());
    undo_->setEnabled(model_.canUndo());
    redo_->setEnabled(model_.canRedo());
    undo_->setToolTip(undoTip(model_.undoLabel()));
    redo_->setToolTip(redoTip(model_.redoLabel()));
}

bool TopBar::showHistory() const
{
    return historyPopup_->isVisible();
}

void TopBar::setShowHistory(bool show)
{
    // Even with nothing to open or close the light is set again, so the key can't disagree with
    // the popup.
    if (show == showHistory()) {
        history_->setLit(show);
        return;
    }
    if (show) {
        // The popup is a top-level window, so its place is given in screen coordinates: the key's
        // lower left corner. Moving it before show() keeps it from appearing elsewhere first.
        historyPopup_->move(history_->mapToGlobal(QPoint(0, history_->height())));
        historyPopup_->show();
    } else {
        historyPopup_->hide();
    }
    history_->setLit(show);
}

bool TopBar::eventFilter(QObject* watched, QEvent* event)
{
    // A click outside closes the popup: the key follows.
    if (watched == historyPopup_ && event->type() == QEvent::Hide)
        history_->setLit(false);
    // The hide event is only observed, not consumed, so the popup still handles it.
    return Panel::eventFilter(watched, event);
}

void TopBar::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    // The titles come back from titles_, as the keys themselves hold an empty one while compact.
    // The export, effects and layouts buttons and the mode picker are not in keys_ and keep their
    // text.
    for (int i = 0; i < keys_.size(); ++i)
        keys_[i]->setTitle(compact ? QString() : titles_[i]);
    keyRow_->setSpacing(compact ? compactSpacing : fullSpacing);
}

void TopBar::setNarrow(bool narrow)
{
    if (narrow == narrow_)
        return;
    narrow_ = narrow;
    leftColumn_->setContentsMargins(narrow ? Margins::none : Margins::brand);
    const QString summary = setup_.summary;
    // Takes the part before the first separator, "v2.0" in the example of summaryText(); a summary
    // without a separator stays whole.
    summary_->setText(narrow ? summary.section(QStringLiteral(" \u00B7 "), 0, 0) : summary);
    summary_->setToolTip(narrow ? summary : QString());
    // The nested rows keep their measured sizes until told: fit() measures the column at once.
    for (QLayout* layout : left_->findChildren<QLayout*>())
        layout->invalidate();
    leftColumn_->invalidate();
}

// Works out the row's width for either arrangement without changing the row, so fit() can compare
// both before it picks one. Items without a widget are skipped. With the effects pull-down there
// are 15 widgets and so 14 gaps.
int TopBar::keysWidth(bool titled) const
{
    int width = 0;
    int items = 0;
    for (int i = 0; i < keyRow_->count(); ++i) {
        QWidget* w = keyRow_->itemAt(i)->widget();
        if (!w)
            continue;
        ++items;
        if (auto* key = qobject_cast<Key*>(w)) {
            const int at = int(keys_.indexOf(key));
            // A temporary key with the same look and icon is measured in place of the real one,
            // whose current title may belong to the other arrangement.
            Key probe(titled ? titles_[at] : QString(), key->look(), key->iconName());
            width += probe.sizeHint().width();
        } else {
            width += w->sizeHint().width();
        }
    }
    // The lower bound of 0 keeps an empty row from getting a negative width.
    return width + std::max(0, items - 1) * (titled ? fullSpacing : compactSpacing);
}

void TopBar::fit()
{
    const QMargins m = contentLayout()->contentsMargins();
    const int available = width() - m.left() - m.right() - 10;
    // The widest arrangement that fits: titled keys, then icons alone, then the short name column.
    setNarrow(false);
    // Measured only after the name column is back at full width; taken from the short column, it
    // would let titles return too early.
    const int brand = left_->sizeHint().width();
    const bool titled = keysWidth(true) + brand <= available;
    setCompact(!titled);
    // With 1000 points available, a brand of 300, titled keys of 750 and icons of 600, titles need
    // 1050 and don't fit, while icons need 900 and do: compact, not narrow. With 850 available the
    // icons don't fit either, so the column is cut too.
    setNarrow(!titled && keysWidth(false) + brand > available);
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    Panel::resizeEvent(event);
    fit();
}

} // namespace tx
