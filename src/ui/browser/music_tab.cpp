/*
 * Lists the songs of the user's music library and lets them be heard, dragged out or added to the
 * media bin. The library holds the state: its changed signal and the search text both lead to
 * refresh(), which sets the header and the notices and has rebuildRows() make the rows anew. A row
 * calls back into its tab for listening, adding and its menu. A song may need a copy before it can
 * be used: a press starts that copy, a drag waits for it, and add() goes on in a callback. Showing
 * the tab reads an empty or stale library again, and hiding it stops the preview.
 */
#include "ui/browser/music_tab.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "ui/kit/icon_painter.h"
#include "ui/kit/label2.h"
#include "ui/kit/menu_title.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tx {

namespace {

const QColor kNotConnected = Look::c(0xFF8A3A);

QString sizeText(std::int64_t bytes)
{
    // SI units count in thousands and one decimal is kept, so 4,200,000 bytes reads as 4.2 MB in
    // an English locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

void setColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace

// Named, not file-local: MusicTab::Row holds one, and a member of a class with external linkage
// must not have a type with internal linkage.
namespace music_tab_detail {

// The Listen button's face: a play or stop symbol on a dark rounded square.
class ListenButton : public QAbstractButton {
public:
    ListenButton(const QColor& accent, QWidget* parent)
        : QAbstractButton(parent)
        , accent_(accent)
    {
        setFixedSize(22, 20);
        setToolTip(QStringLiteral("Listen"));
        setCursor(Qt::PointingHandCursor);
    }

    void setSymbol(const QString& symbol)
    {
        // The accessible name is also the button's state: paintEvent() draws the stop square for
        // "stop.fill" and the play symbol for anything else. Changing the name elsewhere would
        // change the picture too.
        setAccessibleName(symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.35 * 255)));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        QColor color = accent_;
        if (!isEnabled())
            color.setAlphaF(0.35f);
        const QRectF glyph = QRectF(rect()).adjusted(6, 5, -6, -5);
        if (accessibleName() == QLatin1String("stop.fill")) {
            p.setBrush(color);
            // The fixed 22 x 20 button leaves a glyph area of 10 x 10, so the stop square has
            // sides of 8.
            const double side = std::min(glyph.width(), glyph.height()) * 0.8;
            p.drawRect(QRectF(glyph.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
        } else {
            IconPainter::paint(p, glyph, QStringLiteral("play.fill"), color);
        }
    }

private:
    QColor accent_;
};

} // namespace music_tab_detail

// One song: its Listen button, the title and the detail line. Clicks, drags and the context menu
// reach the whole row, the spaces between its parts included.
class MusicTab::Row : public QWidget {
public:
    using ListenButton = music_tab_detail::ListenButton;

    // Whether the song is offline or playing is fixed when the row is made. A row is not updated
    // in place: rebuildRows() replaces it when the library changes.
    Row(MusicTab& tab, const MusicLibrary::Song& song, bool offline, bool playing)
        : QWidget(tab.rowsHost_)
        , tab_(tab)
        , song_(song)
        , offline_(offline)
    {
        const Look& look = tab.look_;
        setToolTip(QStringLiteral("Drag onto the timeline, or double-click to add it to the media bin"));
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(Margins::ring);
        box->setSpacing(Spacing::row);
        listen_ = new ListenButton(look.accent, this);
        listen_->setSymbol(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
        listen_->setEnabled(!offline);
        connect(listen_, &QAbstractButton::clicked, this, [this] { tab_.lib_.preview(song_); });
        box->addWidget(listen_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Spacing::hairline);
        title_ = new QLabel(song.title, this);
        title_->setFont(TFonts::body(11.5, QFont::DemiBold));
        setColor(title_, offline ? look.muted : look.text);
        detail_ = new QLabel(this);
        detail_->setFont(TFonts::body(9.5));
        setColor(detail_, look.muted);
        // A song without a folder shows its library instead. Folder "Jazz", extension "mp3" and
        // 4,200,000 bytes give "Jazz · MP3 · 4.2 MB".
        detail_->setText((song.folder.isEmpty() ? song.library : song.folder) + QStringLiteral(" · ")
            + song.ext.toUpper() + QStringLiteral(" · ") + sizeText(song.bytes));
        for (QLabel* label : {title_, detail_}) {
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        texts->addWidget(title_);
        texts->addWidget(detail_);
        box->addLayout(texts);
        box->addStretch(1);
    }

    const MusicLibrary::Song& song() const { return song_; }
    bool offline() const { return offline_; }
    QAbstractButton* listen() const { return listen_; }

    std::unique_ptr<QMimeData> dragData()
    {
        auto data = std::make_unique<QMimeData>();
        // An offline song gives data without a URL, not null, so callers can use the result
        // unchecked.
        if (offline_)
            return data;
        std::optional<QString> path = tab_.lib_.playablePathNow(song_);
        if (!path) {
            // A "qvr" song without its copy yet: the drag waits for it, either for the copy the
            // press started (the cache lets one copy run at a time, so this call waits its turn
            // and then finds it made) or for one made here, so that it never carries nothing.
            QApplication::setOverrideCursor(Qt::BusyCursor);
            // This holds up the main thread until the copy is done. Override cursors are stacked,
            // so the one set above needs exactly one restore after it.
            path = tab_.lib_.cache().make(song_);
            QApplication::restoreOverrideCursor();
        }
        if (path)
            data->setUrls({QUrl::fromLocalFile(*path)});
        return data;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            pressAt_ = event->position().toPoint();
            // A "qvr" song's copy starts now, so that it is usually there when the drag begins.
            if (!offline_ && song_.ext == QLatin1String("qvr") && !tab_.lib_.playablePathNow(song_))
                tab_.lib_.playablePath(song_, [](std::optional<QString>) {});
        }
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A drag starts only after a left press on this row and once the pointer has gone far
        // enough, with the two axes added up. For a distance of 10, a move of 6 and 3 still waits
        // and one of 6 and 4 starts the drag.
        if (!(event->buttons() & Qt::LeftButton) || !pressAt_
            || (event->position().toPoint() - *pressAt_).manhattanLength()
                < QApplication::startDragDistance())
            return;
        // Cleared before exec(), which blocks until the drop; the release that ends a drag need
        // not reach mouseReleaseEvent(). Another drag then needs a new press.
        pressAt_.reset();
        auto* drag = new QDrag(this);
        // The drag object takes ownership of the data, hence release().
        drag->setMimeData(dragData().release());
        drag->exec(Qt::CopyAction);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pressAt_.reset();
        QWidget::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The base class isn't called, because it would treat the double click as another press
        // and set pressAt_ again.
        if (event->button() == Qt::LeftButton)
            tab_.add(song_);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The index is looked up at the click, since rows come and go. A row already taken out of
        // the list gets -1, for which rowMenu() gives no menu.
        const int index = int(tab_.rows_.indexOf(this));
        if (QMenu* menu = tab_.rowMenu(index))
            menu->popup(event->globalPos());
    }

private:
    MusicTab& tab_;
    // A copy, so the row keeps its song while the library's list changes under it.
    MusicLibrary::Song song_;
    bool offline_;
    ListenButton* listen_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    // Set from a left press until the release or the start of a drag. While it is empty, moving
    // the pointer starts nothing.
    std::optional<QPoint> pressAt_;
};

MusicTab::MusicTab(
    MusicLibrary& library, EditorModel& model, const Look& look, Services services, QWidget* parent)
    : QWidget(parent)
    , lib_(library)
    , model_(model)
    , look_(look)
    , services_(std::move(services))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(Margins::none);
    box->setSpacing(Spacing::group);

    auto* header = new QHBoxLayout;
    header->setSpacing(Spacing::row);
    header_ = new Label2(QString(), look_, 9.5, this);
    header->addWidget(header_);
    header->addStretch(1);
    on_ = new QCheckBox(QStringLiteral("On"), this);
    on_->setFont(TFonts::body(10.5, QFont::Bold));
    // The clicked signal comes from the user's action and not from setChecked(), so refresh() can
    // set the box without ending up in setOn().
    connect(on_, &QCheckBox::clicked, this, [this](bool checked) { setOn(checked); });
    header->addWidget(on_);
    folders_ = new QToolButton(this);
    folders_->setAutoRaise(true);
    folders_->setAccessibleName(QStringLiteral("folder.badge.gearshape"));
    folders_->setToolTip(QStringLiteral(
        "Library folders. Tavrix only reads them: it never changes, moves or deletes your music."));
    folders_->setPopupMode(QToolButton::InstantPopup);
    folderMenu_ = new QMenu(folders_);
    // The folders can change between two openings, so the menu is filled each time it is about to
    // show.
    connect(folderMenu_, &QMenu::aboutToShow, this, [this] { fillFolderMenu(); });
    folders_->setMenu(folderMenu_);
    {
        QPixmap icon(16, 16);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        IconPainter::paint(p, QRectF(0, 0, 16, 16), QStringLiteral("folder"), look_.soft);
        // Painting must be over before the pixmap is copied into the icon.
        p.end();
        folders_->setIcon(QIcon(icon));
    }
    header->addWidget(folders_);
    box->addLayout(header);

    offText_ = new QLabel(
        QStringLiteral("Your music library is switched off. Switch it on to browse your songs here."), this);
    offText_->setFont(TFonts::body(12));
    offText_->setAlignment(Qt::AlignCenter);
    offText_->setWordWrap(true);
    setColor(offText_, look_.soft);
    box->addWidget(offText_, 1);

    content_ = new QWidget(this);
    auto* contentBox = new QVBoxLayout(content_);
    contentBox->setContentsMargins(Margins::none);
    contentBox->setSpacing(Spacing::group);
    search_ = new QLineEdit(content_);
    search_->setPlaceholderText(QStringLiteral("Search songs and folders"));
    search_->setFont(TFonts::body(12));
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    contentBox->addWidget(search_);
    missingBox_ = new QVBoxLayout;
    missingBox_->setSpacing(Spacing::tight);
    contentBox->addLayout(missingBox_);
    scroll_ = new QScrollArea(content_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    rowsHost_ = new QWidget;
    rowsHost_->setAutoFillBackground(false);
    rowsBox_ = new QVBoxLayout(rowsHost_);
    rowsBox_->setContentsMargins(Margins::none);
    rowsBox_->setSpacing(Spacing::none);
    // This stretch keeps a short list at the top. It must stay the last item, because
    // rebuildRows() inserts each row just before it.
    rowsBox_->addStretch(1);
    // rowsHost_ was made without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(rowsHost_);
    contentBox->addWidget(scroll_, 1);
    empty_ = new QLabel(content_);
    empty_->setFont(TFonts::body(12));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    setColor(empty_, look_.muted);
    contentBox->addWidget(empty_, 1);
    box->addWidget(content_, 1);

    connect(&lib_, &MusicLibrary::changed, this, [this] { refresh(); });
    // Comes last, because refresh() uses the widgets made above.
    refresh();
}

MusicTab::~MusicTab() = default;

void MusicTab::setLook(const Look& look)
{
    look_ = look;
    header_->setLook(look);
    setColor(offText_, look_.soft);
    setColor(empty_, look_.muted);
    // Rows take their colours when they are made, so they have to be built again for the new look.
    refresh();
}

void MusicTab::setOn(bool on)
{
    // The settings are replaced as a whole, so the present folders are passed along to keep them.
    lib_.setSettings({on, lib_.settings().folders});
    // Songs already known are shown without another read. Their age is checked in showEvent().
    if (on && lib_.songs().isEmpty())
        lib_.rescan();
}

void MusicTab::refresh()
{
    header_->setText(lib_.scanning() ? QStringLiteral("Music · reading the library…")
                                     : QStringLiteral("Music · %1 songs").arg(lib_.songs().size()));
    {
        // The box only repeats the library's setting here, so its signals are held back.
        const QSignalBlocker block(on_);
        on_->setChecked(lib_.settings().on);
    }
    const bool on = lib_.settings().on;
    offText_->setVisible(!on);
    content_->setVisible(on);
    if (!on) {
        // The empty list clears the rows, and the search and the notices are skipped while the
        // library is off.
        rebuildRows({});
        return;
    }

    // missing_ holds both kinds of notice, the folders and the unreadable names. The labels are
    // taken out and hidden at once, because deleteLater() acts only when control is back in the
    // event loop and they would stand beside the new ones until then.
    for (QLabel* label : std::as_const(missing_)) {
        missingBox_->removeWidget(label);
        label->hide();
        label->deleteLater();
    }
    missing_.clear();
    for (const QString& folder : lib_.missingFolders()) {
        auto* label = new QLabel(QStringLiteral("Not connected: ") + folder
                + QStringLiteral(". Plug in the drive, then Read the Library Again."),
            content_);
        label->setAccessibleName(QStringLiteral("externaldrive.badge.exclamationmark"));
        label->setFont(TFonts::body(10.5));
        label->setWordWrap(true);
        setColor(label, kNotConnected);
        missingBox_->addWidget(label);
        missing_.append(label);
    }
    // Files whose names are not valid UTF-8 can't be opened by name: named here so they can be
    // renamed, rather than silently missing from the list.
    if (const QStringList& unnamed = lib_.unnamedFiles(); !unnamed.isEmpty()) {
        // One file "a.mp3" reads "1 song file can't be listed: its name is not valid UTF-8 (rename
        // to fix): a.mp3". With four, the plural forms are used and three names are followed by an
        // ellipsis. One arg() call fills both places of %2. The names go in last, so a "%1" inside
        // a file name is not taken for a place to fill.
        const qsizetype n = unnamed.size();
        auto* label
            = new QLabel(QStringLiteral("%1 song file%2 can't be listed: %3 name%2 %4 not valid UTF-8 "
                                        "(rename to fix): %5")
                             .arg(n)
                             .arg(n == 1 ? QString() : QStringLiteral("s"))
                             .arg(n == 1 ? QStringLiteral("its") : QStringLiteral("their"))
                             .arg(n == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                             .arg(unnamed.mid(0, 3).join(QStringLiteral(", "))
                                 + (n > 3 ? QStringLiteral(", \u2026") : QString())),
                content_);
        label->setFont(TFonts::body(10.5));
        label->setWordWrap(true);
        setColor(label, kNotConnected);
        missingBox_->addWidget(label);
        missing_.append(label);
    }

    // Each result becomes a widget of its own, which is why the search is given a row limit. The
    // header counts the library's songs, not these results.
    const QList<MusicLibrary::Song> results = MusicLibrary::search(lib_.songs(), search_->text(), kRowLimit);
    rebuildRows(results);
    scroll_->setVisible(!results.isEmpty());
    empty_->setVisible(results.isEmpty());
    if (results.isEmpty()) {
        // Scanning is tested first: while the library is still being read, an empty result doesn't
        // yet mean that nothing matches.
        if (lib_.scanning())
            empty_->setText(QStringLiteral("Reading your library…"));
        else if (!search_->text().isEmpty())
            empty_->setText(QStringLiteral("No songs match “") + search_->text() + QStringLiteral("”."));
        else
            empty_->setText(QStringLiteral("No songs found in the library folders."));
    }
}

void MusicTab::rebuildRows(const QList<MusicLibrary::Song>& results)
{
    // Deleted later: a row's own button or menu may be what changed the library.
    if (rowMenu_)
        rowMenu_->deleteLater();
    for (Row* row : std::as_const(rows_)) {
        // Taken out of the layout and hidden now, as the old rows live on until the event loop
        // deletes them and would otherwise still take up space.
        rowsBox_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    // Painting is held back until all rows are in, so the list doesn't redraw for each one.
    rowsHost_->setUpdatesEnabled(false);
    for (const MusicLibrary::Song& song : results) {
        auto* row = new Row(*this, song, lib_.isOffline(song), lib_.playing() == song.path);
        // count() - 1 is the place of the trailing stretch, so rows keep the order of the results
        // and the stretch stays last.
        rowsBox_->insertWidget(rowsBox_->count() - 1, row);
        rows_.append(row);
    }
    rowsHost_->setUpdatesEnabled(true);
}

void MusicTab::fillFolderMenu()
{
    folderMenu_->clear();
    folderMenu_->addAction(QStringLiteral("Add a Music Folder…"), this, [this] { lib_.addFolder(); });
    folderMenu_->addAction(QStringLiteral("Read the Library Again"), this, [this] { lib_.rescan(); });
    folderMenu_->addSeparator();
    for (const QString& folder : lib_.settings().folders) {
        QMenu* sub = folderMenu_->addMenu(menuText(folder));
        sub->addAction(QStringLiteral("Show in Finder"), this, [this, folder] {
            if (services_.openFolder)
                services_.openFolder(folder);
        });
        sub->addAction(
            QStringLiteral("Remove from Library (the folder isn't touched)"), this, [this, folder] {
                // The folders are read again when the action runs, so a change made since the menu
                // was filled isn't undone. removeAll() also drops repeated entries of the same
                // folder, and the on or off state is kept.
                QStringList folders = lib_.settings().folders;
                folders.removeAll(folder);
                lib_.setSettings({lib_.settings().on, folders});
            });
    }
}

QMenu* MusicTab::folderMenu()
{
    // Filled here as well, so a caller gets current entries without opening the menu.
    fillFolderMenu();
    return folderMenu_;
}

void MusicTab::add(const MusicLibrary::Song& song)
{
    // The path may arrive after the tab is gone, so the callback tests this guarded pointer first.
    QPointer<MusicTab> self(this);
    // A plain pointer, used only after the test that the tab still lives. The model must outlive
    // the tab, which also holds a reference to it.
    EditorModel* model = &model_;
    // Copied because the callback may run when the caller's song no longer exists.
    const QString title = song.title;
    lib_.playablePath(song, [self, model, title](std::optional<QString> path) {
        if (!self)
            return;
        // Without a path nothing is imported and the status line tells the user why.
        if (!path) {
            model->setStatus(
                QStringLiteral("Couldn't read ") + title + QStringLiteral(". Is the drive plugged in?"));
            return;
        }
        if (model->hooks().importMedia)
            model->hooks().importMedia(*model, {QUrl::fromLocalFile(*path)}, false, {});
        model->setStatus(
            QStringLiteral("Added ") + title + QStringLiteral(" from your music library to the media bin."));
    });
}

void MusicTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!lib_.enabled())
        return;
    const auto last = lib_.lastScan();
    // A library that was never read counts as stale, and the test for that comes first so that the
    // time is read only when there is one.
    const bool stale = !last || std::chrono::duration<double>(lib_.now() - *last).count() > kStaleSeconds;
    if (lib_.songs().isEmpty() || stale)
        lib_.rescan();
}

void MusicTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The Stop button goes out of sight with the tab, so the sound ends with it.
    lib_.stopPreview();
}

QString MusicTab::headerText() const
{
    return header_->text();
}

bool MusicTab::switchedOffTextShown() const
{
    // isHidden() tells whether this label itself was hidden. isVisible() would also be false
    // whenever a parent isn't on screen.
    return !offText_->isHidden();
}

QString MusicTab::emptyText() const
{
    // Gives text only while the library is on and the list is replaced by the message, and
    // otherwise an empty string.
    return !content_->isHidden() && !empty_->isHidden() ? empty_->text() : QString();
}

QStringList MusicTab::missingLines() const
{
    QStringList out;
    for (const QLabel* label : missing_)
        out.append(label->text());
    return out;
}

int MusicTab::rowCount() const
{
    return int(rows_.size());
}

QWidget* MusicTab::rowWidget(int row) const
{
    // Any index outside the list, -1 included, gives null.
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

QAbstractButton* MusicTab::listenButton(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_[row]->listen() : nullptr;
}

QMenu* MusicTab::rowMenu(int row)
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    // The menu's actions each hold a copy of the song, so they don't depend on the row, which a
    // change of the library may remove while the menu is open.
    const MusicLibrary::Song song = rows_[row]->song();
    // The tab keeps one row menu at a time. The former one is deleted from the event loop, since
    // it may still be in use by the action that led here.
    if (rowMenu_)
        rowMenu_->deleteLater();
    rowMenu_ = new QMenu(this);
    rowMenu_->addAction(QStringLiteral("Add to Media Bin"), this, [this, song] { add(song); });
    // Both titles lead to the same preview() call. Which one is shown depends on what plays when
    // the menu is built.
    rowMenu_->addAction(lib_.playing() == song.path ? QStringLiteral("Stop") : QStringLiteral("Listen"), this,
        [this, song] { lib_.preview(song); });
    rowMenu_->addAction(QStringLiteral("Show in Finder"), this, [this, song] {
        if (services_.revealFile)
            services_.revealFile(song.path);
    });
    return rowMenu_;
}

std::unique_ptr<QMimeData> MusicTab::dragData(int row)
{
    // Null means that there is no such row. An existing row gives an object, though one without a
    // URL if the song is offline.
    return row >= 0 && row < rows_.size() ? rows_[row]->dragData() : nullptr;
}

} // namespace tx
