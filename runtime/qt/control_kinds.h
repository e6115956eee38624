// Factories of the control kinds, one per file.
#pragma once

#include <memory>

#include "runtime/qt/control.h"

namespace quillet::runtime::qt {

// createControl() picks among these makers by the description's kind. The caller owns the control,
// but the Control base keeps references to both `d` and `host`, so these must outlive it.
std::unique_ptr<Control> makeMenu(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeMenuItem(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeSeparator(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeImage(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeRegion(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeSheet(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeTab(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeOption(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeRadio(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeButton(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeListBox(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makePanel(const ui::ControlDescription& d, ControlHost& host);
// Serves both the Prompt and the String kind; only `d.kind` tells them apart.
std::unique_ptr<Control> makeLabel(const ui::ControlDescription& d, ControlHost& host);
// The entry's line edit is created as a child of `host.client()` right in the constructor, and its
// pixel size comes from `host.units()`, so the host must be able to answer both before this call.
std::unique_ptr<Control> makeEntry(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeCheck(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeCombo(const ui::ControlDescription& d, ControlHost& host);
std::unique_ptr<Control> makeTextBox(const ui::ControlDescription& d, ControlHost& host);

}  // namespace quillet::runtime::qt
