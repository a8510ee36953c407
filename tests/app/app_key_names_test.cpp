// Keys named in the program's texts are the keys it binds, named as the menus name them on Linux.
// No text of the program (its sources and the help manual) shows a key with the signs of another
// platform's keyboard (the command, option, control, shift and delete signs); each help text that
// names a key beside a key of the window names the shortcut of the menu item that does the same,
// and every key with a modifier a help text of the main window or the manual names is a shortcut
// of its menus, or a key the key monitor answers which does what the text says, named as the menus
// name it.
#include "app_driver.h"

#include "editor/edit_scope.h"
#include "ui/kit/key.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/window/top_bar.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>

namespace tx::test {

namespace {

// The signs, and the escapes a C++ string would write them with.
const QList<QChar> otherPlatformSigns {
    QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7), QChar(0x232B)};
const QRegularExpression otherPlatformEscapes(
    QStringLiteral(R"(\\[uU](0000)?(2318|2325|2303|21[eE]7|232[bB]))"));

// Each line of the text files under `root` that shows a sign, as "path:line: text".
QStringList linesWithSigns(const QString& root)
{
    QStringList found;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains('\0'))
            continue; // pictures and sounds
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const bool sign = std::any_of(otherPlatformSigns.cbegin(), otherPlatformSigns.cend(),
                [&line](QChar c) { return line.contains(c); });
            if (sign || otherPlatformEscapes.match(line).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(line.trimmed().left(100));
        }
    }
    return found;
}

TEST(KeyNames, NoTextOfTheProgramShowsAnotherPlatformsKeySigns)
{
    const QString sources = QStringLiteral(TX_SOURCE_DIR);
    ASSERT_TRUE(QFileInfo(sources).isDir());
    QStringList found = linesWithSigns(sources);
    const QString resources = QDir(sources).filePath(QStringLiteral("../resources"));
    ASSERT_TRUE(QFileInfo(resources).isDir());
    found += linesWithSigns(resources);
    EXPECT_TRUE(found.isEmpty()) << found.size() << " lines:\n" << found.join(u'\n').toStdString();
}

class AppKeyNames : public AppDriver {
protected:
    // Every shortcut of the window's menus, by the title path of its item.
    QMap<QString, QKeySequence> menuShortcuts() const
    {
        QMap<QString, QKeySequence> out;
        std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions,
                                                                               const QString& path) {
            for (QAction* a : actions) {
                const QString here = path.isEmpty() ? a->text() : path + QStringLiteral(" > ") + a->text();
                if (!a->shortcut().isEmpty())
                    out.insert(here, a->shortcut());
                if (a->menu()) {
                    emit a->menu()->aboutToShow();
                    walk(a->menu()->actions(), here);
                }
            }
        };
        walk(app->window().menuBar()->actions(), QString());
        return out;
    }
    // The key of the top bar with that title (or, untitled, that symbol).
    QWidget* topBarKey(const QString& name) const
    {
        for (Key* k : app->view().topBar()->findChildren<Key*>())
            if (k->title() == name || (k->title().isEmpty() && k->iconName().value_or(QString()) == name))
                return k;
        return nullptr;
    }
    QWidget* toolbarKey(const QString& title) const
    {
        TimelineToolbar* bar = app->view().compact()->timeline()->toolbar();
        for (Key* k : bar->findChildren<Key*>())
            if (k->property("txToolbarKeyTitle").toString() == title)
                return k;
        return nullptr;
    }
};

// The keys with a modifier a text names, as the menus name them ("Ctrl+Z", "Ctrl+Meta+S",
// "Shift+Left"), in the order it names them; a modifier with a click or a drag is a gesture.
QStringList keyNames(const QString& text)
{
    static const QRegularExpression named(
        QStringLiteral(R"((?<![\w+])((?:(?:Ctrl|Alt|Shift|Meta)\+)+)([A-Za-z][A-Za-z0-9]*|[0-9,?=\-\[\]]))"));
    static const QStringList gestures {QStringLiteral("click"), QStringLiteral("drag")};
    QStringList keys;
    auto all = named.globalMatch(text);
    while (all.hasNext()) {
        const QRegularExpressionMatch m = all.next();
        if (!gestures.contains(m.captured(2), Qt::CaseInsensitive))
            keys << m.captured(0);
    }
    return keys;
}

TEST_F(AppKeyNames, EachKeysHelpNamesTheShortcutOfTheMenuItemThatDoesTheSame)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Something to undo and redo, so both keys have their help.
    (void)model().addTrack(TrackKind::video, std::nullopt, true);
    (void)model().addTrack(TrackKind::audio, std::nullopt, true);
    model().undo();
    QApplication::processEvents();
    const QMap<QString, QKeySequence> shortcuts = menuShortcuts();
    auto popOut = [this]() -> QWidget* {
        for (QPushButton* b : app->window().findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Pop Out"))
                return b;
        return nullptr;
    };
    auto modePicker = [this]() -> QWidget* {
        for (QWidget* w : app->view().topBar()->findChildren<QWidget*>())
            if (w->toolTip().startsWith(QStringLiteral("Compact: ")))
                return w;
        return nullptr;
    };
    const struct {
        const char* what;
        std::function<QWidget*()> find;
        QStringList items; // the menu items, in the order the text names their keys
    } cases[] = {
        {"New", [&] { return topBarKey(QStringLiteral("New")); }, {"File > New Project"}},
        {"Open", [&] { return topBarKey(QStringLiteral("Open")); }, {"File > Open Project…"}},
        {"Save", [&] { return topBarKey(QStringLiteral("Save")); }, {"File > Save"}},
        {"Import", [&] { return topBarKey(QStringLiteral("Import")); }, {"File > Import Media…"}},
        {"Undo", [&] { return topBarKey(QStringLiteral("Undo")); }, {"Edit > Undo"}},
        {"Redo", [&] { return topBarKey(QStringLiteral("Redo")); }, {"Edit > Redo"}},
        {"History", [&] { return topBarKey(QStringLiteral("History")); }, {"Edit > History…"}},
        {"Settings", [&] { return topBarKey(QStringLiteral("gearshape.fill")); }, {"Tavrix > Settings…"}},
        {"Help", [&] { return topBarKey(QStringLiteral("Help")); }, {"Help > Tavrix Help"}},
        {"mode picker", modePicker,
            {"Window > Studio Mode (every module in its own window)", "Window > Compact Mode (one window)"}},
        {"Split", [&] { return toolbarKey(QStringLiteral("Split")); },
            {"Timeline > Cut at Playhead (all tracks)"}},
        {"Delete", [&] { return toolbarKey(QStringLiteral("Delete")); }, {"Timeline > Delete Clip"}},
        {"Ripple", [&] { return toolbarKey(QStringLiteral("Ripple")); }, {"Timeline > Ripple Delete Clip"}},
        {"Duplicate", [&] { return toolbarKey(QStringLiteral("Duplicate")); }, {"Timeline > Duplicate Clip"}},
        {"Mixer", [&] { return toolbarKey(QStringLiteral("Mixer")); }, {"Window > Audio Mixer"}},
        {"Video track", [&] { return toolbarKey(QStringLiteral("Video")); }, {"Timeline > Add Video Track"}},
        {"Audio track", [&] { return toolbarKey(QStringLiteral("Audio")); }, {"Timeline > Add Audio Track"}},
        {"Pop Out", popOut, {"Window > Audio Mixer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* w = c.find();
        ASSERT_NE(w, nullptr) << "not found";
        const QString tip = w->toolTip();
        QStringList withModifiers;
        for (const QString& item : c.items) {
            ASSERT_TRUE(shortcuts.contains(item)) << item.toStdString() << " has no shortcut";
            const QString keys = shortcuts[item].toString(QKeySequence::PortableText);
            EXPECT_TRUE(tip.contains(keys)) << tip.toStdString() << " does not name " << keys.toStdString();
            if (keys.contains(u'+'))
                withModifiers << keys;
        }
        EXPECT_EQ(keyNames(tip), withModifiers) << tip.toStdString();
    }
}

TEST_F(AppKeyNames, EveryKeyATextNamesIsBoundAndNamedAsTheMenusNameIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QList<QKeySequence> bound = menuShortcuts().values();
    // The key monitor's own keys with a modifier: a second back and forward.
    const QKeySequence secondBack(Qt::SHIFT | Qt::Key_Left);
    const QKeySequence secondOn(Qt::SHIFT | Qt::Key_Right);
    bound << secondBack << secondOn;
    QStringList wrong;
    int named = 0;
    auto check = [&](const QString& text, const QString& where) {
        for (const QString& k : keyNames(text)) {
            ++named;
            const QKeySequence keys = QKeySequence::fromString(k, QKeySequence::PortableText);
            if (!bound.contains(keys))
                wrong << k + QStringLiteral(" is bound to nothing, in ") + where;
            else if (keys.toString(QKeySequence::PortableText) != k)
                wrong << k + QStringLiteral(" is named as the menus do not name it, in ") + where;
        }
    };
    // The help texts of the main window, and the manual.
    for (QWidget* w : app->window().findChildren<QWidget*>())
        check(w->toolTip(), u'"' + w->toolTip().left(60) + u'"');
    QFile manual(QDir(QStringLiteral(TX_SOURCE_DIR)).filePath(QStringLiteral("../resources/help/manual.md")));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(manual.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        check(lines[i], QStringLiteral("line %1 of the manual").arg(i + 1));
    EXPECT_GE(named, 40) << "the texts that name keys were not found";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();

    // The viewer's second keys name the keys that step a second.
    const int track = videoTrack();
    (void)model().edit(QStringLiteral("Add a clip"), wholeDocument(), [track](Project& p) {
        p.tracks[track].clips.append(solidClip(QStringLiteral("Red"), {1, 0, 0, 1}, 0, 10));
    });
    model().seek(5, SeekMode::exact);
    const struct {
        const char* legend;
        QKeySequence keys;
        double to;
    } steps[] = {{"-1s", secondBack, 4}, {"+1s", secondOn, 5}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.legend);
        Key* key = nullptr;
        for (Key* k : app->window().findChildren<Key*>())
            if (k->title() == QString::fromUtf8(s.legend))
                key = k;
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(keyNames(key->toolTip()), QStringList {s.keys.toString(QKeySequence::PortableText)});
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : static_cast<QWidget*>(&app->window()), s.keys[0].key(),
            s.keys[0].keyboardModifiers());
        EXPECT_TRUE(waitUntil([&] { return std::abs(model().playhead() - s.to) < 0.02; }, 2000))
            << model().playhead();
    }
}

} // namespace

} // namespace tx::test
