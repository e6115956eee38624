// The change exchange commands of the window: export, import and the
// last-export dialog. The work itself is cards/change_exchange.h's, shared
// with quillet-tool.
#pragma once

namespace quillet::app {

// Handlers.
void ImportChangesCommand();  // ImportChangesItem or ImportButton, accepted
void ExportChangesCommand();  // ExportChangesItem or ExportButton, accepted
void LastExportDialog();      // SetLastExportItem, accepted

}  // namespace quillet::app
