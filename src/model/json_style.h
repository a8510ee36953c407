// How a document is laid out as JSON text.
#pragma once

namespace tx {

enum class JsonStyle {
    compact, // members in field order, no whitespace (small records: the session's meta file)
    sortedPretty, // members sorted by key, indented (the project document file)
    sortedCompact, // members sorted by key, no whitespace (the session autosave of the project)
};

} // namespace tx
