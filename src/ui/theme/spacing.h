// The spacing scale of the interface: the gaps, in points, a layout leaves between its items. Every
// layout takes its spacing from here, so that rows, groups and sections keep one rhythm.
#pragma once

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
