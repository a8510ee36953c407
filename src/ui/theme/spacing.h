// The spacing scale of the interface: the gaps, in points, a layout leaves between its items, and
// the named margins a layout leaves around them. Every layout takes its spacing and its margins
// from here, so that rows, groups and sections keep one rhythm.
#pragma once

#include <QMargins>

namespace tx::Spacing {

constexpr int none = 0; // items that touch
constexpr int hairline = 1; // the lines of one list or one block of text
constexpr int snug = 3; // a caption and its value
constexpr int tight = 4; // the parts of one control
constexpr int row = 6; // the columns of one row
constexpr int group = 8; // the controls of one group
constexpr int wide = 10; // groups side by side
constexpr int section = 12; // the sections of a panel
constexpr int column = 14; // the blocks of a sheet's column
constexpr int page = 20; // the parts of a page or settings tab

} // namespace tx::Spacing

namespace tx::Margins {

// The same margin on every side.
constexpr QMargins even(int points)
{
    return {points, points, points, points};
}
// `across` left and right, `down` above and below.
constexpr QMargins sides(int across, int down)
{
    return {across, down, across, down};
}

inline constexpr QMargins none = even(Spacing::none); // content that runs to its container's edges
inline constexpr QMargins ring = even(2); // room for the ring around a chosen card
inline constexpr QMargins list = even(Spacing::tight); // a list inside its frame
inline constexpr QMargins strip = even(Spacing::row); // a strip of small items
inline constexpr QMargins card = even(Spacing::group); // a card, a section or a pane on a ground of its own
inline constexpr QMargins panel = even(Spacing::wide); // a panel's or a settings tab's content
inline constexpr QMargins body = even(Spacing::section); // a floating panel's body
inline constexpr QMargins popover = even(Spacing::column); // a popover's list (history, exports)
inline constexpr QMargins sheet = even(Spacing::page); // a sheet's or a settings page's column
inline constexpr QMargins wideSheet = even(22); // a sheet that stands alone (Auto Edit)
inline constexpr QMargins page = even(26); // a page of reading (the help)

// Rows and bars.
inline constexpr QMargins glass = sides(Spacing::section, Spacing::row); // an LCD's content in its glass
inline constexpr QMargins listRow = sides(Spacing::row, Spacing::snug); // a row of a list
inline constexpr QMargins bar = sides(Spacing::section, Spacing::group); // a panel's top bar
inline constexpr QMargins toolbar {
    Spacing::wide, Spacing::group, Spacing::wide, Spacing::none}; // over a page
inline constexpr QMargins sidebar {
    Spacing::group, Spacing::group, Spacing::none, Spacing::group}; // beside a page
inline constexpr QMargins listTitle {Spacing::row, Spacing::row, Spacing::row, 2}; // over its list's rows
inline constexpr QMargins belowBar {0, Spacing::row, 0, 0}; // a row under its view's bottom edge
inline constexpr QMargins brand {64, 0, 0, 0}; // the top bar's name and file column, from the bar's left end

} // namespace tx::Margins
