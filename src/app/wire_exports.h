// Connects the export queue's desktop actions: the end-of-job sounds and showing a finished file
// in the file manager. Main thread.
#pragma once

namespace tx {

class ExportQueue;

void installExportDesktop(ExportQueue& queue);

} // namespace tx
