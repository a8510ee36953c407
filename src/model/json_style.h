// How a document is laid out as JSON text.
#pragma once

namespace tx {

enum class JsonStyle {
    compact, // members in field order, no whitespace (the session autosave)
    sortedPretty, // members sorted by key, indented (the project document file)
};

} // namespace tx
