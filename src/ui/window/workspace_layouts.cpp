/*
 * Turns window layouts into JSON records of texts and back, and keeps them by name in the user
 * defaults. Saving goes from SavedLayout through LayoutRecord to JSON; loading runs the same path
 * backwards and drops the pieces it can't read. The store is read afresh from the defaults for
 * every save, load and removal, while the sorted names and the startup choice are held in memory
 * and must be refreshed with each write.
 */
#include "ui/window/workspace_layouts.h"

#include "model/json_codec.h"
#include "platform/sys/defaults.h"
#include "ui/panels/panel_geometry.h"

#include <QLocale>
#include <algorithm>

namespace tx {

namespace {

// One record as stored: every member a text, each optional when read. Rectangles are rectangle
// text (y up), sizes decimal text.
struct LayoutRecord {
    std::optional<QString> undocked; // raw values joined with ","; written always
    std::optional<QString> inspectorHidden; // "1" or "0"; written always
    std::optional<QString> main;
    std::optional<QString> browser;
    std::optional<QString> viewer;
    std::optional<QString> inspector;
    std::optional<QString> timeline;
    std::optional<QString> browserW;
    std::optional<QString> inspectorW;
    std::optional<QString> splitFrac;
};

// The one list of stored key names, used for both writing and reading. Changing a key here makes
// the value in existing records unreachable.
template <class V> void fields(V& v, LayoutRecord& r)
{
    v.opt("undocked", r.undocked);
    v.opt("inspectorHidden", r.inspectorHidden);
    v.opt("main", r.main);
    v.opt("browser", r.browser);
    v.opt("viewer", r.viewer);
    v.opt("inspector", r.inspector);
    v.opt("timeline", r.timeline);
    v.opt("tx.browserW", r.browserW);
    v.opt("tx.inspectorW", r.inspectorW);
    v.opt("tx.splitFrac", r.splitFrac);
}

TX_JSON_FIELDS(LayoutRecord)

std::optional<QString>& frameField(LayoutRecord& r, Module m)
{
    // The timeline case leaves the switch and shares the final return, so the function returns a
    // reference on every path.
    switch (m) {
    case Module::browser:
        return r.browser;
    case Module::viewer:
        return r.viewer;
    case Module::inspector:
        return r.inspector;
    case Module::timeline:
        break;
    }
    return r.timeline;
}

// In the order of sizeKeys().
std::optional<QString>& sizeField(LayoutRecord& r, qsizetype index)
{
    // Any index other than 0 or 1 ends at splitFrac, so callers must rule out -1 before calling.
    return index == 0 ? r.browserW : index == 1 ? r.inspectorW : r.splitFrac;
}

// The shortest text that reads back to the same number; a whole number keeps one decimal.
QString decimalText(double v)
{
    // For example 240 gives "240" and becomes "240.0", while 0.5 stays "0.5". The tests for e, n
    // and i leave exponents, "nan" and "inf" without a suffix that would spoil them.
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// The whole text as a decimal number; a blank or any other character around it makes it unreadable.
std::optional<double> readDecimal(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

LayoutRecord recordOf(const SavedLayout& layout)
{
    LayoutRecord r;
    QStringList raw;
    // Walks the fixed module order instead of the set, whose own order is arbitrary, so equal sets
    // give equal text.
    for (Module m : Modules::allCases())
        if (layout.undocked.contains(m))
            raw.append(Modules::rawValue(m));
    r.undocked = raw.join(QLatin1Char(','));
    r.inspectorHidden = layout.inspectorHidden ? QStringLiteral("1") : QStringLiteral("0");
    if (layout.main)
        r.main = PanelGeometry::rectText(*layout.main);
    for (auto it = layout.frames.cbegin(); it != layout.frames.cend(); ++it)
        frameField(r, it.key()) = PanelGeometry::rectText(it.value());
    // A key outside sizeKeys() gives index -1 and is skipped; passed on, it would overwrite
    // splitFrac.
    for (const auto& [key, value] : layout.sizes)
        if (const qsizetype i = WorkspaceLayouts::sizeKeys().indexOf(key); i >= 0)
            sizeField(r, i) = decimalText(value);
    return r;
}

// Reads a record leniently: each missing or unreadable member is left out on its own and doesn't
// reject the rest. The record is taken by non-const reference only because frameField() and
// sizeField() return writable references.
SavedLayout layoutOf(LayoutRecord& r)
{
    SavedLayout layout;
    // Skipping empty parts makes a missing or empty list mean that no module is undocked.
    for (const QString& piece : r.undocked.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const std::optional<Module> m = Modules::fromRawValue(piece))
            layout.undocked.insert(*m);
    // Only the exact text "1" hides the inspector; a missing member or any other text shows it.
    layout.inspectorHidden = r.inspectorHidden == QStringLiteral("1");
    // A frame no window can take (infinite, not a number, far past every screen, no size) is left
    // out: the window keeps or takes its default frame instead.
    if (r.main)
        layout.main = PanelGeometry::frameFromText(*r.main);
    for (Module m : Modules::allCases())
        if (const std::optional<QString>& text = frameField(r, m))
            if (const std::optional<QRectF> frame = PanelGeometry::frameFromText(*text))
                layout.frames.insert(m, *frame);
    const QStringList& keys = WorkspaceLayouts::sizeKeys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (const std::optional<QString>& text = sizeField(r, i))
            if (const std::optional<double> v = readDecimal(*text))
                layout.sizes.append({keys[i], *v});
    return layout;
}

bool allTexts(const JsonValue& record)
{
    if (!record.is_object())
        return false;
    // An object without members passes, as there is no value to fail the test.
    return std::all_of(record.begin(), record.end(), [](const JsonValue& v) { return v.is_string(); });
}

QStringList sortedKeys(const JsonValue& store)
{
    QStringList names;
    if (store.is_object())
        for (auto it = store.begin(); it != store.end(); ++it)
            names.append(QString::fromStdString(it.key()));
    // Plain character-code order: capitals before small letters.
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return names;
}

} // namespace

const QStringList& WorkspaceLayouts::sizeKeys()
{
    // The order is tied to sizeField(), which picks the record member by position; change both
    // together.
    static const QStringList keys {
        QStringLiteral("tx.browserW"), QStringLiteral("tx.inspectorW"), QStringLiteral("tx.splitFrac")};
    return keys;
}

WorkspaceLayouts::WorkspaceLayouts(Defaults& defaults)
    : defaults_(defaults)
    , names_(sortedKeys(defaults.value(workspacesKey)))
    , startup_(defaults.string(startupKey))
{
}

void WorkspaceLayouts::setStartup(const std::optional<QString>& name)
{
    startup_ = name;
    if (name)
        defaults_.setString(startupKey, *name);
    else
        defaults_.remove(startupKey);
}

// Works on the whole stored dictionary so that the other records are written back as they were. A
// stored value that isn't an object is replaced by an empty one first, because a name can't be
// indexed in it.
void WorkspaceLayouts::save(const QString& name, const SavedLayout& layout)
{
    JsonValue store = defaults_.value(workspacesKey);
    if (!store.is_object())
        store = JsonValue::object();
    store[name.toStdString()] = JsonValue(toJson(recordOf(layout)));
    defaults_.setValue(workspacesKey, store);
    names_ = sortedKeys(store);
}

std::optional<SavedLayout> WorkspaceLayouts::layout(const QString& name) const
{
    const JsonValue store = defaults_.value(workspacesKey);
    const std::string key = name.toStdString();
    // The order of these tests matters: contains() needs an object, and at() throws for a key that
    // isn't there.
    if (!store.is_object() || !store.contains(key) || !allTexts(store.at(key)))
        return std::nullopt;
    std::optional<LayoutRecord> record = tryFromJson<LayoutRecord>(store.at(key));
    if (!record)
        return std::nullopt;
    return layoutOf(*record);
}

void WorkspaceLayouts::remove(const QString& name)
{
    JsonValue store = defaults_.value(workspacesKey);
    if (!store.is_object())
        store = JsonValue::object();
    store.erase(name.toStdString());
    // With no startup choice the comparison is false for every name, so only a layout chosen for
    // launch clears the key.
    if (startup_ == name)
        setStartup(std::nullopt);
    defaults_.setValue(workspacesKey, store);
    names_ = sortedKeys(store);
}

// Narrows the range from both ends, then cuts once. A space, a tab, "Editing" and a space make 10
// characters: from stops at 2, to at 9, and mid(2, 7) gives "Editing". For blanks alone from meets
// to and the result is empty, which saveWorkspace() refuses.
QString WorkspaceLayouts::trimmed(const QString& typed)
{
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = typed.size();
    while (from < to && blank(typed[from]))
        ++from;
    while (to > from && blank(typed[to - 1]))
        --to;
    return typed.mid(from, to - from);
}

} // namespace tx
